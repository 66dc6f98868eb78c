/*
 * Backs the commander panels of the fleet screens: it publishes the local player's commanders as
 * lists of slot models, keeps at most one of them selected, and turns panel actions into fleet,
 * rally and consumable requests. Initialize looks up the services, builds the models and watches
 * the player and cantina entities, and UpdateAllData then refills the lists. An action arrives
 * with a model, is resolved to a commander slot, and ends in a request, a popup or a navigation.
 * Requests answer later through callbacks that hold a reference to the provider, so most of them
 * check for disposal before they touch the UI.
 */
#include "screens/fleet/commander_and_fleets_data_provider.h"

#include <cmath>

#include "components/definitions/buildings.h"
#include "components/definitions/constants.h"
#include "components/definitions/shared.h"
#include "components/instances/status_enums.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/rallies.h"
#include "components/messages/times.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/time_util.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "processors/fleets/fleet_utility.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/shared/alliance/rally_util.h"
#include "screens/shared/fleet/commander_flagship_model.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_health_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/fleet/fleet_rush_utility.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "server_api/requests/i_player_request_service.h"
#include "server_api/requests/i_rally_requests_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/cantina_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/screen_selections.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/send_fleet_information_service.h"

namespace Brask {
namespace {

// Names the item both in inventory lookups and in the cost lists of the travel settings, so the
// two have to use the same id.
constexpr const char* CommandPointsItem = "command_points";
// Serves the stock check and the use request alike, so the item that is counted is the item that
// is spent.
constexpr const char* RedirectConsumable = "con_fleet_redirect";

// The relative term is a millionth of the value itself and so can never exceed it; only the
// absolute floor of 8 times the smallest normal float, about 9.4e-38, decides. Zero passes, while
// a slow generation rate such as 0.0001 still counts as a real rate.
bool ApproximatelyZero(float value) {
    return std::fabs(value) < std::max(0.000001f * std::fabs(value), 8 * std::numeric_limits<float>::min());
}

// Actions and list rows may carry either the model itself or a proxy to it. This unwraps one proxy
// level and then casts, and callers treat an empty result as a model of another kind and do
// nothing.
template <class T>
Ref<T> Resolve(const Ref<ModelBase>& model) {
    if (const auto proxy = model.As<ProxyModel>()) return proxy->ReferencedModel().As<T>();
    return model.As<T>();
}

// Falls back to default-constructed settings, so callers can read a field straight off the result
// without a null check.
Ref<FleetTravelSettingsData> TravelSettings(IServiceContext& services) {
    const auto settings = services.GetProvider<ISharedConstantsService>()->FleetTravelSettings();
    return settings ? settings : Make<FleetTravelSettingsData>();
}

// Picks a text key, not display text. The flag tells whether the fleet was starting a rally or
// joining one, since the same outcome reads differently in the two cases.
String RallyErrorText(RallyOperationOutcome outcome, bool created) {
    using O = RallyOperationOutcome;
    switch (outcome) {
        case O::InvalidFleet:
            return created ? "txt_err_rally_create_with_new_fleet_invalid_fleet"
                           : "txt_err_rally_join_with_new_fleet_invalid_fleet";
        case O::NotInAlliance:
            return created ? "txt_err_rally_create_with_new_fleet_no_alliance"
                           : "txt_err_rally_join_with_new_fleet_no_alliance";
        // Joining has no text of its own for this outcome and uses the general join error; the
        // faction consumable case below does the same.
        case O::NotRallyLeader:
            return created ? "txt_err_rally_create_with_new_fleet_not_leader"
                           : "txt_err_rally_join_with_new_fleet_general";
        case O::InvalidPhase:
            return created ? "txt_err_rally_create_with_new_fleet_invalid_phase"
                           : "txt_err_rally_join_with_new_fleet_invalid_phase";
        case O::FactionRallyConsumableError:
            return created ? "txt_err_rally_create_with_new_fleet_no_consumable"
                           : "txt_err_rally_join_with_new_fleet_general";
        // Outcomes without a case still give a message, so a newly added one shows the general
        // error until it gets its own text.
        default:
            return created ? "txt_err_rally_create_with_new_fleet_general"
                           : "txt_err_rally_join_with_new_fleet_general";
    }
}

}  // namespace

CommanderAndFleetsComparer::CommanderAndFleetsComparer(IServiceContext& services)
    : m_activeSectorService(services.GetProvider<IActiveSectorService>()) {}

// Orders slots by a chain of tie-breakers: slots with a fleet first, then the higher health state,
// then fleets in combat, then fleets in the sector being viewed. Each step is reached only when
// the earlier ones tie, so a fleet in combat still sorts behind an idle one with a higher health
// state.
int CommanderAndFleetsComparer::Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y) const {
    if (!y) return -1;
    if (!x) return 1;
    const auto slotX = Resolve<CommanderSlotModel>(x);
    const auto slotY = Resolve<CommanderSlotModel>(y);
    if (!slotY) return -1;
    if (!slotX) return 1;
    const auto fleetX = slotX->GetFleetModel();
    const auto fleetY = slotY->GetFleetModel();
    const bool hasX = fleetX && fleetX->Entity();
    const bool hasY = fleetY && fleetY->Entity();
    if (hasX != hasY) return hasX ? -1 : 1;
    // Both flags are equal by now, so testing one covers both. Two slots without fleets tie here,
    // which also keeps the health and combat reads below from running on a missing fleet.
    if (!hasX) return 0;
    // Compares the numeric values of the health enum, with the larger first. Reordering its
    // enumerators would therefore change the order of this list.
    const auto healthX = static_cast<int>(fleetX->HealthModel()->FleetHealthState());
    const auto healthY = static_cast<int>(fleetY->HealthModel()->FleetHealthState());
    if (healthX != healthY) return healthX > healthY ? -1 : 1;
    if (fleetX->IsInCombat() != fleetY->IsInCombat()) return fleetX->IsInCombat() ? -1 : 1;
    // The sector step has no meaning on the galaxy map, so fleets that tie on health and combat
    // stay equal there.
    if (m_activeSectorService->IsAtGalaxyMap()) return 0;
    // Follows the fleet's "Sector" proxy to the listener model and on to its entity. A gap
    // anywhere along the way gives a default id instead of a failure, so such a fleet matches only
    // if the active sector id is a default one too.
    const auto sectorOf = [](const FleetModel& fleet) {
        const auto sector = fleet.TryGetNamedModel("Sector").As<ProxyModel>();
        const auto model = sector ? sector->ReferencedModel().As<EntityListenerModel>() : nullptr;
        const auto entity = model ? model->Entity() : nullptr;
        return entity ? entity->UniqueId() : EntityId();
    };
    const EntityId& current = m_activeSectorService->SectorId();
    const bool inX = sectorOf(*fleetX) == current;
    const bool inY = sectorOf(*fleetY) == current;
    if (inX != inY) return inX ? -1 : 1;
    return 0;
}

