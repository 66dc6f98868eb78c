/*
 * Forwards play, pause, skip and cancel requests to the registered cinematics manager and passes
 * that manager's started and ended events on to the service's own listeners. The manager is held
 * weakly and looked up afresh for each request, so it can be replaced while listeners stay
 * subscribed here. The scene counts and last cameras live in the service's own maps and work
 * without a manager.
 */
#include "cinematics/cinematic_service.h"

#include "cinematics/cinematics_manager.h"
#include "core/error.h"

namespace Brask {

Ref<CinematicsManager> CinematicService::Manager() const {
    auto manager = m_cinematicsManager.Lock();
    // Both tests are needed: the weak reference still locks while anything holds the manager, even
    // after its scene object was destroyed.
    return manager && !manager->IsDestroyed() ? manager : nullptr;
}

Ref<CinematicsManager> CinematicService::RequireManager() const {
    auto manager = Manager();
    if (!manager) throw NullReferenceError("Cinematic Manager is null.  Unable to play cinematic");
    return manager;
}

bool CinematicService::IsCinematicPlaying() const {
    const auto manager = Manager();
    return manager && manager->IsCimematicPlaying();
}

Ref<CinematicPlayer> CinematicService::CreateCinematic(const Ref<ICinematicParams>& params) {
    return Make<CinematicPlayer>(params);
}

void CinematicService::PlayCinematic(const Ref<CinematicPlayer>& player, uint32_t trackId) {
    RequireManager()->PlayCinematic(player, trackId);
}

void CinematicService::PauseCinematic(const Ref<CinematicPlayer>& player, uint32_t trackId) {
    RequireManager()->PauseCinematics(player, trackId);
}

void CinematicService::SkipCinematic(uint32_t trackId) {
    if (const auto manager = Manager()) manager->SkipCurrentCinematic(trackId);
}

void CinematicService::CancelAllCinematics() {
    if (const auto manager = Manager()) manager->CancelAllCinematics();
}

uint32_t CinematicService::CreateTrack() {
    const auto manager = Manager();
    if (!manager) throw InvalidOperationError("Unable to create track.  Cinematics manager does not exist.");
    return manager->CreateTrack();
}

void CinematicService::TrackSceneForCinematic(const String& sceneName) {
    ++m_cinematicSceneCounts.GetOrAdd(sceneName);
}

void CinematicService::UnTrackSceneForCinematic(const String& sceneName) {
    int* count = m_cinematicSceneCounts.Find(sceneName);
    // The entry goes with its last user: after two tracks, the first untrack leaves 1 and the
    // second removes the name.
    if (count && --*count <= 0) m_cinematicSceneCounts.Remove(sceneName);
}

int CinematicService::SceneCountForCinematic(const String& sceneName) const {
    return m_cinematicSceneCounts.GetOrDefault(sceneName, 0);
}

void CinematicService::TrackCameraForScene(const String& sceneName, const String& cameraName,
                                           const String& chooserName) {
    m_cinematicCameras.GetOrAdd(sceneName).Set(chooserName, cameraName);
}

String CinematicService::GetLastCameraForScene(const String& sceneName, const String& chooserName) const {
    // Looks up the scene first and the chooser within it, using Find for both so that a query adds
    // no entries.
    const auto* cameras = m_cinematicCameras.Find(sceneName);
    const String* camera = cameras ? cameras->Find(chooserName) : nullptr;
    return camera ? *camera : String("");
}

void CinematicService::RegisterManager(const Ref<CinematicsManager>& manager) {
    // A destroyed manager does not count here, so the next scene's manager can take its place.
    if (Manager()) throw ArgumentError("Unable to regiseter new Cinematics Manager when one is already registerd");
    m_cinematicsManager = manager;
    manager->CinematicStarted.Add(Bind(this, &CinematicService::OnCinematicStarted));
    manager->CinematicEnded.Add(Bind(this, &CinematicService::OnCinematicEnded));
}

void CinematicService::UnregisterManager(const Ref<CinematicsManager>& manager) {
    // Compares the raw weak reference, not Manager(), because a manager unregisters from its
    // OnDestroy, when Manager() may already report it as gone.
    if (m_cinematicsManager.Lock() != manager) {
        throw ArgumentError("Trying to unregiseter Cinematics Manager that is not the currently registerd manger.");
    }
    manager->CinematicEnded.Remove(Bind(this, &CinematicService::OnCinematicEnded));
    manager->CinematicStarted.Remove(Bind(this, &CinematicService::OnCinematicStarted));
    m_cinematicsManager = nullptr;
}

}  // namespace Brask
