/*
 * Turns the cinematics manager's calls into commands on the directors of its params, and raises
 * events as loading, playing and finishing happen. The end of play is not signalled by the
 * directors: Update polls them and reads it from their paused state.
 */
#include "cinematics/cinematic_player.h"

#include <algorithm>

#include "cinematics/cinematics_manager.h"
#include "core/error.h"
#include "engine/animation/playable_director.h"

namespace Brask {

CinematicPlayer::CinematicPlayer(Ref<ICinematicParams> params) : m_params(std::move(params)) {}

void CinematicPlayer::Load() {
    m_params->Load([self = Ref(this)](const Ref<ICinematicParams>&) { self->CinematicLoaded.Raise(self); });
}

void CinematicPlayer::CheckAccessor(const Ref<Object>& accessor, const char* message) {
    if (!accessor.Is<CinematicsManager>()) throw ArgumentError(message);
}

void CinematicPlayer::Play(const Ref<Object>& accessor) {
    CheckAccessor(accessor, "Only the CinematicManager should be playing a cinematic.");
    const Ref<CinematicPlayer> self(this);
    // A load that failed or has not ended counts as finished at once, so a listener on
    // PlayFinished is still answered; PlayStarted is not raised.
    if (LoadStatus() != CinematicLoadStatus::Success) return PlayFinished.Raise(self);
    // A paused cinematic is still set up, so its directors are played on without a new set-up.
    if (!m_isPaused) m_params->Setup();
    PlayDirectors();
    PlayStarted.Raise(self);
}

void CinematicPlayer::Pause(const Ref<Object>& accessor) {
    CheckAccessor(accessor, "Only the CinematicManager should be pausing a cinematic.");
    if (m_isPaused) return;
    PauseDirectors();
    m_isPaused = true;
}

void CinematicPlayer::Resume(const Ref<Object>& accessor) {
    CheckAccessor(accessor, "Only the CinematicManager should be resuming a cinematic.");
    if (!m_isPaused) return;
    PlayDirectors();
    m_isPaused = false;
}

void CinematicPlayer::Update(const Ref<Object>& accessor) {
    CheckAccessor(accessor, "Only the CinematicManager should be updating a cinematic player.");
    if (AreDirectorsPlaying() || m_isPaused) return;
    // Without a PlayFinished listener no one would be told of the end, so even a PlayOnce
    // cinematic is played again.
    if (!PlayFinished.HasListeners() || PlayType == PlaybackType::Loop) return PlayDirectors();
    PlayFinished.Raise(Ref(this));
}

// One paused director is enough to make this false, even if two others still run. Null entries do
// not count.
bool CinematicPlayer::AreDirectorsPlaying() const {
    return std::ranges::none_of(m_params->Directors(), [](const auto& director) {
        return director && director->State() == Engine::PlayableDirector::PlayState::Paused;
    });
}

void CinematicPlayer::PlayDirectors() {
    for (const auto& director : m_params->Directors()) {
        if (!director) continue;
        director->SetEnabled(true);
        director->Play();
    }
}

void CinematicPlayer::PauseDirectors() {
    for (const auto& director : m_params->Directors()) {
        if (!director) continue;
        director->Pause();
        director->SetEnabled(false);
    }
}

}  // namespace Brask
