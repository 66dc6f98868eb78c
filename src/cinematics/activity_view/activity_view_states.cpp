/*
 * Runs one visit of the activity view as navigation states: a wipe in, a placeholder while things
 * load, the live view, and a wipe back to the sector map. The enter state feeds the placeholder
 * loader, the root state owns the view service, the narrator and the panorama manager, and the
 * active state borrows them, so InitActivityView has to run before the active state is entered for
 * it to find them. The narrator's minor events go to the view service and its major ones to the
 * panorama manager. The loading screen opened on the way in is lifted by the active state, or by
 * the root if the visit ends earlier.
 */
#include "cinematics/activity_view/activity_view_states.h"

#include "cinematics/activity_view/activity_view_scene_loaders.h"
#include "cinematics/activity_view/activity_view_service.h"
#include "cinematics/cinematic_rules.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/combat/combat_round_narrator_service.h"
#include "cinematics/panorama_cinematics_manager.h"
#include "components/definitions/constants.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/combat.h"
#include "components/messages/sectors.h"
#include "components/runtime/space_node_data.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/logging/log.h"
#include "foundation/service_context.h"
#include "navigation/sector_map/sector_map_states.h"
#include "network/view/i_view_service.h"
#include "processors/fleets/stationed_fleet_processors.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/transitions/i_camera_wipe_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/space_node_data_service.h"
#include "states/stately/i_stately_tutorial_service.h"

