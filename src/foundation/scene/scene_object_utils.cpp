/*
 * Creates, names, collects and compares objects in the scene tree. The tag search and the
 * active-subtree walk append to one shared list as they go down, so a parent comes before its
 * children. The transform helpers compare chains of ancestors ordered from the top down.
 */
#include "foundation/scene/scene_object_utils.h"

#include "core/engine_log.h"
#include "core/global.h"

namespace Brask::SceneObjectUtils {
namespace {

struct CopyCounts {
    Map<String, int> ByName;
};

// The starting object is added without a look at its own flag. An inactive child is left out
// together with everything below it.
void CollectActive(const ObjectRef& object, std::vector<ObjectRef>& results) {
    results.push_back(object);
    for (const auto& child : object->Children()) {
        if (child->ActiveSelf()) CollectActive(child, results);
    }
}

// The root's own tag is not tested. Untagged and inactive objects are still searched, as a tagged
// one may lie below them.
void CollectTagged(const ObjectRef& root, std::string_view tag, bool withSubtrees, std::vector<ObjectRef>& results) {
    for (const auto& child : root->Children()) {
        const bool isTagged = child->Tag() == tag;
        if (isTagged && withSubtrees) {
            CollectActive(child, results);
            // The subtree has just been collected; searching it again would list a tagged object
            // inside a tagged one twice.
            continue;
        }
        if (isTagged) results.push_back(child);
        CollectTagged(child, tag, withSubtrees, results);
    }
}

}  // namespace

ObjectRef Create(String name, const ObjectRef& parent) {
    auto object = Engine::SceneObject::Create(std::move(name));
    if (parent) object->SetParent(parent, Engine::Keep::World);
    return object;
}

ObjectRef Create(String name, const Engine::Component& parent) {
    return Create(std::move(name), parent.GetSceneObject());
}

void SetActiveFast(const ObjectRef& object, bool active) {
    if (object->ActiveSelf() != active) object->SetActive(active);
}

String GetFullPath(const ObjectRef& object) {
    return object ? object->Path() : "<null>";
}

void SetLayerRecursively(const ObjectRef& object, int layer) {
    object->SetLayer(layer);
    for (const auto& child : object->Children()) SetLayerRecursively(child, layer);
}

std::vector<ObjectRef> GetChildrenByTag(const ObjectRef& root, std::string_view tag,
                                        bool includeAllChildrenUnderTaggedParent) {
    std::vector<ObjectRef> results;
    CollectTagged(root, tag, includeAllChildrenUnderTaggedParent, results);
    return results;
}

void AssertZeroPositionAndRotation(const ObjectRef& archetype) {
    const Engine::Transform& transform = *archetype->GetTransform();
    const bool isMoved = Engine::SquaredLength(transform.LocalPosition()) > 1e-5f;
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // this limit lets through about 0.16 degrees.
    const bool isTurned = glm::dot(transform.LocalRotation(), Engine::IdentityRotation) < 0.999999f;
    if (isMoved || isTurned)
        EngineLog::Error(fmt::format("Set the position and rotation of {} to zero.", archetype->Name()));
}

void IncrementInstantiationCount(const String& name) {
    ++Global<CopyCounts>::Get().ByName.GetOrAdd(name);
}

const Map<String, int>& InstantiationCount() {
    return Global<CopyCounts>::Get().ByName;
}

}  // namespace Brask::SceneObjectUtils

namespace Brask::TransformUtils {

using Engine::Transform;

bool IsSibling(const Transform& a, const Transform& b) {
    return a.Parent() == b.Parent();
}

std::vector<Ref<Transform>> GetParents(Ref<Transform> transform) {
    std::vector<Ref<Transform>> chain;
    // Stops at the transform that has no parent, so a root gives an empty chain.
    for (; transform->Parent(); transform = transform->Parent()) chain.push_back(transform);
    std::ranges::reverse(chain);
    return chain;
}

Ref<Transform> GetCommonParent(const Ref<Transform>& a, const Ref<Transform>& b) {
    // Needed for two children of a root: their chains differ at the first entry, and the search
    // below would give null instead of the root.
    if (IsSibling(*a, *b)) return a->Parent();
    const auto aboveA = GetParents(a), aboveB = GetParents(b);
    // Chains x, y, a and x, z part at index 1, which makes x the result. If one transform is an
    // ancestor of the other, the result is that ancestor itself.
    const auto fork = std::ranges::mismatch(aboveA, aboveB).in1;
    return fork == aboveA.begin() ? nullptr : *std::prev(fork);
}

}  // namespace Brask::TransformUtils
