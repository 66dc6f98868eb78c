#pragma once

#include "cinematics/cinematic_params.h"
#include "cinematics/combat_cinematics.h"
#include "components/enums.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class CinematicCameraChooser;
class CinematicShipLoader;
class CinematicShipPool;
class CinematicShipSetup;
class CinematicSkyboxLoader;
class IAudioService;
class ICombatRoundNarratorService;
class IDefinitionDatabase;
class ISharedConstantsService;

namespace Engine {
class Camera;
}

/// The live background of a space node's activity view: one looping cinematic of the node, its ships and its sound,
/// whose timelines, ships and sounds follow the node's state (empty, patrol, mining, combat) without a reload. In
/// combat it cuts to combat cinematics for the narrator's major events. Owned by the activity view, main thread only.
class PanoramaCinematicsManager final : public Disposable {
public:
    static constexpr int PANORAMA_CAMERA_LAYER = 10;
    static constexpr float DEFAULT_CAMERA_CUT_TIME = 7.0F;
    static constexpr const char* INSURGENT_MINER = "mining_vessel_insurgent";
    static constexpr const char* DOMINION_MINER = "mining_vessel_dominion";
    static constexpr int64_t MAX_MINERS_COUNT = 10;

    /// The node entity must carry its `SpaceNodeSummaryData`.
    PanoramaCinematicsManager(Ref<IServiceContext> services, Ref<ActivityViewSceneRule> sceneRule,
                              String sectorTemplate, Ref<RuntimeEntity> nodeEntity);
    void PostConstruct() override;

    Ref<Brask::CombatCinematicsConfig> CombatCinematicsConfig;

    /// Loads the ship pool, then the panorama, and calls back once when it plays (also when it failed to load).
    void LoadPanorama(std::function<void()> playStarted);
    /// After the node entity changed: swaps timelines, ships and sounds when its state changed.
    void EntityModified();
    /// A major event of the narrator.
    void NarratorServiceOnEventTriggered(const Ref<CombatRoundEvent>& roundEvent);
    /// Off while a combat cinematic shows; on sets the ships up afresh.
    void UpdateCameras(bool status);
    void RechooseCameras();
    /// The camera-cut timer; once a frame.
    void Update();

    /// Ships of both sides for an event, or for the panorama without one.
    Ref<CinematicShipLoader> GetShipLoader(const Ref<CombatRoundEventDescription>& description,
                                           const Ref<CombatState>& combatState, int cameraLayer) const;
    const Ref<CinematicSkyboxLoader>& SkyboxLoader() const { return m_skyboxLoader; }
    bool ShouldAddFactionFleet(const String&) const { return true; }
    std::vector<Ref<ItemWithAmountData>> GetLargeFleet(const String&) const { return {}; }
    std::vector<Ref<ItemWithAmountData>> GetLargeMiningFleet(const String&) const { return {}; }

    PanoramaStates PanoramaState() const { return m_panoramaState; }
    bool IsReady() const { return m_panoIsReady; }
    bool CamerasOn() const { return m_currentCameraStatus; }
    const Ref<CinematicPlayer>& Player() const { return m_loadingPlayer; }
    const Ref<CombatCinematicsManager>& CombatCinematics() const { return m_combatCinematicsManager; }

private:
    void OnDispose() override;
    bool UpdatePanoramaState();
    void UpdateSoundsForState(PanoramaStates previous, PanoramaStates next);
    const Ref<CinematicAudioData>& AudioFor(PanoramaStates state) const;
    float CameraCutTimeFor(PanoramaStates state) const;
    std::vector<CinematicParams::CinematicTimelineSetup> TimelineSetups() const;
    std::vector<String> TimelineNames() const;
    std::vector<Ref<ItemWithAmountData>> ShipsAtNode(const char* faction,
                                                     const Ref<FactionCombatState>& factionState) const;
    std::vector<Ref<ItemWithAmountData>> MiningShipsAtNode(const char* faction) const;
    Ref<CinematicShipSetup> MakeShipSetup(std::vector<Ref<ItemWithAmountData>> ships, int cameraLayer) const;
    Ref<CinematicShipLoader> GetMiningShipLoader() const;
    int ResourceInt() const;
    String LocalFaction() const;
    void OnShipsLoaded();
    void SetShipSetups(CinematicShipLoader& loader, bool mining) const;
    void OnPanoramaLoaded(const Ref<CinematicPlayer>& player);

    PanoramaStates m_panoramaState = PanoramaStates::Empty;
    float m_cameraSwitchTimer = DEFAULT_CAMERA_CUT_TIME;
    Ref<IServiceContext> m_services;
    Ref<IAudioService> m_audioService;
    Ref<ActivityViewSceneRule> m_sceneRule;
    Ref<IDefinitionDatabase> m_database;
    Ref<RuntimeEntity> m_poiEntity;
    Ref<CinematicShipPool> m_shipPool;
    Ref<Engine::SceneObject> m_shipPoolGo;
    Ref<SpaceNodeData> m_spaceNodeData;
    WeakRef<ICinematicService> m_cinematicService;
    uint32_t m_trackId = 0;
    std::function<void()> m_playStated;
    Ref<CinematicParams> m_params;
    std::vector<WeakRef<Engine::Camera>> m_cameras;
    Ref<CombatCinematicsManager> m_combatCinematicsManager;
    Ref<ICombatRoundNarratorService> m_narratorService;
    std::vector<WeakRef<CinematicCameraChooser>> m_cameraChoosers;
    Ref<CinematicShipLoader> m_shipLoader;
    Ref<CinematicShipLoader> m_miningShipLoader;
    Ref<CinematicSkyboxLoader> m_skyboxLoader;
    float m_currentCameraTime = 0;
    bool m_currentCameraStatus = true;
    Ref<CinematicPlayer> m_loadingPlayer;
    String m_sectorTemplate;
    Ref<ISharedConstantsService> m_sharedConstantsService;
    bool m_panoIsReady = false;
};

}  // namespace Brask
