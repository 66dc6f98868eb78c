/*
 * Keeps the view state of one commander and the fleet it leads: which orders can be given, what
 * they cost, the travel time, the strength and the toasts. A commander, fleet, inventory or
 * selection event enters through an On... handler, which recomputes the affected models from the
 * current entities. Commander and fleet sit behind proxies, so SetCommander and SetFleetRef
 * repoint them and move the subscriptions along. UpdateFleet works out the send and redirect flags
 * that UpdateCommands then reads, so it runs first. CheckForToasts compares the fleet with a
 * remembered earlier state.
 */
#include "screens/fleet/commander_slot_model.h"

#include <cmath>

#include "components/definitions/constants.h"
#include "components/definitions/shared.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/binding/models/consumable_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/settings/brask_client_config.h"
#include "processors/fleets/fleet_utility.h"
#include "screens/shared/fleet/commander_flagship_model.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_health_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/fleet/unit_class_strength_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "server_api/requests/active_requests.h"
#include "services/game/entity_util.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {
namespace {

// Why "Send fleet" cannot be used, said under it.
constexpr const char* SendHintChooseNode = "txt_fleet_send_choose_node";
constexpr const char* SendHintCommandPoints = "txt_fleet_send_command_points";

// BuildModels sets each of these to Invalid, and UpdateCommands later gives each its real state. A
// new action needs an entry in both places, or it either starts without a state or stays Invalid.
constexpr const char* ActionNames[] = {"CreateFleet",
                                       "Retreat",
                                       "SendFleet",
                                       "SendFleetToRally",
                                       "Redirect",
                                       "ShowReasonLaunchDisabledPopup",
                                       "UserTriedToSendWithNotEnoughPoints",
                                       "UserTriedToRecallWithNotEnoughPoints"};

// Turns a yes or no into the state of an action. Opposite conditions make exclusive pairs, such as
// "CreateFleet" and "ShowReasonLaunchDisabledPopup", of which exactly one is Valid after
// UpdateCommands.
ActionContextValue ValidIf(bool condition) {
    return condition ? ActionContextValue::Valid : ActionContextValue::Invalid;
}

using Costs = std::vector<Ref<ItemWithAmountData>>;

}  // namespace

// A toast carries no text of its own, only the name of the template that shows it, in the same
// "TemplateType" field that a slot uses for its fleet.
CommanderToastModel::CommanderToastModel(String name, String templateName) : ModelBase(std::move(name)) {
    Add<StringModel>("TemplateType", std::move(templateName));
}

// The order matters: BuildModels prices the actions through the inventory and the settings, so the
// services come first, and the update calls write into models that BuildModels creates. Selection
// changes are listened to last, when there is something to update.
CommanderSlotModel::CommanderSlotModel(IServiceContext& services, String name, const EntityId& commanderEntityId)
    : ModelBase(std::move(name)), m_services(&services) {
    m_sharedConstants = services.GetProvider<ISharedConstantsService>();
    m_sharedModels = services.GetProvider<ISharedModelService>();
    m_localization = services.GetProvider<ILocalizationService>();
    m_inventory = services.GetProvider<IInventoryService>();
    m_selection = services.GetProvider<IEntitySelectionService>();
    m_inventoryEntityId = services.GetProvider<ILocalPlayerService>()->InventoryId();
    // Both items are watched because a redirect is paid with one or the other, depending on a
    // feature flag. OnDispose walks the same list to unsubscribe, so the two lists must stay
    // equal.
    for (const char* item : {COMMAND_POINTS_ITEM_NAME, REDIRECT_CONSUMABLE_ITEM_NAME}) {
        m_inventory->SubscribeToItemAddOrRemove(m_inventoryEntityId, item,
                                                Bind(this, &CommanderSlotModel::OnFleetActionItemChanged));
    }
    BuildModels(commanderEntityId);
    UpdateCommanderFleet();
    UpdateCommands();
    m_subscriptions.Add(m_selection->EntitySelectionChanged, Bind(this, &CommanderSlotModel::OnEntitySelectionChanged));
}

// Falls back to a default-constructed settings object when the constants hold none, so callers can
// read the costs without a null check.
Ref<FleetTravelSettingsData> CommanderSlotModel::Settings() const {
    const auto settings = m_sharedConstants->FleetTravelSettings();
    return settings ? settings : Make<FleetTravelSettingsData>();
}

