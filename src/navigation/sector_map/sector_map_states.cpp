/*
 * Takes the player into a sector and out again. One state copies a request's focus and selected
 * entity into the active sector service, where the loading state reads them to choose the first
 * screen. The root state registers the sector with the game's services and owns the asset loader
 * and processors, which the loading state sets going. The loader works by polling: its update
 * starts what could not start earlier and returns true once view, scene, icons and processors are
 * ready together. Leaving the root undoes the setup, even when the load is unfinished.
 */
#include "navigation/sector_map/sector_map_states.h"

#include <limits>

#include "boot/content/content_errors.h"
#include "boot/content/operations/load_scene_operation.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/screens/i_watermark_controller.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/world/i_game_camera.h"
#include "engine/math/matrix.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "network/errors/i_error_handler_service.h"
#include "network/view/i_view_service.h"
#include "network/view/visibility_service.h"
#include "processors/fleets/fleet_path_processor.h"
#include "processors/fleets/fleet_summary_processors.h"
#include "processors/fleets/fleet_visibility_processors.h"
#include "processors/scene/culling_processors.h"
#include "processors/scene/pooled_streamed_prefab_processor.h"
#include "processors/scene/prefab_references.h"
#include "processors/scene/streamed_prefab_processor.h"
#include "processors/sectors/sector_processors.h"
#include "processors/tasks/tasks_processor.h"
#include "services/game/guidance/triggerable_message_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/i_overview_service.h"

