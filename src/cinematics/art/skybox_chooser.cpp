#include "cinematics/art/skybox_chooser.h"

#include "engine/scene/scene_object.h"

namespace Brask {

void LazyPrefabInstantiator::Describe(Fields<LazyPrefabInstantiator>& fields) {
    fields.Base<Engine::Component>().Add("Prefab", &LazyPrefabInstantiator::Prefab);
}

void LazyPrefabInstantiator::OnWake() {
    m_template = Prefab;
}

void LazyPrefabInstantiator::OnStart() {
    m_started = true;
    InstantiateIfMissing();
}

void LazyPrefabInstantiator::OnEnable() {
    // The first enable comes before the start, which makes the copy.
    if (m_started) InstantiateIfMissing();
}

void LazyPrefabInstantiator::InstantiateIfMissing() {
    if (m_instance || !m_started || !IsActiveAndEnabled()) return;
    // A template handed over after waking, as the skybox chooser does at its start, is taken too.
    if (!m_template) m_template = Prefab;
    if (!m_template) return;
    m_instance = Engine::Instantiate(m_template, GetSceneObject());
}

void SkyboxChooser::Describe(Fields<SkyboxChooser>& fields) {
    fields.Base<Engine::Component>()
        .Add("SpherePrefabName", &SkyboxChooser::SpherePrefabName)
        .Add("SphereGo", &SkyboxChooser::SphereGo)
        .Add("Instantiator", &SkyboxChooser::Instantiator);
}

void SkyboxChooser::OnStart() {
    if (!Instantiator) return;
    Instantiator->Prefab = SphereGo;
    // An instantiator that started first, with no template yet, makes its copy now.
    Instantiator->InstantiateIfMissing();
}

}  // namespace Brask