void CommanderSlotModel::BuildModels(const EntityId& commanderId) {
    m_commander = AddModel(m_sharedModels->GetEntityModelProxy<CommanderModel>("Commander", commanderId));
    // The later SetCommander returns early for an unchanged commander, so the first commander has
    // to be subscribed to here.
    ListenToCommander();
    const auto settings = Settings();
    m_redirect = Add<StringModel>("Redirect", "");
    m_redirectCount = Add<LongModel>("RedirectCount", 0);
    // Priced once: no method here writes this cost again, unlike "SendFleetCost", which
    // UpdateSendModel recalculates as the selected node changes.
    m_redirectCost =
        Add<LongModel>("RedirectCost", m_inventory->GetCommandPointCostFromItemCost(settings->FleetRedirectActionCost));
    m_sendFleetCost =
        Add<LongModel>("SendFleetCost", m_inventory->GetCommandPointCostFromItemCost(settings->FleetSendActionCost));
    m_redirectUsesConsumable = Add<BoolModel>("RedirectUsesConsumable", DoRedirectsUseConsumables());
    // Starts without a fleet. The constructor's call to UpdateCommanderFleet points this proxy at
    // the commander's fleet, if it leads one.
    m_fleet = AddModel(m_sharedModels->GetEmptyEntityModelProxy<FleetModel>("Fleet"));
    m_time = Add<StringModel>("Time", "");
    m_canSendFleet = Add<BoolModel>("CanSendFleet", false);
    m_sendFleetHint = Add<StringModel>("SendFleetHint", "", true);
    m_canSendFleetToRally = Add<BoolModel>("CanSendFleetToRally", false);
    m_templateType = Add<StringModel>("TemplateType", "Fleet");
    m_canAffordSendFleet = Add<BoolModel>("CanAffordSendFleet", false);
    m_canRedirectFleet = Add<BoolModel>("CanRedirectFleet", false);
    // Whether the command points that a redirect costs are held (or redirects cost a consumable instead), so that the
    // details offer why a redirect is refused in place of the refused button.
    m_canAffordRedirectFleet = Add<BoolModel>("CanAffordRedirectFleet", false);
    m_canLaunchFleet = Add<BoolModel>("CanLaunchFleet", false);
    m_strength = Add<UnitClassStrengthModel>("FleetStrength");
    m_isSelected = Add<BoolModel>("IsSelected", false);
    m_toastMessages = Add<ConsumableModelCollection>("ToastMessages", true);
    for (const char* action : ActionNames) SetActionContextValue(action, ActionContextValue::Invalid);
}

// Null when there is no proxy yet or when it refers to no CommanderModel, so callers have to check
// the result.
Ref<CommanderModel> CommanderSlotModel::GetCommanderModel() const {
    return m_commander ? m_commander->TryCastReferencedModel<CommanderModel>() : nullptr;
}

Ref<FleetModel> CommanderSlotModel::GetFleetModel() const {
    return m_fleet ? m_fleet->TryCastReferencedModel<FleetModel>() : nullptr;
}

Ref<RuntimeEntity> CommanderSlotModel::CommanderEntity() const {
    const auto commander = GetCommanderModel();
    return commander ? commander->Entity() : nullptr;
}

RuntimeEntityRef CommanderSlotModel::FleetRef() const {
    const auto fleet = GetFleetModel();
    return fleet ? fleet->EntityRef() : RuntimeEntityRef::Empty;
}

// Looks the entity up again on each call instead of holding on to it. Null when the slot has no
// fleet or the service context is gone.
Ref<RuntimeEntity> CommanderSlotModel::FleetEntity() const {
    const auto reference = FleetRef();
    const auto services = m_services.Lock();
    return reference.IsEmpty() || !services ? nullptr : reference.Value(*services->EntityManager());
}

// Adds to m_commanderSubscriptions without clearing it, so StopListeningToCommander must run
// before a second call, or each event would be handled twice.
void CommanderSlotModel::ListenToCommander() {
    const auto commander = GetCommanderModel();
    if (!commander) return;
    m_commanderSubscriptions.Add(commander->OnEntityModelUpdatedEvent,
                                 Bind(this, &CommanderSlotModel::OnCommanderModelUpdated));
    // Repairs are listened to separately because CanLaunchFleet refuses a flagship under repair,
    // so the launch action has to change when a repair starts or ends.
    const auto flagship = commander->FlagshipModel();
    m_commanderSubscriptions.Add(flagship->RepairComplete,
                                 Bind(this, &CommanderSlotModel::OnFlagshipRepairStateChange));
    m_commanderSubscriptions.Add(flagship->RepairStarted, Bind(this, &CommanderSlotModel::OnFlagshipRepairStateChange));
}