// The price of one redirect never changes, so it is built once here and reused by each stock check
// in HasRedirectConsumable.
CommanderAndFleetsDataProvider::CommanderAndFleetsDataProvider() {
    m_redirectItemCost = Make<ItemWithAmountData>();
    m_redirectItemCost->Item = RedirectConsumable;
    m_redirectItemCost->Amount = 1;
}

// The order matters: the services, the comparer and the models have to exist before the closing
// UpdateAllData, which uses them without null checks.
void CommanderAndFleetsDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // The strings are the action names that panels send, so renaming one here without changing the
    // panel leaves its button without a handler.
    HandleAction("ToggleCommandersList", Bind(this, &CommanderAndFleetsDataProvider::ToggleCommandersList));
    HandleAction("Goto", Bind(this, &CommanderAndFleetsDataProvider::GoToFleet));
    HandleAction("Recruit", Bind(this, &CommanderAndFleetsDataProvider::Recruit));
    HandleAction("CreateFleetFromCommandersMenu",
                 Bind(this, &CommanderAndFleetsDataProvider::CreateFleetFromCommandersMenu));
    HandleAction("CreateFleet", Bind(this, &CommanderAndFleetsDataProvider::CreateFleet));
    HandleAction("ShowReasonLaunchDisabledPopup",
                 Bind(this, &CommanderAndFleetsDataProvider::ShowReasonLaunchDisabledPopup));
    HandleAction("Redirect", Bind(this, &CommanderAndFleetsDataProvider::OnRedirect));
    HandleAction("SendFleetToRally", Bind(this, &CommanderAndFleetsDataProvider::SendFleetToRally));
    HandleAction("SendFleet", Bind(this, &CommanderAndFleetsDataProvider::SendFleet));
    HandleAction("ViewShips", Bind(this, &CommanderAndFleetsDataProvider::ViewShips));
    HandleAction("SelectCommander", Bind(this, &CommanderAndFleetsDataProvider::OnSelectCommander));
    HandleAction("ViewDetails", Bind(this, &CommanderAndFleetsDataProvider::ViewDetails));
    HandleAction("CloseDetails", Bind(this, &CommanderAndFleetsDataProvider::CloseCommanderDetails));
    HandleAction("Deselect", Bind(this, &CommanderAndFleetsDataProvider::DeselectCommander));
    m_localPlayerService = services.GetProvider<ILocalPlayerService>();
    m_inventoryService = services.GetProvider<IInventoryService>();
    m_sharedConstantsService = services.GetProvider<ISharedConstantsService>();
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    // Works from the stored service context, not from the parameter, so it has to come after the
    // base class has been initialized.
    FindCantina();
    m_comparer = std::make_unique<CommanderAndFleetsComparer>(services);
    // Fetched once and kept for the provider's lifetime. It may be null, in which case nothing is
    // watched for it and the lists stay empty.
    m_playerEntity = m_localPlayerService->LocalPlayerEntity();

    m_playerCommanders = Add<NamedModelCollection>("PlayerCommanders");
    m_all = m_playerCommanders->Add<ListModelCollection>("All", false);
    m_deployed = m_playerCommanders->Add<ListModelCollection>("Deployed", false);
    m_sortedByStatus = m_playerCommanders->Add<ListModelCollection>("SortedByStatus", false);
    m_selected = m_playerCommanders->Add<ProxyModel>("Selected");
    m_hasSelection = m_playerCommanders->Add<BoolModel>("HasSelection", false);
    m_isCommanderListOpen = m_playerCommanders->Add<BoolModel>("IsCommanderListOpen", false);
    m_canRecruit = m_playerCommanders->Add<BoolModel>("CanRecruit", false);
    // Turns the multiplier into a whole percentage, rounded down: 0.5 gives 50 and 0.333 gives 33.
    // It is set only here; UpdateAllData does not refresh it.
    Add<IntModel>("RushFleetTimePercentage",
                  ToInt(std::floor(TravelSettings(services)->FleetRushTimeMultiplier * 100.0f)));

    using Self = CommanderAndFleetsDataProvider;
    // The back key over the open list closes it, as its panel asks.
    m_subscriptions.Add(m_actionRegistry->Subscribe("CloseCommandersList", Bind(this, &Self::CloseCommandersList)));
    // These names come through the UI action registry instead of HandleAction, and their
    // subscriptions are kept in m_subscriptions. The handlers take no model: they explain a
    // refusal and do not act on a particular slot.
    m_subscriptions.Add(m_actionRegistry->Subscribe("UserTriedToRushWhenClose",
                                                    Bind(this, &Self::HandleUserTriedToRushWhenTooCloseAction)));
    m_subscriptions.Add(m_actionRegistry->Subscribe("UserTriedToSendWithNotEnoughPoints",
                                                    Bind(this, &Self::HandleUserDoesNotHaveEnoughCommandPointsToSend)));
    m_subscriptions.Add(m_actionRegistry->Subscribe(
        "UserTriedToRecallWithNotEnoughPoints", Bind(this, &Self::HandleUserDoesNotHaveEnoughCommandPointsToRecall)));
    m_subscriptions.Add(
        m_actionRegistry->Subscribe("UserTriedToRedirectWithNotEnoughPoints",
                                    Bind(this, &Self::HandleUserDoesNotHaveEnoughCommandPointsToRedirect)));
    m_inCombatCount = m_playerCommanders->Add<IntModel>("InCombatCount", 0);
    // Paired with the unwatch in OnDispose, which tests the same pointer.
    if (m_playerEntity) services.EntityManager()->WatchEntity(m_playerEntity->UniqueId(), this);
    UpdateAllData();
}

