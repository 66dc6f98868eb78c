/*
 * Gives the static scene functions their behaviour by forwarding to the single `World`, which
 * holds the loaded, active and persistent scenes. The asynchronous forms wrap the immediate ones
 * in a callback and queue it there, so both take the same path in the end. It also names the
 * lighting fields for documents.
 */
#include "engine/scene/scene.h"

#include "engine/scene/world.h"

namespace Brask::Engine {

// The strings are the keys that documents use. They need not match the members: `FogKind` is
// written as "FogMode".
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
    return World::Instance().Loaded();
}

// Where several loaded scenes share a name, the first in the list is returned.
Ref<Scene> Scenes::Find(std::string_view name) {
    for (const auto& scene : World::Instance().Loaded()) {
        if (scene->Name() == name) return scene;
    }
    return nullptr;
}

Ref<Scene> Scenes::Active() {
    return World::Instance().Active();
}

bool Scenes::SetActive(const Ref<Scene>& scene) {
    return World::Instance().SetActive(scene);
}

Ref<Scene> Scenes::Create(String name) {
    World::Instance().Active();  // The new scene does not become the active one just by being the first.
    return World::Instance().Create(std::move(name));
}

Ref<Scene> Scenes::Load(const SceneDocument& document, LoadSceneMode mode) {
    return World::Instance().Load(document, mode);
}

Ref<SceneOperation> Scenes::LoadAsync(SceneDocument document, LoadSceneMode mode) {
    // The callback owns the document, because it runs after this call has returned.
    return World::Instance().Enqueue([document = std::move(document), mode] { return Load(document, mode); });
}

void Scenes::Unload(const Ref<Scene>& scene) {
    World::Instance().Unload(scene);
}

Ref<SceneOperation> Scenes::UnloadAsync(const Ref<Scene>& scene) {
    // The captured `Ref` keeps the scene object alive until the operation runs. Queued work must
    // return a scene, and an unload has none to give, hence the null one.
    return World::Instance().Enqueue([scene] {
        Unload(scene);
        return Ref<Scene>();
    });
}

Event<const Ref<Scene>&, LoadSceneMode>& Scenes::SceneLoaded() {
    return World::Instance().SceneLoaded;
}

// The result is a list of its own, so a caller may move or destroy roots while going through it.
std::vector<Ref<SceneObject>> Scenes::AllRoots() {
    std::vector<Ref<SceneObject>> roots;
    const auto append = [&](const Scene& scene) {
        roots.insert(roots.end(), scene.Roots().begin(), scene.Roots().end());
    };
    for (const auto& scene : World::Instance().Loaded()) append(*scene);
    append(*World::Instance().Persistent());
    return roots;
}

}  // namespace Brask::Engine
