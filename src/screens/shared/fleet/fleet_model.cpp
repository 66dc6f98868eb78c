/*
 * Mirrors a fleet, and in a smaller model a group of fleets, into values that the UI binds to. A
 * change of the entity runs a full refresh, which resets the fleet's plain values, fills them from
 * the records the entity carries and then sets up location, travel and rush. Between refreshes the
 * application's update event recomputes only what moves with time or may lag: rush, mining, cargo,
 * rally membership and travel progress. Both paths share m_canRush, the rush state last published.
 * A recall goes through an action manager that calls back to send the request and to compute the
 * button's state.
 */
#include "screens/shared/fleet/fleet_model.h"

#include "components/definitions/constants.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/instances/fleet_entity_util.h"
#include "components/instances/fleet_strength.h"
#include "components/instances/mining_extensions.h"
#include "components/instances/sector_position_data.h"
#include "components/messages/fleets.h"
#include "components/messages/progress.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/player_data.h"
#include "components/runtime/space_node_data.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "navigation/navigation_util.h"
#include "screens/shared/alliance/rally_fleet_details_tooltip_model.h"
#include "screens/shared/alliance/rally_model.h"
#include "screens/shared/alliance/rally_util.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_health_model.h"
#include "screens/shared/fleet/fleet_rush_utility.h"
#include "screens/shared/fleet/unit_class_strength_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "screens/shared/world/player_interaction_tooltip.h"
#include "screens/shared/world/sector_model.h"
#include "screens/shared/world/space_node_model.h"
#include "server_api/requests/active_requests.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "services/game/dev/i_dev_options_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/space_node_data_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

constexpr const char* RetreatAction = "Retreat";
constexpr const char* GotoAction = "Goto";
constexpr const char* RushAction = "Rush";

// Finds the last key that has been reached. The keys must be in ascending time, as the search
// stops at the first later one, and there must be at least one. With keys at 1000, 5000 and 9000,
// a time of 6000 gives the key at 5000; a time of 500 gives the first key.
Ref<PositionKeyData> CurrentKey(const FleetTravelData& travel, int64_t now) {
    Ref<PositionKeyData> current;
    for (const auto& key : travel.PositionKeys) {
        if (key->Time > now) break;
        current = key;
    }
    return current ? current : travel.PositionKeys.front();
}

}  // namespace

