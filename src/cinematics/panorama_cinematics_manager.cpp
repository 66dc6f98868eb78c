/*
 * Keeps one looping cinematic in step with what goes on at a space node. Loading has two stages,
 * the ship pool first and then the cinematic with its loaders, and `m_panoIsReady` holds back
 * camera and timeline changes until the second has ended. From then on a change of the node entity
 * is reduced to a state, which selects timelines, ships, sounds and the camera-cut time. Turning
 * the panorama's cameras off also takes its fleet ships out of the scene. `PostConstruct` must run
 * before the other calls, since it fills in the services, the ship pool and the track id.
 */
#include "cinematics/panorama_cinematics_manager.h"

#include "cinematics/art/cinematic_camera_chooser.h"
#include "cinematics/cinematic_loaders.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/cinematic_ship_pool.h"
#include "cinematics/combat/combat_round_narrator_service.h"
#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/definitions/i_definition_database.h"
#include "components/messages/combat.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "engine/timeline/virtual_camera.h"
#include "foundation/service_context.h"
#include "processors/sectors/space_node_queries.h"
#include "services/game/audio/i_audio_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

namespace {

using Engine::Include;

Ref<ItemWithAmountData> Ships(const String& unit, int64_t amount) {
    auto entry = Make<ItemWithAmountData>();
    entry->Item = unit;
    entry->Amount = amount;
    return entry;
}

}  // namespace

PanoramaCinematicsManager::PanoramaCinematicsManager(Ref<IServiceContext> services,
                                                     Ref<ActivityViewSceneRule> sceneRule, String sectorTemplate,
                                                     Ref<RuntimeEntity> nodeEntity)
    : m_services(std::move(services)),
      m_sceneRule(std::move(sceneRule)),
      m_poiEntity(std::move(nodeEntity)),
      m_sectorTemplate(std::move(sectorTemplate)) {}

void PanoramaCinematicsManager::PostConstruct() {
    m_audioService = m_services->TryGetServiceProvider<IAudioService>();
    m_database = m_services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    m_shipPoolGo = Engine::SceneObject::Create("ShipPool");
    m_shipPool = Make<CinematicShipPool>(m_services, m_shipPoolGo);
    const auto cinematics = m_services->GetProvider<ICinematicService>();
    // Held as a weak reference, so the methods below lock it before use and give up or skip the
    // step when the service has gone.
    m_cinematicService = cinematics;
    m_sharedConstantsService = m_services->TryGetServiceProvider<ISharedConstantsService>();
    m_narratorService = m_services->TryGetServiceProvider<ICombatRoundNarratorService>();
    m_spaceNodeData = FindSpaceNodeData(*m_services, m_poiEntity);
    m_trackId = cinematics->CreateTrack();
    // Needs the audio and constants services fetched above, because a node that is not empty
    // changes sounds and the camera-cut time here.
    UpdatePanoramaState();
    m_cameraSwitchTimer = CameraCutTimeFor(m_panoramaState);
    // An empty node matches the initial value of `m_panoramaState`, so the update above returns
    // before it touches sound, and this call starts the sound of the empty state. As both
    // arguments are equal, no exit sounds are posted.
    UpdateSoundsForState(m_panoramaState, m_panoramaState);
}