void CommanderSlotModel::StopListeningToCommander() {
    m_commanderSubscriptions.Clear();
}

// Does nothing while the proxy refers to no fleet. As with the commander, the previous
// subscriptions must be cleared before this is called again.
void CommanderSlotModel::ListenToFleet() {
    const auto fleet = GetFleetModel();
    if (!fleet) return;
    m_fleetSubscriptions.Add(fleet->OnEntityDestroyedEvent, Bind(this, &CommanderSlotModel::OnFleetDestroyed));
    m_fleetSubscriptions.Add(fleet->OnEntityModelUpdatedEvent, Bind(this, &CommanderSlotModel::OnFleetModelUpdated));
}

void CommanderSlotModel::StopListeningToFleet() {
    m_fleetSubscriptions.Clear();
}

// Null clears the slot, since it becomes an empty id.
void CommanderSlotModel::SetCommander(const Ref<RuntimeEntity>& commander) {
    const auto current = GetCommanderModel();
    const EntityId id = commander ? commander->UniqueId() : EntityId();
    // The same commander again changes nothing, which keeps the subscriptions and the remembered
    // toast state as they are.
    if (current && current->EntityRef().EntityId() == id) return;
    // The old commander's events are dropped before the proxy moves on, otherwise its updates
    // would keep refreshing a slot that shows someone else.
    StopListeningToCommander();
    m_sharedModels->GetEntityModelProxy<CommanderModel>(id, m_commander);
    ListenToCommander();
    UpdateCommanderFleet();
    UpdateCommands();
}

// The commander's summary decides which fleet the slot shows. A missing commander, summary or set
// of properties counts as no fleet, and the strength then comes from the flagship.
void CommanderSlotModel::UpdateCommanderFleet() {
    const auto commander = CommanderEntity();
    const auto summary = commander ? commander->Current<CommanderSummaryData>() : nullptr;
    SetFleetRef(summary && summary->CommanderProperties ? summary->CommanderProperties->FleetId
                                                        : RuntimeEntityRef::Empty);
    UpdateStrength();
}

// Shows the strength of the fleet while there is one, and otherwise that of the commander's
// flagship with its buffs, so a commander who has not launched still shows a strength. Without
// either, the strength map is null.
void CommanderSlotModel::UpdateStrength() {
    const auto fleet = GetFleetModel();
    if (FleetRef().EntityId().IsEmpty() || !fleet) {
        const auto commander = GetCommanderModel();
        m_strength->SetValue(
            commander ? commander->FlagshipModel()->BuffedUnit()->StatsModel()->FleetStrength()->GetStrengthMap()
                      : nullptr);
    } else {
        m_strength->SetValue(fleet->StrengthModel()->GetStrengthMap());
    }
    m_strength->UpdateModels();
}

// Returns early only when a fleet model with the same reference is present. With no model to
// compare, it goes through all the steps, even for an empty reference.
void CommanderSlotModel::SetFleetRef(const RuntimeEntityRef& fleet) {
    const auto current = GetFleetModel();
    if (current && current->EntityRef() == fleet) return;
    StopListeningToFleet();
    m_sharedModels->GetEntityModelProxy<FleetModel>(fleet.EntityId(), m_fleet);
    ListenToFleet();
    UpdateFleet();
    UpdateCommands();
    // Taken as the baseline right after the switch, so a fleet that is already in combat when it
    // is first shown raises no toast for it.
    UpdateFleetPreviousState();
}

// Reads selection and fleet once and hands them to each step, so that all the models describe the
// same pair.
void CommanderSlotModel::UpdateFleet() {
    const auto selected = m_selection->SelectedEntity();
    const auto fleet = FleetEntity();
    UpdateCanSendFleet(selected, fleet);
    UpdateCanRedirectFleet(selected, fleet);
    UpdateRedirectModel(fleet);
    UpdateSendModel(selected, fleet);
    UpdateTimeToArriveModel(fleet);
    UpdateTemplateType(fleet);
}