// Can be called repeatedly. Until a cantina building turns up, each call wraps the missing
// building in a fresh CantinaService, so the service pointer is set after the first call even when
// the building is not. Once both are present it returns at once, which also keeps the building
// from being watched twice.
void CommanderAndFleetsDataProvider::FindCantina() {
    if (m_cantinaService && m_cantina) return;
    auto& services = *m_services.Lock();
    const auto cantina = services.GetProvider<IPlayerBaseUtilityService>()->GetBuildingByType(BuildingType::Cantina);
    m_cantinaService = Make<CantinaService>(services, cantina);
    m_cantina = cantina;
    // Its capacity grows with its level, which the player entity does not tell.
    if (cantina) services.EntityManager()->WatchEntity(cantina->UniqueId(), this);
}

// Undoes the watches, each only if its entity was found and the service context is still alive.
// The base class is disposed last, after the watches are gone.
void CommanderAndFleetsDataProvider::OnDispose() {
    const auto services = m_services.Lock();
    if (m_playerEntity && services) services->EntityManager()->UnwatchEntity(m_playerEntity->UniqueId(), this);
    if (m_cantina && services) services->EntityManager()->UnwatchEntity(m_cantina->UniqueId(), this);
    BraskUIDataProviderBase::OnDispose();
}

// Makes the list match the given commanders, one proxy per commander in the same order. The first
// callback points a proxy it is handed at the commander for that index, the second supplies a
// proxy for a row that needs one. An empty list of commanders gives an empty range.
void CommanderAndFleetsDataProvider::Fill(ListModelCollection& list, const EntityList& commanders) {
    list.SetRange<ProxyModel>(
        CountOf(commanders),
        [&](const Ref<ProxyModel>& proxy, int i) {
            m_sharedModelService->GetCommanderSlotModelProxy(commanders[static_cast<size_t>(i)]->UniqueId(), proxy);
        },
        [&](int i) -> Ref<ModelBase> {
            return m_sharedModelService->GetCommanderSlotModelProxy("", commanders[static_cast<size_t>(i)]->UniqueId());
        });
}

