#pragma once

#include "core/delegate.h"
#include "core/enum.h"
#include "engine/math/color.h"
#include "engine/scene/scene_document.h"

namespace Brask::Engine {

/// `Flat` lights everything with `AmbientColor`; `Gradient` blends from `AmbientGroundColor` below to `AmbientColor`
/// above, by the direction a surface faces.
BRASK_ENUM(AmbientMode, Flat, Gradient);
/// How fog thickens with the distance from the camera: between `FogStart` and `FogEnd`, or by `FogDensity`.
BRASK_ENUM(FogMode, Linear, Exponential, ExponentialSquared);

/// The light and fog of a scene. The active scene's settings are the ones drawn with.
struct SceneLighting {
    static void Describe(Fields<SceneLighting>& fields);

    AmbientMode Ambient = AmbientMode::Flat;
    Color AmbientColor{0.25f, 0.25f, 0.3f};
    Color AmbientGroundColor{0.12f, 0.1f, 0.1f};
    Color SunColor = Color::White;
    /// The way the light travels.
    Vector3 SunDirection{0.4f, -0.8f, 0.45f};
    bool Fog = false;
    FogMode FogKind = FogMode::Linear;
    Color FogColor = Color::Gray;
    float FogStart = 0;
    float FogEnd = 300;
    float FogDensity = 0.01f;
};

/// A named list of root objects, loaded and unloaded together.
class Scene final : public Object {
public:
    /// Use `Scenes::Create` or a load.
    explicit Scene(String name) : m_name(std::move(name)) {}

    const String& Name() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }
    /// In order. Copy the list before a loop that changes it.
    const std::vector<Ref<SceneObject>>& Roots() const { return m_roots; }

    SceneLighting Lighting;

private:
    friend class SceneObject;
    friend class World;

    String m_name;
    std::vector<Ref<SceneObject>> m_roots;
    bool m_loaded = false;
};

enum class LoadSceneMode {
    /// Unloads every other scene and becomes the active one.
    Single,
    Additive,
};

/// A scene load or unload in progress. They are carried out at the start of a frame, highest priority first.
class SceneOperation final : public Object {
public:
    bool IsDone() const { return m_done; }
    bool Succeeded() const { return m_done && m_error.IsNullOrEmpty(); }
    /// Why it failed. A load that fails leaves the loaded scenes as they were.
    const String& ErrorMessage() const { return m_error; }
    /// The scene that was loaded, with its objects awake; null until then.
    const Ref<Scene>& GetScene() const { return m_scene; }

    int Priority = 0;
    /// While false, the load waits (without holding up others) and nothing of it exists.
    bool AllowActivation = true;
    Event<> Completed;

private:
    friend class Scenes;
    friend class World;

    Delegate<Ref<Scene>()> m_work;
    Ref<Scene> m_scene;
    String m_error;
    bool m_done = false;
};

/// The loaded scenes. There is always an active one, which new root objects join.
class Scenes {
public:
    /// In order of loading, without the scene of the objects that are kept across loads.
    static std::vector<Ref<Scene>> Loaded();
    /// Null when no loaded scene has the name.
    static Ref<Scene> Find(std::string_view name);
    static Ref<Scene> Active();
    /// False for a scene that is not loaded.
    static bool SetActive(const Ref<Scene>& scene);
    static Ref<Scene> Create(String name);

    /// Loads inside the call. A malformed document throws and changes nothing.
    static Ref<Scene> Load(const SceneDocument& document, LoadSceneMode mode);
    static Ref<SceneOperation> LoadAsync(SceneDocument document, LoadSceneMode mode);
    static void Unload(const Ref<Scene>& scene);
    static Ref<SceneOperation> UnloadAsync(const Ref<Scene>& scene);

    /// Raised when a scene's objects are awake, before they start.
    static Event<const Ref<Scene>&, LoadSceneMode>& SceneLoaded();

    /// The roots of all loaded scenes, then the objects that are kept across loads.
    static std::vector<Ref<SceneObject>> AllRoots();

    /// The first component of the type on an active object.
    template <class T>
    static Ref<T> FindComponent() {
        for (const auto& root : AllRoots()) {
            if (!root->ActiveInHierarchy()) continue;
            if (Ref<T> found = root->GetComponentInChildren<T>()) return found;
        }
        return nullptr;
    }

    template <class T>
    static std::vector<Ref<T>> FindComponents(Include include = Include::ActiveOnly) {
        std::vector<Ref<T>> found;
        for (const auto& root : AllRoots()) {
            if (include == Include::ActiveOnly && !root->ActiveInHierarchy()) continue;
            for (auto& component : root->GetComponentsInChildren<T>(include)) found.push_back(std::move(component));
        }
        return found;
    }
};

}  // namespace Brask::Engine
