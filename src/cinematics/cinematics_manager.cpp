/*
 * Runs cinematics on numbered tracks, each with one current player and a queue behind it.
 * PlayCinematic queues a player and PlayNextCinematic starts it once the track is free;
 * OnLateFrame then updates the current players. Finishing, skipping and cancelling all go through
 * CinematicPlayerPlayFinished, which tears the player down and starts the next one.
 */
#include "cinematics/cinematics_manager.h"

#include "cinematics/cinematic_service.h"
#include "core/engine_log.h"
#include "foundation/service_context.h"

namespace Brask {

void CinematicsManager::Describe(Fields<CinematicsManager>& fields) {
    fields.Base<Engine::Component>();
}

void CinematicsManager::OnWake() {
    // Without the application's services (a preview, a tool) there is nothing to register with.
    const auto& services = IServiceContext::Instance();
    const auto service = services ? services->TryGetServiceProvider<ICinematicService>() : nullptr;
    if (!service) return;
    m_cinematicService = service;
    service->RegisterManager(Ref(this));
}

void CinematicsManager::OnDestroy() {
    // Unregistering comes first, so the ended events raised by the cancelling below no longer pass
    // through the service.
    if (const auto service = m_cinematicService.Lock()) service->UnregisterManager(Ref(this));
    CancelAllCinematics();
}

uint32_t CinematicsManager::CreateTrack() {
    const uint32_t id = m_trackId++;
    m_tracks.Add(id, CinematicTrack{.Id = id});
    return id;
}

void CinematicsManager::PlayCinematic(const Ref<CinematicPlayer>& player, uint32_t trackId) {
    CinematicTrack* track = m_tracks.Find(trackId);
    if (!track) return;
    // Only the paused current player resumes; in other cases the player joins the queue, so with A
    // playing, B waits until A ends.
    if (track->CurrentCinematic == player && player->IsPaused()) return player->Resume(Ref(this));
    track->CinematicPlayers.push_back(player);
    PlayNextCinematic(trackId);
}

void CinematicsManager::PauseCinematics(const Ref<CinematicPlayer>& player, uint32_t trackId) {
    const CinematicTrack* track = m_tracks.Find(trackId);
    if (track && track->CurrentCinematic == player) player->Pause(Ref(this));
}

void CinematicsManager::SkipCurrentCinematic(uint32_t trackId) {
    const CinematicTrack* track = m_tracks.Find(trackId);
    if (track && track->CurrentCinematic) CinematicPlayerPlayFinished(track->CurrentCinematic);
}

void CinematicsManager::CancelAllCinematics() {
    for (const uint32_t id : m_tracks.Keys()) {
        CinematicTrack* track = m_tracks.Find(id);
        // The queue is emptied before the current player is finished, because finishing would
        // otherwise start the next one.
        track->CinematicPlayers.clear();
        if (const auto current = track->CurrentCinematic) CinematicPlayerPlayFinished(current);
    }
}

bool CinematicsManager::IsCimematicPlaying() const {
    return std::ranges::any_of(m_tracks, [](const auto& entry) { return entry.second.IsTrackPlaying(); });
}

void CinematicsManager::PlayNextCinematic(uint32_t trackId) {
    CinematicTrack* track = m_tracks.Find(trackId);
    if (!track || track->CurrentCinematic || track->CinematicPlayers.empty()) return;
    const auto player = track->CinematicPlayers.front();
    track->CinematicPlayers.erase(track->CinematicPlayers.begin());
    // Set before Play, so that a player finishing inside that call is still found on its track.
    track->CurrentCinematic = player;
    player->PlayFinished.Add(Bind(this, &CinematicsManager::CinematicPlayerPlayFinished));
    CinematicStarted.Raise(player);
    player->Play(Ref(this));
}

void CinematicsManager::CinematicPlayerPlayFinished(const Ref<CinematicPlayer>& player) {
    const Ref<CinematicsManager> self(this);
    // Unhooked first, so a PlayFinished raised while pausing or tearing down does not come back
    // here.
    player->PlayFinished.Remove(Bind(this, &CinematicsManager::CinematicPlayerPlayFinished));
    player->Pause(self);
    player->TeardownCinematic();
    for (const uint32_t id : m_tracks.Keys()) {
        CinematicTrack* track = m_tracks.Find(id);
        if (track->CurrentCinematic != player) continue;
        CinematicEnded.Raise(player);
        // Listeners of CinematicEnded run while the player is still current; the slot must be
        // cleared before PlayNextCinematic, which does nothing on an occupied track.
        track->CurrentCinematic = nullptr;
        PlayNextCinematic(id);
    }
}

void CinematicsManager::OnLateFrame() {
    const Ref<CinematicsManager> self(this);
    for (const uint32_t id : m_tracks.Keys()) {
        const CinematicTrack* track = m_tracks.Find(id);
        // The local reference keeps the player alive if its own update finishes it and clears the
        // track.
        if (const auto current = track ? track->CurrentCinematic : nullptr) {
            CatchAndLog("a cinematic", [&] { current->Update(self); });
        }
    }
}

}  // namespace Brask
