#pragma once

#include "core/containers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

/// Helpers over scene objects. Main thread only.
namespace Brask::SceneObjectUtils {

using ObjectRef = Ref<Engine::SceneObject>;

/// An empty object at the world's origin, under the parent if there is one.
ObjectRef Create(String name, const ObjectRef& parent = nullptr);
ObjectRef Create(String name, const Engine::Component& parent);
/// Only when the flag differs.
void SetActiveFast(const ObjectRef& object, bool active);
/// "/a/b/c", or "<null>".
String GetFullPath(const ObjectRef& object);
void SetLayerRecursively(const ObjectRef& object, int layer);
/// The descendants with the tag, depth first. With the flag, a tagged one brings its whole active subtree.
std::vector<ObjectRef> GetChildrenByTag(const ObjectRef& root, std::string_view tag,
                                        bool includeAllChildrenUnderTaggedParent);
/// Logs an error for a template that is moved or turned.
void AssertZeroPositionAndRotation(const ObjectRef& archetype);

void IncrementInstantiationCount(const String& name);
/// The copies made, by template name.
const Map<String, int>& InstantiationCount();

template <class T>
Ref<T> GetOrAddComponent(const ObjectRef& object) {
    return object->GetOrAddComponent<T>();
}

/// The `T` of each direct child that has one, in order.
template <class T>
std::vector<Ref<T>> GetComponentsInChildrenWithoutParent(const ObjectRef& object) {
    std::vector<Ref<T>> found;
    for (const auto& child : object->Children()) {
        if (auto component = child->GetComponent<T>()) found.push_back(component);
    }
    return found;
}

/// Searches the direct children only.
template <class T>
Ref<T> GetFirstComponentInChildren(const ObjectRef& object) {
    const auto found = GetComponentsInChildrenWithoutParent<T>(object);
    return found.empty() ? nullptr : found.front();
}

/// Inactive objects included.
template <class T>
std::vector<Ref<T>> FindComponentsInScene(const Engine::Scene& scene) {
    std::vector<Ref<T>> found;
    for (const auto& root : scene.Roots()) {
        std::ranges::move(root->GetComponentsInChildren<T>(Engine::Include::Inactive), std::back_inserter(found));
    }
    return found;
}

}  // namespace Brask::SceneObjectUtils

namespace Brask::TransformUtils {

/// Two roots are siblings.
bool IsSibling(const Engine::Transform& a, const Engine::Transform& b);
/// From the top down to the transform itself, without the root.
std::vector<Ref<Engine::Transform>> GetParents(Ref<Engine::Transform> transform);
/// The parent of siblings; otherwise the deepest transform that their `GetParents` share, or null.
Ref<Engine::Transform> GetCommonParent(const Ref<Engine::Transform>& a, const Ref<Engine::Transform>& b);

}  // namespace Brask::TransformUtils