// Rebuilds the lists, the recruit flag and the combat count from the current player data. Without
// a player entity or commander data the lists are filled from an empty list and the count becomes
// 0, so no rows of an earlier state remain.
void CommanderAndFleetsDataProvider::UpdateAllData() {
    const auto commanders = m_playerEntity ? m_playerEntity->Current<LocalPlayerCommandersData>() : nullptr;
    const EntityList none;
    Fill(*m_all, commanders ? commanders->AllCommanders : none);
    Fill(*m_sortedByStatus, commanders ? commanders->AllCommanders : none);
    // Fill has just put the rows in the order of the player data, so the sort has to be repeated
    // after each fill.
    m_sortedByStatus->Sort(
        [this](const Ref<ModelBase>& x, const Ref<ModelBase>& y) { return m_comparer->Compare(x, y); });
    // The cantina may not have existed at the previous call. This has to precede the recruit
    // check, which asks the service created here.
    FindCantina();
    m_canRecruit->SetValue(m_cantinaService->IsCommanderRecruitable());
    Fill(*m_deployed, commanders ? commanders->DeployedCommanders : none);
    m_inCombatCount->SetValue(commanders ? commanders->FleetCountInCombat : 0);
}

// Gives null when nothing is selected, which SelectCommander and DeselectCommander both rely on.
Ref<CommanderSlotModel> CommanderAndFleetsDataProvider::Selected() const {
    return m_selected->TryCastReferencedModel<CommanderSlotModel>();
}

void CommanderAndFleetsDataProvider::ToggleCommandersList() {
    m_isCommanderListOpen->ToggleValue();
}

void CommanderAndFleetsDataProvider::CloseCommandersList() {
    m_isCommanderListOpen->SetValue(false);
}

// Expects a fleet model, unlike most actions here, which expect a commander slot.
void CommanderAndFleetsDataProvider::GoToFleet(const Ref<ModelBase>& model) {
    if (const auto fleet = Resolve<FleetModel>(model)) FleetUtility::GotoFleet(Services(), fleet->Entity());
}

void CommanderAndFleetsDataProvider::Recruit() {
    Services().GetProvider<INavigationFlowService>()->Goto(BraskGotoLinkUtils::GetGoToRecruitCommander());
}

// Differs from CreateFleet only by the marker it leaves in the navigation property block. The slot
// is checked first, so an unsuitable model does not leave the marker set with no navigation
// following it.
void CommanderAndFleetsDataProvider::CreateFleetFromCommandersMenu(const Ref<ModelBase>& model) {
    const auto slot = Resolve<CommanderSlotModel>(model);
    if (!slot) return;
    // Set before the call below because that call issues the navigation request, and the marker
    // should already be there when the next screen opens.
    Services().GetProvider<INavigationService>()->PropertyBlock()->SetProperty("CreateFleetFromCommandersMenu", true);
    CreateFleetWithCommander(*slot);
}

void CommanderAndFleetsDataProvider::CreateFleet(const Ref<ModelBase>& model) {
    if (const auto slot = Resolve<CommanderSlotModel>(model)) CreateFleetWithCommander(*slot);
}

void CommanderAndFleetsDataProvider::ShowReasonLaunchDisabledPopup(const Ref<ModelBase>& model) {
    if (const auto slot = Resolve<CommanderSlotModel>(model)) ShowReasonLaunchDisabled(*slot);
}

void CommanderAndFleetsDataProvider::OnRedirect(const Ref<ModelBase>& model) {
    // The spinner shows only for a request that went out: one that was not sent would spin for good.
    const auto slot = Resolve<CommanderSlotModel>(model);
    if (slot && Redirect(*slot)) slot->SetActionContextValue("Redirect", ActionContextValue::Spinning);
}

// The mere presence of a "SelectedRally" model decides the route: with it the fleet joins that
// rally, without it a new rally is started at the selected entity.
void CommanderAndFleetsDataProvider::SendFleetToRally(const Ref<ModelBase>& model) {
    const auto slot = Resolve<CommanderSlotModel>(model);
    if (!slot) return;
    const auto providers = Services().GetProvider<IUIDataProvidingService>();
    const auto selectedRally = providers->TryGetModel<StringModel>("SelectedRally");
    const bool sent = selectedRally ? JoinRally(*slot, selectedRally->AsString()) : StartRally(*slot);
    if (sent) slot->SetActionContextValue("SendFleetToRally", ActionContextValue::Spinning);
}

void CommanderAndFleetsDataProvider::SendFleet(const Ref<ModelBase>& model) {
    const auto slot = Resolve<CommanderSlotModel>(model);
    if (slot && SendFleetToSelectedSpaceNode(*slot))
        slot->SetActionContextValue("SendFleet", ActionContextValue::Spinning);
}

// Accepts a slot or a bare commander model, since panels may send either. If it is neither, the
// null commander is ignored by ShowCommanderDetails.
void CommanderAndFleetsDataProvider::ViewShips(const Ref<ModelBase>& model) {
    const auto slot = Resolve<CommanderSlotModel>(model);
    ShowCommanderDetails(slot ? slot->GetCommanderModel() : Resolve<CommanderModel>(model));
}

void CommanderAndFleetsDataProvider::OnSelectCommander(const Ref<ModelBase>& model) {
    if (const auto slot = Resolve<CommanderSlotModel>(model)) SelectCommander(slot);
}

void CommanderAndFleetsDataProvider::ViewDetails(const Ref<ModelBase>& model) {
    if (const auto commander = Resolve<CommanderModel>(model)) ShowCommanderDetails(commander);
}