FleetModel::FleetModel(IServiceContext& services, String name) : EntityModel(services, std::move(name)) {
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_sharedConstantsService = services.GetProvider<ISharedConstantsService>();
    m_localPlayerService = services.GetProvider<ILocalPlayerService>();

    Add<BoolModel>("IsDeployed", true);
    m_isPlayerOwned = Add<BoolModel>("IsPlayerOwned", false);
    m_status = Add<StringModel>("Status", "");
    Add<StringModel>("Action", "");
    // The proxies start on an empty id and are only pointed elsewhere later, so a panel can bind
    // to them before any fleet is known.
    m_location = AddModel(m_sharedModelService->GetEntityModelProxy<SpaceNodeModel>("Location", EntityId()));
    m_sector = AddModel(m_sharedModelService->GetEntityModelProxy<SectorModel>("Sector", EntityId()));
    m_player = AddModel(m_sharedModelService->GetEmptyPlayerModelProxy("Player"));
    m_commander = AddModel(m_sharedModelService->GetEntityModelProxy<CommanderModel>("Commander", EntityId()));
    m_size = Add<IntModel>("Size", 0);
    m_ships = Add<IntModel>("Ships", 0);
    m_hull = Add<IntModel>("Hull", 0);
    m_strength = Add<UnitClassStrengthModel>("FleetStrength");
    m_timeLeft = Add<LongModel>("TimeLeft", 0);
    m_travelPercent = Add<FloatModel>("TravelPercent", 0.0f);
    m_units = AddModel(Make<FleetAssignedUnitsModel>(services, "Units"));
    m_isMining = Add<BoolModel>("IsMining", false);
    m_isInCombat = Add<BoolModel>("IsInCombat", false);
    m_timeToFill = Add<LongModel>("TimeToFill", 0);
    m_hasMiningUnits = Add<BoolModel>("HasMiningUnits", false);
    m_isTooCloseToRush = Add<BoolModel>("IsTooCloseToRush", false);
    m_capacityUsed = Add<FloatModel>("CapacityUsed", 0.0f);
    m_capacity = Add<LongModel>("Capacity", 0);
    m_resources = Add<LongModel>("Resources", 0);
    m_isCargoFull = Add<BoolModel>("IsCargoFull", false);
    m_health = AddModel(Make<FleetHealthModel>(services, "Health"));
    m_isTravelling = Add<BoolModel>("IsTravelling", false);
    m_isDeployedOnAsteroid = Add<BoolModel>("IsDeployedOnAsteroid", false);
    m_rushCost = Add<IntModel>("RushCost", 0);
    m_buffSet = Add<BuffSetModel>("BuffSet", BuffSetModel::BuffList(), services);
    m_nodeDisplayData = Add<UIDisplayDataModel>("NodeDisplayData", DisplaySource(), services);
    m_inRally = Add<BoolModel>("InRally", false);
    m_rally = AddModel(m_sharedModelService->GetEntityModelProxy<RallyModel>("Rally", EntityId()));
    m_inGatheringRally = Add<BoolModel>("InGatheringRally", false);
    Add<StringModel>("TemplateType", "Fleet");
    m_canAffordRecall = Add<BoolModel>("CanAffordRecallFleet", false);
    m_tooltip = AddModel(Make<PlayerInteractionTooltipModel>(services, "Tooltip"));
    m_fleetTooltip = AddModel(Make<RallyFleetDetailsTooltipModel>(services));

    // The manager drives the Retreat button: it calls the first method to send the request and the
    // second to learn which state the button should show. Retreat() itself only starts it.
    m_recallActionContextManager = Make<AsyncDataActionContextManager>(
        Ref<ModelBase>(this), RetreatAction, Bind(this, &FleetModel::TriggerRecallRequest),
        Bind(this, &FleetModel::CalculateRecallActionContextValue));
    // Optional: without an application manager the model still refreshes with its entity, but
    // nothing advances between two refreshes.
    if (const auto application = services.TryGetServiceProvider<IApplicationManager>()) {
        m_subscriptions.Add(application->OnUpdate, Bind(this, &FleetModel::OnUpdate));
    }
    HandleAction("Rush", Bind(this, &FleetModel::Rush));
    HandleAction("ViewRallyDetails", Bind(this, &FleetModel::ViewRallyDetails));
    HandleAction("TooltipOpen", Bind(this, &FleetModel::OpenTooltip));
    HandleAction("Retreat", Bind(this, &FleetModel::Retreat));
}

// An absent entity and one without an ownership record both count as not owned.
bool FleetModel::IsPlayerOwned(const Ref<RuntimeEntity>& entity) {
    const auto ownership = entity ? entity->Current<PlayerOwnershipData>() : nullptr;
    return ownership && ownership->BelongsToLocalPlayer;
}

String FleetModel::DetermineFleetStatus(const FleetActivitySummaryData* activity) {
    if (!activity) return "txt_deployed";
    // A queued recall outranks the current activity: a fleet that is Moving with the order
    // Recalled shows as returning home, not as travelling.
    if (activity->QueuedOrder == FleetOrder::Recalled) return "txt_returning_home";
    switch (activity->CurrentActivity) {
        case FleetActivity::Idle: return "txt_deployed";
        case FleetActivity::Moving: return "txt_travelling";
        case FleetActivity::Mining: return "txt_mining";
        case FleetActivity::Combat: return "txt_in_combat";
        default: return "txt_stationed";
    }
}

int64_t FleetModel::TimeLeft() const {
    return m_timeLeft->Get();
}
String FleetModel::Status() const {
    return m_status->AsString();
}
int64_t FleetModel::Now() const {
    return Services.Lock()->GetProvider<ITimeProvider>()->NowMillis();
}

