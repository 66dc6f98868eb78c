/*
 * Feeds the activity view of one space node and keeps it current. Initialize builds the model tree
 * once around the node selected at that moment, then watches that node. A change to it runs
 * UpdateFromNode, which passes the node to the mining model, the commander lists and, unless a
 * round is being narrated, both faction sides. The commander lists also refresh themselves when
 * the player entity changes or a slot reports a new fleet state. OnDispose undoes the watch, the
 * action listener and the registration with the activity view service, so whatever Initialize
 * registers needs its counterpart there.
 */
#include "screens/activity/activity_view_data_provider.h"

#include "components/definitions/galaxy.h"
#include "components/messages/combat.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/runtime/player_data.h"
#include "contracts/cinematics/i_activity_view_service.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "screens/activity/activity_view_factions.h"
#include "screens/alliance/rally_providers.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/shared/activity/activity_view_units.h"
#include "screens/shared/world/space_node_mining_model.h"
#include "screens/shared/world/space_node_model.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {
namespace {

// Used to set the action's context, to add the listener and to remove it again; the three must
// agree on the name.
constexpr const char* CreateRallyAction = "CreateRally";

// List entries and action models may be proxies around a shared model or the model itself, so
// callers go through here before comparing or using a slot. It looks through one proxy level and
// yields null when the model is of another type.
template <class T>
Ref<T> Resolve(const Ref<ModelBase>& model) {
    if (const auto proxy = model.As<ProxyModel>()) return proxy->ReferencedModel().As<T>();
    return model.As<T>();
}

}  // namespace

ActivityViewCommandersModel::ActivityViewCommandersModel(String collectionName, EntityId nodeId,
                                                         IServiceContext& services)
    : ModelBase(std::move(collectionName)),
      m_services(&services),
      m_player(services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity()),
      m_comparer(services),
      m_nodeId(std::move(nodeId)) {
    m_present = Add<ListModelCollection>("Present");
    m_absent = Add<ListModelCollection>("Absent");
}

// The watch reports later changes, so the lists are filled here once by hand. A player without an
// id is not watched, and OnDispose repeats the same test so that watch and unwatch stay paired.
void ActivityViewCommandersModel::PostConstruct() {
    if (m_player && !m_player->UniqueId().IsEmpty())
        m_services.Lock()->EntityManager()->WatchEntity(m_player->UniqueId(), WeakRef<IEntityListener>(this));
    RefreshCommanderList();
}

// Rebuilds the lists even when the id is the same. UpdateFromNode relies on this: it calls here on
// each node change, which may mean that a fleet has arrived or left.
void ActivityViewCommandersModel::SetSpaceNode(const EntityId& nodeId) {
    m_nodeId = nodeId;
    RefreshCommanderList();
}

// Compares the node where the fleet is stationed with the node on show. An empty fleet id, a fleet
// that cannot be found, one without stationed data and an empty node id all count as not present,
// so such commanders end up in the Absent list.
bool ActivityViewCommandersModel::IsFleetPresent(const RuntimeEntityRef& fleetRef) const {
    const auto services = m_services.Lock();
    const auto& id = fleetRef.EntityId();
    const auto fleet = services && !id.IsEmpty() ? services->EntityManager()->GetEntity(id) : nullptr;
    const auto stationed = fleet ? fleet->Current<FleetStationedData>() : nullptr;
    return stationed && !m_nodeId.IsEmpty() && stationed->Node.EntityId() == m_nodeId;
}

// Finds the slots through the entries now in the list, so it has to run before those entries are
// re-pointed or removed. Afterwards the old slots could no longer be reached and would go on
// calling this model.
void ActivityViewCommandersModel::Unsubscribe(ListModelCollection& list) {
    for (const auto& item : list.GetIndexedModels()) {
        if (const auto slot = Resolve<CommanderSlotModel>(item)) {
            slot->FleetModelUpdated.Remove(Bind(this, &ActivityViewCommandersModel::OnFleetModelUpdated));
        }
    }
}

