#include "engine/scene/scene.h"

#include "engine/scene/world.h"

namespace Brask::Engine {

void SceneLighting::Describe(Fields<SceneLighting>& fields) {
    fields.Add("Ambient", &SceneLighting::Ambient)
        .Add("AmbientColor", &SceneLighting::AmbientColor)
        .Add("AmbientGroundColor", &SceneLighting::AmbientGroundColor)
        .Add("SunColor", &SceneLighting::SunColor)
        .Add("SunDirection", &SceneLighting::SunDirection)
        .Add("Fog", &SceneLighting::Fog)
        .Add("FogMode", &SceneLighting::FogKind)
        .Add("FogColor", &SceneLighting::FogColor)
        .Add("FogStart", &SceneLighting::FogStart)
        .Add("FogEnd", &SceneLighting::FogEnd)
        .Add("FogDensity", &SceneLighting::FogDensity);
}

std::vector<Ref<Scene>> Scenes::Loaded() {
    return World::Get().Loaded();
}

Ref<Scene> Scenes::Find(std::string_view name) {
    for (const auto& scene : World::Get().Loaded()) {
        if (scene->Name() == name) return scene;
    }
    return nullptr;
}

Ref<Scene> Scenes::Active() {
    return World::Get().Active();
}

bool Scenes::SetActive(const Ref<Scene>& scene) {
    return World::Get().SetActive(scene);
}

Ref<Scene> Scenes::Create(String name) {
    World::Get().Active();  // The new scene does not become the active one just by being the first.
    return World::Get().Create(std::move(name));
}

Ref<Scene> Scenes::Load(const SceneDocument& document, LoadSceneMode mode) {
    return World::Get().Load(document, mode);
}

Ref<SceneOperation> Scenes::LoadAsync(SceneDocument document, LoadSceneMode mode) {
    return World::Get().Enqueue([document = std::move(document), mode] { return Load(document, mode); });
}

void Scenes::Unload(const Ref<Scene>& scene) {
    World::Get().Unload(scene);
}

Ref<SceneOperation> Scenes::UnloadAsync(const Ref<Scene>& scene) {
    return World::Get().Enqueue([scene] {
        Unload(scene);
        return Ref<Scene>();
    });
}

Event<const Ref<Scene>&, LoadSceneMode>& Scenes::SceneLoaded() {
    return World::Get().SceneLoaded;
}

Event<const Ref<Scene>&>& Scenes::SceneUnloaded() {
    return World::Get().SceneUnloaded;
}

std::vector<Ref<SceneObject>> Scenes::AllRoots() {
    std::vector<Ref<SceneObject>> roots;
    const auto append = [&](const Scene& scene) {
        roots.insert(roots.end(), scene.Roots().begin(), scene.Roots().end());
    };
    for (const auto& scene : World::Get().Loaded()) append(*scene);
    append(*World::Get().Persistent());
    return roots;
}

}  // namespace Brask::Engine