namespace Brask {

using GameViewStateDataUtil::SectorFocus;

namespace {

/// Opens the loading screen and posts the request once the wipe covers the screen, then calls `posted`; a request that
/// no state takes lifts the loading screen again. When a loading screen covers the game already, as when the view is
/// left while it loads, no further wipe comes, and the request is posted at once.
void RequestBehindWipe(IServiceContext& services, TransitionId transitionId, const char* transition,
                       Action posted = nullptr) {
    const auto coordinator = services.GetProvider<ITransitionCoordinatorService>();
    // The coordinator is handed this action to keep until the wipe has covered the screen, so the
    // action holds the coordinator weakly; a strong reference would make the coordinator keep
    // itself alive.
    const Action post = [navigation = services.GetProvider<INavigationService>(), weak = WeakRef(coordinator),
                         transitionId, transition, posted] {
        // Called before the request goes out and whether or not a state takes it, so a caller that
        // blocks repeats meanwhile is free to ask again after a refusal.
        if (posted) posted();
        if (navigation->HandleNavigationRequest(String(transition))) return;
        if (const auto transitions = weak.Lock()) transitions->UnregisterLoadingScreenRequest(transitionId);
    };
    // A hidden scene with a wipe still playing does not count as covered; the request then waits
    // for the coordinator like any other.
    const bool covered =
        coordinator->IsGameSceneInvisible() && !services.GetProvider<ICameraWipeService>()->IsWipePlaying();
    // The covered case registers an empty action, or the request could go out twice. It still
    // registers, and does so before posting, so that a refused request finds its loading screen
    // entry to remove.
    coordinator->RegisterLoadingScreenRequest(transitionId, covered ? Action() : post);
    if (covered) post();
}

// An empty id gives null without a lookup. Callers test the result, so an unset node or sector is
// handled like one that is not there.
Ref<RuntimeEntity> EntityOf(IServiceContext& services, const EntityId& id) {
    return id.IsEmpty() ? nullptr : services.EntityManager()->GetEntity(id);
}

}  // namespace

// The root hands the loader out under a more general type, while the states here need UpdateData
// and PlayCinematic. Each caller tests the result for null.
Ref<ActivityViewLightweightSceneLoader> LightweightSceneLoaderOf(const SectorMapRootNavState& root) {
    return root.LightweightSceneLoader().As<ActivityViewLightweightSceneLoader>();
}

void ActivityViewEnterNavState::Describe(Fields<ActivityViewEnterNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void ActivityViewEnterNavState::OnEnter() {
    auto& services = Services();
    const auto wipe = services.GetProvider<ICameraWipeService>();
    const auto activeSector = services.GetProvider<IActiveSectorService>();
    const auto spaceNodes = services.GetProvider<ISpaceNodeDataService>();

    // The node's inspection names the picked node in the service, and the first session names its own there.
    const auto node = EntityOf(services, activeSector->SpaceNodeId());
    // Each lookup from here on yields null when the one before it did, and the loader is then
    // updated with null data or an empty sector name instead of being skipped.
    const auto definition = node ? node->Current<SpaceNodeDefinitionData>() : nullptr;
    const auto spaceNodeData = definition ? spaceNodes->GetSpaceNodeData(definition) : nullptr;
    const auto sector = EntityOf(services, activeSector->SectorId());
    const auto root = GetParentOfType<SectorMapRootNavState>();
    // The loader gets its data before the request is made, because ActivityViewLoadingNavState
    // runs this same loader from the root.
    if (const auto loader = root ? LightweightSceneLoaderOf(*root) : nullptr) {
        loader->UpdateData(spaceNodeData, sector ? sector->TemplateName() : String());
    }

    // Chosen before the request, since the request is what brings the wipe on.
    wipe->SetStyle(String("ToActivityView"));
    RequestBehindWipe(services, TransitionId::LOAD_TO_ACTIVITY_VIEW, "enter_activity_view");
}

void ActivityViewNavState::Describe(Fields<ActivityViewNavState>& fields) {
    fields.Base<HierarchicalNavigationState>().Add("SceneRulesAsset", &ActivityViewNavState::SceneRulesAsset);
}

// Reads the sector service live, so it follows a change of the picked node there, while
// m_currentSpaceNode keeps the node that the visit began with. It must not be called before
// OnEnter has set m_sectorService.
const EntityId& ActivityViewNavState::CurrentSpaceNodeId() const {
    return m_sectorService->SpaceNodeId();
}

const EntityId& ActivityViewNavState::CurrentSectorId() const {
    return m_sectorService->SectorId();
}

void ActivityViewNavState::OnEnter() {
    auto& services = Services();
    m_sectorService = services.GetProvider<IActiveSectorService>();
    // Fixed for the whole visit: subscribing, subscribing again and unsubscribing must all name
    // the same node, even if the sector service moves on to another.
    m_currentSpaceNode = RuntimeEntityRef(m_sectorService->SpaceNodeId());
    const auto views = services.GetProvider<IViewService>();
    views->SubscribeToSpaceNode(m_currentSpaceNode.EntityId().ToString());
    m_viewEvents.Add(views->OnResubscribeComplete, Bind(this, &ActivityViewNavState::SubscribeToTheNodeAgain));
    // An empty asset name leaves the handle null, which AreSceneRulesReady counts as ready. A
    // handle requested here is given back in OnLeave.
    if (!SceneRulesAsset.IsNullOrEmpty()) {
        m_sceneRulesHandle =
            services.GetProvider<IAssetBundleManager>()->RequestAsset<Engine::SceneObject>(SceneRulesAsset);
    }
}

void ActivityViewNavState::SubscribeToTheNodeAgain() {
    Services().GetProvider<IViewService>()->SubscribeToSpaceNode(m_currentSpaceNode.EntityId().ToString());
}

// A failed load counts as ready, and so does no request at all, so that whoever waits on this does
// not wait for ever. InitActivityView then finds no rules and sets the view up without a panorama.
bool ActivityViewNavState::AreSceneRulesReady() const {
    return !m_sceneRulesHandle || m_sceneRulesHandle->Status() == AssetStatus::Loaded ||
           m_sceneRulesHandle->Status() == AssetStatus::Error;
}

// Null until InitActivityView has made the rules object, and also when the loaded prefab does not
// carry the component.
Ref<ActivityViewSceneRules> ActivityViewNavState::SceneRules() const {
    if (m_sceneRulesObject) return m_sceneRulesObject->GetComponent<ActivityViewSceneRules>();
    return nullptr;
}

void ActivityViewNavState::InitActivityView() {
    auto& services = Services();
    const auto node = EntityOf(services, m_currentSpaceNode.EntityId());
    // OnPanoramaReady in the active state reads this selection back to set up the first round once
    // the panorama is there.
    services.GetProvider<IEntitySelectionService>()->SetSelectedEntity(node);

    m_activityViewService = Make<ActivityViewService>(services);
    // The service watches its node and knows its sector before it is registered, so whoever looks
    // it up finds it set up.
    m_activityViewService->WatchSpaceNode(m_currentSpaceNode.EntityId());
    m_activityViewService->SetSectorId(m_sectorService->SectorId());
    services.RegisterServiceProvider<IActivityViewService>(m_activityViewService);

    const auto settings = services.GetProvider<ISharedConstantsService>()->CinematicsSettings();
    // The first session is recognised by its service being registered; there is no separate flag.
    const bool firstSession = services.TryGetServiceProvider<IFTUEService>() != nullptr;
    m_narratorSettingsData =
        settings ? (firstSession ? settings->FtueBattleNarratorSettings : settings->BattleNarratorSettings) : nullptr;
    // Settings may be absent altogether or lack the entry for this kind of session. The default
    // object keeps the dereference below valid and means NarratorSettingsData is not null once
    // this method has run.
    if (!m_narratorSettingsData) m_narratorSettingsData = Make<BattleNarratorSettingsData>();

    m_narratorService = Make<CombatRoundNarratorService>(Ref(&services));
    services.RegisterServiceProvider<ICombatRoundNarratorService>(m_narratorService);
    // A node that is gone or holds no round passes null. The active state sets the narrative up
    // again from current data when its panorama is ready.
    m_narratorService->SetupNarrativeForRound(node ? node->Current<CombatRoundSummaryData>() : nullptr,
                                              *m_narratorSettingsData);

    const auto& sectorId = m_sectorService->SectorId();
    const auto sector = EntityOf(services, sectorId);
    const auto definition = node ? node->Current<SpaceNodeDefinitionData>() : nullptr;
    const auto spaceNodeData =
        definition ? services.GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(definition) : nullptr;
    // Stricter than AreSceneRulesReady: a handle that ended in an error is ready but has no asset
    // to instantiate.
    if (m_sceneRulesHandle && m_sceneRulesHandle->Status() == AssetStatus::Loaded) {
        if (const auto prefab = m_sceneRulesHandle->Asset().As<Engine::SceneObject>()) {
            m_sceneRulesObject = Engine::Instantiate(prefab);
            // The copy serves only to hold the rules component that is read below, so it stays
            // inactive until OnLeave destroys it.
            m_sceneRulesObject->SetActive(false);
        }
    }
    const auto rules = SceneRules();
    const auto rule = rules ? rules->ChooseRule(spaceNodeData, &services) : nullptr;
    // Without a rule that passes there is no panorama: the placeholder goes on playing.
    if (!rule || !node) {
        Log::Warning(LogGroups::ActivityView, "No panorama for the activity view of {0}",
                     m_currentSpaceNode.EntityId().ToString());
        // Leaves PanoManager() null, on which the active state skips the background load. The
        // services registered above stay, so OnLeave has to undo them in this case too.
        return;
    }
    m_panoramaCinematicsManager =
        Make<PanoramaCinematicsManager>(Ref(&services), rule, sector ? sector->TemplateName() : String(), node);
}

// Before InitActivityView has made the narrator there is nothing to replace, and the description
// is dropped, not kept for later.
void ActivityViewNavState::SetNextCombatMajorEvent(const Ref<CombatRoundEventDescription>& description) {
    if (m_narratorService) m_narratorService->ReplaceNextMajorEvent(description);
}

void ActivityViewNavState::OnUpdate(float /*deltaTime*/) {
    // The narrator is driven from the root, so it advances from InitActivityView on, even while
    // the placeholder plays. The active state adds its handlers only in OnPanoramaReady and does
    // not hear what was triggered before.
    if (m_narratorService) m_narratorService->Update();
}

void ActivityViewNavState::OnLeave() {
    auto& services = Services();
    // The active state put this node's id there; clearing it keeps the next sector load from
    // selecting the node again.
    m_sectorService->InitialSelectedEntityId = String("");
    services.GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
    // The visit's services exist only once the placeholder has set the view up.
    if (const auto registered = services.TryGetServiceProvider<IActivityViewService>()) {
        registered->Deactivate();
        services.UnregisterServiceProvider<IActivityViewService>(registered);
    }
    // Disposed only after it has been unregistered, so that no lookup returns a service that is
    // already disposed.
    if (m_activityViewService) m_activityViewService->Dispose();
    m_activityViewService = nullptr;
    if (m_narratorService) services.UnregisterServiceProvider<ICombatRoundNarratorService>(m_narratorService);
    m_narratorService = nullptr;
    if (m_panoramaCinematicsManager) m_panoramaCinematicsManager->Dispose();
    m_panoramaCinematicsManager = nullptr;
    // Dropped before the node is unsubscribed, or a late resubscribe event would subscribe it
    // again after the visit.
    m_viewEvents.Clear();
    services.GetProvider<IViewService>()->UnsubscribeToSpaceNode(m_currentSpaceNode.EntityId().ToString(), false);
    // Needed when the visit ends before the panorama was ready, or had none: OnPanoramaReady is
    // the other place that unloads the placeholder.
    if (const auto root = GetParentOfType<SectorMapRootNavState>()) {
        if (const auto loader = root->LightweightSceneLoader()) loader->Unload();
    }
    // The instance goes before the handle, since the handle holds the prefab that it was made
    // from.
    if (m_sceneRulesObject) Engine::Destroy(m_sceneRulesObject);
    m_sceneRulesObject = nullptr;
    if (m_sceneRulesHandle) services.GetProvider<IAssetBundleManager>()->ReleaseAssetHandle(m_sceneRulesHandle);
    m_sceneRulesHandle = nullptr;
    // Left before the live view could lift it, the loading screen of the way in must not stay up.
    services.GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(
        TransitionId::LOAD_TO_ACTIVITY_VIEW);
}

void ActivityViewLoadingNavState::Describe(Fields<ActivityViewLoadingNavState>& fields) {
    fields.Base<LoadingNavigationState>();
}

void ActivityViewLoadingNavState::OnEnter() {
    // Has to be set before the base class runs its own entry, because FetchStateAssetLoader
    // returns null without it.
    m_rootState = GetParentOfType<SectorMapRootNavState>();
    LoadingNavigationState::OnEnter();
}

Ref<IStateAssetLoader> ActivityViewLoadingNavState::FetchStateAssetLoader() {
    return m_rootState ? m_rootState->LightweightSceneLoader() : nullptr;
}

void ActivityViewLoadingNavState::OnLoadComplete() {
    DoTransition("advance");
}

void ActivityViewActiveNavState::Describe(Fields<ActivityViewActiveNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void ActivityViewActiveNavState::OnEnter() {
    auto& services = Services();
    m_rootState = GetParentOfType<ActivityViewNavState>();
    m_sectorRoot = GetParentOfType<SectorMapRootNavState>();
    // Null when no rule passed or the node was missing. The state then stays on the placeholder,
    // and its handlers for the narrator are not added.
    m_panoManager = m_rootState ? m_rootState->PanoManager() : nullptr;
    const auto loader = m_sectorRoot ? LightweightSceneLoaderOf(*m_sectorRoot) : nullptr;
    if (loader) loader->PlayCinematic();

    const auto activeSector = services.GetProvider<IActiveSectorService>();
    // Kept as a copy so that OnLeave stops watching the same node that is watched here, whatever
    // the sector service names by then.
    m_spaceNodeId = activeSector->SpaceNodeId();
    // Both values are undone on the way out: the exit state sets the focus back to RegularView and
    // the root's OnLeave empties the selected id.
    activeSector->InitialSectorFocus = SectorFocus::PoiInspection;
    activeSector->InitialSelectedEntityId = m_spaceNodeId.ToString();

    m_fleetsProcessor = Make<StationedFleetsProcessor>(services);
    // Initialized before the entity manager gets it; OnLeave goes the other way and removes it
    // before cleaning it up.
    m_fleetsProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_fleetsProcessor);

    m_activityViewService = services.TryGetServiceProvider<IActivityViewService>();
    services.EntityManager()->WatchEntity(m_spaceNodeId, WeakRef<IEntityListener>(this));
    m_isWatching = true;
    m_narratorService = services.TryGetServiceProvider<ICombatRoundNarratorService>();

    // Lifted after PlayCinematic, so that the placeholder has been started by the time the screen
    // opens.
    services.GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(
        TransitionId::LOAD_TO_ACTIVITY_VIEW);

    if (!m_panoManager) return;
    // This state owns the loader and the loader owns the callback, so a strong reference back to
    // the state would close a cycle.
    m_backgroundPanoramaLoader =
        Make<ActivityViewBackgroundPanoramaLoader>(services, m_panoManager, [weak = WeakRef(this)] {
            if (const auto self = weak.Lock()) self->OnPanoramaReady();
        });
    // Started only once the member is assigned, because OnPanoramaReady reads the loader from that
    // member and the callback may come as early as this call.
    m_backgroundPanoramaLoader->Load();
}

void ActivityViewActiveNavState::OnPanoramaReady() {
    // The callback can still arrive after the state has been left, when its references are already
    // cleared.
    if (!IsEntered()) return;
    // Set before WatchedEntityModified is called below, which returns at once while this is false.
    m_isPanoramaReady = true;
    // Taken now, since the loader that holds it is disposed at the end of this method.
    m_ftueNarrative = m_backgroundPanoramaLoader ? m_backgroundPanoramaLoader->FtueNarrativeAsset() : nullptr;
    if (m_narratorService) {
        m_narratorService->MinorEventTriggered.Add(Bind(this, &ActivityViewActiveNavState::OnMinorEvent));
        m_narratorService->MajorEventTriggered.Add(Bind(this, &ActivityViewActiveNavState::OnMajorEvent));
    }
    if (const auto loader = m_sectorRoot ? LightweightSceneLoaderOf(*m_sectorRoot) : nullptr) loader->Unload();
    // Changes to the node that came while the panorama loaded were ignored, so its present state
    // is pushed through once by hand.
    const auto selected = Services().GetProvider<IEntitySelectionService>()->SelectedEntity();
    if (selected) WatchedEntityModified(selected);
    // This runs inside the loader's own callback, which holds it until the call has returned.
    DisposeBackgroundLoader();
}

void ActivityViewActiveNavState::DisposeBackgroundLoader() {
    // The member is emptied before Dispose runs, so a second call, from OnLeave after
    // OnPanoramaReady or from within Dispose, finds nothing to do.
    if (const auto loader = std::exchange(m_backgroundPanoramaLoader, nullptr)) loader->Dispose();
}

void ActivityViewActiveNavState::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    if (!m_isPanoramaReady || !entity) return;
    if (m_narratorService && m_rootState && m_rootState->NarratorSettingsData()) {
        // The order matters: setting up the round comes first, then the first session's narrative
        // replaces the major events. The other way round the setup would come on top of the
        // replacement.
        m_narratorService->SetupNarrativeForRound(entity->Current<CombatRoundSummaryData>(),
                                                  *m_rootState->NarratorSettingsData());
        if (m_ftueNarrative && m_ftueNarrative->RoundNarrative) {
            m_narratorService->ReplaceMajorEvents(*m_ftueNarrative->RoundNarrative);
        }
    }
    if (const auto tutorials = Services().TryGetServiceProvider<IStatelyTutorialService>()) {
        tutorials->CheckStateForTutorial("base");
    }
    if (m_panoManager) m_panoManager->EntityModified();
}

void ActivityViewActiveNavState::WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) {
    // Nothing is torn down here. The request leads out of the view, and the OnLeave methods do the
    // cleaning up.
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("activity_view_node_destroyed"));
}