IInventoryService& FleetModel::Inventory() const {
    // Asked for at the first use, so that a model of another player's fleet needs no inventory.
    if (!m_inventoryService) m_inventoryService = Services.Lock()->GetProvider<IInventoryService>();
    return *m_inventoryService;
}

bool FleetModel::HasCommandPointsToRecall() const {
    // Without travel settings the check runs against an empty cost.
    const auto settings = m_sharedConstantsService->FleetTravelSettings();
    return Inventory().HasItems(m_localPlayerService->InventoryId(),
                                settings ? settings->FleetRecallActionCost : ItemAmounts());
}

// Takes the activity as a parameter, so that the refresh can pass the record it has already read.
// A fleet that is already recalled, or that carries a record of active requests, cannot be
// recalled again.
bool FleetModel::CanRecall(const FleetActivitySummaryData* activity) const {
    const auto fleet = Entity();
    return activity && activity->QueuedOrder != FleetOrder::Recalled && HasCommandPointsToRecall() && fleet &&
           !fleet->ContainsData<ActiveRequestsData>();
}

// For callers outside the refresh: reads the fleet's activity afresh, and answers false when there
// is no fleet.
bool FleetModel::CanRecall() const {
    const auto fleet = Entity();
    return fleet && CanRecall(fleet->Current<FleetActivitySummaryData>().Get());
}

bool FleetModel::IsTooCloseToRush(int64_t timeRemaining) const {
    const auto settings = m_sharedConstantsService->FleetTravelSettings();
    // The first session is recognized by its service being registered; it brings its own
    // threshold.
    const bool inFirstSession = Services.Lock()->TryGetServiceProvider<IFTUEService>() != nullptr;
    const float threshold =
        settings ? (inFirstSession ? settings->FtueRushSeconds : settings->MinTravelTimeLeftForRush) : 0.0f;
    // The time is in milliseconds and the threshold in seconds. With a threshold of 10, 10000 ms
    // left is too close and 10001 ms is not. Without settings the threshold is 0, so only a fleet
    // that is due or overdue is too close.
    return static_cast<float>(timeRemaining) <= threshold * 1000.0f;
}

bool FleetModel::IsInGalaxyMap() {
    // Looked up again on each call until it is found; as long as it is absent, the answer is
    // false.
    if (!m_navigationService) m_navigationService = Services.Lock()->TryGetServiceProvider<INavigationService>();
    return m_navigationService && NavigationUtil::IsInGalaxyMap(*m_navigationService);
}

// Puts the plain values back to those of a fleet about which nothing is known. The proxies, the
// buffs and the node display are not touched here, so the refresh has to deal with them itself.
void FleetModel::ResetModels() {
    m_isPlayerOwned->SetValue(false);
    m_size->SetValue(0);
    m_ships->SetValue(0);
    m_hull->SetValue(0);
    m_strength->ClearValue();
    m_units->SetUnits(std::make_shared<const std::vector<Ref<ItemWithAmountData>>>());
    m_timeLeft->SetValue(0);
    m_travelPercent->SetValue(0.0f);
    m_isMining->SetValue(false);
    m_isInCombat->SetValue(false);
    m_timeToFill->SetValue(0);
    m_status->SetValue(Services.Lock()->GetProvider<ILocalizationService>()->Translate("txt_stationed"));
    m_hasMiningUnits->SetValue(false);
    m_isTooCloseToRush->SetValue(false);
    m_capacityUsed->SetValue(0.0f);
    m_capacity->SetValue(0);
    m_resources->SetValue(0);
    m_health->SetHealthStateCounts(std::nullopt);
    // 1 of 1 shows as 100 % and Healthy; 0 of 0 would show the fleet as destroyed.
    m_health->SetHealthValues(1, 1);
    m_isTravelling->SetValue(false);
    m_inRally->SetValue(false);
    m_inGatheringRally->SetValue(false);
    m_isDeployedOnAsteroid->SetValue(false);
}