// The fleet id is read from the commander's current summary. A missing commander, summary or
// property block gives a default id instead of a null access.
EntityId CommanderAndFleetsDataProvider::FleetIdOf(const CommanderSlotModel& slot) const {
    const auto commander = slot.CommanderEntity();
    const auto summary = commander ? commander->Current<CommanderSummaryData>() : nullptr;
    return summary && summary->CommanderProperties ? summary->CommanderProperties->FleetId.EntityId() : EntityId();
}

// The result tells whether a request went out, not whether the fleet was accepted; the caller
// shows its spinner on that basis. With no entity selected there is no destination and nothing is
// sent.
bool CommanderAndFleetsDataProvider::SendFleetToSelectedSpaceNode(const CommanderSlotModel& slot) {
    auto& services = Services();
    const auto destination = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    if (!destination) return false;
    // The callback owns a reference to the provider, so the object still exists when the answer
    // comes, even if the screen has been closed. That is why OnFleetRequestComplete tests for
    // disposal and not for a null pointer.
    services.GetProvider<IFleetRequestsService>()->SendFleet(
        services, FleetIdOf(slot), destination->UniqueId(),
        [self = Ref(this)](const Ref<FleetOperationsResultData>& result) { self->OnFleetRequestComplete(result); });
    return true;
}

// The redirect that spends no consumable. It follows the same contract as
// SendFleetToSelectedSpaceNode: false means there was no destination and no request.
bool CommanderAndFleetsDataProvider::RedirectFleetToSelectedSpaceNode(const CommanderSlotModel& slot) {
    auto& services = Services();
    const auto destination = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    if (!destination) return false;
    services.GetProvider<IFleetRequestsService>()->RedirectFleet(
        services, FleetIdOf(slot), destination->UniqueId(),
        [self = Ref(this)](const Ref<FleetOperationsResultData>& result) { self->OnFleetRequestComplete(result); });
    return true;
}

// Shared by sending and plain redirecting. Success needs no message; a missing result is treated
// as an unknown error, so it is reported like other failures. The outcome's enum name is what the
// error handler receives.
void CommanderAndFleetsDataProvider::OnFleetRequestComplete(const Ref<FleetOperationsResultData>& result) {
    if (IsDisposed()) return;
    const auto outcome = result ? result->Outcome : FleetOperationsResultStatus::UnknownError;
    if (outcome == FleetOperationsResultStatus::Success) return;
    Services().GetProvider<IErrorHandlerService>()->HandleSystemCapacity(
        Make<SystemCapacityInfo>(EnumName(outcome).View(), SystemCapacityType::SpaceNode));
}

// Chooses between three routes: a plain redirect when consumables are not in use, a redirect that
// uses one when the player has it, and otherwise the store.
bool CommanderAndFleetsDataProvider::Redirect(const CommanderSlotModel& slot) {
    if (!CommanderSlotModel::DoRedirectsUseConsumables()) return RedirectFleetToSelectedSpaceNode(slot);
    if (HasRedirectConsumable()) return RedirectFleetToSelectedSpaceNodeWithConsumable(slot);
    const auto fleet = slot.FleetRef();
    // Opening the store sends no redirect, so the method returns false afterwards and the slot's
    // button does not spin. An empty fleet reference is handed on as null.
    OpenInventoryStore(Services(), fleet.IsEmpty() ? nullptr : fleet.Value(*Services().EntityManager()),
                       ConsumableTargetEntityType::Fleet, "category_fleets", {"fleet_rush"});
    return false;
}

// Here the redirect travels as the use of an item on the fleet, so the destination goes along as a
// text parameter and not as an argument of a fleet request.
bool CommanderAndFleetsDataProvider::RedirectFleetToSelectedSpaceNodeWithConsumable(const CommanderSlotModel& slot) {
    auto& services = Services();
    const auto destination = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    if (!destination) return false;
    const EntityId fleet = FleetIdOf(slot);
    Map<String, String> parameters;
    parameters.Add("destinationNodeId", destination->UniqueId().ToString());
    const auto providers = services.GetProvider<IUIDataProvidingService>();
    const auto isRally = providers->TryGetModel<BoolModel>("IsRally");
    const auto selectedRally = providers->TryGetModel<StringModel>("SelectedRally");
    // The rally id is added only when the rally flag is set and a rally is selected; either one
    // alone leaves an ordinary redirect.
    if (isRally && isRally->AsBool() && selectedRally) parameters.Add("rallyId", selectedRally->AsString());
    // This route bypasses RedirectFleet, so the redirect is registered with the fleet requests
    // service by hand, before the item is used.
    services.GetProvider<IFleetRequestsService>()->AddRedirectFleetActiveRequest(services, fleet);
    // The success callback is empty on purpose of the signature alone: nothing here depends on it.
    // Only an error produces a popup, and only while the provider is not disposed.
    services.GetProvider<IConsumableRequestsService>()->UseConsumable(
        RedirectConsumable, ConsumableTargetEntityType::Fleet, fleet.ToString(), parameters, 1, [] {},
        [self = Ref(this)](const String& message) {
            if (!self->IsDisposed()) self->ShowErrorPopup("txt_consumable_cant_use_title", message);
        });
    return true;
}

