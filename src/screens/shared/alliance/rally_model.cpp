/*
 * Keeps the binding model of one rally in step with its entity and with the fleets in it. A change
 * of the rally runs `UpdateInternalModels`, which renews the fleet watches, copies the summary
 * into the models, rebuilds the fleet rows and sums up the fleets. A change of a watched fleet
 * repeats just the summing, and a change of the rally list just the numbering. The actions at the
 * end pass the rally's id to the request service or to navigation.
 */
#include "screens/shared/alliance/rally_model.h"

#include "components/definitions/constants.h"
#include "components/definitions/shared.h"
#include "components/instances/fleet_entity_util.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/rallies.h"
#include "components/messages/times.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "processors/alliance/rally_list_processor.h"
#include "screens/shared/alliance/rally_fleet_details_tooltip_model.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/fleet_health_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/fleet/unit_class_strength_model.h"
#include "screens/shared/world/sector_model.h"
#include "screens/shared/world/space_node_model.h"
#include "server_api/requests/i_rally_requests_service.h"
#include "services/game/commander_extensions.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {
namespace {

// A missing date becomes 0, the value that the time models also start with.
int64_t MilliTime(const Ref<NullableDateLongData>& date) {
    return date ? date->MilliTime : 0;
}

// Unset numbers become 0 here, so that they can be added and compared like real counts.
int Counted(int32_t value) {
    return IsSet(value) ? value : 0;
}

// Repoints an existing proxy instead of making another, so the model that views are bound to stays
// the same object.
void PointAt(ISharedModelService& shared, const RuntimeEntityRef& entity, const Ref<ProxyModel>& proxy, bool isSector) {
    if (isSector) {
        shared.GetEntityModelProxy<SectorModel>(entity.EntityId(), proxy);
    } else {
        shared.GetEntityModelProxy<SpaceNodeModel>(entity.EntityId(), proxy);
    }
}

}  // namespace

// Gives 0 when the travel settings or the inventory service are missing, so a result of 0 does not
// prove that sending is free.
int64_t RallySendFleetCost(IServiceContext& services, bool priorityTarget) {
    const auto constants = services.TryGetServiceProvider<ISharedConstantsService>();
    const auto inventory = services.TryGetServiceProvider<IInventoryService>();
    const auto settings = constants ? constants->FleetTravelSettings() : nullptr;
    if (!settings || !inventory) return 0;
    return inventory->GetCommandPointCostFromItemCost(priorityTarget ? settings->FleetSendToPriorityTargetActionCost
                                                                     : settings->FleetSendActionCost);
}

// Sorted by unique id because `UpdateRallyNumber` counts by position: the numbers must not depend
// on the order in which the entity manager returns the rallies.
EntityList HeldRallies(const EntityManager& entities) {
    EntityList held = entities.GetEntitiesWithData<RallySummaryData>();
    std::ranges::sort(held, {}, [](const Ref<RuntimeEntity>& rally) { return rally->UniqueId(); });
    return held;
}

// RallyFleetTotalsModel

RallyFleetTotalsModel::RallyFleetTotalsModel(String name) : ModelBase(std::move(name)) {
    m_fleetCountModel = Add<IntModel>("FleetCount", 0);
    m_playerCountModel = Add<IntModel>("PlayerCount", 0);
    m_fleetStrengthModel = Add<UnitClassStrengthModel>("FleetStrength");
}

// Null totals reset the counts and the strength, so nothing of an earlier summary remains on show.
void RallyFleetTotalsModel::SetData(const Ref<RallyFleetTotalsData>& totals) {
    m_fleetCountModel->SetValue(totals ? Counted(totals->FleetCount) : 0);
    m_playerCountModel->SetValue(totals ? Counted(totals->PlayerCount) : 0);
    if (totals && totals->Strength) {
        m_fleetStrengthModel->SetValue(*totals->Strength);
    } else {
        m_fleetStrengthModel->ClearValue();
    }
}