// With three minor events in a row, the first calls SetNarrationActive(true) and goes no further,
// and the second and third reach UpdateFromCombatRoundEvent. After OnUpdate has switched the
// narration off, the next minor event is used up as a start again.
void ActivityViewActiveNavState::OnMinorEvent(const Ref<CombatRoundEvent>& roundEvent) {
    if (!m_bNarrationActive) {
        // The event that starts the narration only switches it on.
        m_bNarrationActive = true;
        if (m_activityViewService) m_activityViewService->SetNarrationActive(true);
        return;
    }
    if (m_activityViewService) m_activityViewService->UpdateFromCombatRoundEvent(roundEvent);
}

// A major event does not switch the narration on and is not passed to the view service, so
// m_bNarrationActive depends on minor events alone.
void ActivityViewActiveNavState::OnMajorEvent(const Ref<CombatRoundEvent>& roundEvent) {
    if (m_panoManager) m_panoManager->NarratorServiceOnEventTriggered(roundEvent);
}

void ActivityViewActiveNavState::OnUpdate(float /*deltaTime*/) {
    if (m_panoManager && m_isPanoramaReady) m_panoManager->Update();
    // A round is told to its end on this device's clock a moment before the server ends it and pushes what became of
    // the fleets; until then the node still holds the round and its fleets as they came to it, so the told end stays.
    if (m_bNarrationActive && m_narratorService && !m_narratorService->IsNarrationActive() && !NodeHoldsARound()) {
        m_bNarrationActive = false;
        if (m_activityViewService) m_activityViewService->SetNarrationActive(false);
    }
}