void FleetModel::UpdateInternalModels() {
    EntityModel::UpdateInternalModels();
    // Starting from the reset values, the code below needs to write only what the entity has
    // records for: without a mining record, for example, IsMining is already false.
    ResetModels();
    const auto fleet = Entity();
    const auto summary = fleet ? fleet->Current<FleetSummaryData>() : nullptr;
    // Without a summary there is nothing to fill in. Location, sector, rally and node display are
    // emptied by hand because the reset leaves them alone.
    if (!summary) {
        m_sharedModelService->GetEntityModelProxy<SpaceNodeModel>(EntityId(), m_location);
        m_sharedModelService->GetEntityModelProxy<SectorModel>(EntityId(), m_sector);
        m_nodeDisplayData->SetEmpty();
        m_sharedModelService->GetEntityModelProxy<RallyModel>(EntityId(), m_rally);
        return;
    }
    auto& services = *Services.Lock();

    const bool owned = IsPlayerOwned(fleet);
    // Subscribes once, at the first refresh that shows a fleet of the local player; the flag keeps
    // later refreshes from adding the handler again. The inventory id is stored because OnDispose
    // has to unsubscribe from the same inventory.
    if (owned && !m_subscribedToCommandPointsItem) {
        m_commandPointsInventory = m_localPlayerService->InventoryId();
        Inventory().SubscribeToItemAddOrRemove(m_commandPointsInventory, IInventoryService::COMMAND_POINTS_ITEM_NAME,
                                               Bind(this, &FleetModel::OnCommandPointsItemChanged));
        m_subscribedToCommandPointsItem = true;
    }
    m_isPlayerOwned->SetValue(owned);

    if (summary->Strength) {
        m_strength->SetValue(*summary->Strength);
    } else {
        m_strength->ClearValue();
    }
    m_fleetTooltip->SetEntity(RuntimeEntityRef(fleet), fleet->Current<FleetUnitStacksData>());
    // Reads the total back from the strength model, so it has to follow the update of that model
    // above.
    m_fleetTooltip->SetStrength(m_strength->GetTotalStrength());

    auto units = std::make_shared<std::vector<Ref<ItemWithAmountData>>>();
    if (fleet->ContainsData<FleetUnitStacksData>()) {
        // Besides returning the totals, the call fills the list of units that is published further
        // down.
        const auto info = FleetEntityUtil::GetFleetUnitInfo(*fleet, services, nullptr, units.get());
        m_size->SetValue(info.Size);
        m_ships->SetValue(info.Ships);
        // The model holds an int while the sum is 64 bits wide: a hull of 3000000000 shows as
        // 2147483647 instead of wrapping to a negative number.
        m_hull->SetValue(static_cast<int>(std::clamp<int64_t>(info.Hull, INT32_MIN, INT32_MAX)));
        m_health->SetHealthStateCounts(info.FleetHealth);
        m_health->SetHealthValues(info.CurrentHealth, info.OriginalHealth);
        m_hasMiningUnits->SetValue(info.MiningRate > 0);
        if (const auto mining = fleet->Current<MiningActivityDetailData>()) {
            m_isMining->SetValue(true);
            // Holds the time at which mining ends, not the duration that remains.
            m_timeToFill->SetValue(mining->EndTime);
        }
        if (const auto cargo = fleet->Current<CargoData>()) {
            m_capacity->SetValue(cargo->Capacity);
            m_resources->SetValue(cargo->Current);
        }
    } else {
        m_size->SetValue(0);
        m_ships->SetValue(0);
    }
    // Handed over only once it is filled, and not touched here afterwards. For a fleet without
    // unit stacks the list is empty, which clears the units shown before.
    m_units->SetUnits(std::move(units));

    m_sharedModelService->GetPlayerModelProxy(summary->Owner.EntityId(), m_player);
    // The alliance id is read through the player proxy, so the proxy must already point at the
    // owner.
    m_tooltip->SetPlayerId(summary->Owner.EntityId(), PlayerInteractionTooltipModel::AllianceIdOf(m_player), false);
    m_sharedModelService->GetEntityModelProxy<CommanderModel>(summary->Commander.EntityId(), m_commander);
    m_canAffordRecall->SetValue(HasCommandPointsToRecall());

    const auto activity = fleet->Current<FleetActivitySummaryData>();
    m_isInCombat->SetValue(activity && activity->CurrentActivity == FleetActivity::Combat);
    m_status->SetValue(services.GetProvider<ILocalizationService>()->Translate(DetermineFleetStatus(activity.Get())));
    SetActionContextValue(RetreatAction,
                          CanRecall(activity.Get()) ? ActionContextValue::Valid : ActionContextValue::Invalid);

    const auto buffs = fleet->Current<FleetBuffSummaryData>();
    // The reset does not cover the buffs, so a fleet without a buff record needs the empty list to
    // lose those shown before.
    m_buffSet->SetValues(buffs ? buffs->Buffs : BuffSetModel::BuffList());

    SetupLocationModels(*fleet);

    if (summary->Rally.IsEmpty()) {
        m_sharedModelService->GetEntityModelProxy<RallyModel>(EntityId(), m_rally);
    } else {
        m_inRally->SetValue(true);
        m_sharedModelService->GetEntityModelProxy<RallyModel>(summary->Rally.EntityId(), m_rally);
        // Asked only after the proxy points at the new rally. If there is no rally model behind
        // it, the fleet does not count as gathering.
        const auto rally = m_rally->ReferencedModel().As<RallyModel>();
        m_inGatheringRally->SetValue(rally && rally->IsGathering());
    }
}