void ActivityViewCommandersModel::Fill(ListModelCollection& list, const EntityList& commanders) {
    const auto shared = m_services.Lock()->GetProvider<ISharedModelService>();
    const auto subscribe = [this](const Ref<ProxyModel>& proxy) {
        if (const auto slot = Resolve<CommanderSlotModel>(proxy)) {
            slot->FleetModelUpdated.Add(Bind(this, &ActivityViewCommandersModel::OnFleetModelUpdated));
        }
    };
    // The first callback re-points a proxy that is already in the list, the second makes a proxy
    // for a new entry. Both subscribe to the slot they end up with, since RefreshCommanderList has
    // dropped the earlier subscriptions.
    list.SetRange<ProxyModel>(
        CountOf(commanders),
        [&](const Ref<ProxyModel>& proxy, int i) {
            shared->GetCommanderSlotModelProxy(commanders[static_cast<size_t>(i)]->UniqueId(), proxy);
            subscribe(proxy);
        },
        [&](int i) -> Ref<ModelBase> {
            auto proxy = shared->GetCommanderSlotModelProxy("", commanders[static_cast<size_t>(i)]->UniqueId());
            subscribe(proxy);
            return proxy;
        });
}

// Splits the player's commanders by whether their fleet is at the node, then refills both lists.
// Without a player or commander data both are filled with nothing, which empties them.
void ActivityViewCommandersModel::RefreshCommanderList() {
    // Both lists are unsubscribed before either is filled: a commander may change lists, and
    // unsubscribing Absent after filling Present could remove the handler just added to the same
    // slot.
    Unsubscribe(*m_present);
    Unsubscribe(*m_absent);
    EntityList present, absent;
    const auto commanders = m_player ? m_player->Current<LocalPlayerCommandersData>() : nullptr;
    if (commanders) {
        for (const auto& commander : commanders->AllCommanders) {
            if (!commander) continue;
            const auto summary = commander->Current<CommanderSummaryData>();
            const auto properties = summary ? summary->CommanderProperties : nullptr;
            // A commander counts as here only with fleet status, a fleet id and that fleet
            // stationed at this node. Missing summary or properties put the commander among the
            // absent.
            const bool here = properties && properties->Status == CommanderStatus::FLEET &&
                              !properties->FleetId.EntityId().IsEmpty() && IsFleetPresent(properties->FleetId);
            (here ? present : absent).push_back(commander);
        }
    }
    Fill(*m_present, present);
    // Present follows the comparer, while Absent keeps the order of AllCommanders and so is not
    // sorted.
    SortPresent();
    Fill(*m_absent, absent);
}

void ActivityViewCommandersModel::SortPresent() {
    m_present->Sort([this](const Ref<ModelBase>& x, const Ref<ModelBase>& y) { return m_comparer.Compare(x, y); });
}

// Moves one commander between the lists without rebuilding them. The list entry itself is moved,
// so its subscription to the slot stays in force and must not be added again. A commander who
// becomes absent goes to the end of Absent; the player's order returns with the next full refresh.
void ActivityViewCommandersModel::OnFleetModelUpdated(const Ref<CommanderSlotModel>& slot) {
    const auto take = [&](ListModelCollection& list) -> Ref<ModelBase> {
        for (const auto& item : list.GetIndexedModels()) {
            if (Resolve<CommanderSlotModel>(item) == slot) {
                // Copies the reference first, because item refers into the list that Remove is
                // about to change. The loop is left at once for the same reason.
                const Ref<ModelBase> kept = item;
                list.Remove(kept);
                return kept;
            }
        }
        return nullptr;
    };
    if (IsFleetPresent(slot->FleetRef())) {
        // Null here means that the slot was already listed as present, so nothing moves and no
        // sort is needed.
        if (const auto entry = take(*m_absent)) {
            m_present->Add(entry);
            SortPresent();
        }
        return;
    }
    if (const auto entry = take(*m_present)) {
        m_absent->Add(entry);
        // A commander who has left the node does not stay selected in the strip.
        if (slot->IsSelected()) {
            const auto providers = m_services.Lock()->GetProvider<IUIDataProvidingService>();
            if (const auto commanders = providers->GetDataProvider<CommanderAndFleetsDataProvider>()) {
                commanders->DeselectCommander();
            }
        }
    }
}