// Looks the node up anew on each call. A node that no longer exists counts as holding no round,
// which lets OnUpdate end the narration.
bool ActivityViewActiveNavState::NodeHoldsARound() {
    const auto node = Services().EntityManager()->GetEntity(m_spaceNodeId);
    return node && node->ContainsData<CombatRoundSummaryData>();
}

void ActivityViewActiveNavState::OnLeave() {
    auto& services = Services();
    // Goes first, so that a finishing load does not call back into a state that is half taken
    // down.
    DisposeBackgroundLoader();
    if (m_fleetsProcessor) {
        services.EntityManager()->RemoveProcessor(m_fleetsProcessor);
        m_fleetsProcessor->CleanUp();
    }
    m_fleetsProcessor = nullptr;
    if (m_isWatching) services.EntityManager()->UnwatchEntity(m_spaceNodeId, WeakRef<IEntityListener>(this));
    m_isWatching = false;
    if (m_narratorService) {
        // Bind with the same object and method stands for the handler that was added. If the state
        // is left before the panorama was ready, there was none to remove.
        m_narratorService->MinorEventTriggered.Remove(Bind(this, &ActivityViewActiveNavState::OnMinorEvent));
        m_narratorService->MajorEventTriggered.Remove(Bind(this, &ActivityViewActiveNavState::OnMajorEvent));
    }
    m_narratorService = nullptr;
    m_activityViewService = nullptr;
    // The fields from here on go back to their initial values, since the same state object can be
    // entered again for another visit.
    m_spaceNodeId = EntityId::Empty;
    m_bNarrationActive = false;
    m_isPanoramaReady = false;
    m_ftueNarrative = nullptr;
    m_panoManager = nullptr;
    m_rootState = nullptr;
    m_sectorRoot = nullptr;
    services.GetProvider<ICinematicService>()->CancelAllCinematics();
}

