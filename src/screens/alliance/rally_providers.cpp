/*
 * Turns the rallies held in the entity store into models for four screens: the rally list with its
 * badge, the buttons that start a rally, the joining of a chosen rally, and the details of one
 * rally. The list and details providers keep a small cache (the last list, the rallies joined, the
 * player's fleets in the rally) and rebuild their rows from it when an entity, the list or the
 * navigation changes. Starting or joining a rally hands its state on through shared bool models
 * and the selected rally's key in the navigation properties. The cost of sending a fleet goes into
 * a shared long model where there is one, and otherwise into the provider's own.
 */
#include "screens/alliance/rally_providers.h"

#include "components/definitions/items.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/inventory.h"
#include "components/messages/rallies.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "core/engine_log.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "navigation/navigation_util.h"
#include "processors/alliance/rally_list_processor.h"
#include "screens/fleet/commander_and_fleets_data_provider.h"
#include "screens/shared/alliance/rally_fleet_details_tooltip_model.h"
#include "screens/shared/alliance/rally_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "services/game/entity_util.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {
namespace {

// These three are keys of shared models. The create and join providers write under the same keys,
// so a changed name has to change for whoever reads the model too.
constexpr const char* IS_RALLY = "IsRally";
constexpr const char* IS_FACTION_RALLY = "IsFactionRally";
constexpr const char* SEND_FLEET_COST = "SendFleetCost";
constexpr const char* RALLY_NEEDS_ALLIANCE = "txt_rally_needs_alliance";
constexpr const char* RALLY_NEEDS_BEACON = "txt_rally_needs_beacon";
constexpr const char* RALLY_NOT_AT_HOME = "txt_rally_not_at_home";

void SetShared(IServiceContext& services, const String& key, bool value) {
    // Without a shared bool model under that key the value is dropped; nothing is created here.
    if (const auto model = RallyUtil::FindSharedModel(services, key).As<BoolModel>()) model->SetValue(value);
}

/// The shared long model of that key, or else this provider's own.
Ref<LongModel> SharedOrOwnLong(IServiceContext& services, UIDataProviderBase& provider, const String& key) {
    // The shared model wins even if the provider has one of its own. The own model is added on the
    // first call that finds neither, and later calls find it again by name, so repeated cost
    // updates don't add a second one.
    if (const auto shared = RallyUtil::FindSharedModel(services, key).As<LongModel>()) return shared;
    const auto own = provider.TryGetNamedModel(key).As<LongModel>();
    return own ? own : provider.Add<LongModel>(key, 0);
}

}  // namespace

// RallyDataProvider

RallyDataProvider::RallyDataProvider() {
    // Made here but attached to "Rallies" in Initialize, since that collection doesn't exist
    // before then.
    m_badgeValueModel = Make<StringModel>("BadgeValue", "");
    m_isLocalPlayerFleetInRallyModel = Make<BoolModel>("IsLocalPlayerFleetInRally", false);
}

void RallyDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction(RallyFleetDetailsTooltipModel::TOOLTIP_OPEN_ACTION, &RallyUtil::OpenRowTooltip);
    const auto entities = services.EntityManager();
    // Without the processor there is no subscription, and the list then rests on the rallies read
    // at the end of this method and on rebuilds from them.
    if (const auto rallies = entities->GetProcessor<RallyListProcessor>()) {
        m_subscriptions.Add(rallies->OnRallyListUpdated, Bind(this, &RallyDataProvider::OnRallyListUpdated));
    }
    m_ralliesModel = Add<NamedModelCollection>("Rallies");
    m_ralliesModel->AddModel(m_badgeValueModel);
    m_ralliesModel->AddModel(m_isLocalPlayerFleetInRallyModel);
    m_localPlayerService = services.GetProvider<ILocalPlayerService>();
    // The id is kept because OnDispose has to unwatch the same entity that was watched here,
    // whatever the service reports by then.
    m_watchedPlayer = m_localPlayerService->LocalPlayerId();
    if (!m_watchedPlayer.IsEmpty()) entities->WatchEntity(m_watchedPlayer, WeakRef<IEntityListener>(this));
    // Holds the same proxies as the two lists after it, so a listed rally appears here and in
    // exactly one of those.
    m_allRalliesModel = m_ralliesModel->Add<ListModelCollection>("Rallies", false);
    m_allianceRalliesModel = m_ralliesModel->Add<ListModelCollection>("AllianceRallies", true);
    m_factionRalliesModel = m_ralliesModel->Add<ListModelCollection>("FactionRallies", true);
    if (const auto navigation = services.TryGetServiceProvider<INavigationService>()) {
        m_subscriptions.Add(navigation->NavspaceStateChanged, Bind(this, &RallyDataProvider::OnNavigationChange));
    }
    // The starting tab, the false flag below and the proxy's first target all stand for the
    // alliance list. They have to agree, because OnTabChange puts them in step only once the tab
    // changes.
    m_selectedTabModel = Add<TabGroupModel>("SelectedRallyTab", String(ALLIANCE_TAB));
    m_isFactionRallySelectedModel = m_ralliesModel->Add<BoolModel>("IsFactionRallySelected", false);
    m_ralliesForActiveTabModel =
        m_ralliesModel->AddModel(ProxyModel::Create("RalliesForActiveTab", m_allianceRalliesModel));
    m_subscriptions.Add(m_selectedTabModel->PropertyChangedImmediate, Bind(this, &RallyDataProvider::OnTabChange));
    // Lets the list say that there is nothing to show rather than stay blank.
    m_isActiveTabEmptyModel = m_ralliesModel->Add<BoolModel>("IsActiveTabEmpty", true);
    // Has to come before the first list update, which reads the joined rallies to decide what is
    // listed and what the badge counts.
    m_ralliesJoined = RallyUtil::JoinedRallies(services);
    // The rallies already in the store are listed at once, not only from the next change of the list on.
    OnRallyListUpdated(HeldRallies(*entities));
}

void RallyDataProvider::OnDispose() {
    // The service context is held weakly and may be gone at disposal; then there is no entity
    // manager left to unwatch from.
    if (const auto services = m_services.Lock()) {
        const auto entities = services->EntityManager();
        if (entities && !m_watchedPlayer.IsEmpty())
            entities->UnwatchEntity(m_watchedPlayer, WeakRef<IEntityListener>(this));
    }
    BraskUIDataProviderBase::OnDispose();
}

void RallyDataProvider::OnRallyListUpdated(const EntityList& rallies) {
    // Kept so that a change of navigation or of the player's commanders can rebuild the rows
    // without a new list arriving.
    m_rallyList = rallies;
    UpdateRalliesAndBadge();
}

void RallyDataProvider::OnNavigationChange(const String&, const Ref<StatelyState>&, const Ref<StatelyState>&) {
    // What is listed depends on whether the galaxy map is showing and on the active sector, so
    // moving between views can change the rows though no rally did.
    UpdateRalliesAndBadge();
}

void RallyDataProvider::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    // Other changes to the player's entity are passed over. A change of commanders can mean that a
    // fleet joined or left a rally, so the joined rallies are read again before the rebuild.
    if (!entity || !entity->CurrentAndModified<LocalPlayerCommandersData>()) return;
    m_ralliesJoined = RallyUtil::JoinedRallies(Services());
    UpdateRalliesAndBadge();
}