// A node with a priority target has its own send cost, so what is affordable depends on the
// selection as well as on the points held.
void CommanderSlotModel::UpdateCanSendFleet(const Ref<RuntimeEntity>& selected, const Ref<RuntimeEntity>& fleet) {
    const EntityId destination = selected ? selected->UniqueId() : EntityId();
    const bool priority = EntityUtil::SpaceNodeHasPriorityTarget(selected);
    const bool afford = priority ? HasCommandPointsToSendToPriorityTarget() : HasCommandPointsToSend();
    // A fleet is sent to the node that the player has chosen; without one the button says so instead of doing
    // nothing.
    const bool chosen = !destination.IsEmpty();
    const bool send = afford && chosen && CanSend(fleet, destination);
    // A rally needs no chosen node, so CanSend gets an empty destination, and its check for a
    // fleet already at the destination then refuses only a fleet whose own node is empty.
    const bool rally = afford && CanSend(fleet, EntityId()) && !IsInTheRallyToJoin(fleet);
    // A missing node is reported before missing points: with neither, the hint asks for a node. It
    // is blank when both are there, even if CanSend refuses for another reason, such as combat.
    m_sendFleetHint->SetValue(!chosen ? SendHintChooseNode : !afford ? SendHintCommandPoints : "");
    SetActionContextValue("SendFleet", ValidIf(send));
    SetActionContextValue("SendFleetToRally", ValidIf(rally));
    m_canSendFleet->SetValue(send);
    m_canSendFleetToRally->SetValue(rally);
    m_canAffordSendFleet->SetValue(afford);
}

void CommanderSlotModel::UpdateCanSendFleet() {
    UpdateCanSendFleet(m_selection->SelectedEntity(), FleetEntity());
}

// A fleet takes part in one rally at a time: the one that the rally being joined holds already, as the leader's is in
// the rally it opened, is not offered to it again, which the server would refuse.
bool CommanderSlotModel::IsInTheRallyToJoin(const Ref<RuntimeEntity>& fleet) const {
    const auto summary = fleet ? fleet->Current<FleetSummaryData>() : nullptr;
    if (!summary || summary->Rally.IsEmpty()) return false;
    const auto services = m_services.Lock();
    const auto providers = services ? services->TryGetServiceProvider<IUIDataProvidingService>() : nullptr;
    const auto joined = providers ? providers->TryGetModel<StringModel>("SelectedRally") : nullptr;
    return joined && joined->AsString() == summary->Rally.EntityId().Id();
}

// Checks the state of the fleet, not whether a node was chosen. Missing activity or stationing
// data counts as a refusal.
bool CommanderSlotModel::CanSend(const Ref<RuntimeEntity>& fleet, const EntityId& destinationNode) const {
    // A fleet that carries ActiveRequestsData is refused, so no further order is offered until
    // that data is gone from the entity.
    if (!fleet || fleet->ContainsData<ActiveRequestsData>()) return false;
    const auto activity = fleet->Current<FleetActivitySummaryData>();
    if (!activity || activity->CurrentActivity == FleetActivity::Combat ||
        activity->QueuedOrder == FleetOrder::Recalled || activity->QueuedOrder == FleetOrder::Redirected) {
        return false;
    }
    const auto stationed = fleet->Current<FleetStationedData>();
    // A fleet stationed at node A cannot be sent to A, but can be sent to B.
    if (!stationed || stationed->Node.EntityId() == destinationNode) return false;
    return HasCommandPointsToSend();
}

void CommanderSlotModel::UpdateCanRedirectFleet() {
    UpdateCanRedirectFleet(m_selection->SelectedEntity(), FleetEntity());
}

void CommanderSlotModel::UpdateCanRedirectFleet(const Ref<RuntimeEntity>& selected, const Ref<RuntimeEntity>& fleet) {
    const bool ok = CanRedirect(fleet, selected ? selected->UniqueId() : EntityId());
    SetActionContextValue("Redirect", ValidIf(ok));
    m_canRedirectFleet->SetValue(ok);
    // Kept apart from the result above: a fleet that already stands at the chosen node cannot be
    // redirected, yet the cost may well be affordable.
    m_canAffordRedirectFleet->SetValue(DoRedirectsUseConsumables() || HasCommandPointsToRedirect());
}