// RallyModel

RallyModel::RallyModel(IServiceContext& services, String name) : EntityModel(services, std::move(name)) {
    HandleAction("Disband", Bind(this, &RallyModel::Disband));
    HandleAction("Join", Bind(this, &RallyModel::Join));
    HandleAction("ViewDetails", Bind(this, &RallyModel::ViewDetails));
    HandleAction("StartRally", Bind(this, &RallyModel::StartRally));
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_sharedConstantsService = services.TryGetServiceProvider<ISharedConstantsService>();
    m_inventoryService = services.TryGetServiceProvider<IInventoryService>();

    // The proxies start out empty, so the keys exist before a rally is known.
    // `UpdateRallyInformation` later points the same proxies at the real player, nodes and
    // sectors.
    m_leaderModel = AddModel(m_sharedModelService->GetEmptyPlayerModelProxy("Leader"));
    m_gatheringSpaceNodeModel =
        AddModel(m_sharedModelService->GetEmptyEntityModelProxy<SpaceNodeModel>("GatheringSpaceNode"));
    m_gatheringSectorModel = AddModel(m_sharedModelService->GetEmptyEntityModelProxy<SectorModel>("GatheringSector"));
    m_destinationSpaceNodeModel =
        AddModel(m_sharedModelService->GetEmptyEntityModelProxy<SpaceNodeModel>("DestinationSpaceNode"));
    m_destinationSectorModel =
        AddModel(m_sharedModelService->GetEmptyEntityModelProxy<SectorModel>("DestinationSector"));
    m_isGatheringModel = Add<BoolModel>("IsGathering", false);
    m_hasDepartedModel = Add<BoolModel>("HasDeparted", false);
    m_hasArrivedModel = Add<BoolModel>("HasArrived", false);
    m_isFactionRallyModel = Add<BoolModel>("IsFactionRally", false);
    m_maxSlotsModel = Add<IntModel>("MaxSlots", 0);
    m_usedSlotsModel = Add<IntModel>("UsedSlots", 0);
    m_fleetsModel = Add<ListModelCollection>("Fleets", true);
    m_scheduledDepartureTimeModel = Add<LongModel>("ScheduledDepartureTime", 0);
    m_actualDepartureTimeModel = Add<LongModel>("ActualDepartureTime", 0);
    m_arrivalTimeModel = Add<LongModel>("ArrivalTime", 0);
    m_numberModel = Add<IntModel>("Number", 0);
    m_strengthModel = Add<UnitClassStrengthModel>("Strength");
    m_healthModel = AddModel(Make<FleetHealthModel>(services, "Health"));
    m_sizeModel = Add<IntModel>("Size", 0);
    m_shipsModel = Add<IntModel>("Ships", 0);
    m_fleetCapacityModel = Add<LongModel>("FleetCapacityCurrentLevel", 0);
    m_capacityModel = Add<LongModel>("Capacity", 0);
    m_resourcesModel = Add<LongModel>("Resources", 0);
    m_templateTypeModel = Add<StringModel>("TemplateType", "Rally");
    m_destinationDisplayDataModel = Add<UIDisplayDataModel>("DestinationSpaceNodeDisplayData");
    // Where it gathers, which the rally's row names beside its target, also for a node the client holds no entity of.
    m_gatheringDisplayDataModel = Add<UIDisplayDataModel>("GatheringSpaceNodeDisplayData");
    m_fleetTooltipModel = AddModel(Make<RallyFleetDetailsTooltipModel>(services));
    m_arrivedFleetTotalsModel = Add<RallyFleetTotalsModel>("ArrivedFleetTotals");
    m_enrouteFleetTotalsModel = Add<RallyFleetTotalsModel>("EnrouteFleetTotals");
    // Starts with the cost for an ordinary target; the first summary replaces it once the
    // destination is known.
    m_joinRallyCostModel = Add<LongModel>("JoinRallyCost", RallySendFleetCost(services, false));
    // Only the leader launches or disbands a rally, so the screens offer those two to the leader alone.
    m_isLocalPlayerLeaderModel = Add<BoolModel>("IsLocalPlayerLeader", false);
}

