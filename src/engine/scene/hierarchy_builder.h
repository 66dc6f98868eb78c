#pragma once

#include "engine/scene/scene.h"

namespace Brask::Engine {

/// Puts subtrees together outside any scene, where no hook runs, and then brings them in whole. What was never placed
/// is destroyed with the builder. Internal to the engine.
class HierarchyBuilder {
public:
    HierarchyBuilder() = default;
    HierarchyBuilder(const HierarchyBuilder&) = delete;
    HierarchyBuilder& operator=(const HierarchyBuilder&) = delete;
    ~HierarchyBuilder();

    /// A root, or a child of an object of this builder. It has the given components, and a plain transform unless one
    /// of them is a transform.
    Ref<SceneObject> AddObject(String name, const Ref<SceneObject>& parent,
                               const std::vector<Ref<Component>>& components);
    const std::vector<Ref<SceneObject>>& Roots() const { return m_roots; }

    /// Hands the roots to the parent or, without one, to the scene. They are still asleep.
    void Place(const Ref<SceneObject>& parent, const Ref<Scene>& scene, Keep keep = Keep::Local);
    /// Wakes and enables whatever is active.
    void Activate();

private:
    std::vector<Ref<SceneObject>> m_roots;
    bool m_placed = false;
};

}  // namespace Brask::Engine
