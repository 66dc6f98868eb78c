#pragma once

#include "engine/scene/scene.h"

namespace Brask::Engine {

/// Owns every scene and so every scene object. Internal to the engine; the game uses `Scenes`.
class World {
public:
    static World& Instance();

    World();
    /// Frees what is left without running hooks. An orderly stop calls `DestroyAll` first.
    ~World();

    const std::vector<Ref<Scene>>& Loaded() const { return m_loaded; }
    const Ref<Scene>& Persistent() const { return m_persistent; }
    const Ref<Scene>& Templates() const { return m_templates; }
    const Ref<Scene>& Active();
    bool SetActive(const Ref<Scene>& scene);
    Ref<Scene> Create(String name);
    Ref<Scene> Load(const SceneDocument& document, LoadSceneMode mode);
    void Unload(const Ref<Scene>& scene);
    Ref<SceneOperation> Enqueue(Delegate<Ref<Scene>()> work);
    void RunOperations();

    void BroadcastFocus(bool focused);
    void BroadcastPause(bool paused);
    void BroadcastQuit();
    void DestroyAll();

    Event<const Ref<Scene>&, LoadSceneMode> SceneLoaded;

private:
    template <class... Hook>
    void Broadcast(Hook... hook);
    static void DestroyRoots(Scene& scene);

    std::vector<Ref<Scene>> m_loaded;
    Ref<Scene> m_active;
    Ref<Scene> m_persistent = Make<Scene>("Persistent");
    Ref<Scene> m_templates = Make<Scene>("Templates");
    std::vector<Ref<SceneOperation>> m_operations;
};

}  // namespace Brask::Engine