// The listener has to be made before `WatchFleets`, which hands it to the entity manager. Without
// a rally list processor the list stays unset, and the number stays 0.
void RallyModel::PostConstruct() {
    EntityModel::PostConstruct();
    m_fleetListener = Make<FleetListener>(*this);
    WatchFleets();
    const auto entities = Services->EntityManager();
    if (const auto rallies = entities ? entities->GetProcessor<RallyListProcessor>() : nullptr) {
        m_rallyListProcessor = rallies;
        rallies->OnRallyListUpdated.Add(Bind(this, &RallyModel::OnRallyListUpdated));
        // A model made after the last change of the list numbers its rally from the rallies held now, rather than
        // showing 0 until another rally arrives, changes or leaves.
        m_rallyEntityList = HeldRallies(*entities);
        UpdateRallyNumber();
    }
}

// Undoes the subscription and the watches of `PostConstruct`. The handler is removed through a
// `Bind` of the same object and method as the one that was added.
void RallyModel::OnDispose() {
    EntityModel::OnDispose();
    if (const auto rallies = m_rallyListProcessor.Lock()) {
        rallies->OnRallyListUpdated.Remove(Bind(this, &RallyModel::OnRallyListUpdated));
    }
    m_rallyListProcessor = nullptr;
    UnwatchFleets();
}

// Runs for a change inside a fleet, which alters the sums but not which fleets belong to the
// rally. Once the model is gone, the lock fails and nothing happens.
void RallyModel::FleetListener::WatchedEntityModified(const Ref<RuntimeEntity>&) {
    if (const auto rally = m_rallyModel.Lock()) rally->UpdateFleetValues();
}

void RallyModel::UpdateInternalModels() {
    EntityModel::UpdateInternalModels();
    const auto rally = Entity();
    if (!rally) return;
    // The new summary may list other fleets. `WatchFleets` returns at once while its flag is set,
    // so the old watches must be dropped first.
    UnwatchFleets();
    WatchFleets();
    if (const auto summary = rally->Current<RallySummaryData>()) {
        UpdateRallyInformation(*summary);
        UpdateFleetList(*summary);
        UpdateFleetValues(*summary);
    }
    UpdateRallyNumber();
}

