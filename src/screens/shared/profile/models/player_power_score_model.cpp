/*
 * Turns power records into bindable numbers: a total and one entry for each category. A full
 * record overwrites the scores it names and the total, while an update record adds its increments
 * to both. Either path finds or makes the entry through EntryFor, so the list keeps one entry per
 * type.
 */
#include "screens/shared/profile/models/player_power_score_model.h"

#include "components/messages/profiles.h"
#include "core/enum.h"
#include "core/numbers.h"

namespace Brask {

PowerEntryModel::PowerEntryModel(PlayerPowerSpecializationType type, int64_t count, IServiceContext& /*services*/)
    : NamedModelCollection(EnumName(type)), m_type(type) {
    m_amount->SetValue(count);
}

void PowerEntryModel::IncrementScoreBy(int64_t value) {
    m_amount->SetValue(WrappingAdd(m_amount->Get(), value));
}

PlayerPowerScoreModel::PlayerPowerScoreModel(String collectionName, IServiceContext& services)
    : NamedModelCollection(std::move(collectionName)), m_services(&services) {}

Ref<PowerEntryModel> PlayerPowerScoreModel::Entry(PlayerPowerSpecializationType type) const {
    for (int i = 0; i < m_scoreModelEntries->Count(); ++i) {
        auto entry = m_scoreModelEntries->Item(i).As<PowerEntryModel>();
        if (entry && entry->Type() == type) return entry;
    }
    return nullptr;
}

PowerEntryModel& PlayerPowerScoreModel::EntryFor(PlayerPowerSpecializationType type, int64_t score, bool& created) {
    auto entry = Entry(type);
    created = !entry;
    if (!entry) {
        entry = Make<PowerEntryModel>(type, score, *m_services.Lock());
        m_scoreModelEntries->Add(entry);
    }
    return *entry;
}

void PlayerPowerScoreModel::UpdatePowerModels(const Ref<PlayerPowerStatsData>& data) {
    if (!data || IsDisposed()) return;
    // A category that the record leaves out keeps its earlier score.
    for (const auto& stat : data->Stats) {
        if (!stat) continue;
        bool created = false;
        auto& entry = EntryFor(stat->Type, stat->Score, created);
        if (!created) entry.SetScore(stat->Score);
    }
    // The total is taken from the record and not summed from the entries, so the two need not
    // agree.
    m_totalPowerModel->SetValue(data->PowerScore);
}

void PlayerPowerScoreModel::UpdatePowerModels(const Ref<PlayerPowerStatsUpdateData>& data) {
    if (!data || IsDisposed()) return;
    for (const auto& increment : data->PowerStats) {
        if (!increment) continue;
        bool created = false;
        auto& entry = EntryFor(increment->Type, increment->Score, created);
        // A new entry already starts from the increment, so adding it again would double it: 50
        // for an unseen category must give 50, not 100.
        if (!created) entry.IncrementScoreBy(increment->Score);
        m_totalPowerModel->SetValue(WrappingAdd(m_totalPowerModel->Get(), increment->Score));
    }
}

void PlayerPowerScoreModel::Clear() {
    // The old sub-models go before new ones take the same names.
    Remove(m_totalPowerModel);
    Remove(m_scoreModelEntries);
    if (IsDisposed()) return;
    m_totalPowerModel = Add<LongModel>("TotalPower");
    m_scoreModelEntries = Add<ListModelCollection>("ScoreEntries");
}

}  // namespace Brask
