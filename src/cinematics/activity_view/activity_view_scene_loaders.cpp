/*
 * Covers the opening of the activity view with two loaders. The lightweight one builds a looping
 * placeholder cinematic, waits until the node's data and the view's scene rules are there, and
 * then sets up the open view. The background one loads the combat configuration through a flow,
 * hands it to the panorama manager and reports when the panorama is ready. Both must cope with
 * callbacks that arrive after an unload or disposal, so they clear their state or callback before
 * they tear anything down.
 */
#include "cinematics/activity_view/activity_view_scene_loaders.h"

#include "cinematics/activity_view/activity_view_states.h"
#include "cinematics/cinematic_loaders.h"
#include "cinematics/cinematic_player.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/combat/combat_round_narrative.h"
#include "cinematics/combat_cinematics.h"
#include "cinematics/panorama_cinematics_manager.h"
#include "components/definitions/constants.h"
#include "components/messages/sectors.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "contracts/first_session/i_ftue_service.h"
#include "flow/loading_steps.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/view/i_view_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/active_sector_service.h"

namespace Brask {

// Members are initialised in the order of their declaration, so `m_cinematicService` must stay
// declared before `m_trackId`, which calls it. The one track serves every placeholder this loader
// plays.
ActivityViewLightweightSceneLoader::ActivityViewLightweightSceneLoader(IServiceContext& services)
    : m_constantsService(services.GetProvider<ISharedConstantsService>()),
      m_services(&services),
      m_cinematicService(services.GetProvider<ICinematicService>()),
      m_activeSectorService(services.GetProvider<IActiveSectorService>()),
      m_viewService(services.GetProvider<IViewService>()),
      m_trackId(m_cinematicService->CreateTrack()),
      m_navigationService(services.GetProvider<INavigationService>()) {}

// Only stores the values. A placeholder that is already loading or loaded keeps its old ones until
// `Unload` and a new `BeginLoading`.
void ActivityViewLightweightSceneLoader::UpdateData(Ref<Brask::SpaceNodeData> spaceNodeData, String sectorTemplate) {
    m_spaceNodeData = std::move(spaceNodeData);
    m_sectorTemplate = std::move(sectorTemplate);
}

void ActivityViewLightweightSceneLoader::BeginLoading() {
    if (m_loadingState != LightweightLoadingState::None) return;
    const auto settings = m_constantsService->CinematicsSettings();
    // Without settings both names are empty and the cinematic's name is just "Panorama_"; with a
    // scene called "Orbit" it would be "Panorama_Orbit".
    const String scene = settings ? settings->LightWeightScene : String();
    const String timeline = settings ? settings->LightWeightTimeline : String();
    m_params = Make<CinematicParams>(String("Panorama_") + scene,
                                     std::vector<CinematicParams::CinematicTimelineSetup>{{scene, timeline}},
                                     m_services.Lock());
    const auto services = m_services.Lock();
    m_params->AddLoader(Make<CinematicPoiLoader>(m_spaceNodeData, PANORAMA_CAMERA_LAYER, services));
    m_params->AddLoader(Make<CinematicSkyboxLoader>(m_spaceNodeData, m_sectorTemplate, services));
    if (m_loadingPlayer) {
        m_loadingPlayer->CinematicLoaded.Remove(Bind(this, &ActivityViewLightweightSceneLoader::PlayerOnLoaded));
    }
    m_loadingPlayer = m_cinematicService->CreateCinematic(m_params);
    m_loadingPlayer->PlayType = CinematicPlayer::PlaybackType::Loop;
    // The player, the handler and the `Loading` state are all in place before `Load`, because
    // `PlayerOnLoaded` checks the first and last of them and would ignore a load that completes at
    // once.
    m_loadingPlayer->CinematicLoaded.Add(Bind(this, &ActivityViewLightweightSceneLoader::PlayerOnLoaded));
    m_loadingState = LightweightLoadingState::Loading;
    m_loadingPlayer->Load();
}

void ActivityViewLightweightSceneLoader::PlayerOnLoaded(const Ref<CinematicPlayer>& player) {
    // A placeholder that was dropped before it arrived is no longer this loader's.
    if (player != m_loadingPlayer || m_loadingState != LightweightLoadingState::Loading) return;
    m_loadingState = LightweightLoadingState::SceneLoaded;
}

bool ActivityViewLightweightSceneLoader::Update(float /*deltaTime*/) {
    const auto services = m_services.Lock();
    const auto& nodeId = m_activeSectorService->SpaceNodeId();
    const auto node = services && !nodeId.IsEmpty() ? services->EntityManager()->GetEntity(nodeId) : nullptr;
    // Checked on each call, even after the setup, so the result can turn false again if the node
    // or its data goes away.
    if (!node || !m_viewService->IsEntitySubscriptionReady(node->UniqueId()) ||
        !node->ContainsData<SpaceNodeSummaryData>()) {
        return false;
    }
    if (m_loadingState == LightweightLoadingState::SceneLoaded) {
        Ref<ActivityViewNavState> root;
        // The loop does not stop at a match, so with two such states in the stack the later one is
        // used.
        for (const auto& state : m_navigationService->HierarchichalStateStack()) {
            if (const auto match = state.As<ActivityViewNavState>()) root = match;
        }
        // The view also waits for the rules that choose its panorama.
        if (!root || !root->AreSceneRulesReady()) return false;
        // Runs once per placeholder: the state moves to `Inited` right after it, and later calls
        // only report true.
        root->InitActivityView();
        m_loadingState = LightweightLoadingState::Inited;
        return true;
    }
    return m_loadingState == LightweightLoadingState::Inited;
}

void ActivityViewLightweightSceneLoader::PlayCinematic() {
    // `SceneLoaded` is accepted too, because the state still has that value while
    // `InitActivityView` runs.
    if (m_loadingState != LightweightLoadingState::SceneLoaded && m_loadingState != LightweightLoadingState::Inited) {
        return;
    }
    m_cinematicService->PlayCinematic(m_loadingPlayer, m_trackId);
}

void ActivityViewLightweightSceneLoader::Unload() {
    // Reset first, so that a load reported during the teardown is ignored by `PlayerOnLoaded`, and
    // so that `BeginLoading` can run again.
    m_loadingState = LightweightLoadingState::None;
    m_cinematicService->SkipCinematic(m_trackId);
    // A placeholder that never reached the track is torn down here, so that its scene does not stay behind.
    if (m_loadingPlayer) {
        m_loadingPlayer->CinematicLoaded.Remove(Bind(this, &ActivityViewLightweightSceneLoader::PlayerOnLoaded));
        if (m_loadingPlayer->LoadStatus() != CinematicLoadStatus::NotStarted) m_loadingPlayer->TeardownCinematic();
    }
    m_loadingPlayer = nullptr;
    m_params = nullptr;
}

ActivityViewBackgroundPanoramaLoader::ActivityViewBackgroundPanoramaLoader(
    IServiceContext& services, Ref<PanoramaCinematicsManager> panoramaManager, std::function<void()> panoReadyCallback)
    : m_services(&services),
      m_constantsService(services.GetProvider<ISharedConstantsService>()),
      m_bundleManager(services.GetProvider<IAssetBundleManager>()),
      m_panoReadyCallback(std::move(panoReadyCallback)),
      m_panoramaCinematicsManager(std::move(panoramaManager)) {}

void ActivityViewBackgroundPanoramaLoader::Load() {
    const auto services = m_services.Lock();
    if (!services) return;
    // If the first session service is present, it alone decides the names. When it gives an empty
    // configuration name, the settings are not used as a fallback and no configuration is
    // requested.
    const auto ftue = services->TryGetServiceProvider<IFTUEService>();
    const auto settings = m_constantsService->CinematicsSettings();
    const String configName =
        ftue ? ftue->GetFTUECombatCinematicsConfig() : (settings ? settings->CombatCinematicsConfig : String());
    const String narrativeName = ftue ? ftue->GetFTUECombatCinematicsNarrative() : String();
    m_loadingFlow = Make<Flow>(*services);
    // An empty name adds no step and leaves the handle null, which `OnLoadingComplete` turns into
    // a null asset.
    if (!configName.IsNullOrEmpty()) {
        m_combatConfigHandle = m_bundleManager->RequestAsset<CombatCinematicsConfig>(configName, 0);
        m_loadingFlow->Add<AssetHandleLoading>(m_combatConfigHandle);
    }
    if (!narrativeName.IsNullOrEmpty()) {
        m_ftueNarrativeHandle = m_bundleManager->RequestAsset<CombatNarrativeAsset>(narrativeName, 0);
        m_loadingFlow->Add<AssetHandleLoading>(m_ftueNarrativeHandle);
    }
    m_loadingFlow->Start(Bind(this, &ActivityViewBackgroundPanoramaLoader::OnLoadingComplete));
}

void ActivityViewBackgroundPanoramaLoader::OnLoadingComplete(StepFinishType finishType) {
    // Keeps the loader alive to the end of this method, even if disposing the flow or a callback
    // drops the last outside reference.
    const Ref<ActivityViewBackgroundPanoramaLoader> self(this);
    if (finishType == StepFinishType::Success) {
        // The assets are read before `ReleaseHandles`, which sets both handles to null.
        m_combatConfigAsset =
            m_combatConfigHandle ? m_combatConfigHandle->Asset().As<CombatCinematicsConfig>() : nullptr;
        m_ftueNarrativeAsset =
            m_ftueNarrativeHandle ? m_ftueNarrativeHandle->Asset().As<CombatNarrativeAsset>() : nullptr;
    } else if (finishType == StepFinishType::Failed) {
        if (const auto services = m_services.Lock()) {
            services->GetProvider<IErrorHandlerService>()->HandleError(Make<GenericErrorInfo>(
                ErrorPriority::DlcOperation, String("Failed to load Cinematics configuration."), nullptr, true));
        }
    }
    ReleaseHandles();
    if (const auto flow = std::exchange(m_loadingFlow, nullptr)) flow->Dispose();
    // A failed or cancelled load drops the ready callback without running it. Only the failure
    // also raises an error; a cancelled flow ends silently.
    if (finishType != StepFinishType::Success || !m_panoramaCinematicsManager) {
        m_panoReadyCallback = nullptr;
        return;
    }
    // Set before `LoadPanorama`, so that the manager has the configuration when it starts
    // building. It is null if no name was given.
    m_panoramaCinematicsManager->CombatCinematicsConfig = m_combatConfigAsset;
    m_panoramaCinematicsManager->LoadPanorama([weak = WeakRef(this)] {
        const auto loader = weak.Lock();
        if (!loader) return;
        // Moving the callback out limits it to one run, and the local copy stays valid even if
        // running it disposes the loader.
        if (auto ready = std::exchange(loader->m_panoReadyCallback, nullptr)) ready();
    });
}

void ActivityViewBackgroundPanoramaLoader::ReleaseHandles() {
    // The loop goes over the members' addresses, so it clears the members themselves. Null handles
    // are skipped, which lets both completion and disposal call this.
    for (auto* handle : {&m_combatConfigHandle, &m_ftueNarrativeHandle}) {
        if (*handle) m_bundleManager->ReleaseAssetHandle(*handle);
        *handle = nullptr;
    }
}

void ActivityViewBackgroundPanoramaLoader::OnDispose() {
    // Cleared before the flow is cancelled, so that neither that finish nor a panorama that
    // becomes ready later can call back.
    m_panoReadyCallback = nullptr;
    // The member is already null when the cancelled finish arrives, so `OnLoadingComplete` has no
    // flow to dispose and this block disposes it once.
    if (const auto flow = std::exchange(m_loadingFlow, nullptr)) {
        // Its finish comes back here as cancelled, with nothing left to do.
        flow->CancelFlow();
        flow->Dispose();
    }
    ReleaseHandles();
    m_combatConfigAsset = nullptr;
    m_ftueNarrativeAsset = nullptr;
    m_panoramaCinematicsManager = nullptr;
}

}  // namespace Brask