void RallyDataProvider::UpdateRalliesAndBadge() {
    // The rebuild is reached from several events, and one may still arrive once the provider is
    // disposed.
    if (IsDisposed()) return;
    // The lists are emptied before the check for a missing list, so that case ends with no rows, a
    // badge of "0" and the empty flag brought up to date.
    m_allianceRalliesModel->Clear();
    m_factionRalliesModel->Clear();
    m_allRalliesModel->Clear();
    if (!m_rallyList) {
        m_badgeValueModel->SetValue("0");
        return UpdateActiveTabEmpty();
    }

    auto& services = Services();
    const auto navigation = services.TryGetServiceProvider<INavigationService>();
    const auto activeSector = services.TryGetServiceProvider<IActiveSectorService>();
    const auto entities = services.EntityManager();
    // Sector matching needs the navigation and sector services, a view other than the galaxy map,
    // and the active sector's entity in the store. If one is lacking, the sector id stays empty
    // and is not compared.
    const bool filterBySector = navigation && activeSector && !NavigationUtil::IsInGalaxyMap(*navigation) &&
                                entities->GetEntity(activeSector->SectorId());
    const EntityId sectorId = filterBySector ? activeSector->SectorId() : EntityId();
    const EntityId playerId = m_localPlayerService->LocalPlayerId();
    const EntityId allianceId = m_localPlayerService->PlayerAllianceId();
    const auto shared = services.GetProvider<ISharedModelService>();

    int badge = 0;
    bool anyJoined = false;
    bool anyListed = false;
    for (const auto& rally : *m_rallyList) {
        const auto summary = rally ? rally->Current<RallySummaryData>() : nullptr;
        // A null entry, or a rally whose summary has not arrived, is left out until a later
        // rebuild finds it.
        if (!summary) continue;
        const bool joined = Contains(m_ralliesJoined, rally->UniqueId());
        // One reason is enough to be listed: a faction rally, the player's own, the player's
        // alliance's, one joined, or one that gathers in or heads for the active sector. The
        // sector test therefore adds rallies and never hides one. The alliance id is checked for
        // being empty first, or a player without an alliance would match rallies without one.
        const bool listed =
            summary->RallyType == RallyType::Faction || summary->PlayerId.EntityId() == playerId ||
            (!summary->AllianceId.EntityId().IsEmpty() && summary->AllianceId.EntityId() == allianceId) || joined ||
            (filterBySector && (summary->DestinationSectorId.EntityId() == sectorId ||
                                summary->GatheringSectorId.EntityId() == sectorId));
        if (!listed) continue;
        // Only the Alliance type goes to the alliance list; whatever other type passes the test
        // above goes to the faction list.
        const auto proxy = shared->GetEntityModelProxy<RallyModel>("", rally->UniqueId());
        (summary->RallyType == RallyType::Alliance ? m_allianceRalliesModel : m_factionRalliesModel)->Add(proxy);
        m_allRalliesModel->Add(proxy);
        anyListed = true;
        anyJoined = anyJoined || joined;
        // Counts a rally once if it is joined, gathering or both. With one joined rally under way,
        // one gathering that isn't joined, and one that is neither, the badge shows 2 while three
        // rows are listed.
        if (joined || summary->Phase == RallyPhase::Gathering) ++badge;
    }
    // Whether any listed rally holds one of the player's fleets, not only the last one listed.
    if (anyListed) m_isLocalPlayerFleetInRallyModel->SetValue(anyJoined);
    // The plus sign appears on reaching the maximum, not on passing it: a count one below it is
    // shown as it is, and a count equal to it already reads as the maximum with a plus.
    m_badgeValueModel->SetValue(badge >= MAX_BADGE_COUNT ? fmt::format("{}+", MAX_BADGE_COUNT)
                                                         : fmt::format("{}", badge));
    UpdateActiveTabEmpty();
}

void RallyDataProvider::UpdateActiveTabEmpty() {
    // Reads the list through the proxy, so it has to run after the lists are refilled and after a
    // tab change has moved the proxy. A target that is not a list counts as empty.
    const auto active = m_ralliesForActiveTabModel->ReferencedModel().As<ListModelCollection>();
    m_isActiveTabEmptyModel->SetValue(!active || active->Count() == 0);
}

void RallyDataProvider::OnTabChange(const PropertyChangedEventArgs&) {
    // A tab that is neither of the two leaves the proxy and the flag as they were.
    const String tab = m_selectedTabModel->AsString();
    if (tab == FACTION_TAB) {
        m_ralliesForActiveTabModel->ChangeReferencedModel(m_factionRalliesModel);
        m_isFactionRallySelectedModel->SetValue(true);
    } else if (tab == ALLIANCE_TAB) {
        m_ralliesForActiveTabModel->ChangeReferencedModel(m_allianceRalliesModel);
        m_isFactionRallySelectedModel->SetValue(false);
    }
    UpdateActiveTabEmpty();
}

// CreateRallyDataProvider

void CreateRallyDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    for (const bool isFactionRally : {false, true}) {
        // The handler captures the provider weakly and does nothing once it is gone. It just
        // records which kind of rally is meant; opening the send screen is left to the registry
        // subscriptions below.
        HandleAction(isFactionRally ? CREATE_FACTION_RALLY : "CreateRally", [self = WeakRef(this), isFactionRally] {
            if (self) SetShared(self->Services(), IS_FACTION_RALLY, isFactionRally);
        });
    }
    // Read once, as are the target and the alliance below: the buttons' state and the refusal text
    // describe the moment the screen opened.
    const int64_t items = RallyUtil::GetFactionRallyItemCount(services);
    Add<LongModel>("FactionRallyConsumableCount", items);
    const auto actions = services.GetProvider<IUIActionRegistry>();
    const auto player = services.GetProvider<ILocalPlayerService>();
    // A rally gathers at the player's planet, so it cannot set out for it.
    const auto selection = services.TryGetServiceProvider<IEntitySelectionService>();
    const auto target = selection ? selection->SelectedEntity() : nullptr;
    const auto home = player->BaseSpaceNodeEntity();
    // Both entities have to be known. With no selection or no home the target is not taken for the
    // player's planet, and neither button is refused on that ground.
    const bool atHome = target && home && target->UniqueId() == home->UniqueId();
    // The context is set before the subscription, so the button has its state by the time a press
    // can reach this provider.
    actions->SetActionContext(CREATE_ALLIANCE_RALLY, player->PlayerAllianceId().IsEmpty() || atHome
                                                         ? ActionContextValue::Invalid
                                                         : ActionContextValue::Valid);
    m_subscriptions.Add(actions->Subscribe(
        CREATE_ALLIANCE_RALLY, UIActionDelegate(Bind(this, &CreateRallyDataProvider::OnCreateAllianceRally))));
    // Needs no alliance, unlike the button above, but at least one of the items counted earlier.
    actions->SetActionContext(CREATE_FACTION_RALLY,
                              items <= 0 || atHome ? ActionContextValue::Invalid : ActionContextValue::Valid);
    // What a dim rally button lacks, said under the buttons: their taps do nothing.
    const auto localization = services.GetProvider<ILocalizationService>();
    String refusal;
    // The first text stands alone and a further one goes on a new line. A player with no alliance
    // and no items gets two lines, the alliance text and then the beacon text.
    const auto say = [&](const char* text) {
        refusal = refusal.IsNullOrEmpty()
                      ? localization->Translate(text)
                      : String(fmt::format("{}\n{}", refusal.Str(), localization->Translate(text).Str()));
    };
    // The home planet rules out both kinds of rally, so it is the one reason given; the others
    // would not help while that target is selected.
    if (atHome) {
        say(RALLY_NOT_AT_HOME);
    } else {
        if (player->PlayerAllianceId().IsEmpty()) say(RALLY_NEEDS_ALLIANCE);
        if (items <= 0) say(RALLY_NEEDS_BEACON);
    }
    Add<StringModel>("RallyRefusal", refusal);
    m_subscriptions.Add(actions->Subscribe(
        CREATE_FACTION_RALLY, UIActionDelegate(Bind(this, &CreateRallyDataProvider::OnCreateFactionRally))));
    UpdateJoinRallyCost();
}

void CreateRallyDataProvider::OnCreateAllianceRally(std::string_view, const Values&) {
    OpenSendRally(false);
}

void CreateRallyDataProvider::OnCreateFactionRally(std::string_view, const Values&) {
    OpenSendRally(true);
}

void CreateRallyDataProvider::OpenSendRally(bool isFactionRally) {
    auto& services = Services();
    // The flags and the selected rally are written before the navigation request, so that the
    // screen it opens finds them in place. Overwriting the selected rally keeps one chosen earlier
    // from being carried into a new rally; it is the key that the join and details providers
    // inject.
    SetShared(services, IS_RALLY, true);
    SetShared(services, IS_FACTION_RALLY, isFactionRally);
    const auto navigation = services.GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty(RallyUtil::SELECTED_RALLY, String(""));
    navigation->HandleNavigationRequest("send_rally");
}

void CreateRallyDataProvider::UpdateJoinRallyCost() {
    auto& services = Services();
    const auto selection = services.TryGetServiceProvider<IEntitySelectionService>();
    const auto target = selection ? selection->SelectedEntity() : nullptr;
    // With nothing selected the cost is worked out as for a target without priority.
    const bool priorityTarget = target && EntityUtil::SpaceNodeHasPriorityTarget(target);
    SharedOrOwnLong(services, *this, SEND_FLEET_COST)->SetValue(RallySendFleetCost(services, priorityTarget));
}

