#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/scene/transform.h"

namespace Brask::Engine {

class Scene;

/// A node of a scene: a name, a transform, components and children. Its parent, or its scene, owns it until it is
/// destroyed. Lookups take a class, a base class or an interface.
class SceneObject final : public EngineObject {
public:
    static constexpr int LayerCount = 32;

    /// An active object under `parent` at the local origin, or else a root of the active scene.
    static Ref<SceneObject> Create(String name, const Ref<SceneObject>& parent = nullptr);
    /// The first active object of that name in the loaded scenes. In a path such as "Hud/Bar" the first segment may lie
    /// at any depth; with a leading "/" it must be a root.
    static Ref<SceneObject> Find(std::string_view nameOrPath);

    /// Use `Create`.
    explicit SceneObject(String name);
    ~SceneObject() override;

    const String& Name() const { return m_name; }
    void SetName(String name) { m_name = std::move(name); }
    /// "/" and the name of each object from the root down.
    String Path() const;
    const String& Tag() const { return m_tag; }
    void SetTag(String tag) { m_tag = std::move(tag); }
    int Layer() const { return m_layer; }
    /// Throws outside 0 to 31.
    void SetLayer(int layer);
    /// The same for every object of the subtree.
    void SetLayerRecursively(int layer);

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    /// Wakes, enables or disables the components of the subtree before it returns, parents first.
    void SetActive(bool active);

    Ref<Scene> GetScene() const;
    /// Whether this belongs to an asset that is only there to be copied. A template is never active in the hierarchy.
    bool IsTemplate() const;
    /// Moves this object's root to the scene that no load replaces.
    void KeepAcrossSceneLoads();
    /// Makes this a root of the scene, keeping its place in the world.
    void MoveToScene(const Ref<Scene>& scene);

    /// Null once the object is destroyed.
    const Ref<Transform>& GetTransform() const { return m_transform; }
    Ref<SceneObject> Parent() const;
    Ref<SceneObject> Root();
    /// Becomes the last child, in the parent's scene; null makes it a root of its own scene. Throws if the parent is
    /// destroyed or lies below this object.
    void SetParent(const Ref<SceneObject>& parent, Keep keep = Keep::World);
    /// Copy the list before a loop that changes the hierarchy.
    const std::vector<Ref<SceneObject>>& Children() const { return m_children; }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Ref<SceneObject> GetChild(int index) const;
    /// A direct child, active or not, or a descendant by a path of names separated by "/".
    Ref<SceneObject> FindChild(std::string_view nameOrPath) const;
    /// True for the object itself too.
    bool IsDescendantOf(const SceneObject& ancestor) const;
    int SiblingIndex() const;
    /// An index outside the list puts it last.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }

    /// On an active object the component wakes and is enabled before this returns; it starts later.
    template <class T, class... Args>
    Ref<T> AddComponent(Args&&... args) {
        Ref<T> component = Make<T>(std::forward<Args>(args)...);
        Attach(component);
        return component;
    }
    /// Adds a component that was just made and has no object yet.
    void Attach(const Ref<Component>& component);
    const std::vector<Ref<Component>>& Components() const { return m_components; }

    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    template <class T>
    Ref<T> GetOrAddComponent();
    /// Searches this object, then its ancestors, nearest first.
    template <class T>
    Ref<T> GetComponentInParent(Include include = Include::Inactive) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInParent(Include include = Include::Inactive) const;
    /// Searches this object (whether active or not), then its descendants, depth first. `ActiveOnly` leaves out
    /// children whose own flag is off, with all below them.
    template <class T>
    Ref<T> GetComponentInChildren(Include include = Include::ActiveOnly) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(Include include = Include::ActiveOnly) const;

    /// Calls the matching hook of each awake component, if the object is active.
    void Notify(Notification notification);

private:
    friend class Component;
    friend class HierarchyBuilder;
    friend class Transform;
    friend class World;

    template <class T>
    void Collect(std::vector<Ref<T>>& found) const;
    template <class T>
    void CollectBelow(std::vector<Ref<T>>& found, Include include) const;

    std::vector<Ref<SceneObject>>* Siblings() const;
    void Link(const Ref<SceneObject>& parent, const Ref<Scene>& scene);
    void Unlink();
    void Relink(const Ref<SceneObject>& parent, const Ref<Scene>& scene, Keep keep);
    void Move(const Ref<SceneObject>& parent, const Ref<Scene>& scene, Keep keep);
    void Insert(const Ref<Component>& component);
    void ReplaceTransform(const Ref<Transform>& transform);
    void PlaceTransforms();
    bool HasActiveOwner() const;
    void RefreshActivity();
    void UpdateActiveFlags(bool parentActive, std::vector<Ref<Component>>& affected);
    void NotifySubtree(Notification notification);
    void TearDown() override;
    void EndSubtree();
    void ReleaseSubtree(std::vector<Ref<Component>>& released);

