#pragma once

#include "cinematics/i_cinematic_params.h"
#include "core/fields.h"

namespace Brask {

class ICinematicService;
class LoadSceneOperation;
class IServiceContext;

namespace Engine {
class SceneObject;
}

/// Builds a cinematic's own scene from small setup scenes, each with one root object, and finds in each root the
/// director that plays the timeline named for that setup. A scene that is loaded already is shared: the cinematic
/// service counts its users, and the last teardown unloads it.
class CinematicsSceneAssetLoader final : public ICinematicLoader {
public:
    /// A setup scene and the timeline to play in it; no timeline means no director.
    struct CinematicTimelineSetup {
        String SetupName;
        String TimelineName;
    };
    CinematicsSceneAssetLoader(String cinematicName, std::vector<CinematicTimelineSetup> timelineSetups,
                               Ref<IServiceContext> services);

    CinematicLoadStatus LoadStatus() const override { return m_loadStatus; }
    void Load(LoadCallback callback) override;
    void Setup(const Ref<Engine::Scene>& scene, const Ref<ICinematicParams>& params) override;
    void Teardown() override;

    const std::vector<Ref<Engine::PlayableDirector>>& Directors() const { return m_directors; }
    const std::vector<CinematicTimelineSetup>& TimelineSetups() const { return m_timelineSetups; }
    const Ref<Engine::Scene>& Scene() const { return m_scene; }
    /// Binds new timelines, one name per setup, without loading anything.
    void UpdateTimelines(const std::vector<String>& timelines);
    /// The director of a setup's object that plays the named timeline: breadth first from the object itself, the
    /// first whose timeline has that name; none for no name.
    static Ref<Engine::PlayableDirector> FindDirector(const Ref<Engine::SceneObject>& root, const String& timelineName);

private:
    void LoadSetup(size_t index);
    void OnSetupScenesLoaded(bool success);
    /// Unloads a setup scene that is loaded, through the content bundles.
    void UnloadSetupScene(const String& name);
    void ResolveDirectors();
    void ClearDirectors();

    CinematicLoadStatus m_loadStatus = CinematicLoadStatus::NotStarted;
    Ref<IServiceContext> m_services;
    LoadCallback m_loadingCompleteCallback;
    String m_cinematicName;
    WeakRef<ICinematicService> m_cinematicService;
    std::vector<CinematicTimelineSetup> m_timelineSetups;
    int m_numSetups = 0;
    std::vector<Ref<Engine::PlayableDirector>> m_directors;
    std::vector<Ref<Engine::SceneObject>> m_instantiatedObjects;
    Ref<Engine::Scene> m_scene;
    /// Set from load to teardown, so that one load is counted down and unloaded once.
    bool m_isTracked = false;
    Ref<LoadSceneOperation> m_loadingOperation;
    /// The setup whose scene is on its way, and which load it belongs to: a load that a teardown gave up still ends in
    /// the engine, and what it brings then is unloaded rather than taken.
    size_t m_loadingSetup = 0;
    int m_loadRun = 0;
};

/// A cinematic: its scene and the loaders that bring content into it, loaded together and set up in order.
class CinematicParams final : public ICinematicParams {
public:
    using CinematicTimelineSetup = CinematicsSceneAssetLoader::CinematicTimelineSetup;

    CinematicParams(String cinematicName, std::vector<CinematicTimelineSetup> timelineSetups);
    CinematicParams(String cinematicName, std::vector<CinematicTimelineSetup> timelineSetups,
                    Ref<IServiceContext> services);

    const std::vector<Ref<Engine::PlayableDirector>>& Directors() const override { return m_sceneLoader->Directors(); }
    /// The first loader's status, replaced by any later one that is loading or failed.
    CinematicLoadStatus LoadStatus() const override;
    String CinematicName() const override { return m_cinematicName; }
    Ref<Engine::Scene> Scene() const override { return m_sceneLoader->Scene(); }
    void AddLoader(const Ref<ICinematicLoader>& loader) override { m_cinematicLoaders.push_back(loader); }
    void Load(LoadCallback callback) override;
    void Setup() override;
    /// In reverse order, the scene last.
    void Teardown() override;
    void UpdateTimelines(const std::vector<String>& names) { m_sceneLoader->UpdateTimelines(names); }

private:
    void OnLoaderLoaded();

    String m_cinematicName;
    std::vector<Ref<ICinematicLoader>> m_cinematicLoaders;
    int m_numLoaded = 0;
    LoadCallback m_loadCallback;
    Ref<CinematicsSceneAssetLoader> m_sceneLoader;
};

}  // namespace Brask