// JoinRallyDataProvider

void JoinRallyDataProvider::Describe(Fields<JoinRallyDataProvider>& fields) {
    fields.Inject(RallyUtil::SELECTED_RALLY, &JoinRallyDataProvider::SelectedRally);
}

void JoinRallyDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Without a selected rally there is no rally model, flag or cost to set up, and just the
    // redirect refresh is queued.
    if (!SelectedRally.IsNullOrEmpty()) {
        const EntityId rallyId(SelectedRally);
        m_rallyModel = services.GetProvider<ISharedModelService>()->GetEntityModelProxy<RallyModel>("", rallyId);
        m_selectedRallyModel = Add<StringModel>(RallyUtil::SELECTED_RALLY, SelectedRally);
        // If the proxy holds no rally model at this point, the rally is treated as not being a
        // faction rally.
        const auto rally = m_rallyModel->ReferencedModel().As<RallyModel>();
        const bool isFactionRally = rally && rally->IsFactionRally();
        for (const auto& [key, value] : {std::pair{IS_RALLY, true}, std::pair{IS_FACTION_RALLY, isFactionRally}}) {
            // Unlike SetShared, this falls back to a model of the provider's own, so the screen
            // can bind to the key even if nothing shares it.
            if (const auto shared = RallyUtil::FindSharedModel(services, key).As<BoolModel>()) {
                shared->SetValue(value);
            } else {
                Add<BoolModel>(key, value);
            }
        }
        UpdateJoinRallyCost();
    }
    QueueRedirectRefresh(services);
}

void JoinRallyDataProvider::UpdateJoinRallyCost() {
    auto& services = Services();
    // If the rally or its summary is not in the store, the cost is the one for a destination
    // without a PvE fleet.
    const auto rally = services.EntityManager()->GetEntity(EntityId(SelectedRally));
    const auto summary = rally ? rally->Current<RallySummaryData>() : nullptr;
    SharedOrOwnLong(services, *this, SEND_FLEET_COST)
        ->SetValue(RallySendFleetCost(services, summary && summary->DestinationHasPveFleet));
}

void JoinRallyDataProvider::QueueRedirectRefresh(IServiceContext& services) {
    // Whether a fleet may be redirected depends on whether it is being sent to a rally, and whether it may be sent to
    // it on whether it is in that rally already; the commanders-and-fleets screen, if one is open, reads both again on
    // the next frame, once this screen has opened or closed.
    MainThreadDispatcher::QueueOnMainThread([weak = WeakRef<IServiceContext>(&services)] {
        // The job runs later than this call, so the context is held weakly and looked up again; by
        // then the services may have been torn down.
        const auto context = weak.Lock();
        if (!context) return;
        const auto providers = context->TryGetServiceProvider<IUIDataProvidingService>();
        if (const auto commanders =
                providers ? providers->GetDataProvider<CommanderAndFleetsDataProvider>() : nullptr) {
            commanders->UpdateCanRedirect();
        }
    });
}

void JoinRallyDataProvider::OnDispose() {
    if (const auto services = m_services.Lock()) {
        // Cleared before the refresh is queued, so that when the commanders screen reads the flag
        // again it no longer finds a rally being joined.
        SetShared(*services, IS_RALLY, false);
        QueueRedirectRefresh(*services);
    }
    if (m_selectedRallyModel) RemoveModel(m_selectedRallyModel);
    // This proxy was never added to the provider's models, so its hold on the rally model is let
    // go by hand.
    if (m_rallyModel) m_rallyModel->ChangeReferencedModel(nullptr);
    BraskUIDataProviderBase::OnDispose();
}

// RallyPlayerSummaryModel

RallyPlayerSummaryModel::RallyPlayerSummaryModel(String name, const Ref<ISharedModelService>& sharedModelService)
    : ModelBase(std::move(name)), m_sharedModelService(sharedModelService) {
    // Starts as an empty proxy so that "Player" can be bound from the beginning; SetData passes
    // the same proxy back to be filled.
    m_playerModel = AddModel(sharedModelService->GetEmptyPlayerModelProxy("Player"));
    m_fleetsModel = Add<ListModelCollection>("Fleets", true);
    m_arrivedFleetStrengthModel = Add<LongModel>("ArrivedFleetStrength", 0);
    m_enrouteFleetStrengthModel = Add<LongModel>("EnrouteFleetStrength", 0);
    m_totalFleetStrengthModel = Add<LongModel>("TotalFleetStrength", 0);
}

