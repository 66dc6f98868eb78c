#pragma once

#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class SceneObject;
}

/// Instantiates its template under its own object at start and whenever it is enabled again, unless the copy made
/// earlier still exists; the template is taken from `Prefab` when the component first wakes.
class LazyPrefabInstantiator final : public Engine::Component {
public:
    static void Describe(Fields<LazyPrefabInstantiator>& fields);

    Ref<Engine::SceneObject> Prefab;

    const Ref<Engine::SceneObject>& Instance() const { return m_instance; }
    /// Makes the copy now if the component has started and has none, as when its template came late.
    void InstantiateIfMissing();

private:
    void OnWake() override;
    void OnStart() override;
    void OnEnable() override;

    Ref<Engine::SceneObject> m_template;
    Ref<Engine::SceneObject> m_instance;
    bool m_started = false;
};

/// Hands the skybox sphere that a scene chose to its lazy instantiator.
class SkyboxChooser final : public Engine::Component {
public:
    static void Describe(Fields<SkyboxChooser>& fields);

    /// Kept for the authoring tools; not read when the game runs.
    String SpherePrefabName;
    Ref<Engine::SceneObject> SphereGo;
    Ref<LazyPrefabInstantiator> Instantiator;

private:
    void OnStart() override;
};

}  // namespace Brask