// Unlike CanSend, this does not refuse a fleet in combat. Command points matter only when
// redirects are paid with them; in consumable mode the number held plays no part in the answer.
bool CommanderSlotModel::CanRedirect(const Ref<RuntimeEntity>& fleet, const EntityId& destinationNode) const {
    if (!fleet) return false;
    if (!DoRedirectsUseConsumables() && !HasCommandPointsToRedirect()) return false;
    if (fleet->ContainsData<ActiveRequestsData>()) return false;
    const auto activity = fleet->Current<FleetActivitySummaryData>();
    if (!activity || activity->QueuedOrder == FleetOrder::Recalled || activity->QueuedOrder == FleetOrder::Redirected) {
        return false;
    }
    const auto stationed = fleet->Current<FleetStationedData>();
    if (!stationed || stationed->Node.EntityId() == destinationNode) return false;
    // While a rally is being joined, a redirect goes to the chosen rally only, and not for a fleet that is in it
    // already, which would only set that fleet on its way to where it waits.
    const auto services = m_services.Lock();
    const auto providers = services ? services->TryGetServiceProvider<IUIDataProvidingService>() : nullptr;
    const auto isRally = providers ? providers->TryGetModel<BoolModel>("IsRally") : nullptr;
    // Outside rally mode the checks above are enough. "IsRally" and "SelectedRally" are looked up
    // by name among the models of other data providers, so renaming either there would change the
    // result here.
    if (isRally && isRally->AsBool())
        return providers->TryGetModel<StringModel>("SelectedRally") != nullptr && !IsInTheRallyToJoin(fleet);
    return true;
}

// The flag is phrased the other way round: when "FleetRedirectsUseCommandPoints" is on, this
// returns false and redirects cost command points.
bool CommanderSlotModel::DoRedirectsUseConsumables() {
    return !BraskClientConfig::Instance().IsFeatureEnabled("FleetRedirectsUseCommandPoints", true);
}

int64_t CommanderSlotModel::GetRedirectConsumableCount() const {
    return m_inventory->GetItemCount(m_inventoryEntityId, REDIRECT_CONSUMABLE_ITEM_NAME);
}

bool CommanderSlotModel::HasCommandPointsToPerformAction(const Costs& costs) const {
    return m_inventory->HasItems(m_inventoryEntityId, costs);
}
bool CommanderSlotModel::HasCommandPointsToLaunch() const {
    return HasCommandPointsToPerformAction(Settings()->FleetLaunchActionCost);
}
bool CommanderSlotModel::HasCommandPointsToSend() const {
    return HasCommandPointsToPerformAction(Settings()->FleetSendActionCost);
}
bool CommanderSlotModel::HasCommandPointsToSendToPriorityTarget() const {
    return HasCommandPointsToPerformAction(Settings()->FleetSendToPriorityTargetActionCost);
}
bool CommanderSlotModel::HasCommandPointsToRedirect() const {
    return HasCommandPointsToPerformAction(Settings()->FleetRedirectActionCost);
}
bool CommanderSlotModel::HasCommandPointsToRecall() const {
    return HasCommandPointsToPerformAction(Settings()->FleetRecallActionCost);
}

// Without a commander model there is no flagship to be under repair, so the answer rests on the
// command points alone.
bool CommanderSlotModel::CanLaunchFleet() const {
    const auto commander = GetCommanderModel();
    return HasCommandPointsToLaunch() && !(commander && commander->FlagshipModel()->IsRepairing());
}

void CommanderSlotModel::UpdateRedirectModel(const Ref<RuntimeEntity>& fleet) {
    // Without a fleet summary the label and the count keep their last values.
    if (!fleet || !fleet->ContainsData<FleetSummaryData>()) return;
    const int64_t count = GetRedirectConsumableCount();
    m_redirect->SetValue(m_localization->Translate("txt_btn_actionbuttons_redirect", {count}));
    m_redirectCount->SetValue(count);
}

void CommanderSlotModel::UpdateSendModel(const Ref<RuntimeEntity>& selected, const Ref<RuntimeEntity>&) {
    const auto settings = Settings();
    // The same choice of cost as in UpdateCanSendFleet, so the price shown belongs to the node
    // that is selected.
    const auto& cost = EntityUtil::SpaceNodeHasPriorityTarget(selected) ? settings->FleetSendToPriorityTargetActionCost
                                                                        : settings->FleetSendActionCost;
    m_sendFleetCost->SetValue(m_inventory->GetCommandPointCostFromItemCost(cost));
}

