/*
 * Picks a cinematic for a combat event and sees it through loading, playing and release. A
 * weighted draw selects a description, a second one selects a scene that passes its rules and
 * cooldown, and the player created for it occupies m_currentPlayer until it finishes, fails to
 * load or is disposed of. The load and finish callbacks drive the later steps, so each checks
 * again that the services and the panorama still exist. The panorama's cameras are switched off
 * only after a successful load and switched back on when playing ends.
 */
#include "cinematics/combat_cinematics.h"

#include "app/application_state.h"
#include "cinematics/cinematic_loaders.h"
#include "cinematics/cinematic_params.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/panorama_cinematics_manager.h"
#include "core/format.h"
#include "engine/math/random.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "processors/sectors/space_node_queries.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {

void CombatCinematicSetup::Describe(Fields<CombatCinematicSetup>& fields) {
    fields.Add("SetupName", &CombatCinematicSetup::SetupName).Add("TimelineName", &CombatCinematicSetup::TimelineName);
}

void CombatCinematicsSceneData::Describe(Fields<CombatCinematicsSceneData>& fields) {
    fields.Add("CinematicName", &CombatCinematicsSceneData::CinematicName)
        .Add("Setups", &CombatCinematicsSceneData::Setups)
        .Add("SceneCooldownInMilliseconds", &CombatCinematicsSceneData::SceneCooldownInMilliseconds)
        .Add("SceneWeight", &CombatCinematicsSceneData::SceneWeight)
        .Add("LastTimePlayed", &CombatCinematicsSceneData::LastTimePlayed)
        .Add("Rules", &CombatCinematicsSceneData::Rules);
}

void CombatCinematicsConfig::Describe(Fields<CombatCinematicsConfig>& fields) {
    fields.Add("ArrivalScenes", &CombatCinematicsConfig::ArrivalScenes)
        .Add("DepartureScenes", &CombatCinematicsConfig::DepartureScenes)
        .Add("DamageScenes", &CombatCinematicsConfig::DamageScenes)
        .Add("DestroyScenes", &CombatCinematicsConfig::DestroyScenes)
        .Add("DogfightScenes", &CombatCinematicsConfig::DogfightScenes);
}

// Returns the list itself and not a copy. The throw stands after the switch, without a default
// case, so that a compiler can warn when a new verb is not handled.
std::vector<Ref<CombatCinematicsSceneData>>& CombatCinematicsConfig::ScenesFor(CombatEventVerb verb) {
    switch (verb) {
    case CombatEventVerb::Arrived: return ArrivalScenes;
    case CombatEventVerb::Departed: return DepartureScenes;
    case CombatEventVerb::DamagedBy: return DamageScenes;
    case CombatEventVerb::DestroyedBy: return DestroyScenes;
    case CombatEventVerb::ChasedBy: return DogfightScenes;
    }
    throw ArgumentError(fmt::format("Unable to setup scene for combat event of type {}", static_cast<int>(verb)));
}

// Without a service context the manager stays inert: the weak service reference is empty, so
// PlayCinematicForEvent returns early. The node is taken from the selection at this moment and is
// not updated when the selection changes later.
CombatCinematicsManager::CombatCinematicsManager(const Ref<PanoramaCinematicsManager>& panoManager)
    : m_services(ApplicationState::ServiceInstance()), m_panoManager(panoManager) {
    if (!m_services) return;
    const auto cinematics = m_services->GetProvider<ICinematicService>();
    m_cinematicService = cinematics;
    m_timeProvider = m_services->TryGetServiceProvider<ITimeProvider>();
    if (const auto selection = m_services->TryGetServiceProvider<IEntitySelectionService>()) {
        if (const auto entity = selection->SelectedEntity()) m_spaceNodeData = FindSpaceNodeData(*m_services, entity);
    }
    m_trackId = cinematics->CreateTrack();
}

int64_t CombatCinematicsManager::NowMillis() const {
    return m_timeProvider ? m_timeProvider->NowMillis() : 0;
}

std::pair<Ref<CombatRoundEventDescription>, Ref<CombatCinematicsSceneData>>
CombatCinematicsManager::ChooseSceneForEvent(const CombatRoundEvent& roundEvent) {
    const auto pano = m_panoManager.Lock();
    const auto& config = pano ? pano->CombatCinematicsConfig : nullptr;
    if (!config) return {};
    // A copy, as descriptions without a fitting scene are struck from it during the search and the
    // event must keep its own.
    auto descriptions = roundEvent.Description;
    float total = 0;
    for (const auto& description : descriptions) total += description->Weight;
    while (!descriptions.empty()) {
        // Walks the weights until the draw is used up. With weights 1 and 3 the total is 4; a draw
        // of 2.5 passes the first, leaves 1.5 and picks the second.
        float r = Engine::Random::Range(0.0F, total);
        Ref<CombatRoundEventDescription> picked;
        for (const auto& description : descriptions) {
            if (r <= description->Weight) {
                picked = description;
                break;
            }
            r -= description->Weight;
        }
        // Rounding at the end of the walk: draw again.
        if (!picked) continue;
        if (auto scene = FindSceneForDescription(picked, config->ScenesFor(picked->Verb))) return {picked, scene};
        // No scene fits this description, so it leaves the draw together with its weight. The
        // total must shrink with the list, or later draws would often run past its end.
        RemoveFirst(descriptions, picked);
        total -= picked->Weight;
    }
    return {};
}

