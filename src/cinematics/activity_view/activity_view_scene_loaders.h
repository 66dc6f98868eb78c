#pragma once

#include <functional>

#include "boot/frontend/loading_navigation_state.h"
#include "cinematics/cinematic_params.h"
#include "core/object.h"
#include "flow/flow.h"

namespace Brask {

class CinematicPlayer;
class CombatCinematicsConfig;
class CombatNarrativeAsset;
class IActiveSectorService;
class IAssetBundleManager;
class IAssetHandle;
class ICinematicService;
class INavigationService;
class ISharedConstantsService;
class IViewService;
class PanoramaCinematicsManager;
class SpaceNodeData;

BRASK_ENUM(LightweightLoadingState, None, Loading, SceneLoaded, Inited);

/// The activity view's placeholder: a small looping cinematic of the node (its model and the sector's skybox) that is
/// ready quickly and covers the time until the real panorama plays. The sector map's root owns it for the whole
/// visit of a sector, and the activity view's loading state runs it; once the placeholder and the node's data are
/// there it sets up the open activity view.
class ActivityViewLightweightSceneLoader final : public IStateAssetLoader {
public:
    static constexpr int PANORAMA_CAMERA_LAYER = 10;

    explicit ActivityViewLightweightSceneLoader(IServiceContext& services);

    /// The node and the sector template of the next placeholder.
    void UpdateData(Ref<Brask::SpaceNodeData> spaceNodeData, String sectorTemplate);
    /// Does nothing unless nothing is loaded or loading.
    void BeginLoading() override;
    /// True once the placeholder has loaded and the view is set up, on each frame the node's data is all there.
    bool Update(float deltaTime) override;
    /// Skips what plays on the loader's track; the next `BeginLoading` builds a new placeholder.
    void Unload() override;
    /// Once the placeholder has loaded.
    void PlayCinematic();
    void PlayerOnLoaded(const Ref<CinematicPlayer>& player);

private:
    Ref<ISharedConstantsService> m_constantsService;
    WeakRef<IServiceContext> m_services;
    Ref<ICinematicService> m_cinematicService;
    Ref<IActiveSectorService> m_activeSectorService;
    Ref<IViewService> m_viewService;
    uint32_t m_trackId = 0;
    Ref<INavigationService> m_navigationService;
    Ref<Brask::SpaceNodeData> m_spaceNodeData;
    String m_sectorTemplate;
    Ref<CinematicParams> m_params;
    Ref<CinematicPlayer> m_loadingPlayer;
    LightweightLoadingState m_loadingState = LightweightLoadingState::None;
};

/// Loads, behind the placeholder, the combat cinematics configuration (and in the first session its scripted combat
/// narrative), then has the panorama built; the ready callback runs once, when the panorama plays. One per visit of
/// the live view.
class ActivityViewBackgroundPanoramaLoader final : public Disposable {
public:
    ActivityViewBackgroundPanoramaLoader(IServiceContext& services, Ref<PanoramaCinematicsManager> panoramaManager,
                                         std::function<void()> panoReadyCallback);

    /// Requests the combat cinematics configuration (and in the first session its narrative) and, once they have
    /// loaded, has the panorama built; the ready callback comes when it plays.
    void Load();
    const Ref<CombatNarrativeAsset>& FtueNarrativeAsset() const { return m_ftueNarrativeAsset; }

private:
    void OnDispose() override;
    void OnLoadingComplete(StepFinishType finishType);
    void ReleaseHandles();

    WeakRef<IServiceContext> m_services;
    Ref<ISharedConstantsService> m_constantsService;
    Ref<IAssetBundleManager> m_bundleManager;
    /// Waits for each requested asset in turn; null while no load runs.
    Ref<Flow> m_loadingFlow;
    Ref<IAssetHandle> m_combatConfigHandle;
    Ref<IAssetHandle> m_ftueNarrativeHandle;
    Ref<CombatCinematicsConfig> m_combatConfigAsset;
    Ref<CombatNarrativeAsset> m_ftueNarrativeAsset;
    std::function<void()> m_panoReadyCallback;
    Ref<PanoramaCinematicsManager> m_panoramaCinematicsManager;
};

}  // namespace Brask
