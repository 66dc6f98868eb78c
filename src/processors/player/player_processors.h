/*
 * Declares processors that watch player details, solo contributions and commanders, and offer the
 * results through events, a readable table and data on the local player's entity.
 */
#pragma once

#include <map>

#include "components/enums.h"
#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

/// Announces changes to a player's details.
class PlayerChangeProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

    Event<const EntityId&> OnPlayerChanged;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
};

/// Keeps the player's latest contribution to each event.
class PlayerSoloContributionProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using ContributionKey = std::pair<RuntimeEntityRef, EventContributionType>;

    using DataProcessor::DataProcessor;

    // Refers to the live table, which later updates change and a removal empties. Copy it to keep
    // a snapshot.
    const std::map<ContributionKey, double>& ContributionData() const { return m_contributionData; }
    /// That of the last update.
    double ContributionDelta() const { return m_contributionDelta; }

    // Raised once per update, after the delta and all values are stored. Clearing the table does
    // not raise it.
    Event<> OnContributionUpdated;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    // One entity can have several entries, one for each contribution type.
    std::map<ContributionKey, double> m_contributionData;
    double m_contributionDelta = 0;
};

/// Keeps the local player's `LocalPlayerCommandersData`.
class LocalPlayerCommanderProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

    // Raised after both lists are updated and sorted, but not when a commander is removed.
    Event<> CommanderUpdated;

private:
    void OnInitialize() override;
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    // Set by the `OnInitialize` without parameters, which must run before any entity is handled,
    // as the other methods use it unchecked.
    Ref<RuntimeEntity> m_localPlayer;
};

}  // namespace Brask
