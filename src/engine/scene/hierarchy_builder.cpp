/*
 * Gathers detached roots with their children, hands them to a parent or scene, and wakes them in a
 * separate step. The order is `AddObject`, `Place`, `Activate`, so a caller can still adjust the
 * placed objects before they wake.
 */
#include "engine/scene/hierarchy_builder.h"

namespace Brask::Engine {

HierarchyBuilder::~HierarchyBuilder() {
    if (m_placed) return;
    // All at once, because the roots may refer to each other.
    std::vector<Ref<Component>> released;
    for (const auto& root : m_roots) root->ReleaseSubtree(released);
    for (const auto& component : released) component->Release();
}

Ref<SceneObject> HierarchyBuilder::AddObject(String name, const Ref<SceneObject>& parent,
                                             const std::vector<Ref<Component>>& components) {
    const auto transforms = std::ranges::count_if(components, &Ref<Component>::Is<Transform>);
    // Thrown before the object is made, so a rejected call adds nothing to the builder.
    if (transforms > 1) throw ArgumentError("An object has one transform");

    auto object = Make<SceneObject>(std::move(name));
    if (transforms == 0) object->Insert(Make<Transform>());
    for (const auto& component : components) object->Insert(component);
    parent ? object->Link(parent, nullptr) : m_roots.push_back(object);
    return object;
}

void HierarchyBuilder::Place(const Ref<SceneObject>& parent, const Ref<Scene>& scene, Keep keep) {
    // Set before the first root moves: if a later one throws, the destructor must not release
    // roots that already have a new owner.
    m_placed = true;
    for (const auto& root : m_roots) {
        if (keep == Keep::World) root->PlaceTransforms();
        root->Relink(parent, scene, keep);
        root->PlaceTransforms();
    }
}

void HierarchyBuilder::Activate() {
    std::vector<Ref<Component>> affected;
    // The flags of all roots are settled before the first component is reconciled, so a component
    // that wakes finds the other roots up to date.
    for (const auto& root : m_roots) root->UpdateActiveFlags(root->HasActiveOwner(), affected);
    for (const auto& component : affected) component->Reconcile();
}

}  // namespace Brask::Engine