// Derives the state from the entity's data and returns true only if it differs from the stored
// one. The order of the checks is the priority: combat beats mining, and mining beats patrol. A
// node with active mining and 5 active ships is therefore Mining, and turns to Combat at the next
// call that finds a combat round summary.
bool PanoramaCinematicsManager::UpdatePanoramaState() {
    PanoramaStates next = PanoramaStates::Empty;
    const auto summary = m_poiEntity->Current<SpaceNodeSummaryData>();
    const auto fleets = m_poiEntity->Current<FleetActivityDetailData>();
    // Fleet data alone is not enough for a patrol: if each unit has a `TotalActiveCount` of 0, the
    // node counts as empty.
    const auto hasUnits = [&] {
        if (!fleets) return false;
        return std::ranges::any_of(fleets->FactionUnitStatus, [](const auto& faction) {
            return faction && std::ranges::any_of(faction->UnitStatus,
                                                  [](const auto& unit) { return unit && unit->TotalActiveCount > 0; });
        });
    };
    if (m_poiEntity->Current<CombatRoundSummaryData>()) {
        next = PanoramaStates::Combat;
    } else if (summary && summary->MiningActive) {
        next = PanoramaStates::Mining;
    } else if (hasUnits()) {
        next = PanoramaStates::Patrol;
    }
    if (next == m_panoramaState) return false;
    // Runs while the old state is still stored, because the exit sounds belong to it.
    UpdateSoundsForState(m_panoramaState, next);
    // Must be stored before the cameras are turned back on below, because the ships set up there
    // are chosen by this field.
    m_panoramaState = next;
    m_cameraSwitchTimer = CameraCutTimeFor(next);
    if (next == PanoramaStates::Combat) {
        if (!m_combatCinematicsManager) m_combatCinematicsManager = Make<CombatCinematicsManager>(Ref(this));
    } else if (const auto combat = std::exchange(m_combatCinematicsManager, nullptr)) {
        // The member is already null at this point, so code reached from `Dispose` that asks for
        // the combat manager finds none.
        combat->Dispose();
        // A combat cinematic cut short by the end of combat never reports its end, so the panorama's cameras come
        // back here.
        if (!m_currentCameraStatus) UpdateCameras(true);
    }
    return true;
}

// Returns a reference into the scene rule. It may hold null, which callers test before they use
// it.
const Ref<CinematicAudioData>& PanoramaCinematicsManager::AudioFor(PanoramaStates state) const {
    switch (state) {
        case PanoramaStates::Patrol: return m_sceneRule->PatrolAudio;
        case PanoramaStates::Mining: return m_sceneRule->MiningAudio;
        case PanoramaStates::Combat: return m_sceneRule->CombatAudio;
        default: return m_sceneRule->EmptyAudio;
    }
}

// Posts the exit sounds of the state that ends, then the enter sounds of the new one, and sets its
// switches and states last. Equal states mean an entry without an exit.
void PanoramaCinematicsManager::UpdateSoundsForState(PanoramaStates previous, PanoramaStates next) {
    if (!m_audioService) return;
    const auto music = m_audioService->GetMusicContainer();
    // Sound events are posted on the music container. Without one they are dropped, while the
    // switches and states below are still set.
    const auto post = [&](const std::vector<Ref<BraskSound>>& sounds) {
        if (!music) return;
        for (const auto& sound : sounds) m_audioService->PostEvent(sound, music);
    };
    if (previous != next) {
        if (const auto& exit = AudioFor(previous)) post(exit->ExitSoundEvents);
    }
    const auto& enter = AudioFor(next);
    if (!enter) return;
    post(enter->EnterSoundEvents);
    for (const auto& entry : enter->AkSwitches) {
        if (entry) m_audioService->SetAkSwitch(*entry);
    }
    for (const auto& entry : enter->AkStates) {
        if (entry) m_audioService->SetAkState(*entry);
    }
}

// Looks the time up by state in the shared settings. A missing service, missing settings or a
// state without an entry all lead to the default of 7.0.
float PanoramaCinematicsManager::CameraCutTimeFor(PanoramaStates state) const {
    const auto settings = m_sharedConstantsService ? m_sharedConstantsService->CinematicsSettings() : nullptr;
    const float* timing = settings ? settings->CameraCutTiming.Find(state) : nullptr;
    return timing ? *timing : DEFAULT_CAMERA_CUT_TIME;
}