void RallyModel::UpdateRallyInformation(const RallySummaryData& summary) {
    auto& shared = *m_sharedModelService;
    shared.GetPlayerModelProxy(summary.PlayerId.EntityId(), m_leaderModel);
    PointAt(shared, summary.GatheringNodeId, m_gatheringSpaceNodeModel, false);
    PointAt(shared, summary.GatheringSectorId, m_gatheringSectorModel, true);
    PointAt(shared, summary.DestinationNodeId, m_destinationSpaceNodeModel, false);
    PointAt(shared, summary.DestinationSectorId, m_destinationSectorModel, true);

    const auto& templates = Services->EntityManager()->EntityTemplateProvider();
    // Gives null for an empty name or when there are no templates. The display data below then
    // keeps its former value.
    const auto templateOf = [&](const String& name) {
        return templates && !name.IsNullOrEmpty() ? templates->GetTemplate(name) : nullptr;
    };
    if (const auto destination = templateOf(summary.DestinationNodeTemplate))
        m_destinationDisplayDataModel->SetData(destination->Current<UIDisplayData>());
    if (const auto gathering = templateOf(summary.GatheringNodeTemplate))
        m_gatheringDisplayDataModel->SetData(gathering->Current<UIDisplayData>());

    const bool isFaction = summary.RallyType == RallyType::Faction;
    m_isFactionRallyModel->SetValue(isFaction);
    const auto player = Services->TryGetServiceProvider<ILocalPlayerService>();
    // The check for an empty id keeps a rally without a leader from matching a local player whose
    // id is empty as well.
    m_isLocalPlayerLeaderModel->SetValue(player && !summary.PlayerId.EntityId().IsEmpty() &&
                                         summary.PlayerId.EntityId() == player->LocalPlayerId());
    // The three flags are not exclusive: an arrived rally has also departed, so both flags are
    // true. A phase not listed here leaves them unchanged.
    switch (summary.Phase) {
        case RallyPhase::Gathering:
            m_isGatheringModel->SetValue(true);
            m_hasDepartedModel->SetValue(false);
            m_hasArrivedModel->SetValue(false);
            break;
        case RallyPhase::Launched:
            m_hasDepartedModel->SetValue(true);
            m_hasArrivedModel->SetValue(false);
            m_isGatheringModel->SetValue(false);
            break;
        case RallyPhase::Arrived:
            m_hasDepartedModel->SetValue(true);
            m_hasArrivedModel->SetValue(true);
            m_isGatheringModel->SetValue(false);
            break;
        default: break;
    }
    m_actualDepartureTimeModel->SetValue(MilliTime(summary.ActualDepartureTime));
    m_scheduledDepartureTimeModel->SetValue(MilliTime(summary.AutomaticDepartureTime));
    m_arrivalTimeModel->SetValue(MilliTime(summary.DestinationArrivalTime));
    m_arrivedFleetTotalsModel->SetData(summary.ArrivedFleetsInfo);
    m_enrouteFleetTotalsModel->SetData(summary.EnrouteFleetsInfo);

    // An alliance rally counts its fleet ids, while a faction rally takes the counts from the
    // server's totals: 3 arrived and 2 on their way occupy 5 slots. Other rally types stay at 0.
    int occupied = 0;
    if (isFaction) {
        if (summary.ArrivedFleetsInfo) {
            occupied = Counted(summary.ArrivedFleetsInfo->FleetCount);
            if (summary.EnrouteFleetsInfo) occupied += Counted(summary.EnrouteFleetsInfo->FleetCount);
        }
    } else if (summary.RallyType == RallyType::Alliance) {
        occupied = CountOf(summary.FleetIds);
        m_fleetTooltipModel->SetEntities(summary.FleetIds);
    }
    const int maxSlots = Counted(summary.MaxSlotCount);
    m_maxSlotsModel->SetValue(maxSlots);
    m_usedSlotsModel->SetValue(occupied);
    // On the first pass there is no buff set yet; `UpdateFleetValues` makes it afterwards from the
    // same summary.
    if (m_buffSetModel) m_buffSetModel->SetValues(summary.Buffs);
    // With 5 of 6 slots occupied joining is valid, with 6 of 6 it is not. An unset maximum counts
    // as 0, so joining is invalid even for an empty rally.
    SetActionContextValue(JOIN_ACTION, occupied >= maxSlots ? ActionContextValue::Invalid : ActionContextValue::Valid);
    UpdateRallyCostModel(summary);
}

// A destination that holds a PvE fleet is charged at the priority target rate.
void RallyModel::UpdateRallyCostModel(const RallySummaryData& summary) {
    m_joinRallyCostModel->SetValue(RallySendFleetCost(*Services.Lock(), summary.DestinationHasPveFleet));
}

// Works the cost out again from the summary held now; without a rally or a summary the cost shown
// stays.
void RallyModel::UpdateRallyCostModel() {
    const auto rally = Entity();
    const auto summary = rally ? rally->Current<RallySummaryData>() : nullptr;
    if (summary) UpdateRallyCostModel(*summary);
}

