#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class BuffSetModel;
class EntityManager;
class FleetHealthModel;
class IInventoryService;
class ISharedConstantsService;
class ISharedModelService;
class RallyFleetDetailsTooltipModel;
class RallyListProcessor;
class RallyModel;
class UnitClassStrengthModel;

/// Fleet count, player count and strength of some of a rally's fleets.
class RallyFleetTotalsModel final : public ModelBase {
public:
    explicit RallyFleetTotalsModel(String name);

    /// Without a record both counts are 0 and the strength is empty.
    void SetData(const Ref<RallyFleetTotalsData>& totals);

private:
    Ref<IntModel> m_fleetCountModel;
    Ref<IntModel> m_playerCountModel;
    Ref<UnitClassStrengthModel> m_fleetStrengthModel;
};

/// The shared model of one rally: leader, gathering point and destination, phase and times, slots, fleets, their
/// strength, health and cargo, and the actions to join, view, launch and disband it. One exists per rally id.
class RallyModel : public EntityModel {
public:
    static constexpr const char* DISBAND_ACTION = "Disband";
    static constexpr const char* JOIN_ACTION = "Join";
    static constexpr const char* VIEW_DETAILS_ACTION = "ViewDetails";
    static constexpr const char* START_RALLY_ACTION = "StartRally";
    static constexpr const char* SELECTED_RALLY_PROPERTY = "SelectedRally";

    RallyModel(IServiceContext& services, String name);

    bool IsGathering() const { return m_isGatheringModel->AsBool(); }
    bool IsFactionRally() const { return m_isFactionRallyModel->AsBool(); }
    int Number() const { return m_numberModel->Get(); }

    /// The fleet figures only, from the rally's current summary.
    void UpdateFleetValues();
    /// The cost of joining, from the rally's current summary; without one it stays as it was.
    void UpdateRallyCostModel();
    void OnRallyListUpdated(const EntityList& rallies);

protected:
    void PostConstruct() override;
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    /// Hears the rally's fleets change.
    class FleetListener final : public IEntityListener {
    public:
        explicit FleetListener(RallyModel& rally) : m_rallyModel(&rally) {}
        void WatchedEntityModified(const Ref<RuntimeEntity>&) override;
        void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

    private:
        WeakRef<RallyModel> m_rallyModel;
    };

    // The buttons of the rally; each is left untaken while the model shows no rally.
    ActionResult Disband(const DataAction& action);
    ActionResult StartRally(const DataAction& action);
    ActionResult Join(const DataAction&) { return ShowRally("open_global_send_fleet"); }
    ActionResult ViewDetails(const DataAction&) { return ShowRally("view_rally_details"); }
    /// Opens the screen with the rally as the selected one.
    ActionResult ShowRally(const char* transition);

    void UpdateRallyInformation(const RallySummaryData& summary);
    void UpdateFleetList(const RallySummaryData& summary);
    void UpdateFleetValues(const RallySummaryData& summary);
    void UpdateRallyCostModel(const RallySummaryData& summary);
    void UpdateRallyNumber();
    void WatchFleets();
    void UnwatchFleets();

    Ref<ISharedModelService> m_sharedModelService;
    Ref<ISharedConstantsService> m_sharedConstantsService;
    Ref<IInventoryService> m_inventoryService;
    Ref<FleetListener> m_fleetListener;
    bool m_initializedFleetListener = false;
    std::vector<EntityId> m_fleetsBeingWatched;
    std::optional<EntityList> m_rallyEntityList;
    WeakRef<RallyListProcessor> m_rallyListProcessor;

    Ref<ProxyModel> m_leaderModel;
    Ref<ProxyModel> m_gatheringSpaceNodeModel;
    Ref<ProxyModel> m_gatheringSectorModel;
    Ref<ProxyModel> m_destinationSpaceNodeModel;
    Ref<ProxyModel> m_destinationSectorModel;
    Ref<BoolModel> m_isGatheringModel;
    Ref<BoolModel> m_hasDepartedModel;
    Ref<BoolModel> m_hasArrivedModel;
    Ref<BoolModel> m_isFactionRallyModel;
    Ref<BoolModel> m_isLocalPlayerLeaderModel;
    Ref<IntModel> m_maxSlotsModel;
    Ref<IntModel> m_usedSlotsModel;
    Ref<ListModelCollection> m_fleetsModel;
    Ref<LongModel> m_scheduledDepartureTimeModel;
    Ref<LongModel> m_actualDepartureTimeModel;
    Ref<LongModel> m_arrivalTimeModel;
    Ref<IntModel> m_numberModel;
    Ref<UnitClassStrengthModel> m_strengthModel;
    Ref<FleetHealthModel> m_healthModel;
    Ref<IntModel> m_sizeModel;
    /// The ships of its fleets, each counted once, which "Size" counts by the hangar space they take.
    Ref<IntModel> m_shipsModel;
    Ref<LongModel> m_fleetCapacityModel;
    Ref<LongModel> m_capacityModel;
    Ref<LongModel> m_resourcesModel;
    Ref<StringModel> m_templateTypeModel;
    Ref<UIDisplayDataModel> m_destinationDisplayDataModel;
    Ref<UIDisplayDataModel> m_gatheringDisplayDataModel;
    Ref<RallyFleetDetailsTooltipModel> m_fleetTooltipModel;
    Ref<RallyFleetTotalsModel> m_arrivedFleetTotalsModel;
    Ref<RallyFleetTotalsModel> m_enrouteFleetTotalsModel;
    Ref<LongModel> m_joinRallyCostModel;
    Ref<BuffSetModel> m_buffSetModel;
};

/// The command-point cost of sending a fleet to a rally's destination, or to a target with a computer fleet on it.
int64_t RallySendFleetCost(IServiceContext& services, bool priorityTarget);
/// The rallies that the store holds now, in id order, as the rally list processor lists them.
EntityList HeldRallies(const EntityManager& entities);

}  // namespace Brask