std::vector<CinematicParams::CinematicTimelineSetup> PanoramaCinematicsManager::TimelineSetups() const {
    std::vector<CinematicParams::CinematicTimelineSetup> setups;
    const auto names = TimelineNames();
    // Pairing by index holds because `TimelineNames` returns exactly one name for each setup, null
    // setups included.
    for (size_t i = 0; i < m_sceneRule->Setups.size(); ++i) {
        const auto& setup = m_sceneRule->Setups[i];
        setups.push_back({setup ? setup->SetupName : String(), names[i]});
    }
    return setups;
}

std::vector<String> PanoramaCinematicsManager::TimelineNames() const {
    std::vector<String> names;
    for (const auto& setup : m_sceneRule->Setups) {
        // A null setup still takes up a place, which keeps positions aligned with `Setups`. In
        // Patrol, the setups {A, null, B} give A's patrol timeline, an empty name and B's patrol
        // timeline.
        if (!setup) {
            names.emplace_back();
            continue;
        }
        switch (m_panoramaState) {
            case PanoramaStates::Patrol: names.push_back(setup->PatrolTimeline); break;
            case PanoramaStates::Mining: names.push_back(setup->MiningTimeline); break;
            case PanoramaStates::Combat: names.push_back(setup->CombatTimeline); break;
            default: names.push_back(setup->EmptyTimeline); break;
        }
    }
    return names;
}

// Lists one faction's units that have a count above zero. In combat the counts come from a combat
// state, in the other states from the entity's fleet data. A faction that is not found gives an
// empty list.
std::vector<Ref<ItemWithAmountData>> PanoramaCinematicsManager::ShipsAtNode(
    const char* faction, const Ref<FactionCombatState>& factionState) const {
    std::vector<Ref<ItemWithAmountData>> ships;
    if (m_panoramaState == PanoramaStates::Combat) {
        Ref<FactionCombatState> state = factionState;
        // Reached when the panorama asks without a state of its own, and also when an event's
        // combat state has no entry for this faction. The narrator's current state fills in for
        // both.
        if (!state && m_narratorService) {
            if (const auto current = m_narratorService->GetCurrentCombatState()) {
                if (const auto* found = current->FactionCombatStates.Find(faction)) state = *found;
            }
        }
        if (!state) return ships;
        for (const auto& [unit, unitState] : state->Units()) {
            if (unitState->ActiveCount > 0) ships.push_back(Ships(unit, unitState->ActiveCount));
        }
        return ships;
    }
    const auto fleets = m_poiEntity->Current<FleetActivityDetailData>();
    if (!fleets) return ships;
    for (const auto& status : fleets->FactionUnitStatus) {
        if (!status || status->Faction != faction) continue;
        for (const auto& unit : status->UnitStatus) {
            if (unit && unit->TotalActiveCount > 0) ships.push_back(Ships(unit->Unit, unit->TotalActiveCount));
        }
        // Only the first entry of a faction is read; a second one for the same faction would not
        // be added to it.
        break;
    }
    return ships;
}

// Gives a fixed group of miners instead of the real ships. Once the faction has one active unit,
// the result is a single entry of `MAX_MINERS_COUNT` miners, so 3 active units and 300 both show
// 10. Outside the Mining state the list is empty.
std::vector<Ref<ItemWithAmountData>> PanoramaCinematicsManager::MiningShipsAtNode(const char* faction) const {
    if (m_panoramaState != PanoramaStates::Mining) return {};
    const auto fleets = m_poiEntity->Current<FleetActivityDetailData>();
    if (!fleets) return {};
    for (const auto& status : fleets->FactionUnitStatus) {
        if (!status || status->Faction != faction) continue;
        const bool active = std::ranges::any_of(status->UnitStatus,
                                                [](const auto& unit) { return unit && unit->TotalActiveCount > 0; });
        if (!active) return {};
        return {Ships(Faction::IsCommonwealth(faction) ? INSURGENT_MINER : DOMINION_MINER, MAX_MINERS_COUNT)};
    }
    return {};
}

Ref<CinematicShipSetup> PanoramaCinematicsManager::MakeShipSetup(std::vector<Ref<ItemWithAmountData>> ships,
                                                                 int cameraLayer) const {
    return Make<CinematicShipSetup>(ships, cameraLayer, *m_database);
}