// Tells three cases apart: stationed, travelling, and neither. The travelling case sets the Goto
// and Rush actions itself and returns; the other two share the end of the method, which switches
// rushing off.
void FleetModel::SetupLocationModels(const RuntimeEntity& fleet) {
    // Comes first because it also writes TimeLeft when there is a travel record; the stationed
    // case below then sets it back to 0.
    UpdateTravelPercentModel(fleet);
    auto& services = *Services.Lock();
    const auto definitions = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto showNode = [&](const String& nodeTemplate, bool asteroid) {
        // A fleet whose record names no node template keeps what it showed.
        if (nodeTemplate.IsNullOrEmpty()) return;
        const auto definition = definitions->TryGetDefinition(nodeTemplate);
        if (!definition) return;
        if (const auto display = definition->Current<UIDisplayData>()) m_nodeDisplayData->SetData(display);
        // Whether the node can be mined matters only where the fleet is stationed; for a
        // destination still ahead only the display data is taken.
        if (!asteroid) return;
        const auto node = services.GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(nodeTemplate);
        if (node) m_isDeployedOnAsteroid->SetValue(node->MiningResources() != nullptr);
    };

    bool stationed = false;
    // Checked before the travel record, so a fleet that carries both counts as stationed.
    if (const auto stationedData = fleet.Current<FleetStationedData>()) {
        m_isTravelling->SetValue(false);
        m_sharedModelService->GetEntityModelProxy<SectorModel>(stationedData->Sector.EntityId(), m_sector);
        m_sharedModelService->GetEntityModelProxy<SpaceNodeModel>(stationedData->Node.EntityId(), m_location);
        showNode(stationedData->NodeTemplate, true);
        m_timeLeft->SetValue(0);
        stationed = true;
    } else if (const auto travel = fleet.Current<FleetTravelData>(); travel && !travel->PositionKeys.empty()) {
        m_isTravelling->SetValue(true);
        const auto& destination = travel->PositionKeys.back();
        if (destination->Position) {
            m_sharedModelService->GetEntityModelProxy<SectorModel>(destination->Position->Sector.EntityId(), m_sector);
            m_sharedModelService->GetEntityModelProxy<SpaceNodeModel>(destination->Position->Node.EntityId(),
                                                                      m_location);
        }
        showNode(travel->DestinationNodeTemplate, false);
        m_isDeployedOnAsteroid->SetValue(false);
        // The arrival time itself, as in UpdateTravelPercentModel, and not the milliseconds left;
        // the name suggests otherwise.
        m_timeLeft->SetValue(destination->Time);
        const int64_t now = Now();
        const bool inHyperspace = CurrentKey(*travel, now)->Hyperspace;
        // Goto is barred only when both hold: the fleet is in hyperspace and the player is looking
        // at the galaxy map. Either one alone leaves it valid.
        SetActionContextValue(
            GotoAction, inHyperspace && IsInGalaxyMap() ? ActionContextValue::Invalid : ActionContextValue::Valid);
        const bool tooClose = IsTooCloseToRush(destination->Time - now);
        m_isTooCloseToRush->SetValue(tooClose);
        // Has to agree with the action state published on the next line, since UpdateRush
        // publishes again only when it sees a difference.
        m_canRush = !tooClose;
        SetActionContextValue(RushAction, tooClose ? ActionContextValue::Invalid : ActionContextValue::Valid);
        m_rushCost->SetValue(m_canRush ? FleetRushUtility::CalculateFleetRushCostValue(services, *travel) : 0);
        return;
    } else {
        m_sharedModelService->GetEntityModelProxy<SpaceNodeModel>(EntityId(), m_location);
        m_sharedModelService->GetEntityModelProxy<SectorModel>(EntityId(), m_sector);
        m_nodeDisplayData->SetEmpty();
        m_timeLeft->SetValue(0);
        m_isTravelling->SetValue(false);
    }
    m_rushCost->SetValue(0);
    m_canRush = false;
    // A stationed fleet can be gone to; one that is neither stationed nor travelling has no known
    // place to go to.
    SetActionContextValue(GotoAction, stationed ? ActionContextValue::Valid : ActionContextValue::Invalid);
    SetActionContextValue(RushAction, ActionContextValue::Invalid);
}

