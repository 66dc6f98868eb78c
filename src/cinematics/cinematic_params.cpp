/*
 * Builds a cinematic's scene by loading setup scenes one after another and moving the single root
 * of each into a scene named after the cinematic, and runs that loader together with the
 * cinematic's other loaders. CinematicParams::Load starts the loaders, counts their callbacks and
 * reports once the count is full; Setup then activates the scene and finds the directors, and
 * Teardown undoes this. The directors, root objects and timeline setups are parallel arrays, so
 * one index stands for the same setup in all three. A run number, raised when a teardown
 * interrupts a load, tells late results from current ones.
 */
#include "cinematics/cinematic_params.h"

#include <deque>

#include "boot/content/asset_bundle_manager.h"
#include "boot/content/content_errors.h"
#include "boot/content/operations/load_scene_operation.h"
#include "cinematics/cinematic_service.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "engine/animation/playable_director.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"

namespace Brask {

namespace {

// Does nothing without services or without an error handler, so callers need not check for either.
void ReportError(IServiceContext* services, ErrorPriority priority, String description) {
    const auto handler = services ? services->TryGetServiceProvider<IErrorHandlerService>() : nullptr;
    if (handler) handler->HandleError(Make<GenericErrorInfo>(priority, std::move(description), nullptr, true));
}

}  // namespace

// The directors and objects start as one null entry per setup. Their sizes come from the member
// m_timelineSetups, because the parameter has been moved from by then; this relies on that member
// being declared before them.
CinematicsSceneAssetLoader::CinematicsSceneAssetLoader(String cinematicName,
                                                       std::vector<CinematicTimelineSetup> timelineSetups,
                                                       Ref<IServiceContext> services)
    : m_services(std::move(services)),
      m_cinematicName(std::move(cinematicName)),
      m_timelineSetups(std::move(timelineSetups)),
      m_numSetups(static_cast<int>(m_timelineSetups.size())),
      m_directors(m_timelineSetups.size()),
      m_instantiatedObjects(m_timelineSetups.size()) {
    if (m_services) m_cinematicService = m_services->TryGetServiceProvider<ICinematicService>();
}

Ref<Engine::PlayableDirector> CinematicsSceneAssetLoader::FindDirector(const Ref<Engine::SceneObject>& root,
                                                                       const String& timelineName) {
    if (timelineName.IsNullOrEmpty() || !root) return nullptr;
    // For a root with children A and B the queue yields the root, A, B and only then A's children,
    // so a match on B wins over one deeper under A.
    std::deque<Ref<Engine::SceneObject>> queue{root};
    while (!queue.empty()) {
        const auto object = queue.front();
        queue.pop_front();
        for (const auto& director : object->GetComponents<Engine::PlayableDirector>()) {
            if (director->Timeline() && director->Timeline()->Name() == timelineName) return director;
        }
        for (const auto& child : object->Children()) queue.push_back(child);
    }
    return nullptr;
}

void CinematicsSceneAssetLoader::Load(LoadCallback callback) {
    m_loadingCompleteCallback = std::move(callback);
    // Counted before the scene is looked up, so that every way out of Load leaves one track for
    // Teardown to take back.
    if (const auto service = m_cinematicService.Lock()) service->TrackSceneForCinematic(m_cinematicName);
    m_isTracked = true;
    // A loaded scene of this name is reused, and the callback then runs before Load returns. No
    // setup is loaded on this path, so the object entries of a fresh loader stay null and Setup
    // finds no directors for it.
    if (const auto loaded = Engine::Scenes::Find(m_cinematicName); loaded && loaded->IsLoaded()) {
        m_scene = loaded;
        m_loadStatus = CinematicLoadStatus::Success;
        // The callback leaves the member before it runs, so it is called at most once, and what it
        // captured is released afterwards.
        if (auto done = std::exchange(m_loadingCompleteCallback, nullptr)) done(Ref(this));
        return;
    }
    m_scene = Engine::Scenes::Create(m_cinematicName);
    LoadSetup(0);
}

// Loads one setup at a time, each success starting the next. With setups named "A", "" and "B",
// index 0 loads A, its success calls LoadSetup(1), which skips to 2 and loads B, and LoadSetup(3)
// reports success. A list without any named setup succeeds at once with an empty scene.
void CinematicsSceneAssetLoader::LoadSetup(size_t index) {
    while (index < m_timelineSetups.size() && m_timelineSetups[index].SetupName.IsNullOrEmpty()) ++index;
    if (index == m_timelineSetups.size()) return OnSetupScenesLoaded(true);
    const auto bundles = m_services ? m_services->TryGetServiceProvider<IAssetBundleManager>() : nullptr;
    if (!bundles) return OnSetupScenesLoaded(false);
    const String name = m_timelineSetups[index].SetupName;
    // Captured by value, so that the callbacks can compare the run they began in with the one that
    // is current when they fire.
    const int run = m_loadRun;
    // Setups before this index have already been dealt with; Teardown relies on that to know which
    // scenes to unload.
    m_loadingSetup = index;
    try {
        m_loadingOperation = bundles->LoadScene(name, {Engine::LoadSceneMode::Additive, true});
    } catch (const AssetNotFoundException&) {
        // The manager has reported the scene that its manifest lacks; the cinematic fails as at a failed load, rather
        // than leave whoever waits on it waiting.
        return OnSetupScenesLoaded(false);
    }
    m_loadingOperation->OnSuccess([self = Ref(this), index, run, name](const auto&) {
        // The chain ends here for a load that was given up: the scene just brought is unloaded and
        // no further setup is requested.
        if (run != self->m_loadRun) return self->UnloadSetupScene(name);
        self->LoadSetup(index + 1);
    });
    m_loadingOperation->OnFailure([self = Ref(this), name, run](const auto&, const Ref<OperationException>& exception) {
        // A load given up has no one left to tell.
        if (run != self->m_loadRun) return;
        if (const auto handler = self->m_services->TryGetServiceProvider<IErrorHandlerService>()) {
            RaiseDlcError(handler, exception, String("Failed to load scene ") + name);
        }
        self->OnSetupScenesLoaded(false);
    });
}

// Success and failure both end here, and both run the callback, because CinematicParams waits for
// each loader to answer and reads the outcome from the status.
void CinematicsSceneAssetLoader::OnSetupScenesLoaded(bool success) {
    // Cleared before the callback runs, so that a teardown made from inside it does not take the
    // load for one still under way.
    m_loadingOperation = nullptr;
    const auto bundles = m_services ? m_services->TryGetServiceProvider<IAssetBundleManager>() : nullptr;
    if (!success) {
        m_loadStatus = CinematicLoadStatus::Failed;
        ReportError(m_services.Get(), ErrorPriority::DlcOperation,
                    String("Failed to load cinematic setup ") + m_cinematicName);
    } else {
        m_loadStatus = CinematicLoadStatus::Success;
        for (size_t i = 0; i < m_timelineSetups.size(); ++i) {
            const auto setup = Engine::Scenes::Find(m_timelineSetups[i].SetupName);
            // Setups without a name, which LoadSetup skipped, have no scene to take over and keep
            // a null object.
            if (!setup) continue;
            // A cinematic torn down while it loaded keeps nothing of it.
            if (setup->Roots().size() == 1 && m_isTracked) {
                // A setup scene with no root or with several is not taken, and its entry stays
                // null. The root has to move before the unload below, which would otherwise take
                // the object away with its scene.
                m_instantiatedObjects[i] = setup->Roots().front();
                m_instantiatedObjects[i]->MoveToScene(m_scene);
            }
            if (bundles) bundles->UnloadScene(setup->Name());
        }
    }
    if (auto done = std::exchange(m_loadingCompleteCallback, nullptr)) done(Ref(this));
}

// Ignores an empty name and a scene that is not loaded, so Teardown can pass each earlier setup
// without sorting out the nameless ones.
void CinematicsSceneAssetLoader::UnloadSetupScene(const String& name) {
    const auto bundles = m_services ? m_services->TryGetServiceProvider<IAssetBundleManager>() : nullptr;
    if (bundles && !name.IsNullOrEmpty() && Engine::Scenes::Find(name)) bundles->UnloadScene(name);
}

// Leaves both arguments unused, since this loader holds the scene that the other loaders are
// handed.
void CinematicsSceneAssetLoader::Setup(const Ref<Engine::Scene>&, const Ref<ICinematicParams>&) {
    if (m_scene && m_scene->IsLoaded()) Engine::Scenes::SetActive(m_scene);
    for (const auto& object : m_instantiatedObjects) {
        if (object && !object->ActiveSelf()) object->SetActive(true);
    }
    ResolveDirectors();
}

// A setup without an object is passed over and keeps its entry, which is null after construction
// or ClearDirectors.
void CinematicsSceneAssetLoader::ResolveDirectors() {
    for (size_t i = 0; i < m_timelineSetups.size(); ++i) {
        if (const auto& object = m_instantiatedObjects[i]) {
            m_directors[i] = FindDirector(object, m_timelineSetups[i].TimelineName);
        }
    }
}

// Entries are set to null rather than erased, so indexes still match the setups. Users of
// Directors() must therefore skip null entries, as CinematicPlayer does.
void CinematicsSceneAssetLoader::ClearDirectors() {
    for (auto& director : m_directors) {
        // Rewound, so that a timeline bound again later starts from its beginning.
        if (director) director->Stop();
        director = nullptr;
    }
}

void CinematicsSceneAssetLoader::UpdateTimelines(const std::vector<String>& timelines) {
    // With three setups, a list of two names is refused here before anything has changed.
    if (static_cast<int>(timelines.size()) != m_numSetups) {
        // Binding only some of the setups would leave the rest on the old state's timelines.
        ReportError(m_services.Get(), ErrorPriority::Fatal, String("Unable to update Timlines ") + m_cinematicName);
        return;
    }
    // The names are stored first because ResolveDirectors reads them. An empty name is allowed and
    // leaves that setup without a director.
    for (size_t i = 0; i < timelines.size(); ++i) m_timelineSetups[i].TimelineName = timelines[i];
    ClearDirectors();
    ResolveDirectors();
}

void CinematicsSceneAssetLoader::Teardown() {
    ClearDirectors();
    for (const auto& object : m_instantiatedObjects) {
        if (object && object->ActiveSelf()) object->SetActive(false);
    }
    // Several teardowns may follow one load (a skip, then the owner's own); only the first counts the scene down.
    // A load given up lets go of whoever waits on it: the cinematic's params, which hold this loader in turn.
    m_loadingCompleteCallback = nullptr;
    if (!std::exchange(m_isTracked, false)) return;
    if (std::exchange(m_loadingOperation, nullptr)) {
        // The engine finishes a scene load that has begun whatever its operation is told, so the load runs on to its
        // end: the setup scenes that it brought already go now, and the one on its way goes as it arrives.
        ++m_loadRun;
        // With m_loadingSetup at 2, scenes 0 and 1 are unloaded here. Scene 2 is left to its own
        // success callback, which sees the raised run number, and later ones were never requested.
        for (size_t i = 0; i < m_loadingSetup; ++i) UnloadSetupScene(m_timelineSetups[i].SetupName);
    }
    const auto service = m_cinematicService.Lock();
    if (service) service->UnTrackSceneForCinematic(m_cinematicName);
    // The count is read after this loader's own track is removed, so zero means that no other user
    // remains. Without the service there is no count to ask, and the scene is unloaded directly.
    if ((!service || service->SceneCountForCinematic(m_cinematicName) == 0) && m_scene && m_scene->IsLoaded()) {
        Engine::Scenes::UnloadAsync(m_scene);
    }
}

CinematicParams::CinematicParams(String cinematicName, std::vector<CinematicTimelineSetup> timelineSetups)
    : CinematicParams(std::move(cinematicName), std::move(timelineSetups), IServiceContext::Instance()) {}

CinematicParams::CinematicParams(String cinematicName, std::vector<CinematicTimelineSetup> timelineSetups,
                                 Ref<IServiceContext> services)
    : m_cinematicName(cinematicName),
      m_sceneLoader(
          Make<CinematicsSceneAssetLoader>(std::move(cinematicName), std::move(timelineSetups), std::move(services))) {
    // Being first in the list makes the scene loader the first to be set up and the last to be
    // torn down, around the loaders that bring content into its scene.
    m_cinematicLoaders.push_back(m_sceneLoader);
}

// Success, Loading, Failed gives Failed, and the loop stops there so that nothing later can hide
// it. Success followed by NotStarted stays Success, and a later Success does not clear an earlier
// Loading.
CinematicLoadStatus CinematicParams::LoadStatus() const {
    if (m_cinematicLoaders.empty()) return CinematicLoadStatus::NotStarted;
    CinematicLoadStatus status = m_cinematicLoaders.front()->LoadStatus();
    for (size_t i = 1; i < m_cinematicLoaders.size() && status != CinematicLoadStatus::Failed; ++i) {
        const auto next = m_cinematicLoaders[i]->LoadStatus();
        if (next == CinematicLoadStatus::Loading || next == CinematicLoadStatus::Failed) status = next;
    }
    return status;
}

void CinematicParams::Load(LoadCallback callback) {
    m_loadCallback = std::move(callback);
    // Reset before any loader starts, because a loader may call back from within its own Load.
    m_numLoaded = 0;
    // Walks a copy, so that a callback which adds a loader to the list cannot invalidate the
    // iteration.
    const auto loaders = m_cinematicLoaders;
    for (const auto& loader : loaders) {
        loader->Load([self = Ref(this)](const Ref<ICinematicLoader>&) { self->OnLoaderLoaded(); });
    }
}

// With three loaders, the first two calls return and the third reports. A loader that fails must
// still call back, as the scene loader does, or the count never fills up.
void CinematicParams::OnLoaderLoaded() {
    if (++m_numLoaded != static_cast<int>(m_cinematicLoaders.size())) return;
    if (auto done = std::exchange(m_loadCallback, nullptr)) done(Ref(this));
}

// Load has to come first, since the scene loader has no scene to pass on until then.
void CinematicParams::Setup() {
    const auto scene = Scene();
    for (const auto& loader : m_cinematicLoaders) loader->Setup(scene, Ref(this));
}

void CinematicParams::Teardown() {
    // A cinematic torn down while it loads is never reported loaded: whoever waited on it, such as its player, which
    // holds these params, is let go.
    m_loadCallback = nullptr;
    for (auto loader = m_cinematicLoaders.rbegin(); loader != m_cinematicLoaders.rend(); ++loader)
        (*loader)->Teardown();
}

}  // namespace Brask
