#pragma once

#include <cstdint>

#include "cinematics/cinematic_player.h"
#include "core/containers.h"
#include "engine/scene/component.h"

namespace Brask {

class ICinematicService;

/// Plays cinematic players on numbered tracks, one at a time per track, from a queue. Authored content places the
/// one instance in a scene; while it lives it is registered with the cinematic service, through which everything that
/// is not a scene component reaches it.
class CinematicsManager final : public Engine::Component {
public:
    using PlayerEvent = CinematicPlayer::PlayerEvent;

    struct CinematicTrack {
        uint32_t Id = 0;
        /// Played from the front.
        std::vector<Ref<CinematicPlayer>> CinematicPlayers;
        Ref<CinematicPlayer> CurrentCinematic;

        bool IsTrackPlaying() const { return CurrentCinematic != nullptr; }
    };

    static void Describe(Fields<CinematicsManager>& fields);

    PlayerEvent CinematicStarted;
    PlayerEvent CinematicEnded;

    /// 0 first, then 1, 2 and so on.
    uint32_t CreateTrack();
    /// Resumes the track's current player if it is that one and paused; else queues it. Unknown tracks are ignored.
    void PlayCinematic(const Ref<CinematicPlayer>& player, uint32_t trackId);
    /// Only the track's current player can be paused.
    void PauseCinematics(const Ref<CinematicPlayer>& player, uint32_t trackId);
    void SkipCurrentCinematic(uint32_t trackId);
    /// Empties every queue and finishes every current player.
    void CancelAllCinematics();
    bool IsCimematicPlaying() const;

private:
    void OnWake() override;
    void OnLateFrame() override;
    void OnDestroy() override;

    void PlayNextCinematic(uint32_t trackId);
    void CinematicPlayerPlayFinished(const Ref<CinematicPlayer>& player);

    Map<uint32_t, CinematicTrack> m_tracks;
    WeakRef<ICinematicService> m_cinematicService;
    uint32_t m_trackId = 0;
};

}  // namespace Brask