// Returns -1 when there is no value to show: the node is not an asteroid, it has no mining
// resource, the settings are missing, or the map has no entry for the resource.
int PanoramaCinematicsManager::ResourceInt() const {
    if (!m_spaceNodeData ||
        m_spaceNodeData->CinematicNodeType() != SpaceNodeTemplateData::CinematicNodeTypeEnum::Asteroid)
        return -1;
    const auto& resources = m_spaceNodeData->MiningResources();
    const auto settings = m_sharedConstantsService ? m_sharedConstantsService->CinematicsSettings() : nullptr;
    const int32_t* value = resources && settings ? settings->ResourceIntMap.Find(resources->Item) : nullptr;
    return value ? *value : -1;
}

String PanoramaCinematicsManager::LocalFaction() const {
    const auto player = m_services->TryGetServiceProvider<ILocalPlayerService>();
    return player ? player->PlayerFaction() : String(Faction::None);
}

Ref<CinematicShipLoader> PanoramaCinematicsManager::GetShipLoader(const Ref<CombatRoundEventDescription>& description,
                                                                  const Ref<CombatState>& combatState,
                                                                  int cameraLayer) const {
    Ref<FactionCombatState> insurgency, dominion;
    // Without a combat state both sides stay null, and `ShipsAtNode` then finds its own source of
    // counts.
    if (combatState) {
        if (const auto* found = combatState->FactionCombatStates.Find(Faction::Commonwealth)) insurgency = *found;
        if (const auto* found = combatState->FactionCombatStates.Find(Faction::Dominion)) dominion = *found;
    }
    // An event is told from its subject's side, while the panorama takes the side of the local
    // player.
    const String subject = description ? description->SubjectFaction : LocalFaction();
    return Make<CinematicShipLoader>(
        subject, MakeShipSetup(ShipsAtNode(Faction::Commonwealth, insurgency), cameraLayer),
        MakeShipSetup(ShipsAtNode(Faction::Dominion, dominion), cameraLayer), m_shipPool, ResourceInt(), description);
}

// Built in every state, with empty ship lists outside Mining, so that `EntityModified` has a
// loader to refill when mining begins later.
Ref<CinematicShipLoader> PanoramaCinematicsManager::GetMiningShipLoader() const {
    return Make<CinematicShipLoader>(
        LocalFaction(), MakeShipSetup(MiningShipsAtNode(Faction::Commonwealth), PANORAMA_CAMERA_LAYER),
        MakeShipSetup(MiningShipsAtNode(Faction::Dominion), PANORAMA_CAMERA_LAYER), m_shipPool, ResourceInt(), nullptr);
}

// Replaces only the descriptions of the ships. Both callers follow it with the loader's `Setup`,
// which puts them into the scene.
void PanoramaCinematicsManager::SetShipSetups(CinematicShipLoader& loader, bool mining) const {
    if (mining) {
        loader.CommonwealthShipSetup = MakeShipSetup(MiningShipsAtNode(Faction::Commonwealth), PANORAMA_CAMERA_LAYER);
        loader.DominionShipSetup = MakeShipSetup(MiningShipsAtNode(Faction::Dominion), PANORAMA_CAMERA_LAYER);
    } else {
        loader.CommonwealthShipSetup =
            MakeShipSetup(ShipsAtNode(Faction::Commonwealth, nullptr), PANORAMA_CAMERA_LAYER);
        loader.DominionShipSetup = MakeShipSetup(ShipsAtNode(Faction::Dominion, nullptr), PANORAMA_CAMERA_LAYER);
    }
}

void PanoramaCinematicsManager::LoadPanorama(std::function<void()> playStarted) {
    m_playStated = std::move(playStarted);
    // The closure holds a strong reference, so the manager outlives the wait for the ships even if
    // its owner lets go of it meanwhile.
    m_shipPool->LoadShips([self = Ref(this)] { self->OnShipsLoaded(); });
}