void ActivityViewCommandersModel::ClearCommanderToasts() {
    for (const auto& list : {m_absent, m_present}) {
        for (const auto& item : list->GetIndexedModels()) {
            if (const auto slot = Resolve<CommanderSlotModel>(item)) slot->ClearToasts();
        }
    }
}

// The slots are shared models that can outlive this one, so the handlers are taken off while the
// lists can still be walked.
void ActivityViewCommandersModel::OnDispose() {
    Unsubscribe(*m_present);
    Unsubscribe(*m_absent);
    if (const auto services = m_services.Lock(); services && m_player && !m_player->UniqueId().IsEmpty()) {
        services->EntityManager()->UnwatchEntity(m_player->UniqueId(), WeakRef<IEntityListener>(this));
    }
    ModelBase::OnDispose();
}

// These models exist from construction on, so IsInCinematics and its setter already work before
// Initialize. Until the first node update the view counts as in cinematics, without combat and
// open to fleets.
ActivityViewDataProvider::ActivityViewDataProvider()
    : m_activityView(NamedModelCollection::Create("ActivityView")),
      m_combat(NamedModelCollection::Create("Combat")),
      m_isInCinematics(Make<BoolModel>(String("IsInCinematics"), true)),
      m_combatExists(Make<BoolModel>(String("Exists"), false)),
      m_nextRoundTime(Make<LongModel>(String("NextRoundTime"), 0)),
      m_round(StringModel::Create("Round")),
      m_title(StringModel::Create("Title", "txt_sector_event_winning", true)),
      m_canSendFleet(Make<BoolModel>(String("CanSendFleet"), true)),
      m_isRally(Make<BoolModel>(String("IsRally"), false)),
      m_isFactionRally(Make<BoolModel>(String("IsFactionRally"), false)),
      m_shipListIsShown(Make<BoolModel>(String("ShipListIsShown"), false)) {}