Ref<CombatCinematicsSceneData> CombatCinematicsManager::FindSceneForDescription(
    const Ref<CombatRoundEventDescription>& description, const std::vector<Ref<CombatCinematicsSceneData>>& scenes) {
    // The rule data is one object reused for each search. It is filled before the rules run and
    // emptied after them, so it does not keep the event or the node alive between searches.
    m_ruleData->EventDescription = description;
    m_ruleData->SpaceNodeData = m_spaceNodeData;
    const int64_t now = NowMillis();
    std::vector<Ref<CombatCinematicsSceneData>> qualifying;
    float sum = 0;
    for (const auto& scene : scenes) {
        if (!scene || (scene->Rules && !m_evaluator->Evaluate(*scene->Rules, *m_ruleData, m_services.Get()))) continue;
        // With a cooldown of 20,000 ms and a last start at 45,000, the scene is held back at
        // 60,000 and qualifies again from 65,000. The scenes left out add nothing to the sum, so
        // the others share the whole draw.
        if (now - scene->LastTimePlayed < scene->SceneCooldownInMilliseconds) continue;
        qualifying.push_back(scene);
        sum += scene->SceneWeight;
    }
    m_ruleData->EventDescription = nullptr;
    m_ruleData->SpaceNodeData = nullptr;
    float r = Engine::Random::Range(0.0F, sum);
    for (const auto& scene : qualifying) {
        if (r <= scene->SceneWeight) return scene;
        r -= scene->SceneWeight;
    }
    if (qualifying.empty()) return nullptr;
    // Reached when rounding leaves a remainder after the last scene; one of the qualifying scenes
    // is then drawn without regard to weight, so a fitting scene is not lost.
    return qualifying[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(qualifying.size())))];
}

void CombatCinematicsManager::PlayCinematicForEvent(const CombatRoundEvent& roundEvent) {
    const auto [description, scene] = ChooseSceneForEvent(roundEvent);
    const auto service = m_cinematicService.Lock();
    const auto pano = m_panoManager.Lock();
    // The choice above is made even while another cinematic is running, and is dropped here
    // without touching the scene's cooldown.
    if (!scene || m_currentPlayer || !service || !pano || IsDisposed()) return;
    std::vector<CinematicParams::CinematicTimelineSetup> setups;
    for (const auto& setup : scene->Setups) {
        if (setup) setups.push_back({setup->SetupName, setup->TimelineName});
    }
    auto params = Make<CinematicParams>(CINEMATIC_PREFIX + scene->CinematicName, std::move(setups), m_services);
    // The cooldown counts from the start of loading, so a scene whose load fails has to wait as
    // well.
    scene->LastTimePlayed = NowMillis();
    params->AddLoader(pano->GetShipLoader(description, roundEvent.PreviousState, COMBAT_CAMERA_LAYER));
    params->AddLoader(Make<CinematicPoiLoader>(m_spaceNodeData, COMBAT_CAMERA_LAYER, m_services));
    m_currentPlayer = service->CreateCinematic(params);
    // The player is stored and the handler added before Load, so that a load which ends within the
    // call is still handled and finds its player as the current one.
    m_currentPlayer->CinematicLoaded.Add(Bind(this, &CombatCinematicsManager::OnCinematicLoaded));
    m_currentPlayer->Load();
}

void CombatCinematicsManager::OnCinematicLoaded(const Ref<CinematicPlayer>& player) {
    // Holds the manager for the length of the call, since the callbacks and the teardown may drop
    // the last other reference to it.
    const Ref<CombatCinematicsManager> self(this);
    player->CinematicLoaded.Remove(Bind(this, &CombatCinematicsManager::OnCinematicLoaded));
    const auto service = m_cinematicService.Lock();
    const auto pano = m_panoManager.Lock();
    if (player->LoadStatus() != CinematicLoadStatus::Success || !service || !pano || IsDisposed()) {
        player->TeardownCinematic();
        // Frees the manager for the next event. The comparison matters because by now another
        // player may be current, or none after a dispose.
        if (m_currentPlayer == player) m_currentPlayer = nullptr;
        return;
    }
    pano->UpdateCameras(false);
    if (const auto& skybox = pano->SkyboxLoader()) skybox->AttachSkyboxCamera(player->Params()->Scene());
    // Added before playing starts, since only OnPlayFinished turns the panorama's cameras back on
    // and clears the current player.
    player->PlayFinished.Add(Bind(this, &CombatCinematicsManager::OnPlayFinished));
    service->PlayCinematic(player, m_trackId);
}

void CombatCinematicsManager::OnPlayFinished(const Ref<CinematicPlayer>& player) {
    const Ref<CombatCinematicsManager> self(this);
    player->PlayFinished.Remove(Bind(this, &CombatCinematicsManager::OnPlayFinished));
    if (const auto pano = m_panoManager.Lock()) pano->UpdateCameras(true);
    if (m_currentPlayer == player) m_currentPlayer = nullptr;
}

void CombatCinematicsManager::OnDispose() {
    const Ref<CombatCinematicsManager> self(this);
    // The player is taken out first, so that callbacks during the teardown no longer find it as
    // the current one. Both handlers are removed before the skip; otherwise the finish it causes
    // would run OnPlayFinished and switch on cameras that the owner is to restore.
    if (const auto player = std::exchange(m_currentPlayer, nullptr)) {
        player->CinematicLoaded.Remove(Bind(this, &CombatCinematicsManager::OnCinematicLoaded));
        player->PlayFinished.Remove(Bind(this, &CombatCinematicsManager::OnPlayFinished));
        // The skip finishes a playing cinematic through the manager, which tears it down; the teardown below then
        // undoes only what is left, such as a load still running, and counts nothing down twice.
        if (const auto service = std::exchange(m_cinematicService, nullptr).Lock()) service->SkipCinematic(m_trackId);
        player->TeardownCinematic();
    }
    m_cinematicService = nullptr;
}

}  // namespace Brask