void PanoramaCinematicsManager::OnShipsLoaded() {
    const auto service = m_cinematicService.Lock();
    // Disposal may have happened during the wait. Nothing is created then, and the stored callback
    // is not run.
    if (IsDisposed() || !service) return;
    m_params = Make<CinematicParams>(m_sceneRule->PanoramaName, TimelineSetups(), m_services);
    // The ship, mining and skybox loaders are kept in members because they are set up or attached
    // again later without a reload. The other two are only handed to the cinematic.
    m_shipLoader = GetShipLoader(nullptr, nullptr, PANORAMA_CAMERA_LAYER);
    m_miningShipLoader = GetMiningShipLoader();
    m_skyboxLoader = Make<CinematicSkyboxLoader>(m_spaceNodeData, m_sectorTemplate, m_services);
    m_params->AddLoader(m_shipLoader);
    m_params->AddLoader(m_miningShipLoader);
    m_params->AddLoader(Make<CinematicPoiLoader>(m_spaceNodeData, PANORAMA_CAMERA_LAYER, m_services));
    m_params->AddLoader(Make<CinematicCameraCardLoader>(m_spaceNodeData, PANORAMA_CAMERA_LAYER, m_services));
    m_params->AddLoader(m_skyboxLoader);
    m_loadingPlayer = service->CreateCinematic(m_params);
    m_loadingPlayer->PlayType = CinematicPlayer::PlaybackType::Loop;
    // Added before `Load`, so the handler is in place even if loading ends at once.
    m_loadingPlayer->CinematicLoaded.Add(Bind(this, &PanoramaCinematicsManager::OnPanoramaLoaded));
    m_loadingPlayer->Load();
}

void PanoramaCinematicsManager::OnPanoramaLoaded(const Ref<CinematicPlayer>& player) {
    // Keeps this object alive to the end of the method, since the callback run below may release
    // the last other reference.
    const Ref<PanoramaCinematicsManager> self(this);
    player->CinematicLoaded.Remove(Bind(this, &PanoramaCinematicsManager::OnPanoramaLoaded));
    const auto service = m_cinematicService.Lock();
    if (IsDisposed() || !service) return;
    service->SkipCinematic(m_trackId);
    service->PlayCinematic(player, m_trackId);
    // A null scene leaves the camera lists empty, but the callback below still runs, so the
    // waiting caller is released.
    if (const auto scene = m_params->Scene()) {
        // Walks a copy of the list of roots, so a change to the scene's own list during the loop
        // cannot invalidate the iteration.
        for (const auto& root : std::vector(scene->Roots())) {
            // Takes at most one camera from each root, and only if it sits on the same object as
            // the brain. Inactive objects are searched too, as they may be switched on later.
            if (const auto brain = root->GetComponentInChildren<Engine::CameraBrain>(Include::Inactive)) {
                if (const auto camera = brain->GetSceneObject()->GetComponent<Engine::Camera>())
                    m_cameras.push_back(camera);
            }
            for (const auto& chooser : root->GetComponentsInChildren<CinematicCameraChooser>(Include::Inactive)) {
                m_cameraChoosers.push_back(chooser);
            }
        }
    }
    // The member is emptied before the call, so the callback runs at most once, even if it leads
    // back into this class.
    if (auto started = std::exchange(m_playStated, nullptr)) started();
    if (m_skyboxLoader) m_skyboxLoader->AttachSkyboxCamera(m_params->Scene());
    // Set last: a call to `UpdateCameras` made from the callback above still returns without
    // effect.
    m_panoIsReady = true;
}

void PanoramaCinematicsManager::RechooseCameras() {
    for (const auto& chooser : m_cameraChoosers) {
        if (const auto live = chooser.Lock()) live->ChooseCamera();
    }
}

