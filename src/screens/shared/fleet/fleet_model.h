#pragma once

#include "foundation/binding/models/proxy_model.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class AsyncDataActionContextManager;
class BuffSetModel;
class FleetAssignedUnitsModel;
class FleetHealthModel;
class IInventoryService;
class ILocalPlayerService;
class INavigationService;
class ISharedConstantsService;
class ISharedModelService;
class PlayerInteractionTooltipModel;
class RallyFleetDetailsTooltipModel;
class UnitClassStrengthModel;

/// The shared model of one fleet: its status text, travel with arrival and progress, location, mining and cargo,
/// rally, combat, strength, health, buffs, the rush price, and whether it can be recalled ("Retreat"), rushed ("Rush")
/// or gone to ("Goto"). It handles "Rush", "Retreat", "ViewRallyDetails" and "TooltipOpen" itself.
class FleetModel : public EntityModel {
public:
    FleetModel(IServiceContext& services, String name);

    static bool IsPlayerOwned(const Ref<RuntimeEntity>& entity);
    /// The text id of the fleet's status.
    static String DetermineFleetStatus(const FleetActivitySummaryData* activity);

    bool IsTravelling() const { return m_isTravelling->AsBool(); }
    bool IsMining() const { return m_isMining->AsBool(); }
    bool IsInCombat() const { return m_isInCombat->AsBool(); }
    bool IsDeployedOnAsteroid() const { return m_isDeployedOnAsteroid->AsBool(); }
    bool InRally() const { return m_inRally->AsBool(); }
    int64_t TimeLeft() const;
    String Status() const;
    const Ref<FleetHealthModel>& HealthModel() const { return m_health; }
    const Ref<UnitClassStrengthModel>& StrengthModel() const { return m_strength; }
    const Ref<RallyFleetDetailsTooltipModel>& FleetDetailsTooltipModel() const { return m_fleetTooltip; }

    bool HasCommandPointsToRecall() const;
    bool CanRecall(const FleetActivitySummaryData* activity) const;
    bool CanRecall() const;
    bool IsTooCloseToRush(int64_t timeRemaining) const;
    bool IsInGalaxyMap();

protected:
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    void ResetModels();
    void SetupLocationModels(const RuntimeEntity& fleet);
    void UpdateTravelPercentModel(const RuntimeEntity& fleet);
    void OnUpdate();
    void UpdateRush(const RuntimeEntity& fleet);
    void UpdateMiningAndCargoModels(const RuntimeEntity& fleet);
    void UpdateInRally(const RuntimeEntity& fleet);
    void OnCommandPointsItemChanged(const Ref<RuntimeEntity>& item);
    void TriggerRecallRequest(const Ref<AsyncDataActionContextManager>& manager);
    ActionContextValue CalculateRecallActionContextValue(bool isWaiting);
    void Rush();
    void ViewRallyDetails();
    void OpenTooltip();
    void Retreat();
    int64_t Now() const;
    IInventoryService& Inventory() const;

    Ref<ISharedModelService> m_sharedModelService;
    Ref<ISharedConstantsService> m_sharedConstantsService;
    mutable Ref<IInventoryService> m_inventoryService;
    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<INavigationService> m_navigationService;
    Ref<AsyncDataActionContextManager> m_recallActionContextManager;
    bool m_canRush = false;
    bool m_subscribedToCommandPointsItem = false;
    EntityId m_commandPointsInventory;

    Ref<BoolModel> m_isPlayerOwned;
    Ref<StringModel> m_status;
    Ref<ProxyModel> m_location;
    Ref<ProxyModel> m_sector;
    Ref<ProxyModel> m_player;
    Ref<ProxyModel> m_commander;
    Ref<IntModel> m_size;
    /// The ships, each counted once, which "Size" counts by the hangar space they take.
    Ref<IntModel> m_ships;
    Ref<IntModel> m_hull;
    Ref<UnitClassStrengthModel> m_strength;
    Ref<LongModel> m_timeLeft;
    Ref<FloatModel> m_travelPercent;
    Ref<FleetAssignedUnitsModel> m_units;
    Ref<BoolModel> m_isMining;
    Ref<BoolModel> m_isInCombat;
    Ref<LongModel> m_timeToFill;
    Ref<BoolModel> m_hasMiningUnits;
    Ref<BoolModel> m_isTooCloseToRush;
    Ref<FloatModel> m_capacityUsed;
    Ref<LongModel> m_capacity;
    Ref<LongModel> m_resources;
    Ref<BoolModel> m_isCargoFull;
    Ref<FleetHealthModel> m_health;
    Ref<BoolModel> m_isTravelling;
    Ref<BoolModel> m_isDeployedOnAsteroid;
    Ref<IntModel> m_rushCost;
    Ref<BuffSetModel> m_buffSet;
    Ref<UIDisplayDataModel> m_nodeDisplayData;
    Ref<BoolModel> m_inRally;
    Ref<ProxyModel> m_rally;
    Ref<BoolModel> m_inGatheringRally;
    Ref<RallyFleetDetailsTooltipModel> m_fleetTooltip;
    Ref<PlayerInteractionTooltipModel> m_tooltip;
    Ref<BoolModel> m_canAffordRecall;
};

/// The shared model of a group of fleets that travel together: "ArrivalTime", its "MainPlayer", how many players and
/// fleets it holds, and its "FleetStrength".
class FleetGroupModel : public EntityModel {
public:
    FleetGroupModel(IServiceContext& services, String name);

protected:
    void UpdateInternalModels() override;

private:
    void OpenTooltip();

    Ref<ISharedModelService> m_sharedModelService;
    Ref<LongModel> m_arrivalTime;
    Ref<ProxyModel> m_mainPlayer;
    Ref<IntModel> m_additionalPlayers;
    Ref<IntModel> m_playerCount;
    Ref<IntModel> m_fleetCount;
    Ref<UnitClassStrengthModel> m_strength;
    Ref<PlayerInteractionTooltipModel> m_tooltip;
};

}  // namespace Brask