// The first callback points an existing row at the fleet now in its position, the second makes a
// row named after the fleet's id. A reused row can therefore carry the name of another fleet.
void RallyModel::UpdateFleetList(const RallySummaryData& summary) {
    const auto& fleets = summary.FleetIds;
    auto& shared = *m_sharedModelService;
    m_fleetsModel->SetRange<ProxyModel>(
        CountOf(fleets),
        [&](const Ref<ProxyModel>& proxy, int i) {
            shared.GetEntityModelProxy<FleetModel>(fleets[i].EntityId(), proxy);
        },
        [&](int i) { return shared.GetEntityModelProxy<FleetModel>(fleets[i].EntityId().Id(), fleets[i].EntityId()); });
}

void RallyModel::UpdateFleetValues() {
    const auto rally = Entity();
    const auto summary = rally ? rally->Current<RallySummaryData>() : nullptr;
    if (summary) UpdateFleetValues(*summary);
}

// Adds up the fleets from zero on each call, so a repeated call does not count anything twice. A
// fleet whose entity or summary the client does not hold is left out of the sums, though it still
// occupies a slot.
void RallyModel::UpdateFleetValues(const RallySummaryData& summary) {
    auto& services = *Services.Lock();
    const auto entities = services.EntityManager();
    FleetUnitInfo aggregate;
    UnitClassStrengthModel::DamageStrengths strengths;
    int64_t fleetCapacity = 0;
    int64_t cargoCapacity = 0;
    int64_t cargoContent = 0;
    for (const auto& fleetId : summary.FleetIds) {
        const auto fleet = entities->GetEntity(fleetId.EntityId());
        const auto fleetSummary = fleet ? fleet->Current<FleetSummaryData>() : nullptr;
        if (!fleetSummary) continue;
        FleetEntityUtil::GetFleetUnitInfo(*fleet, services, &aggregate);
        if (fleetSummary->Strength) {
            for (const auto& [damageType, value] : fleetSummary->Strength->DamageStrengths) {
                // Strength is summed per damage type: fleets with 100 and 50 of one type give 150
                // for that type.
                strengths.Set(damageType, strengths.GetOrDefault(damageType) + value);
            }
        }
        // A fleet whose commander is not held, or has no properties, adds nothing to the fleet
        // capacity but still counts in the other sums.
        const auto commander = entities->GetEntity(fleetSummary->Commander.EntityId());
        const auto commanderSummary = commander ? commander->Current<CommanderSummaryData>() : nullptr;
        if (commanderSummary && commanderSummary->CommanderProperties) {
            fleetCapacity += CommanderPropertiesDataExtensions::GetFleetCapacityForCurrentLevel(
                *commanderSummary->CommanderProperties, services, commander->Template());
        }
        if (const auto cargo = fleet->Current<CargoData>()) {
            cargoCapacity += cargo->Capacity;
            cargoContent += cargo->Current;
        }
    }
    m_healthModel->SetHealthStateCounts(aggregate.FleetHealth);
    m_healthModel->SetHealthValues(aggregate.CurrentHealth, aggregate.OriginalHealth);
    // A faction rally's strength comes from the server's totals and not from the fleets summed
    // above. `AddValues` adds to what is there, hence the clearing first: totals of 400 and 100
    // give 500, and would give 1000 on the next update without it.
    if (summary.RallyType == RallyType::Faction) {
        m_strengthModel->ClearValue();
        for (const auto& totals : {summary.ArrivedFleetsInfo, summary.EnrouteFleetsInfo}) {
            if (totals && totals->Strength) m_strengthModel->AddValues(*totals->Strength);
        }
    } else {
        m_strengthModel->SetValue(strengths);
    }
    m_sizeModel->SetValue(aggregate.Size);
    m_shipsModel->SetValue(aggregate.Ships);
    m_fleetCapacityModel->SetValue(fleetCapacity);
    m_capacityModel->SetValue(cargoCapacity);
    m_resourcesModel->SetValue(cargoContent);
    // Reads the total back from the strength model, so it must follow both branches above.
    m_fleetTooltipModel->SetStrength(m_strengthModel->GetTotalStrength());
    // Made once, with the first summary; from then on `UpdateRallyInformation` refreshes it. Until
    // then the model has no "BuffSet" key.
    if (!m_buffSetModel) m_buffSetModel = AddModel(Make<BuffSetModel>("BuffSet", summary.Buffs, services));
}