namespace Brask {

using GameViewStateDataUtil::SectorFocus;

namespace {

constexpr const char* OpenSectorEventsMenuAction = "OpenSectorEventsMenu";

// The service is optional, so callers test the result for null before they use it.
Ref<IFTUEService> FirstSession(IServiceContext& services) {
    return services.TryGetServiceProvider<IFTUEService>();
}

}  // namespace

void SectorMapRootNavState::Describe(Fields<SectorMapRootNavState>& fields) {
    fields.Base<HierarchicalNavigationState>().Inject("Sector", &SectorMapRootNavState::CurrentSectorEntityId);
}

// An empty id throws before any service has heard of the sector, so nothing needs undoing.
// m_currentSector must be set before the asset loader is made, because the loader's constructor
// copies it through CurrentSector().
void SectorMapRootNavState::OnEnter() {
    if (CurrentSectorEntityId.IsNullOrEmpty()) throw ArgumentError("Expected a sector entity ID.");
    auto& services = Services();
    const EntityId sectorId(CurrentSectorEntityId);
    m_currentSector = RuntimeEntityRef(sectorId);

    m_asteroidFieldCullingProcessor = Make<AsteroidFieldCullingProcessor>(services);
    m_asteroidFieldCullingProcessor->Initialize();
    // Culling starts paused and InitProcessors lets it run; RemoveProcessors pauses it again. The
    // processor can therefore stay in the entity store for the whole visit while the others come
    // and go.
    m_asteroidFieldCullingProcessor->PauseCulling = true;
    services.EntityManager()->AddProcessor(m_asteroidFieldCullingProcessor);

    services.GetProvider<IVisibilityService>()->AddVisibleSector(sectorId);
    services.GetProvider<IActiveSectorService>()->EnterSectorMap(sectorId);

    // Kept in a member because OnLeave passes the same delegate back to remove the listener.
    m_openSectorEventsMenu = Bind(this, &SectorMapRootNavState::OpenSectorEventsMenu);
    services.GetProvider<IUIActionRegistry>()->AddActionListener(OpenSectorEventsMenuAction, m_openSectorEventsMenu);

    if (!m_stateAssetLoader) m_stateAssetLoader = Make<SectorMapStateAssetLoader>(services, *this);
    constexpr std::string_view lightweightLoader = "ActivityViewLightweightSceneLoader";
    // Where no factory is registered under this name the member stays null, and OnLeave skips it.
    if (!m_lightweightSceneLoader && ActivityViewLoaderFactories::Contains(lightweightLoader)) {
        m_lightweightSceneLoader = ActivityViewLoaderFactories::Create(lightweightLoader, services);
    }

    if (const auto ftue = FirstSession(services)) ftue->OnEnterSectorView(CurrentSectorEntityId);
    services.GetProvider<ITriggerableMessageService>()->OnSectorEntered(services.EntityManager()->GetEntity(sectorId));
}

void SectorMapRootNavState::InitProcessors() {
    // A load that begins again without the map between (the activity view's exit, asking for the sector once more
    // after a goto link has already reopened it) finds the last load's processors in the entity store: they go first,
    // as they do when the map is left, or they would run beside the new ones, and hold the view service, and so the
    // store, after the game has closed.
    if (m_dataProcessorCollection) RemoveProcessors();
    auto& services = Services();
    const RuntimeEntityRef sector = m_currentSector;
    // Held in its own member as well as in the collection, because StartAssetLoading calls it by
    // its own type.
    m_fleetPathProcessor =
        Make<FleetPathProcessor>(services, sector.EntityId(), "FleetPath_plr_pfb", "FleetPath_alliance_pfb",
                                 "FleetPath_cmw_pfb", "FleetPath_dom_pfb", "FleetPath_neu_pfb");
    // The processors are only constructed here. The loader's BeginLoading initializes them through
    // the collection, and its Update adds them to the entity manager once they are initialized.
    m_dataProcessorCollection = Make<Brask::DataProcessorCollection>(std::vector<Ref<DataProcessor>>{
        m_fleetPathProcessor,
        Make<PositionProcessor>(services),
        Make<SpaceNodeCullingProcessor>(services),
        Make<StreamedPrefabProcessor>(services),
        Make<PooledStreamedPrefabProcessor>(services),
        Make<SectorFleetVisibilityProcessor>(services),
        Make<FleetGroupDisplayedSummaryProcessor>(services),
        Make<SectorFleetGroupProcessor>(services),
        Make<SectorSpaceNodeProcessor>(services, sector),
        Make<PoiVisibilityProcessor>(services),
        Make<FleetCullingProcessor>(services),
        Make<FleetDepartureProcessor>(services),
        Make<FleetDepartureDisplayedSummaryProcessor>(services),
    });
    if (m_asteroidFieldCullingProcessor) m_asteroidFieldCullingProcessor->PauseCulling = false;
}

// The loader's BeginLoading calls this just before it initializes the collection. It does nothing
// while there is no path processor, that is before InitProcessors or after RemoveProcessors.
void SectorMapRootNavState::StartAssetLoading() {
    if (m_fleetPathProcessor) m_fleetPathProcessor->InitializeWithRootSceneObject(nullptr);
}

// Can be called again at no cost: a second call finds no collection and only clears and pauses the
// culling once more. The culling processor itself stays in the entity store until OnLeave.
void SectorMapRootNavState::RemoveProcessors() {
    if (m_dataProcessorCollection) {
        m_dataProcessorCollection->RemoveProcessors(*Services().EntityManager());
        m_dataProcessorCollection->ClearProcessors();
    }
    // With no collection the loader's Update cannot report that it is ready, and InitProcessors
    // has nothing old to remove.
    m_dataProcessorCollection = nullptr;
    m_fleetPathProcessor = nullptr;
    if (m_asteroidFieldCullingProcessor) {
        m_asteroidFieldCullingProcessor->ClearCullingData();
        m_asteroidFieldCullingProcessor->PauseCulling = true;
    }
}

void SectorMapRootNavState::OpenSectorEventsMenu(std::string_view /*actionName*/, const Values& /*actionParams*/) {
    // The sector goes onto the property block before the transition fires, so it is already there
    // for whatever the transition opens.
    Services().GetProvider<INavigationService>()->PropertyBlock()->SetProperty("SectorEventsSector",
                                                                               CurrentSectorEntityId);
    DoTransition("open_sector_events_menu");
}

void SectorMapRootNavState::OnLeave() {
    auto& services = Services();
    const EntityId sectorId = m_currentSector.EntityId();
    services.GetProvider<IVisibilityService>()->RemoveVisibleSector(sectorId);
    const auto activeSector = services.GetProvider<IActiveSectorService>();
    activeSector->LeaveSectorMap();
    // These two values live in a shared service and outlast this state. They are reset so that
    // this visit's selection and focus do not carry over into the next.
    activeSector->InitialSelectedEntityId = String("");
    activeSector->InitialSectorFocus = SectorFocus::Overview;
    services.GetProvider<IEntitySelectionService>()->SetSelectedEntity(nullptr);
    services.GetProvider<IUIActionRegistry>()->RemoveActionListener(OpenSectorEventsMenuAction, m_openSectorEventsMenu);

    // Leaving while the sector still loads must not leave its processors behind: the active state, which removes
    // them otherwise, was never entered.
    RemoveProcessors();
    // This processor was added directly in OnEnter and is not in the collection, so it has to be
    // taken out of the entity store separately, before it is cleaned up and dropped.
    if (m_asteroidFieldCullingProcessor) {
        services.EntityManager()->RemoveProcessor(m_asteroidFieldCullingProcessor);
        m_asteroidFieldCullingProcessor->CleanUp();
        m_asteroidFieldCullingProcessor = nullptr;
    }
    // The loader can be dropped straight after Unload even if its scene is still loading, because
    // the callback that Unload leaves behind does not refer to the loader.
    if (m_stateAssetLoader) {
        m_stateAssetLoader->Unload();
        m_stateAssetLoader = nullptr;
    }
    if (m_lightweightSceneLoader) {
        m_lightweightSceneLoader->Unload();
        m_lightweightSceneLoader = nullptr;
    }
    services.GetProvider<IOverviewService>()->SetOverviewType(OverviewTypes::None);
    services.GetProvider<ITriggerableMessageService>()->OnSectorLeft();
    m_currentSector = {};
    services.GetProvider<IViewService>()->UnsubscribeSector();
    if (const auto ftue = FirstSession(services)) ftue->OnLeaveSectorView();
}

// The state owns this loader, so the loader holds the state only weakly; a strong reference would
// keep both alive. The sector is copied once, which ties a loader to one sector: the root makes a
// new one for the next visit.
SectorMapStateAssetLoader::SectorMapStateAssetLoader(IServiceContext& services, SectorMapRootNavState& state)
    : m_state(&state),
      m_sectorRef(state.CurrentSector()),
      m_services(&services),
      m_viewService(services.GetProvider<IViewService>()),
      m_sectorEntityID(m_sectorRef.EntityId().ToString()),
      m_assetBundleManager(services.GetProvider<IAssetBundleManager>()) {}

// A key and its icon are matched by index alone, so the arrays and ResourceKeys must change
// together. For example, "polymerite" is at index 2, which for "Dominion" gives the third entry of
// that array.
String SectorMapStateAssetLoader::IconTemplateName(std::string_view faction, std::string_view resourceKey) {
    // Each faction's icon of each resource, in the order of `ResourceKeys`.
    using P = PrefabReferences;
    static constexpr std::array<const char*, 4> Dominion{
        P::ind_SectorViewResource_Chromium_dom_pfb, P::ind_SectorViewResource_Stonecast_dom_pfb,
        P::ind_SectorViewResource_Polymerite_dom_pfb, P::ind_SectorViewResource_XentharGas_dom_pfb};
    static constexpr std::array<const char*, 4> Insurgency{
        P::ind_SectorViewResource_Chromium_cmw_pfb, P::ind_SectorViewResource_Stonecast_cmw_pfb,
        P::ind_SectorViewResource_Polymerite_cmw_pfb, P::ind_SectorViewResource_XentharGas_cmw_pfb};
    const auto* icons = faction == "Dominion" ? &Dominion : faction == "Insurgency" ? &Insurgency : nullptr;
    if (!icons) return {};
    for (size_t i = 0; i < ResourceKeys.size(); ++i) {
        if (resourceKey == ResourceKeys[i]) return String((*icons)[i]);
    }
    return {};
}

// True while the load runs and after it has succeeded. A failed load is finished with
// m_loadedScene still false, so it gives false and BeginLoading may start afresh; so does a loader
// that never began or is unloading.
bool SectorMapStateAssetLoader::HoldsItsScene() const {
    return m_loadSceneOperation && !m_unloading && (!m_loadSceneOperation->IsFinished() || m_loadedScene);
}

void SectorMapStateAssetLoader::BeginLoading() {
    // A load that begins again before its scene was unloaded (the activity view's exit asking for the sector once more
    // while it loads) keeps the scene that it has loaded or is loading, and its icons: a second load would put a second
    // copy of the sector beside the first, which no unload takes away, and the next load would wait for good for the
    // sector's scene to be gone.
    if (!HoldsItsScene()) {
        // Old handles are released before new ones are requested, since PreloadIcons stores them
        // under the same keys. The operation must be cleared as well, or StartLoadingScene would
        // return at once.
        ReleaseIconHandles();
        PreloadIcons();
        m_sceneName = {};
        m_loadSceneOperation = nullptr;
        m_loadedScene = false;
        m_placedIcons = false;
    }
    m_viewService->EnterSectorView(m_sectorEntityID);
    StartLoadingScene();
    // The order is fixed: the path processor gets its root object before the collection is
    // initialized. The collection exists only if InitProcessors ran first, which the loading state
    // sees to.
    if (const auto state = m_state.Lock()) {
        state->StartAssetLoading();
        if (state->DataProcessorCollection()) state->DataProcessorCollection()->InitializeProcessors();
    }
}

// A faction without icons gets an empty name for each key, so no handle is stored.
// IconsHaveSettled is then true at once, and the sector can still finish loading without icons.
void SectorMapStateAssetLoader::PreloadIcons() {
    const String faction = m_services.Lock()->GetProvider<ILocalPlayerService>()->PlayerFaction();
    for (const char* key : ResourceKeys) {
        const String name = IconTemplateName(faction, key);
        if (name.IsNullOrEmpty()) continue;
        m_iconHandles.Set(String(key), m_assetBundleManager->RequestAsset<Engine::SceneObject>(name, 0));
    }
}

void SectorMapStateAssetLoader::StartLoadingScene() {
    // One operation per load. A failed one stays here too, so the call from Update does not retry
    // and raise the error each frame; the next BeginLoading clears it.
    if (m_loadSceneOperation) return;
    const auto sector = m_services.Lock()->EntityManager()->GetEntity(m_sectorRef.EntityId());
    const auto sceneData = sector ? sector->Current<SceneData>() : nullptr;
    // A sector that the game opens as it starts, where the last session ended, may not have come from the server
    // yet: its scene is loaded once it has named it.
    if (!sceneData || sceneData->SceneName.IsNullOrEmpty()) return;
    m_sceneName = sceneData->SceneName;
    // The scene is requested with the largest possible value, against 0 for the icons, so that it
    // goes ahead of them.
    m_loadSceneOperation = m_assetBundleManager->LoadScene(m_sceneName, {Engine::LoadSceneMode::Additive, true},
                                                           std::numeric_limits<int32_t>::max());
    // The loader owns the operation, so a strong capture in its callbacks would form a cycle. The
    // weak one also lets a callback that fires after the loader is gone do nothing.
    const WeakRef<SectorMapStateAssetLoader> self(this);
    m_loadSceneOperation->OnFailure([self, services = m_services](const auto&, const Ref<OperationException>& error) {
        if (const auto context = services.Lock()) {
            RaiseDlcError(context->GetProvider<IErrorHandlerService>(), error, String("Failed to load sector scene"));
        }
    });
    m_loadSceneOperation->OnSuccess([self](const auto&) {
        if (const auto loader = self.Lock()) loader->OnSceneLoaded();
    });
}

void SectorMapStateAssetLoader::OnSceneLoaded() {
    // The scene arrived after Unload was called. The callback that Unload added will remove it, so
    // it must not be marked as loaded here.
    if (m_unloading) return;
    if (const auto watermark = Engine::Scenes::FindComponent<IWatermarkController>()) {
        if (const auto services = m_services.Lock()) watermark->Initialize(*services);
    }
    // Set before the call below, which does nothing until the scene counts as loaded.
    m_loadedScene = true;
    PlaceAsteroidIconsOnceLoaded();
}

// A failed icon counts as settled, so one missing asset cannot hold up the sector for good. With
// no handles the answer is true.
bool SectorMapStateAssetLoader::IconsHaveSettled() const {
    for (const auto& [key, handle] : m_iconHandles) {
        if (handle->Status() == AssetStatus::NotLoaded || handle->Status() == AssetStatus::Loading) return false;
    }
    return true;
}

// Called both when the scene arrives and from each loading Update, because either the scene or the
// icons may be last. The flag makes the placing happen once per load.
void SectorMapStateAssetLoader::PlaceAsteroidIconsOnceLoaded() {
    if (m_placedIcons || !m_loadedScene || !IconsHaveSettled()) return;
    PlaceAsteroidIcons();
    // Set even if the scene has no holder object or the sector no definition; otherwise Update
    // would never report that it is ready.
    m_placedIcons = true;
}

void SectorMapStateAssetLoader::PlaceAsteroidIcons() {
    const auto fields = Engine::SceneObject::Find(AsteroidFieldsObjectName);
    const auto sector = m_services.Lock()->EntityManager()->GetEntity(m_sectorRef.EntityId());
    const auto definition = sector ? sector->Current<SectorDefinitionData>() : nullptr;
    if (fields && definition) {
        for (const auto& field : definition->AsteroidFields) {
            if (!field) continue;
            // A field without a transform keeps the identity matrix and the origin.
            Engine::Matrix4 matrix(1);
            Vector3 position(0);
            if (const auto& transform = field->GoTransform) {
                // The quaternion constructor takes W first. A missing rotation becomes 1, 0, 0, 0,
                // which is no rotation.
                const auto& q = transform->GoRotation;
                const Quaternion rotation = q ? Quaternion(q->W, q->X, q->Y, q->Z) : Quaternion(1, 0, 0, 0);
                matrix = Engine::ComposeMatrix(transform->GoPosition, rotation, transform->GoScale);
                position = transform->GoPosition;
            }
            // With shapes, the icon goes to the average of their positions instead of the field's
            // own. For a field at (10, 0, 5), unrotated and at scale 1, with shapes at local (2,
            // 0, 0) and (4, 0, 0), the points are (12, 0, 5) and (14, 0, 5), and the icon stands
            // at (13, 0, 5).
            if (!field->BezierShapes.empty()) {
                Vector3 sum(0);
                for (const auto& shape : field->BezierShapes) {
                    // A shape without a transform counts as the field's origin and still counts in
                    // the divisor below.
                    const Vector3 local = shape && shape->GoTransform ? shape->GoTransform->GoPosition : Vector3(0);
                    // The fourth component of 1 makes the matrix apply its translation as well as
                    // rotation and scale.
                    sum += Vector3(matrix * Vector4(local, 1));
                }
                position = sum / static_cast<float>(field->BezierShapes.size());
            }
            const auto* handle = m_iconHandles.Find(field->ResourceType);
            // An unknown resource or a failed icon skips the field before a holder is made, so no
            // empty holder is left in the scene.
            if (!handle || (*handle)->Status() != AssetStatus::Loaded) continue;
            const auto icon = (*handle)->Asset().As<Engine::SceneObject>();
            if (!icon) continue;
            // The holder stands where its icon does, so that whoever finds the field by its object finds its place.
            const auto holder = Engine::SceneObject::Create(String("ai_") + field->Id, fields);
            holder->GetTransform()->SetPosition(position);
            Engine::Instantiate(icon, position, Engine::AngleAxis(90, Engine::Axis::Right), holder);
        }
    }
    ReleaseIconHandles();
}

void SectorMapStateAssetLoader::ReleaseIconHandles() {
    // Clearing the map after the release keeps a handle from being released twice when Unload
    // follows a finished placing.
    for (const auto& [key, handle] : m_iconHandles) m_assetBundleManager->ReleaseAssetHandle(handle);
    m_iconHandles.Clear();
}

bool SectorMapStateAssetLoader::SceneIsReady() const {
    return m_loadedScene && m_loadSceneOperation && m_loadSceneOperation->Succeeded();
}

// Returns true only when everything is ready at once. The steps are safe to repeat each frame, as
// each checks whether it has already been done.
bool SectorMapStateAssetLoader::Update(float /*deltaTime*/) {
    if (m_unloading) {
        // While unloading, nothing new starts until the engine no longer finds the old scene. The
        // update that notices this still returns false, so loading goes on from the next one.
        if (!m_unloadingScene.IsNullOrEmpty() && Engine::Scenes::Find(m_unloadingScene)) return false;
        m_unloading = false;
        m_unloadingScene = {};
        return false;
    }
    const auto state = m_state.Lock();
    const auto collection = state ? state->DataProcessorCollection() : nullptr;
    const auto services = m_services.Lock();
    // Covers a sector whose scene name had not arrived when BeginLoading ran; once an operation
    // exists this returns at once.
    StartLoadingScene();
    PlaceAsteroidIconsOnceLoaded();
    if (collection && collection->IsInitialized() && !collection->IsAdded()) {
        collection->AddProcessors(*services->EntityManager());
    }
    return m_viewService->IsSectorViewReady(m_sectorEntityID) && SceneIsReady() && m_placedIcons && collection &&
           collection->IsInitialized() && collection->IsAdded();
}

void SectorMapStateAssetLoader::Unload() {
    m_unloading = true;
    // A separate copy, because BeginLoading clears m_sceneName while Update may still be waiting
    // for the old scene to go.
    m_unloadingScene = m_sceneName;
    ReleaseIconHandles();
    if (!m_sceneName.IsNullOrEmpty() && m_loadedScene) {
        m_assetBundleManager->UnloadScene(m_sceneName);
        m_loadedScene = false;
    }
    // A scene that is still on its way is unloaded as soon as it arrives.
    if (m_loadSceneOperation && !m_loadSceneOperation->Succeeded() && !m_sceneName.IsNullOrEmpty()) {
        // The manager and the name are captured by value, so the scene is unloaded even if the
        // loader no longer exists when it arrives.
        m_loadSceneOperation->OnSuccess(
            [bundles = m_assetBundleManager, name = m_sceneName](const auto&) { bundles->UnloadScene(name); });
    }
}

void SectorMapLoadingNavState::Describe(Fields<SectorMapLoadingNavState>& fields) {
    fields.Base<LoadingNavigationState>();
}

// The root and its processors are prepared before the base class runs, because
// FetchStateAssetLoader reads m_mapRootState and BeginLoading initializes only a collection that
// already exists.
void SectorMapLoadingNavState::OnEnter() {
    m_mapRootState = GetParentOfType<SectorMapRootNavState>();
    m_isWaitingForInitialSelectedEntity = false;
    if (m_mapRootState) m_mapRootState->InitProcessors();
    DoTransition("global_menu_close");
    if (const auto tasks = Services().EntityManager()->GetProcessor<TasksProcessor>()) tasks->CheckDialogue();
    LoadingNavigationState::OnEnter();
}

void SectorMapLoadingNavState::OnLeave() {
    LoadingNavigationState::OnLeave();
    // The start's loading screen, when the game starts in a sector: it stays up until the sector has loaded, as the
    // galaxy map's does, so that the player never sees the HUD over a sector whose data is still on its way.
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(
        TransitionId::LOGIN_TO_GALAXY);
}

Ref<IStateAssetLoader> SectorMapLoadingNavState::FetchStateAssetLoader() {
    return m_mapRootState ? m_mapRootState->GetSectorMapStateAssetLoader() : nullptr;
}

// The first-session video comes before any focus. Without a selected entity only Overview opens
// the overview, and any other focus opens the map: FleetInspection with no entity fires
// "enter_sector_map".
void SectorMapLoadingNavState::OnLoadComplete() {
    SetupCamera();
    const auto ftue = FirstSession(Services());
    if (ftue && ftue->ShouldShowVideo()) {
        DoTransition("play_ftue_video");
        return;
    }
    const auto activeSector = Services().GetProvider<IActiveSectorService>();
    const SectorFocus focus = activeSector->InitialSectorFocus;
    if (activeSector->InitialSelectedEntityId.IsNullOrEmpty()) {
        DoTransition(focus == SectorFocus::Overview ? "enter_sector_overview" : "enter_sector_map");
        return;
    }
    switch (focus) {
        case SectorFocus::RegularView: DoTransition("enter_sector_map"); break;
        case SectorFocus::PoiInspection:
        case SectorFocus::ActivityView: TryEnterInspection("enter_poi_inspection"); break;
        case SectorFocus::FleetInspection: TryEnterInspection("enter_fleet_inspection"); break;
        default: DoTransition("enter_sector_overview"); break;
    }
}

// If the entity is not there yet, no transition fires here; OnUpdate keeps trying until the wait
// time runs out.
void SectorMapLoadingNavState::TryEnterInspection(const char* transition) {
    if (TrySelectInitialEntity()) {
        DoTransition(transition);
        return;
    }
    m_isWaitingForInitialSelectedEntity = true;
    m_selectedEntityWaitTimeRemaining = SELECTED_ENTITY_MAX_WAIT_TIME;
}

bool SectorMapLoadingNavState::TrySelectInitialEntity() {
    const String& id = Services().GetProvider<IActiveSectorService>()->InitialSelectedEntityId;
    if (id.IsNullOrEmpty()) return false;
    const auto entity = Services().EntityManager()->GetEntity(EntityId(id));
    // An entity may exist before the data that makes it a space node or a travelling fleet has
    // come. It is not selected until then, so the caller goes on waiting.
    if (!entity || !(entity->ContainsData<SpaceNodeDefinitionData>() || entity->ContainsData<FleetTravelData>())) {
        return false;
    }
    Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(entity);
    return true;
}

// Used once a late entity has been found. The focus is read again from the service, since the
// transition given to TryEnterInspection is not stored.
void SectorMapLoadingNavState::FireByFocus() {
    switch (Services().GetProvider<IActiveSectorService>()->InitialSectorFocus) {
        case SectorFocus::RegularView: DoTransition("enter_sector_map"); break;
        case SectorFocus::PoiInspection:
        case SectorFocus::ActivityView: DoTransition("enter_poi_inspection"); break;
        case SectorFocus::FleetInspection: DoTransition("enter_fleet_inspection"); break;
        default: DoTransition("enter_sector_overview"); break;
    }
}

void SectorMapLoadingNavState::OnUpdate(float deltaTime) {
    if (m_isWaitingForInitialSelectedEntity) {
        // The selection is tried before the time is reduced, so an entity that arrives in the last
        // update still wins. With 1.5 seconds and updates of 0.5, the third failed try brings the
        // time to 0 and opens the plain map.
        if (TrySelectInitialEntity()) {
            m_isWaitingForInitialSelectedEntity = false;
            FireByFocus();
        } else {
            m_selectedEntityWaitTimeRemaining -= deltaTime;
            if (m_selectedEntityWaitTimeRemaining <= 0) {
                m_isWaitingForInitialSelectedEntity = false;
                DoTransition("enter_sector_map");
            }
        }
    }
    LoadingNavigationState::OnUpdate(deltaTime);
}

void SectorMapLoadingNavState::SetupCamera() {
    const auto camera = IGameCamera::Active();
    const auto touch = camera ? camera->GetTouchCamera() : nullptr;
    if (!touch) return;
    const auto activeSector = Services().GetProvider<IActiveSectorService>();
    // The sector opens where the player left it; a first visit opens over the player's home node or the capital.
    if (touch->IsCameraRestoredFromData()) return;
    // The fleet terminal's node is preferred, and the capital is used when that node is not in
    // this sector. If neither gives a position, the camera stays where it is.
    auto node = activeSector->GetFleetTerminalSpaceNodeIfInSector();
    if (!node) node = activeSector->GetCapitalSpaceNode();
    const auto position = node ? node->Current<PositionData>() : nullptr;
    if (!position) return;
    auto pose = touch->CurrentPose();
    if (!pose) return;
    // Sector positions are flat, and their y becomes the world's z: a node at (120, -40) puts the
    // camera pose at (120, 0, -40).
    pose->Position = {position->Position.x, 0, position->Position.y};
    touch->CutTo(*pose, CameraModes::UserControlled);
}

void SectorMapInjectableCopyNavState::Describe(Fields<SectorMapInjectableCopyNavState>& fields) {
    fields.Base<HierarchicalNavigationState>()
        .Inject("SectorFocus", &SectorMapInjectableCopyNavState::InitialSectorFocus)
        .Inject("SectorSelectedEntity", &SectorMapInjectableCopyNavState::InitialSelectedEntityId);
}

void SectorMapInjectableCopyNavState::OnEnter() {
    const auto activeSector = Services().GetProvider<IActiveSectorService>();
    activeSector->InitialSectorFocus = InitialSectorFocus;
    activeSector->InitialSelectedEntityId = InitialSelectedEntityId;
    const auto ftue = FirstSession(Services());
    // While the overview is not enabled for the first session, a request falls back to the plain
    // map with nothing selected; only PoiInspection passes unchanged. A FleetInspection request,
    // for example, becomes RegularView and loses its entity. Without the service the copied values
    // stand.
    if (ftue && !ftue->IsSectorOverviewEnabled() && InitialSectorFocus != SectorFocus::PoiInspection) {
        activeSector->InitialSectorFocus = SectorFocus::RegularView;
        activeSector->InitialSelectedEntityId = {};
    }
}

}  // namespace Brask