// Starts the rally at the selected entity. If the "IsFactionRally" model is absent or false, the
// rally is an alliance one.
bool CommanderAndFleetsDataProvider::StartRally(const CommanderSlotModel& slot) {
    auto& services = Services();
    const auto destination = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    if (!destination) return false;
    const auto isFaction = services.GetProvider<IUIDataProvidingService>()->TryGetModel<BoolModel>("IsFactionRally");
    const auto type = isFaction && isFaction->AsBool() ? RallyType::Faction : RallyType::Alliance;
    services.GetProvider<IRallyRequestsService>()->CreateRally(
        FleetIdOf(slot).ToString(), destination->UniqueId().ToString(), type,
        [self = Ref(this)](const Ref<RallyCreateResultData>& result) {
            if (!result) return;
            self->OnRallyResult(result->Outcome, result->RallyId.ToString(), true);
        });
    return true;
}

// Needs no selected entity, because the rally id names the target, so a request goes out on each
// call. The callback copies the id, since the reference passed in may no longer be valid when the
// answer arrives.
bool CommanderAndFleetsDataProvider::JoinRally(const CommanderSlotModel& slot, const String& rallyId) {
    Services().GetProvider<IRallyRequestsService>()->JoinRally(
        rallyId, FleetIdOf(slot).ToString(), [self = Ref(this), rallyId](const Ref<RallyJoinResultData>& result) {
            if (!result) return;
            self->OnRallyResult(result->Outcome, rallyId, false);
        });
    return true;
}

// Handles both creating and joining. Success leads to the rally's details in either case, and the
// flag only selects the wording of an error.
void CommanderAndFleetsDataProvider::OnRallyResult(RallyOperationOutcome outcome, const String& rallyId, bool created) {
    if (IsDisposed()) return;
    if (outcome == RallyOperationOutcome::Success) {
        // No "close" first: here it is the exit of the view the rally was sent from, which the player would leave
        // for the map when the details close.
        RallyUtil::GotoRallyDetails(rallyId, Services(), false);
        return;
    }
    ShowErrorPopup("txt_general_error_title", RallyErrorText(outcome, created));
}

// Stores the commander before navigating, so the choice is in place when the fleet creation screen
// opens. Both branches clear the selection; they differ only in whether the menus are closed
// first.
void CommanderAndFleetsDataProvider::CreateFleetWithCommander(const CommanderSlotModel& slot) {
    auto& services = Services();
    services.GetProvider<ISendFleetInformationService>()->SetSelectedCommander(slot.CommanderEntity());
    // A fleet made up for the rally whose screens are open stays within them: closing the menus first would drop the
    // rally, and the fleet would set out as an ordinary one.
    const auto providers = services.TryGetServiceProvider<IUIDataProvidingService>();
    // If the data providing service or the "IsRally" model is missing, this counts as not being in
    // a rally, and the menus are closed.
    const auto isRally = providers ? providers->TryGetModel<BoolModel>("IsRally") : nullptr;
    if (isRally && isRally->AsBool()) {
        DeselectCommander();
    } else {
        CloseCommanderDetails();
    }
    services.GetProvider<INavigationService>()->HandleNavigationRequest(String("open_create_fleet"));
}

// A flagship under repair takes precedence: with both obstacles present only the repair message
// shows. If neither applies, no popup appears.
void CommanderAndFleetsDataProvider::ShowReasonLaunchDisabled(const CommanderSlotModel& slot) {
    const auto commander = slot.GetCommanderModel();
    if (commander && commander->FlagshipModel()->IsRepairing()) {
        ShowOkPopup(FLAGSHIP_REPAIRING_TEXT_TITLE, PopupText(FLAGSHIP_REPAIRING_TEXT_BODY));
    } else if (!slot.HasCommandPointsToLaunch()) {
        HandleUserDoesNotHaveEnoughCommandPointsForAction(TravelSettings(Services())->FleetLaunchActionCost);
    }
}

// Moves the selection to the given slot and refreshes its fleet and commands, so the details start
// from current data.
void CommanderAndFleetsDataProvider::SelectCommander(const Ref<CommanderSlotModel>& slot) {
    const auto previous = Selected();
    // The old slot is cleared before the new one is marked. If the same slot is selected again,
    // the reverse order would leave it unmarked.
    if (previous) previous->SetIsSelected(false);
    slot->SetIsSelected(true);
    m_hasSelection->SetValue(true);
    m_selected->ChangeReferencedModel(slot);
    slot->UpdateCommanderFleet();
    slot->UpdateCommands();
    // The details panel is opened only when nothing was selected before. Switching from one
    // commander to another just changes the referenced model under the panel that is already open.
    if (!previous) {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("open_mainhud_commander_details"));
    }
}

