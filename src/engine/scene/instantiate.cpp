/*
 * Copies an object with its components and children in two passes and brings the result in through
 * a `HierarchyBuilder`. The first pass makes an empty counterpart for each object and component
 * and records it in a map; the second copies the fields and uses that map to redirect references.
 * Placing, posing and activating follow, in that order. A copier serves one call, since its
 * builder and maps keep their contents.
 */
#include "engine/scene/hierarchy_builder.h"
#include "engine/scene/scene_object.h"

namespace Brask::Engine {
namespace {

/// Copies one subtree: first its shape, then the fields, so that references can point forwards.
class SubtreeCopier final : public CloneContext {
public:
    Ref<SceneObject> Copy(const Ref<SceneObject>& original, const Placement& placement) {
        if (!original) throw ArgumentError("The object to instantiate is null or has been destroyed");
        const Ref<SceneObject> parent = placement.Parent;
        // A reference to a destroyed parent still has a pointer but tests false. A plain null
        // passes, and the copy becomes a root.
        if (parent.Get() && !parent) throw InvalidOperationError("The parent has been destroyed");

        const Ref<SceneObject> copy = CopyShape(original, nullptr);
        for (const auto& [from, to] : m_components) from->DescribedType()->CopyFields(*from, *to, *this);
        copy->SetName(original->Name() + "(Clone)");

        const Transform& source = *original->GetTransform();
        const Ref<Transform> transform = copy->GetTransform();
        // The copy has no parent yet, so the original's world pose is written as its local one,
        // which `Place` then keeps. Under an unrotated, unscaled parent at x = 10, an original at
        // local x = 1 gives a copy at 11. For an original without a parent the two poses are the
        // same.
        if (placement.Kept == Keep::World && original->Parent()) {
            transform->SetLocalPosition(source.Position());
            transform->SetLocalRotation(source.Rotation());
            transform->SetLocalScale(source.WorldScale());
        }
        m_builder.Place(parent, Scenes::Active(), placement.Kept);
        // The pose is in world space, so it is applied once the parent is linked, and before
        // `Activate`, so that waking components already see it.
        if (placement.Pose) {
            transform->SetPosition(placement.Pose->first);
            transform->SetRotation(placement.Pose->second);
        }
        m_builder.Activate();
        if (parent) parent->Notify(Notification::ChildrenChanged);
        return copy;
    }

    Ref<Object> CopyOf(const Object& original) const { return m_copies.GetOrDefault(&original); }

    // A reference to something inside the subtree becomes its copy; one to an asset or an object
    // outside stays as it is. Other kinds of object get no answer here and are left to the caller.
    std::optional<Ref<Object>> Remap(const Ref<Object>& original) override {
        if (!original.Is<EngineObject>()) return std::nullopt;
        return m_copies.GetOrDefault(original.Identity(), original);
    }

private:
    Ref<SceneObject> CopyShape(const Ref<SceneObject>& original, const Ref<SceneObject>& parent) {
        std::vector<Ref<Component>> components;
        for (const auto& component : original->Components()) components.push_back(MakeCounterpart(component));
        const auto copy = m_builder.AddObject(original->Name(), parent, components);
        m_copies.Add(original.Identity(), copy);
        copy->SetTag(original->Tag());
        copy->SetLayer(original->Layer());
        copy->SetActive(original->ActiveSelf());
        for (const auto& child : original->Children()) CopyShape(child, copy);
        return copy;
    }

    Ref<Component> MakeCounterpart(const Ref<Component>& original) {
        const TypeInfo* type = original->DescribedType();
        if (!type || !type->Create) {
            throw NotSupportedError(fmt::format("{} on {} cannot be copied: it has no default constructor",
                                                original->ToString(), original->GetSceneObject()->Path()));
        }
        auto copy = type->Create().CastTo<Component>();
        copy->SetEnabled(original->Enabled());
        m_copies.Add(original.Identity(), copy);
        m_components.emplace_back(original, copy);
        return copy;
    }

    // If copying throws before `Place`, this member's destructor releases the half-made copy.
    HierarchyBuilder m_builder;
    Map<const Object*, Ref<Object>> m_copies;
    std::vector<std::pair<Ref<Component>, Ref<Component>>> m_components;
};

}  // namespace

Ref<SceneObject> Instantiate(const Ref<SceneObject>& original, const Ref<SceneObject>& parent, Keep keep) {
    // The temporary `Ref` holds the original for the whole call, even if a waking component clears
    // the variable that was passed in.
    return SubtreeCopier().Copy(Ref(original), {parent, keep, {}});
}

Ref<SceneObject> Instantiate(const Ref<SceneObject>& original, const Vector3& position, const Quaternion& rotation,
                             const Ref<SceneObject>& parent) {
    return SubtreeCopier().Copy(Ref(original), {parent, Keep::Local, std::pair(position, rotation)});
}

Ref<Component> InstantiateComponent(const Component& original, const Placement& placement) {
    SubtreeCopier copier;
    // A destroyed component is passed on as null, so that `Copy` throws its usual error. Otherwise
    // the component's whole object is copied, and the map then gives the counterpart.
    copier.Copy(original.IsDestroyed() ? nullptr : original.GetSceneObject(), placement);
    return copier.CopyOf(original).As<Component>();
}

}  // namespace Brask::Engine
