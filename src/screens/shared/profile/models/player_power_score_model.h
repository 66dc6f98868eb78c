#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/service_context.h"

namespace Brask {

/// The power of one category: "PowerScore". It is named by the category.
class PowerEntryModel final : public NamedModelCollection {
public:
    PowerEntryModel(PlayerPowerSpecializationType type, int64_t count, IServiceContext& services);

    PlayerPowerSpecializationType Type() const { return m_type; }
    int64_t Score() const { return m_amount->Get(); }
    void SetScore(int64_t value) { m_amount->SetValue(value); }
    /// Wraps rather than overflowing.
    void IncrementScoreBy(int64_t value);

private:
    PlayerPowerSpecializationType m_type;
    Ref<LongModel> m_amount = Add<LongModel>("PowerScore");
};

/// A player's power: "TotalPower", the server's figure, and "ScoreEntries", one entry for each category in order of
/// first arrival.
class PlayerPowerScoreModel final : public NamedModelCollection {
public:
    PlayerPowerScoreModel(String collectionName, IServiceContext& services);

    int64_t TotalPower() const { return m_totalPowerModel->Get(); }
    const Ref<ListModelCollection>& ScoreEntries() const { return m_scoreModelEntries; }
    /// Null for none.
    Ref<PowerEntryModel> Entry(PlayerPowerSpecializationType type) const;

    /// Sets every category that the record names, and the total. Null does nothing.
    void UpdatePowerModels(const Ref<PlayerPowerStatsData>& data);
    /// Adds each increment to its category and to the total. Null does nothing.
    void UpdatePowerModels(const Ref<PlayerPowerStatsUpdateData>& data);
    /// Starts again from a total of 0 and no entries.
    void Clear();

private:
    PowerEntryModel& EntryFor(PlayerPowerSpecializationType type, int64_t score, bool& created);

    WeakRef<IServiceContext> m_services;
    Ref<LongModel> m_totalPowerModel = Add<LongModel>("TotalPower");
    Ref<ListModelCollection> m_scoreModelEntries = Add<ListModelCollection>("ScoreEntries");
};

}  // namespace Brask