    String m_name;
    String m_tag;
    Ref<Transform> m_transform;
    std::vector<Ref<Component>> m_components;
    std::vector<Ref<SceneObject>> m_children;
    WeakRef<SceneObject> m_parent;
    /// The same as `m_parent`, for the walks of every frame that must not lock it: the parent owns this object while
    /// it is linked, and unlinking clears it.
    SceneObject* m_parentObject = nullptr;
    WeakRef<Scene> m_scene;  // Set on roots only.
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_dying = false;
};

/// Copies a subtree, with its described fields and its flags, and names the copy "<name>(Clone)". References inside the
/// subtree point at the copies; all others are shared. The copy is awake, if active, when this returns. Without a
/// parent it is a root of the active scene. Throws for a null or destroyed original.
Ref<SceneObject> Instantiate(const Ref<SceneObject>& original, const Ref<SceneObject>& parent = nullptr,
                             Keep keep = Keep::Local);
/// The same, at a pose in the world.
Ref<SceneObject> Instantiate(const Ref<SceneObject>& original, const Vector3& position, const Quaternion& rotation,
                             const Ref<SceneObject>& parent = nullptr);

/// How a copy is placed; the pose, if given, is in the world.
struct Placement {
    Ref<SceneObject> Parent;
    Keep Kept = Keep::Local;
    std::optional<std::pair<Vector3, Quaternion>> Pose;
};

/// Copies the component's object and returns the component's counterpart.
Ref<Component> InstantiateComponent(const Component& original, const Placement& placement);

template <std::derived_from<Component> T>
Ref<T> Instantiate(const Ref<T>& original, const Ref<SceneObject>& parent = nullptr, Keep keep = Keep::Local) {
    return InstantiateComponent(*original, {parent, keep, {}}).template As<T>();
}

template <std::derived_from<Component> T>
Ref<T> Instantiate(const Ref<T>& original, const Vector3& position, const Quaternion& rotation,
                   const Ref<SceneObject>& parent = nullptr) {
    const Placement placement{parent, Keep::Local, std::pair(position, rotation)};
    return InstantiateComponent(*original, placement).template As<T>();
}

template <class T>
Ref<T> SceneObject::GetComponent() const {
    for (const auto& component : m_components) {
        if (auto* match = dynamic_cast<T*>(component.Get())) return Ref<T>(match);
    }
    return nullptr;
}

template <class T>
std::vector<Ref<T>> SceneObject::GetComponents() const {
    std::vector<Ref<T>> found;
    Collect(found);
    return found;
}

template <class T>
Ref<T> SceneObject::GetOrAddComponent() {
    Ref<T> existing = GetComponent<T>();
    return existing ? existing : AddComponent<T>();
}

template <class T>
Ref<T> SceneObject::GetComponentInParent(Include include) const {
    if (include == Include::Inactive || m_activeInHierarchy) {
        if (Ref<T> own = GetComponent<T>()) return own;
    }
    const Ref<SceneObject> parent = Parent();
    return parent ? parent->GetComponentInParent<T>(include) : Ref<T>();
}

template <class T>
std::vector<Ref<T>> SceneObject::GetComponentsInParent(Include include) const {
    std::vector<Ref<T>> found;
    if (include == Include::Inactive || m_activeInHierarchy) Collect(found);
    for (Ref<SceneObject> above = Parent(); above; above = above->Parent()) {
        if (include == Include::Inactive || above->m_activeInHierarchy) above->Collect(found);
    }
    return found;
}

template <class T>
Ref<T> SceneObject::GetComponentInChildren(Include include) const {
    if (Ref<T> own = GetComponent<T>()) return own;
    for (const auto& child : m_children) {
        if (include == Include::ActiveOnly && !child->m_activeSelf) continue;
        if (Ref<T> below = child->GetComponentInChildren<T>(include)) return below;
    }
    return nullptr;
}

template <class T>
std::vector<Ref<T>> SceneObject::GetComponentsInChildren(Include include) const {
    std::vector<Ref<T>> found;
    CollectBelow(found, include);
    return found;
}

template <class T>
void SceneObject::Collect(std::vector<Ref<T>>& found) const {
    for (const auto& component : m_components) {
        if (auto* match = dynamic_cast<T*>(component.Get())) found.emplace_back(match);
    }
}

template <class T>
void SceneObject::CollectBelow(std::vector<Ref<T>>& found, Include include) const {
    Collect(found);
    for (const auto& child : m_children) {
        if (include == Include::Inactive || child->m_activeSelf) child->CollectBelow(found, include);
    }
}

template <class T>
Ref<T> Component::GetComponent() const {
    return m_object->GetComponent<T>();
}

template <class T>
std::vector<Ref<T>> Component::GetComponents() const {
    return m_object->GetComponents<T>();
}

template <class T>
Ref<T> Component::GetComponentInParent(Include include) const {
    return m_object->GetComponentInParent<T>(include);
}

template <class T>
Ref<T> Component::GetComponentInChildren(Include include) const {
    return m_object->GetComponentInChildren<T>(include);
}

template <class T>
std::vector<Ref<T>> Component::GetComponentsInChildren(Include include) const {
    return m_object->GetComponentsInChildren<T>(include);
}

}  // namespace Brask::Engine
