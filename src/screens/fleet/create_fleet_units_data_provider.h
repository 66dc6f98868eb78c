#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "core/fields.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

class BuffedUnitModel;
class CommanderModel;
class FleetAssignedUnitsModel;
class IInventoryService;
class ILocalPlayerService;
class ISharedConstantsService;
class ISharedModelService;
class ProxyModel;
class UnitClassStrengthModel;
class UnitStatsModel;

/// The totals of a fleet being put together: size against the commander's capacity, hull, strength per class, cargo,
/// mining rate with the time to fill the cargo, and the arrival time text.
class AssignedUnitsFleetStats final : public ModelBase {
public:
    AssignedUnitsFleetStats(String name, int fleetCapacity, String timeToArrive);

    void UpdateStats(const CommanderModel& commander, const FleetAssignedUnitsModel& assignedUnits,
                     BuffedUnitModel& flagship);
    void UpdateTimeToArrive(String newEta) { m_time->SetValue(std::move(newEta)); }

    int TotalUnits() const { return m_totalUnits; }
    bool HasAssignedUnits() const { return m_totalUnits > 0; }
    bool IsOverSizeLimit() const { return m_overSizeLimit->AsBool(); }
    int Size() const { return m_size->Get(); }
    int MaxSize() const { return m_maxSize->Get(); }

    /// Milliseconds to fill the cargo at a mining rate given per hour; 0 at a rate of 0 or below.
    static int64_t CalculateTimeToFill(int64_t capacity, float miningRatePerHour);

private:
    struct Totals {
        int64_t Size = 0;
        int64_t Hull = 0;
        int64_t Cargo = 0;
        float MiningRate = 0;
        std::shared_ptr<Map<ShipClass, double>> Strength = std::make_shared<Map<ShipClass, double>>();
    };
    static void SumStats(const UnitStatsModel& stats, int64_t amount, Totals& totals);

    int m_totalUnits = 0;
    Ref<StringModel> m_time;
    Ref<IntModel> m_maxSize;
    Ref<IntModel> m_size;
    Ref<IntModel> m_hull;
    Ref<UnitClassStrengthModel> m_strength;
    Ref<IntModel> m_cargo;
    Ref<BoolModel> m_overSizeLimit;
    Ref<LongModel> m_timeToFill;
    Ref<BoolModel> m_hasMiningUnits;
    Ref<FloatModel> m_miningRate;
    Ref<UnitClassStrengthModel> m_flagshipStrength;
};

/// The fleet creation screen: the units of the inventory to pick from ("AssignedUnits"), the "Commander" that leads
/// the new fleet, "ReturnTrip", the totals in "Fleet" and "SendFleetCost". It launches the fleet to the node selected
/// on the map, to the player's fleet terminal when opened from the commanders menu, or into a rally.
class CreateFleetUnitsDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    static constexpr const char* COMMAND_POINTS_ITEM_NAME = "command_points";

    static void Describe(Fields<CreateFleetUnitsDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    void WatchedEntityModified(const Ref<RuntimeEntity>&) override { UpdateFleetStats(); }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

    Ref<CommanderModel> GetCommanderModel() const;
    const Ref<FleetAssignedUnitsModel>& AssignedUnits() const { return m_assignedUnits; }
    const Ref<AssignedUnitsFleetStats>& FleetStats() const { return m_assignedUnitsFleetStats; }

    bool IsCreatingFromCommandersMenu = false;
    String SelectedRally;

    using Units = std::vector<Ref<ItemWithAmountData>>;
    /// Sorts `list` by the order that the shared constants give each unit's first ship class where the fleet goes:
    /// the node in combat, an asteroid, any other node, or none (a rally's details). Entries of equal order keep their
    /// places, so two lists of the same templates end in the same order. Throws `KeyNotFoundError` for a template
    /// that is not a unit with a class or a class that the order lacks.
    static void SortForPoi(Units& list, const Ref<RuntimeEntity>& poi, IServiceContext& services);

protected:
    void OnDispose() override;

private:
    Ref<RuntimeEntity> Destination() const;
    Ref<RuntimeEntity> PointOfInterest() const;
    bool ShouldDefaultAutoReturn() const;
    void UpdateFleetStats();
    void UpdateAssignedUnitAmounts();
    void UpdateSendFleetActionPointCostModel();
    void UpdateTimeToArrive();
    String GetTimeToArriveMessage(const Ref<RuntimeEntity>& target) const;
    int GetFleetTravelTime(const Ref<RuntimeEntity>& node) const;
    float FlagshipSpeed() const;
    Map<String, int64_t> AssignedUnitMap() const;
    void SendFleet();
    void SendFleetToRally();
    // Each is not handled on a model other than its own.
    /// On a unit's stack, a unit at a time.
    ActionResult ChangeUnits(const Ref<ModelBase>& model, int step);
    ActionResult AddToFleet(const DataAction& action) { return ChangeUnits(action.Model, 1); }
    ActionResult RemoveFromFleet(const DataAction& action) { return ChangeUnits(action.Model, -1); }
    /// On a stack's amount.
    ActionResult SetAmount(const DataAction& action);
    /// On the commander.
    ActionResult ViewDetails(const DataAction& action);
    void OnCommandPointsItemChanged(const Ref<RuntimeEntity>&) { UpdateFleetStats(); }
    void OnCreateFleetComplete(const Ref<FleetOperationsResultData>& result);
    void OnRallyResult(RallyOperationOutcome outcome, const String& rallyId, bool created);

    Ref<IInventoryService> m_inventoryService;
    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<ISharedConstantsService> m_sharedConstantsService;
    Ref<ISharedModelService> m_sharedModelService;
    Ref<RuntimeEntity> m_commanderEntity;
    EntityId m_inventoryId;
    bool m_subscribedToPreview = false;
    /// The ships assigned when the stats were last summed: a test hears of each rise.
    int m_lastTotalUnits = 0;

    Ref<FleetAssignedUnitsModel> m_assignedUnits;
    Ref<ProxyModel> m_commanderModel;
    Ref<BoolModel> m_returnTrip;
    Ref<AssignedUnitsFleetStats> m_assignedUnitsFleetStats;
    Ref<LongModel> m_sendFleetCost;
    Map<ShipClass, int32_t> m_sortingOrder;
};

}  // namespace Brask