// Calling this with true while the cameras are already on is a refresh: the old ships go, new ones
// are built from the current counts, and the cut timer starts again. Mining ships are left alone,
// as only `EntityModified` replaces them.
void PanoramaCinematicsManager::UpdateCameras(bool status) {
    if (!m_panoIsReady) return;
    if (status) {
        // Switching off has already torn the ships down, so this is done only when the cameras
        // were still on.
        if (m_currentCameraStatus && m_shipLoader) m_shipLoader->Teardown();
        if (m_shipLoader) {
            SetShipSetups(*m_shipLoader, false);
            m_shipLoader->Setup(m_params->Scene(), m_params);
        }
        m_currentCameraTime = 0;
        if (m_skyboxLoader) m_skyboxLoader->AttachSkyboxCamera(m_params->Scene());
    } else {
        RechooseCameras();
        if (m_shipLoader) m_shipLoader->Teardown();
    }
    for (const auto& camera : m_cameras) {
        if (const auto live = camera.Lock()) live->SetEnabled(status);
    }
    m_currentCameraStatus = status;
}

void PanoramaCinematicsManager::EntityModified() {
    // The order of this test matters. State and sounds follow the entity even before the panorama
    // is ready, and only the timeline and ship changes below depend on readiness.
    if (!UpdatePanoramaState() || !m_panoIsReady) return;
    const auto service = m_cinematicService.Lock();
    if (!service) return;
    // Playback pauses while ships and timelines are exchanged, then the same player goes on with
    // the same track.
    service->PauseCinematic(m_loadingPlayer, m_trackId);
    const auto names = TimelineNames();
    if (m_miningShipLoader) {
        m_miningShipLoader->Teardown();
        SetShipSetups(*m_miningShipLoader, true);
        m_miningShipLoader->Setup(m_params->Scene(), m_params);
    }
    m_params->UpdateTimelines(names);
    service->PlayCinematic(m_loadingPlayer, m_trackId);
    // With the cameras off the fleet ships are out of the scene, and they get the current counts
    // when the cameras come back on.
    if (m_currentCameraStatus) UpdateCameras(true);
}

void PanoramaCinematicsManager::NarratorServiceOnEventTriggered(const Ref<CombatRoundEvent>& roundEvent) {
    // The combat manager exists only in the Combat state, so an event that arrives outside it is
    // dropped, as is one that comes before the config is set.
    if (m_combatCinematicsManager && CombatCinematicsConfig && roundEvent) {
        m_combatCinematicsManager->PlayCinematicForEvent(*roundEvent);
    }
}

void PanoramaCinematicsManager::Update() {
    if (!m_currentCameraStatus || !m_panoIsReady) return;
    m_currentCameraTime += Engine::Time::DeltaTime();
    // The comparison is strict. With a cut time of 7.0 and frames of 0.5, the 14th frame reaches
    // 7.0 and does nothing, and the 15th refreshes at 7.5. `UpdateCameras` puts the time back to
    // 0.
    if (m_currentCameraTime > m_cameraSwitchTimer) UpdateCameras(true);
}

void PanoramaCinematicsManager::OnDispose() {
    // Guards against the last outside reference being dropped by one of the calls below.
    const Ref<PanoramaCinematicsManager> self(this);
    // Cleared first, so a request to turn the cameras on that arises during the shutdown no longer
    // sets up ships.
    m_panoIsReady = false;
    if (const auto service = m_cinematicService.Lock()) service->CancelAllCinematics();
    if (const auto combat = std::exchange(m_combatCinematicsManager, nullptr)) combat->Dispose();
    if (m_shipPool) m_shipPool->UnloadAll();
    if (const auto pool = std::exchange(m_shipPoolGo, nullptr)) Engine::Destroy(pool);
    if (const auto player = std::exchange(m_loadingPlayer, nullptr)) {
        // Unhooked before the teardown, so a load that ends late cannot call back into a disposed
        // manager.
        player->CinematicLoaded.Remove(Bind(this, &PanoramaCinematicsManager::OnPanoramaLoaded));
        player->TeardownCinematic();
    }
}

}  // namespace Brask