// The order matters: UpdateFromNode uses the sides, the mining model, the commander lists and the
// activity view service, so all of them are set up before it is first called.
void ActivityViewDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("SelectCommander", Bind(this, &ActivityViewDataProvider::SelectCommander));
    HandleAction("CloseDetails", Bind(this, &ActivityViewDataProvider::CloseCommanderDetails));
    HandleAction("ShowShipList", Bind(this, &ActivityViewDataProvider::ShowShipList));
    HandleAction("HideShipList", Bind(this, &ActivityViewDataProvider::HideShipList));
    // Taken once. A later change of selection does not move this provider to another node, and
    // without a selection the models are built for an empty id and no node is watched.
    m_node = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    AddModel(m_activityView);
    m_activityView->AddModel(m_isInCinematics);

    // During the first session the sides admit every unit.
    const bool limitToCurrentFaction = services.TryGetServiceProvider<IFTUEService>() == nullptr;
    const auto local = services.GetProvider<ILocalPlayerService>();
    const auto left =
        Make<ActivityViewFactionInfoModel>(services, String("Left"), local->PlayerFaction(), limitToCurrentFaction);
    m_activityView->AddModel(left);
    ActivityViewFactionInfoModels.Set(left->Faction(), left);
    const auto right =
        Make<ActivityViewFactionInfoModel>(services, String("Right"), local->OpposingFaction(), limitToCurrentFaction);
    m_activityView->AddModel(right);
    ActivityViewFactionInfoModels.Set(right->Faction(), right);
    // Linked only when both sides exist, because each call hands the caller's total strength to
    // the other side as its reference.
    right->SetOpposingFactionInfoModel(left);
    left->SetOpposingFactionInfoModel(right);

    const EntityId nodeId = m_node ? m_node->UniqueId() : EntityId::Empty;
    m_poi = m_activityView->AddModel(CreateEntityModellBasedOnNodeType(services, String("Poi"), nodeId, m_node));
    m_activityView->AddModel(m_combat);
    for (const auto& model : std::initializer_list<Ref<ModelBase>>{m_combatExists, m_nextRoundTime, m_round, m_title}) {
        m_combat->AddModel(model);
    }
    m_mining = m_activityView->AddModel(Make<SpaceNodeMiningModel>(services, String("Mining")));
    m_mining->SetEntity(m_node);
    m_commanders = m_activityView->AddModel(Make<ActivityViewCommandersModel>(String("Commanders"), nodeId, services));
    // What the ship list panel follows; the service's flag is what the scene rules read.
    m_activityView->AddModel(m_shipListIsShown);
    AddModel(m_canSendFleet);

    m_activityViewService = services.TryGetServiceProvider<IActivityViewService>();
    if (m_activityViewService) {
        m_activityViewService->SetActivityViewDataProvider(Ref(this));
        // The service remembers the flag, so a reopened view starts with the ship list as it was
        // left.
        m_shipListIsShown->SetValue(m_activityViewService->ShipListIsShown());
    }
    if (m_node) {
        // Watching covers later changes; the direct call below fills the view with the node's
        // present state.
        services.EntityManager()->WatchEntity(m_node->UniqueId(), WeakRef<IEntityListener>(this));
        UpdateFromNode(m_node);
    }
    AddModel(m_isRally);
    AddModel(m_isFactionRally);

    const auto actions = services.GetProvider<IUIActionRegistry>();
    actions->SetActionContext(CreateRallyAction,
                              local->IsInAlliance() ? ActionContextValue::Valid : ActionContextValue::Invalid);
    // Kept in a member so that OnDispose can remove the very delegate that was added.
    m_createRally = Bind(this, &ActivityViewDataProvider::OnCreateRally);
    actions->AddActionListener(CreateRallyAction, m_createRally);
    Add<LongModel>("FactionRallyConsumableCount", RallyUtil::GetFactionRallyItemCount(services));
}

// Either change refreshes from the node. Turning narration on leaves the sides as they are, and
// turning it off lets the live node replace the last narrated state.
void ActivityViewDataProvider::SetNarrationActive(bool active) {
    m_isNarrationActive = active;
    if (m_node) UpdateFromNode(m_node);
}

// Not held back by the narration flag: this is the way the narrated states reach the sides. The
// node goes along because the player counts are read from it.
void ActivityViewDataProvider::UpdateCombatState(const Ref<CombatState>& combatState) {
    for (const auto& [faction, side] : ActivityViewFactionInfoModels) side->UpdateFromCombatState(combatState, m_node);
}

void ActivityViewDataProvider::UpdateFromNode(const Ref<RuntimeEntity>& node) {
    if (!node) return;
    auto& services = Services();
    m_mining->SetEntity(node);
    m_commanders->SetSpaceNode(node->UniqueId());
    // While a round is narrated the sides show the narrated states.
    if (!m_isNarrationActive) {
        for (const auto& [faction, side] : ActivityViewFactionInfoModels) side->UpdateFromSpaceNode(node);
    }
    const auto local = services.GetProvider<ILocalPlayerService>();
    if (const auto round = node->Current<CombatRoundSummaryData>()) {
        m_combatExists->SetValue(true);
        m_nextRoundTime->SetValue(round->EndTime);
        m_round->SetValue(services.GetProvider<ILocalizationService>()->Translate("txt_activity_view_combat_round",
                                                                                  {round->RoundNumber}));
        // Without activity detail the title keeps its last value, since there are no ratios to
        // compare.
        if (const auto detail = node->Current<FleetActivityDetailData>()) {
            const float own = ActivityViewUtils::GetWinningRatio(detail.Get(), local->PlayerFaction().View());
            const float opposing = ActivityViewUtils::GetWinningRatio(detail.Get(), local->OpposingFaction().View());
            // A tie counts as winning: at 0.5 against 0.5 the player sees the winning text, at 0.4
            // against 0.6 the losing one.
            m_title->SetValue(
                String(own >= opposing ? "txt_activity_view_combat_winning" : "txt_activity_view_combat_losing"));
        }
    } else {
        // Only the flag is cleared. The round, its end time and the title keep the last round's
        // values.
        m_combatExists->SetValue(false);
    }
    // The sector comes from the activity view service, not from the node. If the service, the
    // sector or its definition is missing, no restriction is known and the faction is compared
    // with an empty name.
    const auto sectorId = m_activityViewService ? m_activityViewService->SectorId() : EntityId::Empty;
    const auto sector = sectorId.IsEmpty() ? nullptr : services.EntityManager()->GetEntity(sectorId);
    const auto definition = sector ? sector->Current<SectorDefinitionData>() : nullptr;
    const String restricted = definition ? definition->RestrictedFaction : String();
    m_canSendFleet->SetValue(local->PlayerFaction().View() != restricted.View());
}