void FleetModel::UpdateTravelPercentModel(const RuntimeEntity& fleet) {
    const auto travel = fleet.Current<FleetTravelData>();
    if (!travel || travel->PositionKeys.empty()) {
        m_travelPercent->SetValue(0.0f);
        return;
    }
    const auto& first = travel->PositionKeys.front();
    const auto& destination = travel->PositionKeys.back();
    const int64_t now = Now();
    m_timeLeft->SetValue(destination->Time);
    // The differences are taken in 64-bit integers and only then narrowed: a float keeps about
    // seven digits, so converting large timestamps first would lose the elapsed time. A start at
    // 10000, an arrival at 30000 and a current time of 15000 give 5000 / 20000, which is 0.25.
    const auto done = static_cast<float>(now - first->Time);
    const auto total = static_cast<float>(destination->Time - first->Time);
    // A path of one key has arrived as soon as it starts.
    m_travelPercent->SetValue(total > 0 ? std::min(done / total, 1.0f) : 1.0f);
}

void FleetModel::OnUpdate() {
    // The event keeps coming while no entity is set or while it cannot be resolved; the values
    // then stay as they are.
    if (EntityRef().IsEmpty()) return;
    const auto fleet = Entity();
    if (!fleet) return;
    UpdateRush(*fleet);
    UpdateMiningAndCargoModels(*fleet);
    UpdateInRally(*fleet);
    UpdateTravelPercentModel(*fleet);
}

void FleetModel::UpdateRush(const RuntimeEntity& fleet) {
    const auto travel = fleet.Current<FleetTravelData>();
    if (travel && !travel->PositionKeys.empty()) {
        const bool tooClose = IsTooCloseToRush(travel->PositionKeys.back()->Time - Now());
        m_isTooCloseToRush->SetValue(tooClose);
        // m_canRush is normally the opposite of tooClose, so equal values mean that the state has
        // just changed. With a threshold of 10 seconds and 9 left, tooClose is true while
        // m_canRush is still true: the action turns invalid and the cost 0. In the other direction
        // the action turns valid here and the cost follows at the next update.
        if (tooClose == m_canRush) {
            m_canRush = !tooClose;
            SetActionContextValue(RushAction, tooClose ? ActionContextValue::Invalid : ActionContextValue::Valid);
            if (!m_canRush) m_rushCost->SetValue(0);
        } else if (m_canRush) {
            m_rushCost->SetValue(FleetRushUtility::CalculateFleetRushCostValue(*Services.Lock(), *travel));
        }
    } else if (m_canRush) {
        m_rushCost->SetValue(0);
        m_canRush = false;
        SetActionContextValue(RushAction, ActionContextValue::Invalid);
    }
}