// The list is kept because a change of the rally itself also renumbers it, without a new list
// arriving.
void RallyModel::OnRallyListUpdated(const EntityList& rallies) {
    m_rallyEntityList = rallies;
    UpdateRallyNumber();
}

// The number is the rally's place among those of the same leader. In a list led by A, B, A, the
// third rally gets number 2. The rally is counted before the loop stops at it, so the first of a
// leader is 1 and not 0.
void RallyModel::UpdateRallyNumber() {
    const auto rally = Entity();
    const auto summary = rally ? rally->Current<RallySummaryData>() : nullptr;
    if (!summary || !m_rallyEntityList) return;
    int number = 0;
    for (const auto& other : *m_rallyEntityList) {
        const auto otherSummary = other ? other->Current<RallySummaryData>() : nullptr;
        if (!otherSummary) continue;
        if (otherSummary->PlayerId.EntityId() == summary->PlayerId.EntityId()) ++number;
        if (other->UniqueId() == rally->UniqueId()) break;
    }
    m_numberModel->SetValue(number);
}

// Without a rally the flag stays false, so a later call can still set the watches. The watched ids
// are recorded because the summary may list other fleets by the time they are released.
void RallyModel::WatchFleets() {
    const auto rally = Entity();
    if (!rally || m_initializedFleetListener) return;
    const auto entities = Services->EntityManager();
    if (const auto summary = rally->Current<RallySummaryData>()) {
        for (const auto& fleet : summary->FleetIds) {
            entities->WatchEntity(fleet.EntityId(), m_fleetListener);
            m_fleetsBeingWatched.push_back(fleet.EntityId());
        }
    }
    m_initializedFleetListener = true;
}

// Goes by the recorded ids, not by the current summary. When the services are already gone there
// is nothing to unwatch from, but the record and the flag are still reset.
void RallyModel::UnwatchFleets() {
    if (!m_initializedFleetListener) return;
    const auto services = Services.Lock();
    const auto entities = services ? services->EntityManager() : nullptr;
    for (const auto& fleet : m_fleetsBeingWatched) {
        if (entities) entities->UnwatchEntity(fleet, m_fleetListener);
    }
    m_fleetsBeingWatched.clear();
    m_initializedFleetListener = false;
}

// Closes the menu right after sending the request, without waiting for a result. Without a rally
// the action is reported as not handled, and nothing is sent.
ActionResult RallyModel::Disband(const DataAction&) {
    const auto rally = Entity();
    if (!rally) return ActionResult::NotHandled;
    auto& services = *Services.Lock();
    services.GetProvider<IRallyRequestsService>()->CancelRally(rally->UniqueId().Id());
    services.GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
    return ActionResult::Handled;
}

// Unlike `Disband`, this leaves the menu open.
ActionResult RallyModel::StartRally(const DataAction&) {
    const auto rally = Entity();
    if (!rally) return ActionResult::NotHandled;
    Services->GetProvider<IRallyRequestsService>()->LaunchRally(rally->UniqueId().Id());
    return ActionResult::Handled;
}

// The id goes into the property block before the navigation request, so it is already there when
// the transition runs.
ActionResult RallyModel::ShowRally(const char* transition) {
    const auto rally = Entity();
    if (!rally) return ActionResult::NotHandled;
    const auto navigation = Services->GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty(SELECTED_RALLY_PROPERTY, rally->UniqueId().Id());
    navigation->HandleNavigationRequest(String(transition));
    return ActionResult::Handled;
}

}  // namespace Brask