Ref<CommanderAndFleetsDataProvider> ActivityViewDataProvider::CommandersProvider() const {
    return Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<CommanderAndFleetsDataProvider>();
}

// Both are raised on a commander's slot of the strip.
ActionResult ActivityViewDataProvider::SelectCommander(const DataAction& action) {
    const auto commanders = CommandersProvider();
    // A model that is not a commander slot is ignored, yet the action still counts as handled.
    if (const auto slot = Resolve<CommanderSlotModel>(action.Model); commanders && slot) {
        commanders->SelectCommander(slot);
    }
    return ActionResult::Handled;
}

ActionResult ActivityViewDataProvider::CloseCommanderDetails(const DataAction& action) {
    const auto commanders = CommandersProvider();
    if (commanders && Resolve<CommanderSlotModel>(action.Model)) commanders->CloseCommanderDetails();
    return ActionResult::Handled;
}

// The service's copy outlasts this provider and the model drives the panel, so both are written
// together. Without the service only the panel follows.
void ActivityViewDataProvider::SetShipListIsShown(bool shown) {
    if (m_activityViewService) m_activityViewService->SetShipListIsShown(shown);
    m_shipListIsShown->SetValue(shown);
}

void ActivityViewDataProvider::OnCreateRally(std::string_view /*actionName*/, const Values& /*actionParams*/) {
    const auto navigation = Services().GetProvider<INavigationService>();
    // Written before the request, so that a selection left from an earlier rally is already
    // replaced when the screen opens.
    navigation->PropertyBlock()->SetProperty(RallyUtil::SELECTED_RALLY, String(""));
    navigation->HandleNavigationRequest(String("send_rally"));
}

void ActivityViewDataProvider::OnDispose() {
    // Toasts and selection are cleared first, while the commander lists and the services can still
    // be reached.
    if (m_commanders) m_commanders->ClearCommanderToasts();
    if (const auto commanders = m_services.Lock() ? CommandersProvider() : nullptr) commanders->DeselectCommander();
    // Held across the base's dispose, so the clean-up after it does not depend on what the base
    // leaves in m_services.
    const auto services = m_services.Lock();
    BraskUIDataProviderBase::OnDispose();
    if (services && m_node) {
        services->EntityManager()->UnwatchEntity(m_node->UniqueId(), WeakRef<IEntityListener>(this));
    }
    m_node = nullptr;
    m_poi = nullptr;
    if (m_activityViewService) m_activityViewService->SetActivityViewDataProvider(nullptr);
    m_activityViewService = nullptr;
    if (services) services->GetProvider<IUIActionRegistry>()->RemoveActionListener(CreateRallyAction, m_createRally);
}

void ClearSelectedRallyDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    services.GetProvider<INavigationService>()->PropertyBlock()->ClearProperty(RallyUtil::SELECTED_RALLY);
}

}  // namespace Brask