// Finds the slot by commander id among the current rows, so the lists have to be filled first. An
// unknown id leaves the selection as it was.
void CommanderAndFleetsDataProvider::SelectCommander(const EntityId& commanderId) {
    for (const auto& item : m_sortedByStatus->GetIndexedModels()) {
        const auto slot = Resolve<CommanderSlotModel>(item);
        const auto commander = slot ? slot->CommanderEntity() : nullptr;
        if (commander && commander->UniqueId() == commanderId) {
            SelectCommander(slot);
            return;
        }
    }
}

// Clears the selection without any navigation, so it can also be used where the open screens must
// stay. With nothing selected it simply sets the same empty state again.
void CommanderAndFleetsDataProvider::DeselectCommander() {
    if (const auto selected = Selected()) selected->SetIsSelected(false);
    m_hasSelection->SetValue(false);
    m_selected->ChangeReferencedModel(nullptr);
}

void CommanderAndFleetsDataProvider::CloseCommanderDetails() {
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("global_menu_close"));
    DeselectCommander();
}

// The details screen is not passed the commander directly: its id is put in the entity store under
// "Commander" first, and the navigation request follows.
void CommanderAndFleetsDataProvider::ShowCommanderDetails(const Ref<CommanderModel>& commander) {
    if (!commander) return;
    auto& services = Services();
    services.GetProvider<IEntityStoreService>()->StoreEntity("Commander", commander->EntityRef().EntityId());
    services.GetProvider<INavigationService>()->HandleNavigationRequest(String("open_commander_details"));
}

// Goes through the full list and not only the deployed one, so slots whose fleet can be sent are
// refreshed as well as those that can be redirected.
void CommanderAndFleetsDataProvider::UpdateCanRedirect() {
    for (const auto& item : m_all->GetIndexedModels()) {
        if (const auto slot = Resolve<CommanderSlotModel>(item)) {
            slot->UpdateCanRedirectFleet();
            slot->UpdateCanSendFleet();
        }
    }
}

int64_t CommanderAndFleetsDataProvider::GetCurrentCommandPointCount() const {
    return m_inventoryService->GetItemCount(m_localPlayerService->InventoryId(), CommandPointsItem);
}

// Gives points per second from the first source that has a rate: the inventory, then the generator
// entry for the highest command point building at its level, then the constant. With 0 from the
// inventory and 0.5 from the entry the result is 0.5. Near-zero rates are passed over because
// callers divide by the result.
float CommanderAndFleetsDataProvider::GetCommandPointPerSecondGenerationRate() const {
    const float rate =
        m_inventoryService->GetItemGenerationRate(m_localPlayerService->InventoryId(), CommandPointsItem);
    if (!ApproximatelyZero(rate)) return rate;
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    const auto building = base->GetHighestCommandPointBuildingEntity();
    if (!building) return COMMAND_POINTS_RES_GEN_CONSTANT;
    const auto entry = base->GetResourceGeneratorEntry(building->TemplateName(), base->GetBuildingLevel(building));
    return entry && !ApproximatelyZero(entry->Rate) ? entry->Rate : COMMAND_POINTS_RES_GEN_CONSTANT;
}

int64_t CommanderAndFleetsDataProvider::GetCommandPointCap() const {
    auto& services = Services();
    const int64_t capacity = services.GetProvider<ICapacityService>()->GetTotalCapacity(
        m_localPlayerService->InventoryId(), CommandPointsItem);
    // Zero is read as "no capacity known" and not as a real limit, so the building data is tried
    // next.
    if (capacity != 0) return capacity;
    const auto base = services.GetProvider<IPlayerBaseUtilityService>();
    const auto building = base->GetHighestCommandPointBuildingEntity();
    const auto entry =
        building ? base->GetBuildingCapacityEntryData(building->TemplateName(), base->GetBuildingLevel(building))
                 : nullptr;
    if (!entry) return COMMAND_POINTS_CAPACITY_CONSTANT;
    // The first entry of the command point category settles the result. A zero amount there, or no
    // such entry at all, gives the constant.
    for (const auto& amount : entry->Capacities) {
        if (amount->ItemCategory == COMMAND_POINTS_CAPACITY_ENTRY_NAME) {
            return amount->Amount != 0 ? amount->Amount : COMMAND_POINTS_CAPACITY_CONSTANT;
        }
    }
    return COMMAND_POINTS_CAPACITY_CONSTANT;
}

bool CommanderAndFleetsDataProvider::HasRedirectConsumable() const {
    return m_inventoryService->HasItem(m_localPlayerService->InventoryId(), m_redirectItemCost);
}

// The minimum time is rounded down to whole seconds, so 30.9 is shown as the time for 30.
void CommanderAndFleetsDataProvider::HandleUserTriedToRushWhenTooCloseAction() {
    const auto seconds = ToInt(std::floor(TravelSettings(Services())->MinTravelTimeLeftForRush));
    const String body = Services().GetProvider<ILocalizationService>()->Translate(
        "txt_message_boost_fleettooclose_body", {TimeUtil::TimeString(seconds)});
    // The body has already been translated with its time filled in, so it is passed as plain text,
    // while the title is still a key.
    ShowOkPopup("txt_message_boost_fleettooclose_title", PopupText::Plain(body));
}

