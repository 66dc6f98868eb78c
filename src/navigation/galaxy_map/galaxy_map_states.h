#pragma once

#include "boot/frontend/loading_navigation_state.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "contracts/world/i_galaxy_map_navigation_state.h"

namespace Brask {

class DataProcessorCollection;
class FleetPathProcessor;
class GalaxyFleetVisibilityProcessor;
class GalaxySectorProcessor;
class GalaxyStateAssetLoader;
class IMapTouchSelection;
class LoadSceneOperation;
class RuntimeEntity;

namespace Engine {
class SceneObject;
}  // namespace Engine

/// The root of the galaxy map: the map's processors, its loader, and the active sector service's knowledge that the
/// player is here.
class GalaxyMapNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<GalaxyMapNavState>& fields);

    /// Hangs the sectors, fleets and, 0.4 up, the fleet paths under the map root.
    void InitializeProcessorsWithMapGameObject(const Ref<Engine::SceneObject>& mapRoot);

    const Ref<Brask::DataProcessorCollection>& DataProcessorCollection() const { return m_dataProcessorCollection; }
    const Ref<GalaxyStateAssetLoader>& StateAssetLoader() const { return m_stateAssetLoader; }

private:
    void OnEnter() override;
    void OnLeave() override;

    Ref<Brask::DataProcessorCollection> m_dataProcessorCollection;
    Ref<GalaxySectorProcessor> m_galaxySectorProcessor;
    Ref<FleetPathProcessor> m_fleetPathProcessor;
    Ref<GalaxyFleetVisibilityProcessor> m_galaxyFleetVisibilityProcessor;
    Ref<GalaxyStateAssetLoader> m_stateAssetLoader;
};

/// Loads the galaxy map scene once the galaxy and the player have arrived.
class GalaxyStateAssetLoader final : public IStateAssetLoader {
public:
    GalaxyStateAssetLoader(IServiceContext& services, GalaxyMapNavState& state);

    void BeginLoading() override;
    bool Update(float deltaTime) override;
    void Unload() override;

private:
    WeakRef<IServiceContext> m_services;
    WeakRef<GalaxyMapNavState> m_state;
    Ref<LoadSceneOperation> m_loadSceneOperation;
    String m_sceneName;
};

class GalaxyMapLoadingNavState final : public LoadingNavigationState {
public:
    static void Describe(Fields<GalaxyMapLoadingNavState>& fields);

private:
    void OnEnter() override;
    void OnLeave() override;
    Ref<IStateAssetLoader> FetchStateAssetLoader() override { return m_stateAssetLoader; }
    void OnLoadComplete() override;

    Ref<IStateAssetLoader> m_stateAssetLoader;
};

/// The live galaxy map: taps select sectors.
class GalaxyMapActiveNavState final : public HierarchicalNavigationState, public IGalaxyMapNavigationState {
public:
    static void Describe(Fields<GalaxyMapActiveNavState>& fields);

    Ref<TouchSelection> GetTouchSelection() const override;
    // What the test automation drives.
    bool TAFSelectSector(const String& sectorObjectName);
    bool TAFDeselectSector();

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;

    Ref<IMapTouchSelection> m_touchSelection;
    Ref<Brask::DataProcessorCollection> m_dataProcessorCollection;
};

/// The plain galaxy view: a tapped sector opens, a tapped fleet is inspected.
class GalaxyMapActiveDefaultNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<GalaxyMapActiveDefaultNavState>& fields);
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

private:
    void OnEnter() override;
};

/// A selected sector: another tap, or none, goes back.
class GalaxyMapActiveSectorSelectedNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<GalaxyMapActiveSectorSelectedNavState>& fields);
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

private:
    void OnEnter() override;
    void OnLeave() override;
    void HandleSelection(const Ref<RuntimeEntity>& selection);
};

}  // namespace Brask
