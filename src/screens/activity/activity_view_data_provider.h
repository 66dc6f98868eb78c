#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/i_entity_manager.h"
#include "screens/fleet/commander_and_fleets_data_provider.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

class ActivityViewFactionInfoModel;
class CombatState;
class IActivityViewService;
class ProxyModel;
class SpaceNodeMiningModel;

/// The local player's commanders as the activity view lists them: "Present", those whose fleets are at the node,
/// sorted, and "Absent", the others in the player's order.
class ActivityViewCommandersModel final : public ModelBase, public IEntityListener {
public:
    ActivityViewCommandersModel(String collectionName, EntityId nodeId, IServiceContext& services);
    void PostConstruct() override;

    void SetSpaceNode(const EntityId& nodeId);
    void RefreshCommanderList();
    bool IsFleetPresent(const RuntimeEntityRef& fleet) const;
    void ClearCommanderToasts();

    const Ref<ListModelCollection>& Present() const { return m_present; }
    const Ref<ListModelCollection>& Absent() const { return m_absent; }

    void WatchedEntityModified(const Ref<RuntimeEntity>&) override { RefreshCommanderList(); }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

private:
    void OnDispose() override;
    void Fill(ListModelCollection& list, const EntityList& commanders);
    void OnFleetModelUpdated(const Ref<CommanderSlotModel>& slot);
    void Unsubscribe(ListModelCollection& list);
    void SortPresent();

    WeakRef<IServiceContext> m_services;
    Ref<RuntimeEntity> m_player;
    CommanderAndFleetsComparer m_comparer;
    EntityId m_nodeId;
    Ref<ListModelCollection> m_present;
    Ref<ListModelCollection> m_absent;
};

/// The screen over one space node: its combat round and who is winning it, both factions' sides, the node's model,
/// its mining and the local player's commanders there, and whether a fleet may be sent there.
class ActivityViewDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    ActivityViewDataProvider();

    void Initialize(IServiceContext& services) override;

    bool IsInCinematics() const { return m_isInCinematics->AsBool(); }
    void SetIsInCinematics(bool value) { m_isInCinematics->SetValue(value); }
    void SetNarrationActive(bool active);
    void UpdateCombatState(const Ref<CombatState>& combatState);

    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override { UpdateFromNode(entity); }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

    /// The local player's faction, then the opposing one.
    Map<String, Ref<ActivityViewFactionInfoModel>> ActivityViewFactionInfoModels;

protected:
    void OnDispose() override;

private:
    void UpdateFromNode(const Ref<RuntimeEntity>& node);
    void OnCreateRally(std::string_view actionName, const Values& actionParams);
    ActionResult SelectCommander(const DataAction& action);
    ActionResult CloseCommanderDetails(const DataAction& action);
    void ShowShipList() { SetShipListIsShown(true); }
    void HideShipList() { SetShipListIsShown(false); }
    void SetShipListIsShown(bool shown);
    Ref<CommanderAndFleetsDataProvider> CommandersProvider() const;

    Ref<NamedModelCollection> m_activityView;
    Ref<NamedModelCollection> m_combat;
    Ref<BoolModel> m_isInCinematics;
    Ref<BoolModel> m_combatExists;
    Ref<LongModel> m_nextRoundTime;
    Ref<StringModel> m_round;
    Ref<StringModel> m_title;
    Ref<BoolModel> m_canSendFleet;
    Ref<BoolModel> m_isRally;
    Ref<BoolModel> m_isFactionRally;
    Ref<BoolModel> m_shipListIsShown;
    Ref<ProxyModel> m_poi;
    Ref<SpaceNodeMiningModel> m_mining;
    Ref<ActivityViewCommandersModel> m_commanders;
    Ref<RuntimeEntity> m_node;
    bool m_isNarrationActive = false;
    Ref<IActivityViewService> m_activityViewService;
    UIActionDelegate m_createRally;
};

/// Clears the selected rally when its screen opens.
class ClearSelectedRallyDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
};

}  // namespace Brask
