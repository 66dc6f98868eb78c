#pragma once

#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "processors/alliance/player_alliance_change_listener.h"

namespace Brask {

class ISharedAllianceModel;

/// Holds the subscriptions to the local player's alliance and, for its leader, to the sector that it governs. It needs
/// the player's entity and summary when it is initialised.
class LocalPlayerAllianceProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    void OnInitialize() override;
    void OnCleanUp() override;
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnPostInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;

    void OnAllianceChanged(const String& allianceId);
    void OnApplicationsChanged(const std::vector<RuntimeEntityRef>& alliances);
    bool IsLeaderOf(const Ref<RuntimeEntity>& alliance) const;
    void UpdatePermissions();
    void UpdateCoalitionDetails();
    /// Runs `use` on the shared model of the alliance, when the service has one.
    void WithSharedAlliance(const EntityId& allianceId, const Delegate<void(ISharedAllianceModel&)>& use);
    String FindGovernedSectorId() const;
    /// An empty id only drops the subscription.
    void SetSubscribedSector(const String& sectorId);

    Subscriptions m_subscriptions;
    Ref<RuntimeEntity> m_localPlayerEntity;
    EntityId m_subscribedAllianceId;
    Ref<PlayerAllianceChangeListener> m_allianceChangeListener;
    String m_subscribedSectorId;
};

/// Pushes each subscribed alliance's summary and details into its shared screen model.
class AllianceModelsProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnPostInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
};

}  // namespace Brask
