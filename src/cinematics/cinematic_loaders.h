#pragma once

#include "cinematics/cinematic_asset_requests.h"
#include "cinematics/combat/combat_round_event.h"
#include "cinematics/i_cinematic_params.h"

namespace Brask {

class CinematicCameraCardController;
class CinematicFactionController;
class CinematicPoiController;
class CinematicShipPool;
class CinematicShipSetup;
class IServiceContext;
class ISharedConstantsService;
class SpaceNodeData;

/// Brings the node's point-of-interest model (planet, asteroids, station) into the places of the node's type.
class CinematicPoiLoader final : public ICinematicLoader {
public:
    CinematicPoiLoader(Ref<SpaceNodeData> spaceNodeData, int cameraLayer, Ref<IServiceContext> services);

    CinematicLoadStatus LoadStatus() const override { return m_loadStatus; }
    void Load(LoadCallback callback) override;
    void Setup(const Ref<Engine::Scene>& scene, const Ref<ICinematicParams>& params) override;
    void Teardown() override;

private:
    CinematicLoadStatus m_loadStatus = CinematicLoadStatus::NotStarted;
    Ref<SpaceNodeData> m_spaceNodeData;
    Ref<IAssetHandle> m_spaceNodePrefabAssetHandle;
    Ref<IServiceContext> m_services;
    std::vector<WeakRef<CinematicPoiController>> m_poiControllers;
    LoadCallback m_loadCallback;
    int m_cameraLayer;
    Ref<CinematicAssetRequests> m_assetLoadingFlow;
    Ref<Engine::SceneObject> m_poiPrefab;
};

/// Brings up to three backdrop cards of the node, near, mid and far, into the card places.
class CinematicCameraCardLoader final : public ICinematicLoader {
public:
    static constexpr int NUM_CARDS = 3;

    CinematicCameraCardLoader(Ref<SpaceNodeData> spaceNodeData, int cameraLayer, Ref<IServiceContext> services);

    CinematicLoadStatus LoadStatus() const override { return m_loadStatus; }
    void Load(LoadCallback callback) override;
    void Setup(const Ref<Engine::Scene>& scene, const Ref<ICinematicParams>& params) override;
    void Teardown() override;

private:
    CinematicLoadStatus m_loadStatus = CinematicLoadStatus::NotStarted;
    Ref<SpaceNodeData> m_spaceNodeData;
    Ref<IServiceContext> m_services;
    std::vector<WeakRef<CinematicCameraCardController>> m_cardControllers;
    LoadCallback m_loadCallback;
    Ref<CinematicAssetRequests> m_assetLoadingFlow;
    std::array<Ref<IAssetHandle>, NUM_CARDS> m_assetHandles;
    std::array<Ref<Engine::SceneObject>, NUM_CARDS> m_prefabObjects;
    std::array<String, NUM_CARDS> m_prefabNames;
    int m_cameraLayer;
};

/// Brings the skybox that the sector's region and the node's decal choose, under its camera rig, tinted for the node.
class CinematicSkyboxLoader final : public ICinematicLoader {
public:
    CinematicSkyboxLoader(Ref<SpaceNodeData> spaceNodeData, String sectorTemplate, Ref<IServiceContext> services);

    CinematicLoadStatus LoadStatus() const override { return m_loadStatus; }
    void Load(LoadCallback callback) override;
    void Setup(const Ref<Engine::Scene>& scene, const Ref<ICinematicParams>& params) override;
    void Teardown() override;
    /// Turns the skybox with the camera of whatever cinematic shows in the scene.
    void AttachSkyboxCamera(const Ref<Engine::Scene>& scene);

    String SkyboxAssetName() const;

private:
    CinematicLoadStatus m_loadStatus = CinematicLoadStatus::NotStarted;
    Ref<SpaceNodeData> m_spaceNodeData;
    String m_sectorTemplate;
    Ref<ISharedConstantsService> m_sharedService;
    Ref<IServiceContext> m_services;
    LoadCallback m_loadCallback;
    Ref<CinematicAssetRequests> m_assetLoadingFlow;
    Ref<IAssetHandle> m_skyboxAssetHandle;
    Ref<IAssetHandle> m_cameraRigAssetHandle;
    Ref<Engine::SceneObject> m_skyboxPrefab;
    Ref<Engine::SceneObject> m_cameraRigPrefab;
    Ref<Engine::SceneObject> m_cameraGo;
};

/// Fills the ship slots of both sides from two ship set-ups and the ship pool, which has loaded the models before.
class CinematicShipLoader final : public ICinematicLoader {
public:
    CinematicShipLoader(String subjectFaction, Ref<CinematicShipSetup> commonwealthSetup,
                        Ref<CinematicShipSetup> dominionSetup, Ref<CinematicShipPool> shipPool, int resourceInt,
                        Ref<CombatRoundEventDescription> eventDescription);

    CinematicLoadStatus LoadStatus() const override { return m_loadStatus; }
    void Load(LoadCallback callback) override;
    void Setup(const Ref<Engine::Scene>& scene, const Ref<ICinematicParams>& params) override;
    void Teardown() override;
    String ToString() const override;

    Ref<CinematicShipSetup> CommonwealthShipSetup;
    Ref<CinematicShipSetup> DominionShipSetup;

private:
    CinematicLoadStatus m_loadStatus = CinematicLoadStatus::NotStarted;
    Ref<CinematicShipPool> m_shipPool;
    String m_subjectFaction;
    LoadCallback m_loadedCallback;
    std::vector<WeakRef<CinematicFactionController>> m_factionControllers;
    int m_resourceInt;
    Ref<CombatRoundEventDescription> m_descripion;
};

}  // namespace Brask
