#pragma once

#include <cstdint>

#include "cinematics/cinematic_player.h"
#include "core/containers.h"

namespace Brask {

class CinematicsManager;

/// The way to the scene's cinematics manager for code that is not a scene component, and two small registries that
/// outlive single players: how many players use each cinematic scene, and the last camera that each camera chooser
/// took in each scene. Registered for the life of the application state; main thread only.
class ICinematicService : public virtual Object {
public:
    using PlayerEvent = CinematicPlayer::PlayerEvent;

    PlayerEvent CinematicStarted;
    PlayerEvent CinematicEnded;

    /// False without a manager.
    virtual bool IsCinematicPlaying() const = 0;
    /// A new player that plays once; needs no manager.
    virtual Ref<CinematicPlayer> CreateCinematic(const Ref<ICinematicParams>& params) = 0;
    // These two throw `NullReferenceError` without a manager.
    virtual void PlayCinematic(const Ref<CinematicPlayer>& player, uint32_t trackId) = 0;
    virtual void PauseCinematic(const Ref<CinematicPlayer>& player, uint32_t trackId) = 0;
    // These two do nothing without a manager.
    virtual void SkipCinematic(uint32_t trackId) = 0;
    virtual void CancelAllCinematics() = 0;
    /// Throws `InvalidOperationError` without a manager.
    virtual uint32_t CreateTrack() = 0;

    virtual void TrackSceneForCinematic(const String& sceneName) = 0;
    /// Forgets the scene at a count of 0; an absent name is ignored.
    virtual void UnTrackSceneForCinematic(const String& sceneName) = 0;
    virtual int SceneCountForCinematic(const String& sceneName) const = 0;
    virtual void TrackCameraForScene(const String& sceneName, const String& cameraName, const String& chooserName) = 0;
    /// Empty when none was recorded.
    virtual String GetLastCameraForScene(const String& sceneName, const String& chooserName) const = 0;

    /// Throws `ArgumentError` while another live manager is registered.
    virtual void RegisterManager(const Ref<CinematicsManager>& manager) = 0;
    /// Throws `ArgumentError` for any but the registered manager.
    virtual void UnregisterManager(const Ref<CinematicsManager>& manager) = 0;
};

class CinematicService final : public ICinematicService {
public:
    bool IsCinematicPlaying() const override;
    Ref<CinematicPlayer> CreateCinematic(const Ref<ICinematicParams>& params) override;
    void PlayCinematic(const Ref<CinematicPlayer>& player, uint32_t trackId) override;
    void PauseCinematic(const Ref<CinematicPlayer>& player, uint32_t trackId) override;
    void SkipCinematic(uint32_t trackId) override;
    void CancelAllCinematics() override;
    uint32_t CreateTrack() override;

    void TrackSceneForCinematic(const String& sceneName) override;
    void UnTrackSceneForCinematic(const String& sceneName) override;
    int SceneCountForCinematic(const String& sceneName) const override;
    void TrackCameraForScene(const String& sceneName, const String& cameraName, const String& chooserName) override;
    String GetLastCameraForScene(const String& sceneName, const String& chooserName) const override;

    void RegisterManager(const Ref<CinematicsManager>& manager) override;
    void UnregisterManager(const Ref<CinematicsManager>& manager) override;

private:
    /// Null once the manager's scene object is gone.
    Ref<CinematicsManager> Manager() const;
    Ref<CinematicsManager> RequireManager() const;
    void OnCinematicStarted(const Ref<CinematicPlayer>& player) { CinematicStarted.Raise(player); }
    void OnCinematicEnded(const Ref<CinematicPlayer>& player) { CinematicEnded.Raise(player); }

    WeakRef<CinematicsManager> m_cinematicsManager;
    Map<String, int> m_cinematicSceneCounts;
    Map<String, Map<String, String>> m_cinematicCameras;
};

}  // namespace Brask
