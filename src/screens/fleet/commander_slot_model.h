#pragma once

#include "components/forward.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

class CommanderModel;
class ConsumableModelCollection;
class EntityModel;
class FleetModel;
class IEntitySelectionService;
class IInventoryService;
class ILocalizationService;
class ISharedConstantsService;
class ISharedModelService;
class IServiceContext;
class ProxyModel;
class RuntimeEntity;
class UnitClassStrengthModel;

/// A toast about a commander's fleet, shown by the row template of its "TemplateType".
class CommanderToastModel final : public ModelBase {
public:
    CommanderToastModel(String name, String templateName);
};

/// One commander with the fleet that it leads: what that fleet can do about the entity selected in the world (be
/// sent there or to a rally, be redirected there, be launched, be recalled), what that costs in command points, how
/// long the trip takes, and the toasts of its fights. There is one per commander, made by the shared model service;
/// the commanders-and-fleets screen handles the actions whose availability it publishes.
class CommanderSlotModel final : public ModelBase {
public:
    static constexpr const char* COMMAND_POINTS_ITEM_NAME = "command_points";
    static constexpr const char* REDIRECT_CONSUMABLE_ITEM_NAME = "con_fleet_redirect";
    static constexpr const char* ENEMY_ENGAGED_TOAST = "CommandeEnemyEngaged";
    static constexpr const char* UNDER_ATTACK_TOAST = "CommanderUnderAttack";
    static constexpr const char* HEALTH_CRITICAL_TOAST = "CommandeHealthCritical";

    CommanderSlotModel(IServiceContext& services, String name, const EntityId& commanderEntityId);

    Ref<CommanderModel> GetCommanderModel() const;
    Ref<FleetModel> GetFleetModel() const;
    Ref<RuntimeEntity> CommanderEntity() const;
    void SetCommander(const Ref<RuntimeEntity>& commander);
    RuntimeEntityRef FleetRef() const;
    void SetFleetRef(const RuntimeEntityRef& fleet);
    bool IsSelected() const { return m_isSelected->AsBool(); }
    void SetIsSelected(bool selected) { m_isSelected->SetValue(selected); }
    const Ref<ConsumableModelCollection>& ToastMessages() const { return m_toastMessages; }

    /// After the slot has taken in an update of its fleet.
    Event<const Ref<CommanderSlotModel>&> FleetModelUpdated;

    void UpdateCommanderFleet();
    void UpdateCommands();
    void RefreshFleetInfo() {
        UpdateCommanderFleet();
        UpdateCommands();
    }
    void UpdateCanRedirectFleet();
    /// Whether the fleet may be sent where the player has chosen, or to the rally being joined.
    void UpdateCanSendFleet();
    void ClearToasts();

    bool CanSend(const Ref<RuntimeEntity>& fleet, const EntityId& destinationNode) const;
    bool CanRedirect(const Ref<RuntimeEntity>& fleet, const EntityId& destinationNode) const;
    bool CanLaunchFleet() const;
    bool CanRecallFleets() const { return HasCommandPointsToRecall(); }
    static bool DoRedirectsUseConsumables();
    int64_t GetRedirectConsumableCount() const;

    bool HasCommandPointsToLaunch() const;
    bool HasCommandPointsToSend() const;
    bool HasCommandPointsToSendToPriorityTarget() const;
    bool HasCommandPointsToRedirect() const;
    bool HasCommandPointsToRecall() const;
    bool HasCommandPointsToPerformAction(const std::vector<Ref<ItemWithAmountData>>& costs) const;

    /// Whole minutes, in seconds, from the fleet's station to the selected node.
    int GetFleetTravelTime(const Ref<RuntimeEntity>& fleet) const;

protected:
    void OnDispose() override;

private:
    Ref<FleetTravelSettingsData> Settings() const;
    Ref<RuntimeEntity> FleetEntity() const;
    void BuildModels(const EntityId& commanderId);
    void ListenToCommander();
    void StopListeningToCommander();
    void ListenToFleet();
    void StopListeningToFleet();
    void UpdateFleet();
    void UpdateCanSendFleet(const Ref<RuntimeEntity>& selected, const Ref<RuntimeEntity>& fleet);
    bool IsInTheRallyToJoin(const Ref<RuntimeEntity>& fleet) const;
    void UpdateCanRedirectFleet(const Ref<RuntimeEntity>& selected, const Ref<RuntimeEntity>& fleet);
    void UpdateRedirectModel(const Ref<RuntimeEntity>& fleet);
    void UpdateSendModel(const Ref<RuntimeEntity>& selected, const Ref<RuntimeEntity>& fleet);
    void UpdateTimeToArriveModel(const Ref<RuntimeEntity>& fleet);
    void UpdateTemplateType(const Ref<RuntimeEntity>& fleet);
    void UpdateStrength();
    void UpdateFleetPreviousState();
    void CheckForToasts();
    void EnqueueCommanderToast(const String& name);

    void OnFleetActionItemChanged(const Ref<RuntimeEntity>& item);
    void OnCommanderModelUpdated(const Ref<EntityModel>& model);
    void OnFlagshipRepairStateChange();
    void OnFleetModelUpdated(const Ref<EntityModel>& model);
    void OnFleetDestroyed(const Ref<EntityModel>& model);
    void OnEntitySelectionChanged(const Ref<RuntimeEntity>& previous, const Ref<RuntimeEntity>& selected);

    WeakRef<IServiceContext> m_services;
    Ref<ISharedConstantsService> m_sharedConstants;
    Ref<ISharedModelService> m_sharedModels;
    Ref<ILocalizationService> m_localization;
    Ref<IInventoryService> m_inventory;
    Ref<IEntitySelectionService> m_selection;
    EntityId m_inventoryEntityId;
    Subscriptions m_commanderSubscriptions;
    Subscriptions m_fleetSubscriptions;
    bool m_isPreviousToastStateValid = false;
    bool m_wasFleetInCombat = false;
    bool m_wasFleetTraveling = false;
    bool m_wasFleetHealthCritical = false;

    Ref<ProxyModel> m_commander;
    Ref<StringModel> m_redirect;
    Ref<LongModel> m_redirectCount;
    Ref<LongModel> m_redirectCost;
    Ref<LongModel> m_sendFleetCost;
    Ref<BoolModel> m_redirectUsesConsumable;
    Ref<ProxyModel> m_fleet;
    Ref<StringModel> m_time;
    Ref<BoolModel> m_canSendFleet;
    Ref<StringModel> m_sendFleetHint;
    Ref<BoolModel> m_canSendFleetToRally;
    Ref<StringModel> m_templateType;
    Ref<BoolModel> m_canAffordSendFleet;
    Ref<BoolModel> m_canRedirectFleet;
    Ref<BoolModel> m_canAffordRedirectFleet;
    Ref<BoolModel> m_canLaunchFleet;
    Ref<UnitClassStrengthModel> m_strength;
    Ref<BoolModel> m_isSelected;
    Ref<ConsumableModelCollection> m_toastMessages;
};

}  // namespace Brask