void FleetModel::UpdateMiningAndCargoModels(const RuntimeEntity& fleet) {
    if (const auto mining = fleet.Current<MiningActivityDetailData>()) {
        // Computed from the mining record and the current time, so the cargo grows between
        // refreshes without new data about the fleet.
        const int64_t amount = MiningActivityDetailDataExtension::ComputeAmountAtTime(*mining, Now());
        // A share from 0 upwards: 50 mined of a capacity of 200 is 0.25. The capacity comes from
        // the last refresh and is 0 for a fleet without a cargo record, hence the guard against
        // dividing by it.
        m_capacityUsed->SetValue(
            m_capacity->Get() > 0 ? static_cast<float>(amount) / static_cast<float>(m_capacity->Get()) : 0.0f);
        m_resources->SetValue(amount);
        return;
    }
    // Reached when the fleet is not mining, so both values are cleared even if no refresh has
    // followed the end of mining.
    m_isMining->SetValue(false);
    m_timeToFill->SetValue(0);
    if (const auto cargo = fleet.Current<CargoData>()) {
        m_capacity->SetValue(cargo->Capacity);
        m_resources->SetValue(cargo->Current);
        m_isCargoFull->SetValue(cargo->Current == cargo->Capacity);
    }
}

// Writes only when membership has changed. Leaving clears both flags; joining sets only InRally,
// because the gathering flag and the rally proxy are set by the full refresh.
void FleetModel::UpdateInRally(const RuntimeEntity& fleet) {
    const auto summary = fleet.Current<FleetSummaryData>();
    if (!summary) return;
    if (summary->Rally.IsEmpty() && m_inRally->AsBool()) {
        m_inRally->SetValue(false);
        m_inGatheringRally->SetValue(false);
    } else if (!summary->Rally.IsEmpty() && !m_inRally->AsBool()) {
        m_inRally->SetValue(true);
    }
}

// The player's command points can change while the fleet does not, so both what depends on them,
// the affordability and the Retreat action, is worked out again here.
void FleetModel::OnCommandPointsItemChanged(const Ref<RuntimeEntity>&) {
    m_canAffordRecall->SetValue(HasCommandPointsToRecall());
    SetActionContextValue(RetreatAction, CanRecall() ? ActionContextValue::Valid : ActionContextValue::Invalid);
}

ActionContextValue FleetModel::CalculateRecallActionContextValue(bool isWaiting) {
    // A running request takes precedence: the button spins even if the fleet could no longer be
    // recalled by now.
    if (isWaiting) return ActionContextValue::Spinning;
    return CanRecall() ? ActionContextValue::Valid : ActionContextValue::Invalid;
}

void FleetModel::TriggerRecallRequest(const Ref<AsyncDataActionContextManager>& manager) {
    auto& services = *Services.Lock();
    // The same completion is passed for all three callbacks, so whichever of them is called ends
    // the manager's wait.
    services.GetProvider<IFleetRequestsService>()->RecallFleet(services, EntityRef().EntityId(), manager->Completion(),
                                                               manager->Completion(), manager->Completion());
}

void FleetModel::Rush() {
    auto& services = *Services.Lock();
    // A developer's or a test's shortcut: the fleet lands for free, and no store opens.
    if (const auto options = services.TryGetServiceProvider<IDevOptionsService>();
        options && options->IsUsingDevRush()) {
        services.GetProvider<IFleetRequestsService>()->DevRushFleet(services, EntityRef().EntityId());
        return;
    }
    const auto ftue = services.TryGetServiceProvider<IFTUEService>();
    // The free rush of the first session is requested directly. Otherwise the player is sent to
    // the store below, and no rush request is made here.
    if (ftue && ftue->AllowFreeFleetRush()) {
        services.GetProvider<IFleetRequestsService>()->RushFleet(services, EntityRef().EntityId());
        return;
    }
    OpenInventoryStore(services, Entity(), ConsumableTargetEntityType::Fleet, "category_fleets", {"fleet_rush"});
}