void CommanderSlotModel::UpdateTemplateType(const Ref<RuntimeEntity>& fleet) {
    const auto summary = fleet ? fleet->Current<FleetSummaryData>() : nullptr;
    // A fleet in a rally uses another template. Without a summary the last template stays.
    if (summary) m_templateType->SetValue(summary->Rally.IsEmpty() ? "Fleet" : "RallyFleet");
}

// Seconds from where the fleet is stationed to the selected node, at the speed of the buffed
// flagship. It is 0 when either end is unknown.
int CommanderSlotModel::GetFleetTravelTime(const Ref<RuntimeEntity>& fleet) const {
    const auto commander = GetCommanderModel();
    const float speed = commander ? commander->FlagshipModel()->BuffedUnit()->StatsModel()->GetSpeed() : 0.0f;
    int64_t total = 0;
    const auto stationed = fleet ? fleet->Current<FleetStationedData>() : nullptr;
    const auto node = m_selection->SelectedEntity();
    const auto nodeSummary = node ? node->Current<SpaceNodeSummaryData>() : nullptr;
    auto& services = *m_services.Lock();
    if (stationed && nodeSummary) {
        if (stationed->Sector == nodeSummary->Sector) {
            total = FleetUtility::GetWithinSectorTravelTimeInSeconds(services, stationed->NodePosition, node, speed);
        } else {
            const auto& entities = *services.EntityManager();
            const auto current = stationed->Sector.Value(entities);
            const auto destination = nodeSummary->Sector.Value(entities);
            // Between sectors three legs add up: the way from sector to sector, then the
            // hyperspace radius part at the current and at the destination sector. For example,
            // 300 + 40 + 35 gives 375 seconds.
            total = FleetUtility::GetSectorTravelTimeInSeconds(services, current, destination, speed) +
                    FleetUtility::GetHyperspaceRadiusTravelTimeInSeconds(services, stationed->NodeTemplate, current,
                                                                         speed) +
                    FleetUtility::GetHyperspaceRadiusTravelTimeInSeconds(services, node->TemplateName(), destination,
                                                                         speed);
        }
    }
    // Rounded down to whole minutes: 375 seconds become 360, and 59 become 0.
    return ToInt(std::floor(static_cast<double>(total) / 60.0) * 60.0);
}

void CommanderSlotModel::UpdateTimeToArriveModel(const Ref<RuntimeEntity>& fleet) {
    if (!fleet) return;
    const int seconds = GetFleetTravelTime(fleet);
    // After that rounding the value is either 0 or at least 60, so 45 seconds of travel arrive
    // here as 0 and show the text for less than a minute.
    m_time->SetValue(seconds >= 1 ? m_services.Lock()->GetProvider<ITimeProvider>()->TimeString(seconds)
                                  : m_localization->Translate("txt_sendfleet_time_less_than_minute", {1}));
}

// Launch and recall are worked out afresh, but the send and redirect actions only repeat the flags
// stored by UpdateFleet, so they are as current as its last run.
void CommanderSlotModel::UpdateCommands() {
    const bool launch = CanLaunchFleet();
    m_canLaunchFleet->SetValue(launch);
    const bool recall = HasCommandPointsToRecall();
    SetActionContextValue("CreateFleet", ValidIf(launch));
    SetActionContextValue("ShowReasonLaunchDisabledPopup", ValidIf(!launch));
    SetActionContextValue("Retreat", ValidIf(recall));
    SetActionContextValue("UserTriedToRecallWithNotEnoughPoints", ValidIf(!recall));
    SetActionContextValue("SendFleet", ValidIf(m_canSendFleet->AsBool()));
    SetActionContextValue("SendFleetToRally", ValidIf(m_canSendFleetToRally->AsBool()));
    SetActionContextValue("UserTriedToSendWithNotEnoughPoints", ValidIf(!m_canAffordSendFleet->AsBool()));
    SetActionContextValue("Redirect", ValidIf(m_canRedirectFleet->AsBool()));
}

