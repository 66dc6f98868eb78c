#pragma once

#include "boot/frontend/loading_navigation_state.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "core/containers.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/factories.h"
#include "navigation/game_view_state_data_util.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

class AsteroidFieldCullingProcessor;
class DataProcessorCollection;
class FleetPathProcessor;
class IAssetBundleManager;
class IAssetHandle;
class IViewService;
class LoadSceneOperation;
class SectorMapStateAssetLoader;

/// Makes the activity view's placeholder loader, which belongs to a later folder, by its class name.
using ActivityViewLoaderFactories = Factories<IStateAssetLoader, IServiceContext&>;

/// The root of the sector map: it owns the sector's loader, processors and asteroid culling, and tells the services
/// which sector is open. The states below find it as their nearest ancestor of this type.
class SectorMapRootNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<SectorMapRootNavState>& fields);

    /// Built by the loading state, each time it begins, in place of the last ones; removed when the active sector
    /// state is left.
    void InitProcessors();
    void StartAssetLoading();
    void RemoveProcessors();
    void OpenSectorEventsMenu(std::string_view actionName, const Values& actionParams);

    const RuntimeEntityRef& CurrentSector() const { return m_currentSector; }
    const Ref<SectorMapStateAssetLoader>& GetSectorMapStateAssetLoader() const { return m_stateAssetLoader; }
    /// The activity view's placeholder loader, kept for the whole visit of the sector; null without one registered.
    const Ref<IStateAssetLoader>& LightweightSceneLoader() const { return m_lightweightSceneLoader; }
    const Ref<Brask::DataProcessorCollection>& DataProcessorCollection() const { return m_dataProcessorCollection; }

    /// Injected from the navigation request.
    String CurrentSectorEntityId;

private:
    void OnEnter() override;
    void OnLeave() override;

    RuntimeEntityRef m_currentSector;
    Ref<Brask::DataProcessorCollection> m_dataProcessorCollection;
    Ref<SectorMapStateAssetLoader> m_stateAssetLoader;
    Ref<IStateAssetLoader> m_lightweightSceneLoader;
    Ref<FleetPathProcessor> m_fleetPathProcessor;
    Ref<AsteroidFieldCullingProcessor> m_asteroidFieldCullingProcessor;
    UIActionDelegate m_openSectorEventsMenu;
};

/// Loads a sector: its scene, the asteroid fields' resource icons, its subscription and processors.
class SectorMapStateAssetLoader final : public IStateAssetLoader {
public:
    /// The resource keys of the icons, and the scene object that holds the placed icons.
    static constexpr std::array<const char*, 4> ResourceKeys{"chromium", "ferralloy", "polymerite", "xenthar_gas"};
    static constexpr const char* AsteroidFieldsObjectName = "AsteroidFields";

    SectorMapStateAssetLoader(IServiceContext& services, SectorMapRootNavState& state);

    void BeginLoading() override;
    bool Update(float deltaTime) override;
    void Unload() override;
    bool SceneIsReady() const;

    /// The icon template of a resource for a faction; empty for an unknown faction or resource.
    static String IconTemplateName(std::string_view faction, std::string_view resourceKey);

private:
    /// Its scene is loaded, or on its way, and no unload has been asked for since.
    bool HoldsItsScene() const;
    void PreloadIcons();
    void StartLoadingScene();
    void OnSceneLoaded();
    /// The icons may come after the scene on a busy device, whose loads run one a frame, highest priority first: the
    /// fields are placed once the scene is there and every icon has loaded or failed.
    void PlaceAsteroidIconsOnceLoaded();
    bool IconsHaveSettled() const;
    void PlaceAsteroidIcons();
    void ReleaseIconHandles();

    WeakRef<SectorMapRootNavState> m_state;
    RuntimeEntityRef m_sectorRef;
    Ref<LoadSceneOperation> m_loadSceneOperation;
    WeakRef<IServiceContext> m_services;
    Ref<IViewService> m_viewService;
    String m_sectorEntityID;
    Ref<IAssetBundleManager> m_assetBundleManager;
    String m_sceneName;
    bool m_loadedScene = false;
    bool m_placedIcons = false;
    bool m_unloading = false;
    String m_unloadingScene;
    Map<String, Ref<IAssetHandle>> m_iconHandles;
};

/// Loads the sector under the root, places the camera and opens the first screen by the initial focus.
class SectorMapLoadingNavState final : public LoadingNavigationState {
public:
    static constexpr float SELECTED_ENTITY_MAX_WAIT_TIME = 1.5f;

    static void Describe(Fields<SectorMapLoadingNavState>& fields);

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;
    Ref<IStateAssetLoader> FetchStateAssetLoader() override;
    void OnLoadComplete() override;

    void SetupCamera();
    void TryEnterInspection(const char* transition);
    bool TrySelectInitialEntity();
    void FireByFocus();

    Ref<SectorMapRootNavState> m_mapRootState;
    bool m_isWaitingForInitialSelectedEntity = false;
    float m_selectedEntityWaitTimeRemaining = 0;
};

/// Copies the focus and the selected entity that the request named into the active sector service. A request that
/// names no focus opens the sector's map.
class SectorMapInjectableCopyNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<SectorMapInjectableCopyNavState>& fields);

    GameViewStateDataUtil::SectorFocus InitialSectorFocus = GameViewStateDataUtil::SectorFocus::RegularView;
    String InitialSelectedEntityId;

private:
    void OnEnter() override;
};

}  // namespace Brask