void FleetModel::ViewRallyDetails() {
    const auto fleet = Entity();
    const auto summary = fleet ? fleet->Current<FleetSummaryData>() : nullptr;
    // The action can arrive for a fleet that is gone or has left its rally; there are no details
    // to show then.
    if (!summary || summary->Rally.IsEmpty()) return;
    RallyUtil::GotoRallyDetails(summary->Rally.ToString(), *Services.Lock(), false);
}

void FleetModel::OpenTooltip() {
    m_tooltip->OnOpen();
}

void FleetModel::Retreat() {
    m_recallActionContextManager->StartAsyncOperation();
}

void FleetModel::OnDispose() {
    // Only a model that subscribed has something to undo. The stored inventory id and the same
    // bound method identify the subscription made in the refresh.
    if (m_subscribedToCommandPointsItem) {
        Inventory().UnsubscribeToItemAddOrRemove(m_commandPointsInventory, IInventoryService::COMMAND_POINTS_ITEM_NAME,
                                                 Bind(this, &FleetModel::OnCommandPointsItemChanged));
        m_subscribedToCommandPointsItem = false;
    }
    EntityModel::OnDispose();
}

FleetGroupModel::FleetGroupModel(IServiceContext& services, String name) : EntityModel(services, std::move(name)) {
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_arrivalTime = Add<LongModel>("ArrivalTime", 0);
    m_mainPlayer = AddModel(m_sharedModelService->GetEmptyPlayerModelProxy("MainPlayer"));
    m_additionalPlayers = Add<IntModel>("AdditionalPlayersCount", 0);
    m_playerCount = Add<IntModel>("PlayerCount", 0);
    m_fleetCount = Add<IntModel>("FleetCount", 0);
    m_strength = Add<UnitClassStrengthModel>("FleetStrength");
    m_tooltip = AddModel(Make<PlayerInteractionTooltipModel>(services, "Tooltip"));
    HandleAction("TooltipOpen", Bind(this, &FleetGroupModel::OpenTooltip));
}

void FleetGroupModel::OpenTooltip() {
    m_tooltip->OnOpen();
}

void FleetGroupModel::UpdateInternalModels() {
    EntityModel::UpdateInternalModels();
    const auto group = Entity();
    const auto displayed = group ? group->Current<FleetGroupDisplayedSummaryData>() : nullptr;
    const auto summary = group ? group->Current<FleetGroupSummaryData>() : nullptr;
    // Both records are needed: one has the players, fleets and strength, the other the arrival
    // time. If either is missing, the group shows as empty instead of half filled.
    if (!displayed || !summary) {
        m_sharedModelService->GetEmptyPlayerModelProxy("MainPlayer", m_mainPlayer);
        m_arrivalTime->SetValue(0);
        m_additionalPlayers->SetValue(0);
        m_playerCount->SetValue(0);
        m_fleetCount->SetValue(0);
        m_strength->ClearValue();
        return;
    }
    // The first of the main players stands for the group; an empty list gives an empty id, which
    // leads to the empty player model below.
    const EntityId mainPlayer = displayed->MainPlayers.empty() ? EntityId() : displayed->MainPlayers.front().EntityId();
    if (mainPlayer.IsEmpty()) {
        m_sharedModelService->GetEmptyPlayerModelProxy("MainPlayer", m_mainPlayer);
    } else {
        m_sharedModelService->GetPlayerModelProxy(mainPlayer, m_mainPlayer);
    }
    // Follows the pointing of the proxy above, because the alliance id is read through it.
    m_tooltip->SetPlayerId(mainPlayer, PlayerInteractionTooltipModel::AllianceIdOf(m_mainPlayer), false);
    m_arrivalTime->SetValue(summary->ArrivalTime);
    // The count of unique players includes the main one: 4 players show as the main player and 3
    // more.
    m_additionalPlayers->SetValue(displayed->UniquePlayers - 1);
    m_playerCount->SetValue(displayed->UniquePlayers);
    m_fleetCount->SetValue(displayed->FleetCount);
    if (displayed->Strength) {
        m_strength->SetValue(displayed->Strength->DamageStrengths);
    } else {
        m_strength->ClearValue();
    }
}

}  // namespace Brask