// This handler and the two after it differ only in which cost list of the travel settings they
// explain.
void CommanderAndFleetsDataProvider::HandleUserDoesNotHaveEnoughCommandPointsToSend() {
    HandleUserDoesNotHaveEnoughCommandPointsForAction(TravelSettings(Services())->FleetSendActionCost);
}

void CommanderAndFleetsDataProvider::HandleUserDoesNotHaveEnoughCommandPointsToRecall() {
    HandleUserDoesNotHaveEnoughCommandPointsForAction(TravelSettings(Services())->FleetRecallActionCost);
}

void CommanderAndFleetsDataProvider::HandleUserDoesNotHaveEnoughCommandPointsToRedirect() {
    HandleUserDoesNotHaveEnoughCommandPointsForAction(TravelSettings(Services())->FleetRedirectActionCost);
}

// Asks the service when the missing points will be there and shows the waiting time in a popup.
// For example, with a cost of 10, 4 points in stock and a rate of 0.5, 6 points are needed at 2
// seconds each. The cost list is reduced to a number before the request, so the callbacks do not
// depend on the caller's settings object.
void CommanderAndFleetsDataProvider::HandleUserDoesNotHaveEnoughCommandPointsForAction(
    const std::vector<Ref<ItemWithAmountData>>& costs) {
    int64_t cost = 0;
    for (const auto& entry : costs) {
        // Costs may list several items; the first command point entry is used and the others play
        // no part in the message.
        if (entry->Item == CommandPointsItem) {
            cost = entry->Amount;
            break;
        }
    }
    const float rate = GetCommandPointPerSecondGenerationRate();
    const int64_t count = GetCurrentCommandPointCount();
    const int64_t needed = cost - count;
    const double secondsPerPoint = 1.0 / rate;
    auto& services = Services();
    const auto timeProvider = services.GetProvider<ITimeProvider>();
    // Rate and count are copied into the callbacks, so the popup describes the stock at the moment
    // of the request, even if points arrive while the answer is pending.
    services.GetProvider<IPlayerRequestService>()->GetTimeOfGeneratedResourceCount(
        CommandPointsItem, needed,
        [self = Ref(this), timeProvider, rate, count, secondsPerPoint](const Ref<NullableDateLongData>& time) {
            if (self->IsDisposed()) return;
            double secondsLeft = 0;
            double progress = 0;
            if (time) {
                // The answer is a point in time in milliseconds, compared with the provider's
                // clock: 11500 ms ahead gives 11.5 seconds.
                secondsLeft = static_cast<double>(time->MilliTime - timeProvider->NowMillis()) / 1000.0;
                progress = secondsPerPoint - secondsLeft;
            }
            self->ShowCommandPointsPopup(secondsLeft, rate, count, progress);
        },
        [self = Ref(this), rate, count, secondsPerPoint, needed](const auto&) {
            if (self->IsDisposed()) return;
            // If the request fails, the time is estimated from the rate alone. In the example
            // above that is 2 seconds times 6 points, or 12 seconds, with no progress towards the
            // next point assumed.
            self->ShowCommandPointsPopup(secondsPerPoint * static_cast<double>(needed), rate, count, 0);
        });
}

// Shows two times: until the action can be paid for and until the points reach their cap. The cap
// is read when the popup is built, unlike the count, which was taken with the request.
void CommanderAndFleetsDataProvider::ShowCommandPointsPopup(double secondsLeft, float rate, int64_t count,
                                                            double progress) {
    const int64_t cap = GetCommandPointCap();
    const String untilAffordable = TimeUtil::TimeString(ToInt(std::floor(secondsLeft)));
    // Missing points divided by the rate give seconds, from which the progress is taken off before
    // rounding down. With a cap of 100, a count of 4, a rate of 0.5 and no progress this is 96 /
    // 0.5, or 192 seconds.
    const String untilCap = TimeUtil::TimeString(ToInt(std::floor(static_cast<float>(cap - count) / rate - progress)));
    const String body = Services().GetProvider<ILocalizationService>()->Translate(NOT_ENOUGH_COMMAND_POINTS_TEXT_BODY,
                                                                                  {untilAffordable, untilCap});
    ShowOkPopup(NOT_ENOUGH_COMMAND_POINTS_TEXT_TITLE, PopupText::Plain(body));
}

// Takes the body as a PopupText so that callers can pass either a key or finished text. Its single
// button has an empty handler, as these popups only inform.
void CommanderAndFleetsDataProvider::ShowOkPopup(const String& title, const PopupText& body) {
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::LocalPopupLayer,
         .Title = PopupText(title),
         .Message = body,
         .Options = {{GenericMessageBoxOption::DefaultButtonLabel, [] {}, false}}});
}

// Uses the global popup layer, where ShowOkPopup uses the local one, and gives no options of its
// own. It reports requests that failed, whose answers can come some time after the action.
void CommanderAndFleetsDataProvider::ShowErrorPopup(const String& title, const String& message) {
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer, .Title = PopupText(title), .Message = PopupText(message)});
}

}  // namespace Brask