void ActivityViewExitToSectorNavState::Describe(Fields<ActivityViewExitToSectorNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void ActivityViewExitToSectorNavState::OnEnter() {
    auto& services = Services();
    services.GetProvider<IActiveSectorService>()->InitialSectorFocus = SectorFocus::RegularView;
    // The sector loads again and takes its focus from the request: back on its map, whatever opened the sector.
    const auto properties = services.GetProvider<INavigationService>()->PropertyBlock();
    properties->SetProperty("SectorFocus", SectorFocus::RegularView);
    properties->SetProperty("SectorSelectedEntity", String(""));
    // Entered again before the wipe has covered the screen (a second way out of the view, such as its node's going),
    // the way back asked for first stands: a second request would begin the sector's load again behind the first.
    if (m_isRequested) return;
    services.GetProvider<ICameraWipeService>()->SetStyle(String("ToSector"));
    // Must be set before the call below: when the screen is covered already, the request is posted
    // within that call and the callback clears the flag. Set afterwards, it would stay true and
    // block each later way back.
    m_isRequested = true;
    RequestBehindWipe(services, TransitionId::LOAD_TO_SECTOR, "enter_sector_from_activity_view",
                      [weak = WeakRef(this)] {
                          if (const auto self = weak.Lock()) self->m_isRequested = false;
                      });
}

namespace ActivityViewStateUtils {
String GetActivityViewScene(const Ref<RuntimeEntity>& /*poiEntity*/) {
    return String("Activity_scn");
}
}  // namespace ActivityViewStateUtils

}  // namespace Brask