void CommanderSlotModel::UpdateFleetPreviousState() {
    const auto fleet = GetFleetModel();
    if (!fleet) {
        // Without a fleet there is nothing to compare with, so CheckForToasts stays silent until a
        // fleet has been recorded.
        m_isPreviousToastStateValid = false;
        return;
    }
    m_wasFleetInCombat = fleet->IsInCombat();
    m_wasFleetTraveling = fleet->IsTravelling();
    m_wasFleetHealthCritical = fleet->HealthModel()->IsNearDeath();
    m_isPreviousToastStateValid = true;
}

// Announces changes, not states: a toast needs a condition that holds now and did not at the last
// record. Further updates during the same fight add nothing, because the record then says that the
// fleet is in combat.
void CommanderSlotModel::CheckForToasts() {
    if (!m_isPreviousToastStateValid) return;
    const auto fleet = GetFleetModel();
    if (!fleet) return;
    if (fleet->IsInCombat() && !m_wasFleetInCombat) {
        // Uses the remembered travelling flag, since what the fleet was doing before the fight
        // decides the toast: a fleet that was under way engaged an enemy, any other came under
        // attack.
        EnqueueCommanderToast(m_wasFleetTraveling ? ENEMY_ENGAGED_TOAST : UNDER_ATTACK_TOAST);
    }
    if (fleet->HealthModel()->IsNearDeath() && !m_wasFleetHealthCritical) EnqueueCommanderToast(HEALTH_CRITICAL_TOAST);
    // Must come after both comparisons, which would otherwise compare the new state with itself
    // and find no change.
    UpdateFleetPreviousState();
}

void CommanderSlotModel::EnqueueCommanderToast(const String& name) {
    m_toastMessages->Add(Make<CommanderToastModel>("", name), -1.0f);
}

void CommanderSlotModel::ClearToasts() {
    m_toastMessages->ClearQueuedModels(true);
}

void CommanderSlotModel::OnFleetActionItemChanged(const Ref<RuntimeEntity>&) {
    UpdateFleet();
    UpdateCommands();
}

// The update may carry a different fleet id, for instance after a launch, so the fleet is read
// again from the summary. If it is the same, SetFleetRef leaves it alone.
void CommanderSlotModel::OnCommanderModelUpdated(const Ref<EntityModel>&) {
    UpdateCommanderFleet();
    UpdateCommands();
}

void CommanderSlotModel::OnFlagshipRepairStateChange() {
    UpdateCommanderFleet();
    UpdateCommands();
}

void CommanderSlotModel::OnFleetModelUpdated(const Ref<EntityModel>&) {
    UpdateFleet();
    UpdateCommands();
    CheckForToasts();
    UpdateStrength();
    // Raised last, so listeners find this slot's models already refreshed.
    FleetModelUpdated.Raise(this);
}

// The proxy is replaced by an empty one under the same name, so "Fleet" still exists for whatever
// reads it. The updates that follow then find no fleet and turn the send and redirect flags off.
void CommanderSlotModel::OnFleetDestroyed(const Ref<EntityModel>&) {
    StopListeningToFleet();
    RemoveModel(m_fleet);
    m_fleet = AddModel(m_sharedModels->GetEmptyEntityModelProxy<FleetModel>("Fleet"));
    ListenToFleet();
    UpdateFleet();
    UpdateCommands();
    UpdateFleetPreviousState();
}

// Without a fleet, a new selection changes nothing here. Otherwise only what depends on the
// destination is recomputed: send, redirect, time and cost.
void CommanderSlotModel::OnEntitySelectionChanged(const Ref<RuntimeEntity>&, const Ref<RuntimeEntity>& selected) {
    if (FleetRef().IsEmpty()) return;
    const auto fleet = FleetEntity();
    UpdateCanSendFleet(selected, fleet);
    UpdateCanRedirectFleet(selected, fleet);
    UpdateTimeToArriveModel(fleet);
    UpdateSendModel(selected, fleet);
}

// Stops the commander, fleet and inventory callbacks before the base class disposes of the models
// that they write to.
void CommanderSlotModel::OnDispose() {
    StopListeningToCommander();
    StopListeningToFleet();
    for (const char* item : {COMMAND_POINTS_ITEM_NAME, REDIRECT_CONSUMABLE_ITEM_NAME}) {
        m_inventory->UnsubscribeToItemAddOrRemove(m_inventoryEntityId, item,
                                                  Bind(this, &CommanderSlotModel::OnFleetActionItemChanged));
    }
    ModelBase::OnDispose();
}

}  // namespace Brask