void RallyPlayerSummaryModel::SetData(const RallyPlayerData& player) {
    m_sharedModelService->GetPlayerModelProxy(player.PlayerId.EntityId(), m_playerModel);
    // A strength that is not set counts as zero, which keeps the unset marker out of the sums.
    const double arrived = IsSet(player.ArrivedFleetStrength) ? player.ArrivedFleetStrength : 0.0;
    const double enroute = IsSet(player.EnrouteFleetStrength) ? player.EnrouteFleetStrength : 0.0;
    m_arrivedFleetStrengthModel->SetValue(ToLong(RoundHalfEven(arrived)));
    m_enrouteFleetStrengthModel->SetValue(ToLong(RoundHalfEven(enroute)));
    // The total is rounded from the unrounded sum, so it can differ from the two parts as shown.
    // With 10.5 arrived and 20.5 on the way, rounding halves to even gives 10 and 20, but the
    // total is 31.
    m_totalFleetStrengthModel->SetValue(ToLong(RoundHalfEven(arrived + enroute)));
    EngineLog::Info(fmt::format("RallyPlayerSummaryModel - Fleets Count:{}", player.Fleets.size()));
    m_rallyFleetData = player.Fleets;
    m_fleetsModel->Clear();
    ModelList rows;
    for (const auto& fleet : m_rallyFleetData) {
        auto row = Make<NamedModelCollection>("Fleets");
        // A null fleet still gets a row, with zero strength and arrival time, so the number of
        // rows matches the number of fleets.
        const double strength = fleet && IsSet(fleet->Strength) ? fleet->Strength : 0.0;
        row->Add<LongModel>("Strength", ToLong(RoundHalfEven(strength)));
        row->Add<LongModel>("ArrivalTime", fleet ? fleet->ArrivalTime : 0);
        rows.push_back(row);
    }
    // The rows are collected first and handed over in one call rather than added to the bound list
    // one at a time.
    m_fleetsModel->SetRange(std::move(rows));
}

// RallyDetailsDataProvider

void RallyDetailsDataProvider::Describe(Fields<RallyDetailsDataProvider>& fields) {
    fields.Inject(RallyUtil::SELECTED_RALLY, &RallyDetailsDataProvider::SelectedRally);
}

void RallyDetailsDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction(RallyFleetDetailsTooltipModel::TOOLTIP_OPEN_ACTION, &RallyUtil::OpenRowTooltip);
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_rallyEntriesModel = Add<ListModelCollection>("RallyEntries", true);
    // Thrown before anything is watched, so m_isWatching is still false and a later disposal has
    // nothing to unwatch.
    if (SelectedRally.IsNullOrEmpty()) {
        throw InvalidOperationError("Rally details data provider requires a valid rally id");
    }
    m_rallyModel = AddModel(m_sharedModelService->GetEntityModelProxy<RallyModel>("Rally", EntityId(SelectedRally)));
    // A first value for a destination without a PvE fleet; UpdateModels replaces it as soon as the
    // rally's summary can be read.
    m_joinRallyCostModel = Add<LongModel>("JoinRallyCost", RallySendFleetCost(services, false));
    m_localPlayerService = services.GetProvider<ILocalPlayerService>();
    m_watchedPlayer = m_localPlayerService->LocalPlayerId();
    const auto entities = services.EntityManager();
    // The rally is watched for its summary, the player for the commanders whose fleets may be in
    // it.
    entities->WatchEntity(EntityId(SelectedRally), WeakRef<IEntityListener>(this));
    // Before the player is known there is no player to watch.
    if (!m_watchedPlayer.IsEmpty()) entities->WatchEntity(m_watchedPlayer, WeakRef<IEntityListener>(this));
    m_isWatching = true;
    // The fleets come first, because UpdateModels lists them from the cache that this call fills.
    UpdateDeployedFleetsList();
    UpdateModels();
}

void RallyDetailsDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    // Initialize may have thrown before the watches were made, and clearing the flag keeps a
    // second call from unwatching twice.
    if (!m_isWatching) return;
    m_isWatching = false;
    if (const auto services = m_services.Lock()) {
        const auto entities = services->EntityManager();
        entities->UnwatchEntity(EntityId(SelectedRally), WeakRef<IEntityListener>(this));
        if (!m_watchedPlayer.IsEmpty()) entities->UnwatchEntity(m_watchedPlayer, WeakRef<IEntityListener>(this));
    }
}

void RallyDetailsDataProvider::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    if (IsDisposed()) return;
    // Serves both watched entities. The walk over the commanders is repeated only when their data
    // changed, while the rows are rebuilt on either entity's change.
    if (entity && entity->CurrentAndModified<LocalPlayerCommandersData>()) UpdateDeployedFleetsList();
    UpdateModels();
}

void RallyDetailsDataProvider::WatchedEntityDestroyed(const Ref<RuntimeEntity>&) {
    if (IsDisposed()) return;
    // The entity isn't examined: losing either of the watched ones closes the menu.
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
}

void RallyDetailsDataProvider::UpdateDeployedFleetsList() {
    // Cleared before the checks, so a missing player or missing commander data leaves no fleets
    // from an earlier pass.
    m_fleetsInRally.clear();
    auto& services = Services();
    const auto entities = services.EntityManager();
    const auto player = entities->GetEntity(m_localPlayerService->LocalPlayerId());
    const auto commanders = player ? player->Current<LocalPlayerCommandersData>() : nullptr;
    if (!commanders) return;
    for (const auto& commander : commanders->DeployedCommanders) {
        const auto summary = commander ? commander->Current<CommanderSummaryData>() : nullptr;
        if (!summary || !summary->CommanderProperties) continue;
        // The way from commander to rally goes through the store: the commander's summary names
        // the fleet, and the fleet's own summary names the rally. A commander is skipped if a link
        // is missing.
        const auto fleetId = summary->CommanderProperties->FleetId.EntityId();
        const auto fleet = entities->GetEntity(fleetId);
        const auto fleetSummary = fleet ? fleet->Current<FleetSummaryData>() : nullptr;
        if (fleetSummary && !fleetSummary->Rally.EntityId().IsEmpty() &&
            fleetSummary->Rally.EntityId().Id() == SelectedRally) {
            m_fleetsInRally.push_back(fleetId);
        }
    }
}

void RallyDetailsDataProvider::UpdateModels() {
    auto& services = Services();
    // The rally may not be in the store yet, so its entity is created if need be. Without a
    // summary the method returns before clearing, and the rows already shown stay.
    const auto rally = services.EntityManager()->GetOrCreateEntity(EntityId(SelectedRally));
    const auto summary = rally->Current<RallySummaryData>();
    if (!summary) return;
    m_rallyEntriesModel->Clear();
    // The rally itself is the first row, ahead of the fleets and players.
    m_rallyEntriesModel->Add(m_sharedModelService->GetEntityModelProxy<RallyModel>("Rally", rally->UniqueId()));
    auto addFleet = [&](const EntityId& fleet) {
        m_rallyEntriesModel->Add(m_sharedModelService->GetEntityModelProxy<FleetModel>("Fleet", fleet));
    };
    // Outside alliance rallies the player's own fleets are listed one by one and the other top
    // players as one summary row each. The player is skipped among the top players so as not to
    // appear twice: with two own fleets and three top players including the player, the list has 1
    // + 2 + 2 = 5 rows.
    if (summary->RallyType != RallyType::Alliance) {
        for (const auto& fleet : m_fleetsInRally) addFleet(fleet);
        const EntityId me = m_localPlayerService->LocalPlayerId();
        for (const auto& top : summary->TopPlayers) {
            if (!top || top->PlayerId.EntityId() == me) continue;
            auto row = Make<RallyPlayerSummaryModel>("TopPlayer", m_sharedModelService);
            row->SetData(*top);
            m_rallyEntriesModel->Add(row);
        }
    } else {
        // An alliance rally lists each fleet in its summary, the player's included, so the cached
        // fleets are not needed here.
        for (const auto& fleet : summary->FleetIds) addFleet(fleet.EntityId());
    }
    m_joinRallyCostModel->SetValue(RallySendFleetCost(services, summary->DestinationHasPveFleet));
}

}  // namespace Brask
