/*
 * Brings the galaxy map up and down and turns selections on it into transitions. The root state
 * creates the map's processors and a loader for its scene; the loading state borrows that loader
 * and asks for "advance" once loading completes. The active state adds a second set of processors,
 * touch handling and the automation hooks, while the default and sector-selected states react to
 * selection events. The loader belongs to one visit and is made anew on each entry, whereas the
 * processors and the touch selection are made once and reused.
 */
#include "navigation/galaxy_map/galaxy_map_states.h"

#include "boot/content/content_errors.h"
#include "boot/content/operations/load_scene_operation.h"
#include "components/definitions/galaxy.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/screens/i_watermark_controller.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/world/i_galaxy_map_camera.h"
#include "definitions/i_faction_config.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/service_context.h"
#include "navigation/sector_map/i_map_touch_selection.h"
#include "network/errors/i_error_handler_service.h"
#include "network/view/i_view_service.h"
#include "processors/fleets/fleet_path_processor.h"
#include "processors/fleets/fleet_visibility_processors.h"
#include "processors/scene/pooled_streamed_prefab_processor.h"
#include "processors/scene/prefab_references.h"
#include "processors/scene/streamed_prefab_processor.h"
#include "processors/sectors/galaxy_processors.h"
#include "processors/sectors/sector_processors.h"
#include "processors/tasks/tasks_processor.h"
#include "services/commerce/interstitial_service.h"
#include "services/game/audio/i_audio_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {

void GalaxyMapNavState::Describe(Fields<GalaxyMapNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void GalaxyMapNavState::OnEnter() {
    auto& services = Services();
    // The three processors are also kept one by one, because InitializeProcessorsWithMapGameObject
    // has to give each its root object once the scene is there.
    if (!m_dataProcessorCollection) {
        m_galaxySectorProcessor = Make<GalaxySectorProcessor>(services);
        m_fleetPathProcessor = Make<FleetPathProcessor>(
            services, EntityId(), PrefabReferences::gal_FleetPath_plr_pfb, PrefabReferences::gal_FleetPath_alliance_pfb,
            PrefabReferences::gal_FleetPath_cmw_pfb, PrefabReferences::gal_FleetPath_dom_pfb,
            PrefabReferences::gal_FleetPath_neu_pfb);
        m_galaxyFleetVisibilityProcessor = Make<GalaxyFleetVisibilityProcessor>(services);
        m_dataProcessorCollection = Make<Brask::DataProcessorCollection>(std::vector<Ref<DataProcessor>>{
            m_galaxySectorProcessor, m_fleetPathProcessor, m_galaxyFleetVisibilityProcessor});
    }
    // OnLeave drops the loader, so each visit gets a new one, which reads the player's faction
    // afresh.
    m_stateAssetLoader = Make<GalaxyStateAssetLoader>(services, *this);
    services.GetProvider<IActiveSectorService>()->EnterGalaxyMap();
}

void GalaxyMapNavState::OnLeave() {
    auto& services = Services();
    // The service may already be gone when the state is left, so its absence is logged and the
    // rest of the clean-up still runs.
    if (const auto activeSector = services.TryGetServiceProvider<IActiveSectorService>()) {
        activeSector->LeaveGalaxyMap();
    } else {
        GameStateLogger::LogMessage(
            "GalaxyMapNavState: IActiveSectorService does not exist when leaving the GalaxyMapNavState.");
    }
    if (m_stateAssetLoader) {
        // The loader reaches the processors through this state, so it has to unload while the
        // state is still there.
        m_stateAssetLoader->Unload();
        m_stateAssetLoader = nullptr;
    } else {
        GameStateLogger::LogMessage("GalaxyMapNavState: Asset Loader already null when leaving the GalaxyMapNavState.");
    }
}

void GalaxyMapNavState::InitializeProcessorsWithMapGameObject(const Ref<Engine::SceneObject>& mapRoot) {
    if (m_galaxySectorProcessor) m_galaxySectorProcessor->InitializeWithRootSceneObject(mapRoot);
    if (m_galaxyFleetVisibilityProcessor) m_galaxyFleetVisibilityProcessor->InitializeWithRootSceneObject(mapRoot);
    const auto paths = Engine::SceneObject::Create("GalaxyMap_fleet_paths_container");
    // The paths float 0.4 units above the map. Keep::Local keeps this as an offset from the map
    // root, wherever the root stands.
    paths->GetTransform()->SetLocalPosition(Vector3(0, 0.4f, 0));
    paths->SetParent(mapRoot, Engine::Keep::Local);
    if (m_fleetPathProcessor) m_fleetPathProcessor->InitializeWithRootSceneObject(paths);
}

GalaxyStateAssetLoader::GalaxyStateAssetLoader(IServiceContext& services, GalaxyMapNavState& state)
    : m_services(&services), m_state(&state) {
    // The player's faction names the map that it sees.
    if (const auto faction = services.GetProvider<ILocalPlayerService>()->PlayerFactionConfig()) {
        m_sceneName = faction->GalaxyMapSceneName();
    }
}

void GalaxyStateAssetLoader::BeginLoading() {
    const auto services = m_services.Lock();
    // The scene loads in addition to those already open. Update lets it activate only when the
    // views are ready.
    m_loadSceneOperation = services->GetProvider<IAssetBundleManager>()->LoadScene(
        m_sceneName, {Engine::LoadSceneMode::Additive, false}, 0);
    // The callback captures the state and the services by weak reference and not the loader, so it
    // can come after the map was left and then does nothing.
    m_loadSceneOperation->OnSuccess([state = m_state, services = m_services](const auto&) {
        const auto root = state.Lock();
        // Without the container in the scene the processors get no root object, and the watermark
        // is skipped as well.
        if (!root || !MapObjectLookups::Contains("GalaxyMapContainer")) return;
        if (const auto container = MapObjectLookups::Create("GalaxyMapContainer")) {
            root->InitializeProcessorsWithMapGameObject(container);
        }
        const auto watermark = Engine::Scenes::FindComponent<IWatermarkController>();
        if (const auto context = services.Lock(); watermark && context) watermark->Initialize(*context);
    });
    m_loadSceneOperation->OnFailure([services = m_services](const auto&, const Ref<OperationException>& error) {
        if (const auto context = services.Lock()) {
            RaiseDlcError(context->GetProvider<IErrorHandlerService>(), error, String());
        }
    });
    // The processors start initializing without waiting for the scene; Update brings the two
    // together by checking both before it adds anything.
    if (const auto state = m_state.Lock(); state && state->DataProcessorCollection()) {
        state->DataProcessorCollection()->InitializeProcessors();
    }
}

// True means that loading is complete, which takes several calls. While a view is missing, the
// answer is false. Once both are ready, the scene may activate, but the answer stays false until
// the scene has loaded and the processors are initialized. The call that finds both done adds the
// processors and still returns false; the next one sees IsAdded and returns true.
bool GalaxyStateAssetLoader::Update(float /*deltaTime*/) {
    const auto services = m_services.Lock();
    const auto view = services->GetProvider<IViewService>();
    const String player = services->GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString();
    if (!view->IsGalaxyViewReady() || !view->IsPlayerReady(player)) return false;
    if (m_loadSceneOperation && !m_loadSceneOperation->AllowSceneActivation()) {
        m_loadSceneOperation->SetAllowSceneActivation(true);
    }
    const auto state = m_state.Lock();
    const auto collection = state ? state->DataProcessorCollection() : nullptr;
    if (!m_loadSceneOperation || !m_loadSceneOperation->Succeeded() || !collection || !collection->IsInitialized()) {
        return false;
    }
    if (collection->IsAdded()) return true;
    collection->AddProcessors(*services->EntityManager());
    return false;
}

void GalaxyStateAssetLoader::Unload() {
    const auto services = m_services.Lock();
    if (!services) return;
    if (const auto state = m_state.Lock(); state && state->DataProcessorCollection()) {
        // The processors leave the entity manager before they are cleared, so it does not hold
        // processors that have been torn down.
        state->DataProcessorCollection()->RemoveProcessors(*services->EntityManager());
        state->DataProcessorCollection()->ClearProcessors();
    }
    services->GetProvider<IAssetBundleManager>()->UnloadSceneDelayed(m_sceneName);
}

void GalaxyMapLoadingNavState::Describe(Fields<GalaxyMapLoadingNavState>& fields) {
    fields.Base<LoadingNavigationState>();
}

void GalaxyMapLoadingNavState::OnEnter() {
    // The loader exists only after the root state's OnEnter, so this state depends on that one
    // having been entered. The base class's OnEnter is called last and finds the loader already
    // set.
    const auto root = GetParentOfType<GalaxyMapNavState>();
    m_stateAssetLoader = root ? root->StateAssetLoader() : nullptr;
    DoTransition("global_menu_close");
    if (const auto tasks = Services().EntityManager()->GetProcessor<TasksProcessor>()) tasks->CheckDialogue();
    LoadingNavigationState::OnEnter();
}

void GalaxyMapLoadingNavState::OnLoadComplete() {
    // The step into the map is asked for first and the interstitial second, so the map is reached
    // with or without one. A missing interstitial service simply leaves the first step.
    DoTransition("advance");
    const auto interstitials = Services().TryGetServiceProvider<InterstitialService>();
    if (interstitials && interstitials->ShouldShowInterstitial()) DoTransition("open_interstitial");
}

void GalaxyMapLoadingNavState::OnLeave() {
    LoadingNavigationState::OnLeave();
    const auto coordinator = Services().GetProvider<ITransitionCoordinatorService>();
    // The map can be reached from login or on a return, and this state does not track which
    // request put the loading screen up, so it withdraws both.
    coordinator->UnregisterLoadingScreenRequest(TransitionId::LOGIN_TO_GALAXY);
    coordinator->UnregisterLoadingScreenRequest(TransitionId::RETURN_TO_GALAXY);
    // This drops only the borrowed reference; the root state keeps its own and unloads the map
    // through it.
    m_stateAssetLoader = nullptr;
}

void GalaxyMapActiveNavState::Describe(Fields<GalaxyMapActiveNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

Ref<TouchSelection> GalaxyMapActiveNavState::GetTouchSelection() const {
    // Null until the active state has been entered for the first time.
    return m_touchSelection ? m_touchSelection->Selection() : nullptr;
}

void GalaxyMapActiveNavState::OnEnter() {
    auto& services = Services();
    // Looked up by name in a factory and kept for later entries. The other uses test it for null,
    // so the map also runs without touch selection.
    if (!m_touchSelection) m_touchSelection = MapTouchSelectionFactories::Create("TouchSelection", services);
    // These processors are separate from the root state's collection: they work only while the
    // active state is entered, while the root's stay from loading until the map is left.
    if (!m_dataProcessorCollection) {
        m_dataProcessorCollection = Make<Brask::DataProcessorCollection>(std::vector<Ref<DataProcessor>>{
            Make<GalaxyStationedFleetProcessor>(services), Make<GalaxySpaceNodeProcessor>(services),
            Make<PositionProcessor>(services), Make<SectorVisibilityProcessor>(services),
            Make<StreamedPrefabProcessor>(services), Make<PooledStreamedPrefabProcessor>(services)});
    }
    m_dataProcessorCollection->InitializeProcessors();
    m_dataProcessorCollection->AddProcessors(*services.EntityManager());
    // The hooks are shared signals that outlive this state, so each Add here needs its Remove in
    // OnLeave; otherwise every new entry would add another handler.
    TAFBrask::OnSelectSector.Add(Bind(this, &GalaxyMapActiveNavState::TAFSelectSector));
    TAFBrask::OnDeselectSector.Add(Bind(this, &GalaxyMapActiveNavState::TAFDeselectSector));
}

bool GalaxyMapActiveNavState::TAFSelectSector(const String& sectorObjectName) {
    // The map's sectors lie under its container "Rotate", named after their templates. The camera selects one as a
    // tap does and zooms in on it, so that a measured selection moves the camera as a player's does.
    const auto sector = Engine::SceneObject::Find("Rotate/" + sectorObjectName);
    const auto camera = Engine::Scenes::FindComponent<IGalaxyMapCamera>();
    // False tells the caller that nothing was selected: the sector is absent or inactive, or there
    // is no map camera.
    if (!sector || !sector->ActiveInHierarchy() || !camera) return false;
    camera->SelectSectorByObject(sector);
    return true;
}

bool GalaxyMapActiveNavState::TAFDeselectSector() {
    const auto camera = Engine::Scenes::FindComponent<IGalaxyMapCamera>();
    if (!camera) return false;
    camera->TAFDeselect();
    return true;
}

void GalaxyMapActiveNavState::OnUpdate(float deltaTime) {
    if (m_touchSelection) m_touchSelection->OnUpdate(deltaTime);
}

void GalaxyMapActiveNavState::OnLeave() {
    // A new Bind of the same object and method stands for the one added in OnEnter, so both calls
    // must name exactly the same pair.
    TAFBrask::OnSelectSector.Remove(Bind(this, &GalaxyMapActiveNavState::TAFSelectSector));
    TAFBrask::OnDeselectSector.Remove(Bind(this, &GalaxyMapActiveNavState::TAFDeselectSector));
    if (m_dataProcessorCollection) {
        m_dataProcessorCollection->RemoveProcessors(*Services().EntityManager());
        m_dataProcessorCollection->ClearProcessors();
    }
}

void GalaxyMapActiveDefaultNavState::Describe(Fields<GalaxyMapActiveDefaultNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void GalaxyMapActiveDefaultNavState::OnEnter() {
    TAFBrask::RespondGameEvent(GameEvent::GalaxyView);
}

bool GalaxyMapActiveDefaultNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto selection = evt.As<SelectionChangedEvent>();
    // Returning false passes other events on to the next state down the manager's stack; true ends
    // the search.
    if (!selection) return false;
    const auto& current = selection->CurrentSelection;
    // A cleared selection counts as handled, but there is nowhere to go from here, so no
    // transition is made.
    if (!current) return true;
    // Fleet data is tested first, so an entity that carries both kinds opens the fleet inspection.
    // One with neither kind is still consumed, without a transition.
    if (current->ContainsData<FleetSummaryData>()) {
        DoTransition("enter_fleet_inspection");
    } else if (current->ContainsData<SectorSummaryData>()) {
        DoTransition("advance");
    }
    return true;
}

void GalaxyMapActiveSectorSelectedNavState::Describe(Fields<GalaxyMapActiveSectorSelectedNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void GalaxyMapActiveSectorSelectedNavState::OnEnter() {
    // The event that led here was consumed by the state before, so the selection is read from the
    // service instead of waiting for another event.
    HandleSelection(Services().GetProvider<IEntitySelectionService>()->SelectedEntity());
}

bool GalaxyMapActiveSectorSelectedNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto selection = evt.As<SelectionChangedEvent>();
    if (!selection) return false;
    HandleSelection(selection->CurrentSelection);
    return true;
}

void GalaxyMapActiveSectorSelectedNavState::HandleSelection(const Ref<RuntimeEntity>& selection) {
    // Losing the selection, or choosing something that is not a sector, such as a fleet, leads
    // back. The scene object is required as well, because the tap sound below is emitted from it.
    if (!selection || !selection->ContainsData<SceneObjectData>() || !selection->ContainsData<SectorSummaryData>()) {
        DoTransition("back");
        return;
    }
    const auto audio = Services().TryGetServiceProvider<IAudioService>();
    if (!audio) return;
    const auto emitter = selection->Current<SceneObjectData>()->SceneObject;
    // A sector with a definition plays the tap sounds listed there; one without falls back to the
    // general map tap sound.
    if (const auto sector = selection->Current<SectorDefinitionData>()) {
        audio->ParseAndPostEvent(sector->SoundEvents, SoundEventType::Tap, emitter);
    } else {
        audio->PostEvent(audio->TryGetBraskSound(BraskSoundEvents::Sec_Map_Tap_In), emitter);
    }
}

void GalaxyMapActiveSectorSelectedNavState::OnLeave() {
    // Each way out of this state clears the selection, including the "back" caused by selecting
    // something else, so a later entry does not pick up the old sector.
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
}

}  // namespace Brask
