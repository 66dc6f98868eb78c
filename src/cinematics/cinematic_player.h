#pragma once

#include "cinematics/i_cinematic_params.h"
#include "core/delegate.h"

namespace Brask {

class CinematicsManager;

/// A loadable, playable bundle of timeline directors. Only the `CinematicsManager` plays, pauses, resumes and updates
/// it, on one of its tracks. A finished player stays paused, so it is not played a second time.
class CinematicPlayer final : public Object {
public:
    BRASK_NESTED_ENUM(PlaybackType, PlayOnce, Loop);
    using PlayerEvent = Event<const Ref<CinematicPlayer>&>;

    explicit CinematicPlayer(Ref<ICinematicParams> params);

    PlayerEvent CinematicLoaded;
    PlayerEvent PlayFinished;
    PlayerEvent PlayStarted;

    PlaybackType PlayType = PlaybackType::PlayOnce;

    const Ref<ICinematicParams>& Params() const { return m_params; }
    CinematicLoadStatus LoadStatus() const { return m_params->LoadStatus(); }
    bool IsPaused() const { return m_isPaused; }

    /// Raises `CinematicLoaded` once the params have loaded, whatever the outcome.
    void Load();
    void TeardownCinematic() { m_params->Teardown(); }

    // The accessor must be the manager; anything else throws `ArgumentError`.
    void Play(const Ref<Object>& accessor);
    void Pause(const Ref<Object>& accessor);
    void Resume(const Ref<Object>& accessor);
    /// Once a late frame while current: restarts a looping cinematic whose directors stopped, or finishes.
    void Update(const Ref<Object>& accessor);

private:
    static void CheckAccessor(const Ref<Object>& accessor, const char* message);
    /// True unless some director is paused; so a player without directors never ends by itself.
    bool AreDirectorsPlaying() const;
    void PlayDirectors();
    void PauseDirectors();

    Ref<ICinematicParams> m_params;
    bool m_isPaused = false;
};

}  // namespace Brask
