/*
 * Keeps a tree of named objects, where a parent's child list or a scene's root list owns each
 * linked object and the transforms are linked in the same shape. Changes of place go through Move,
 * which relinks, refreshes activity and then notifies, in that order. Whether an object is active
 * is cached on it, so a change walks down the tree first and the components follow afterwards.
 * TearDown runs the end hooks while the links still stand, and takes the subtree apart after that.
 * Several loops run on copies of the lists, because a hook may change the hierarchy.
 */
#include "engine/scene/scene_object.h"

#include "engine/scene/drawable_tracker.h"
#include "engine/scene/world.h"

namespace Brask::Engine {
namespace {

/// Follows a path of names below `from`, trying every child that has the right name.
Ref<SceneObject> FollowPath(const std::vector<Ref<SceneObject>>& from, std::string_view path, Include include) {
    const size_t slash = path.find('/');
    for (const auto& object : from) {
        // In the last segment `slash` is npos, so the comparison takes the whole rest of the path.
        if (object->Name() != path.substr(0, slash)) continue;
        if (include == Include::ActiveOnly && !object->ActiveInHierarchy()) continue;
        if (slash == std::string_view::npos) return object;
        // A dead end does not stop the search. For "A/B" with two siblings named A, of which the
        // second alone has a child B, the first yields null and the loop goes on to the second.
        if (auto found = FollowPath(object->Children(), path.substr(slash + 1), include)) return found;
    }
    return nullptr;
}

// Tries the whole path at this level before going deeper, so a match here beats one further down.
// Between branches the earlier sibling wins, whatever the depth.
Ref<SceneObject> FindAtAnyDepth(const std::vector<Ref<SceneObject>>& objects, std::string_view path) {
    if (auto found = FollowPath(objects, path, Include::ActiveOnly)) return found;
    for (const auto& object : objects) {
        if (!object->ActiveInHierarchy()) continue;
        if (auto found = FindAtAnyDepth(object->Children(), path)) return found;
    }
    return nullptr;
}

}  // namespace

Ref<SceneObject> SceneObject::Create(String name, const Ref<SceneObject>& parent) {
    if (parent.Get() && parent->m_dying) throw InvalidOperationError("The parent has been destroyed");
    auto object = Make<SceneObject>(std::move(name));
    // The transform must exist before Link, which hangs it below the parent's transform. Link uses
    // the active scene only when there is no parent.
    object->Insert(Make<Transform>());
    object->Link(parent, Scenes::Active());
    object->RefreshActivity();
    if (parent) parent->Notify(Notification::ChildrenChanged);
    return object;
}

Ref<SceneObject> SceneObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.starts_with('/')) return FollowPath(Scenes::AllRoots(), nameOrPath.substr(1), Include::ActiveOnly);
    return FindAtAnyDepth(Scenes::AllRoots(), nameOrPath);
}

SceneObject::SceneObject(String name) : m_name(std::move(name)) {}
SceneObject::~SceneObject() = default;

String SceneObject::Path() const {
    const Ref<SceneObject> parent = Parent();
    return (parent ? parent->Path() : String()) + '/' + m_name;
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer >= LayerCount) throw OutOfRangeError(fmt::format("There is no layer {}", layer));
    // The layer is stored in any case; the tracker hears of it only if the value changed and the
    // transform has drawables.
    if (std::exchange(m_layer, layer) != layer && m_transform.Get() && m_transform->m_drawables) {
        if (IDrawableTracker* tracker = IDrawableTracker::Instance()) tracker->LayerChanged(*this);
    }
}

void SceneObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (const auto& child : std::vector(m_children)) child->SetLayerRecursively(layer);
}

void SceneObject::SetActive(bool active) {
    // Below an inactive parent this changes nothing else yet. The flag counts once the parent
    // becomes active.
    m_activeSelf = active;
    RefreshActivity();
}

Ref<Scene> SceneObject::GetScene() const {
    const Ref<SceneObject> parent = Parent();
    // Only a root stores its scene, so a child has to ask upwards.
    return parent ? parent->GetScene() : m_scene.Lock();
}

bool SceneObject::IsTemplate() const {
    return GetScene() == World::Instance().Templates();
}

void SceneObject::KeepAcrossSceneLoads() {
    if (!IsTemplate()) Root()->MoveToScene(World::Instance().Persistent());
}

void SceneObject::MoveToScene(const Ref<Scene>& scene) {
    if (!scene->IsLoaded()) throw InvalidOperationError(fmt::format("The scene {} is not loaded", scene->Name()));
    // A child has no scene of its own, so it passes this test even if its root is already in
    // `scene`, and becomes a root there. An object that is already a root of it stays untouched.
    if (m_scene.Lock() != scene) Move(nullptr, scene, Keep::World);
}

Ref<SceneObject> SceneObject::Parent() const {
    return m_parent.Lock();
}

Ref<SceneObject> SceneObject::Root() {
    const Ref<SceneObject> parent = Parent();
    return parent ? parent->Root() : Ref(this);
}

void SceneObject::SetParent(const Ref<SceneObject>& parent, Keep keep) {
    // The current parent is no change, so the object keeps its place among its siblings and no
    // hook runs.
    if (m_dying || parent == Parent()) return;
    if (parent.Get() && parent->IsDestroyed()) throw InvalidOperationError("The parent has been destroyed");
    // IsDescendantOf counts the object itself, so this also refuses an object as its own parent. A
    // cycle would make the walks up to the root endless.
    if (parent && parent->IsDescendantOf(*this)) {
        throw InvalidOperationError(fmt::format("{} cannot be moved below itself", Path()));
    }
    // The copy keeps the parent held during the move, even if a hook changes the variable that the
    // caller passed. GetScene is read while the old links still lead to the scene.
    Move(Ref(parent), GetScene(), keep);
}

Ref<SceneObject> SceneObject::GetChild(int index) const {
    return At(m_children, index);
}

Ref<SceneObject> SceneObject::FindChild(std::string_view nameOrPath) const {
    return FollowPath(m_children, nameOrPath, Include::Inactive);
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    if (this == &ancestor) return true;
    const Ref<SceneObject> parent = Parent();
    return parent && parent->IsDescendantOf(ancestor);
}

int SceneObject::SiblingIndex() const {
    const auto* siblings = Siblings();
    return siblings ? IndexOf(*siblings, this) : 0;
}

void SceneObject::SetSiblingIndex(int index) {
    auto* siblings = Siblings();
    if (!siblings) return;
    if (index < 0 || index >= CountOf(*siblings)) index = CountOf(*siblings) - 1;
    const auto from = siblings->begin() + SiblingIndex();
    const auto to = siblings->begin() + index;
    if (from == to) return;
    // Shifts the objects in between by one and keeps their order. In [A, B, C, D], moving A to 2
    // gives [B, C, A, D], and moving D to 1 gives [A, D, B, C].
    from < to ? std::rotate(from, from + 1, to + 1) : std::rotate(to, from, from + 1);
    if (const auto parent = Parent()) parent->Notify(Notification::ChildrenChanged);
}

void SceneObject::Attach(const Ref<Component>& component) {
    if (IsDestroyed()) throw InvalidOperationError(fmt::format("{} has been destroyed", m_name));
    if (component->m_object.Get()) throw InvalidOperationError("The component already has a scene object");
    if (const auto transform = component.As<Transform>()) {
        ReplaceTransform(transform);
    } else {
        Insert(component);
    }
    // RefreshActivity reaches components only when the object's flag changes, so one that joins an
    // already active object has to be brought up to date here.
    component->Reconcile();
}

void SceneObject::Notify(Notification notification) {
    // The value of the notification is the index into this table, so the order here must match the
    // enumerators.
    static constexpr void (Component::* hooks[])() = {&Component::OnParentChanged, &Component::OnChildrenChanged,
                                                      &Component::OnRectSizeChanged, &Component::OnBecameVisible,
                                                      &Component::OnBecameInvisible};
    if (!m_activeInHierarchy) return;
    // A hook may add or remove components. Those added during the loop are not called, and those
    // that began to die are skipped.
    for (const auto& component : std::vector(m_components)) {
        if (component->IsAwake() && !component->m_dying) component->RunHook(hooks[static_cast<int>(notification)]);
    }
}

// The list that owns this object: the parent's children or the scene's roots. Null when it is
// linked to neither.
std::vector<Ref<SceneObject>>* SceneObject::Siblings() const {
    if (const auto parent = Parent()) return &parent->m_children;
    const auto scene = m_scene.Lock();
    return scene ? &scene->m_roots : nullptr;
}

void SceneObject::Link(const Ref<SceneObject>& parent, const Ref<Scene>& scene) {
    // Siblings reads the parent and the scene, so both are set before the object is appended.
    m_parent = parent;
    m_parentObject = parent.Get();
    m_scene = parent ? nullptr : scene;
    if (auto* siblings = Siblings()) siblings->emplace_back(this);
    if (m_transform) m_transform->LinkUnder(m_parentObject ? m_parentObject->m_transform.Get() : nullptr);
}

void SceneObject::Unlink() {
    // This comes first, because Siblings finds the list through the links that are cleared below.
    // It drops the owner's reference, so whoever goes on using the object must hold one.
    if (auto* siblings = Siblings()) RemoveFirst(*siblings, this);
    if (m_transform) m_transform->UnlinkFromParent();
    m_parent = nullptr;
    m_parentObject = nullptr;
    m_scene = nullptr;
}

void SceneObject::Relink(const Ref<SceneObject>& parent, const Ref<Scene>& scene, Keep keep) {
    // The world pose is read before Unlink, while the transform still hangs below its old parent.
    const Vector3 position = m_transform->Position();
    const Quaternion rotation = m_transform->Rotation();
    const Vector3 scale = m_transform->WorldScale();
    const bool staysInPlace = parent == Parent();
    Unlink();
    Link(parent, scene);
    // A root that goes to another scene has no parent before or after, so its pose needs no work.
    if (staysInPlace) return;

    m_transform->MarkMoved();
    if (keep == Keep::World) {
        // With an unrotated, unscaled parent at (10, 0, 0), an object at (12, 0, 0) in the world
        // gets the local position (2, 0, 0). Under Keep::Local the local values stay and the
        // object shifts with its new parent.
        m_transform->StoreLocalPosition(parent ? parent->m_transform->InverseTransformPoint(position) : position);
        m_transform->SetRotation(rotation);
        m_transform->SetWorldScale(scale);
    }
    m_transform->OnPlaced(keep);
}

void SceneObject::Move(const Ref<SceneObject>& parent, const Ref<Scene>& scene, Keep keep) {
    if (m_dying) return;
    // Between Unlink and Link no list owns the object, and a later hook may destroy it; this
    // reference keeps it alive until the end.
    const Ref self(this);
    const Ref<SceneObject> oldParent = Parent();
    Relink(parent, scene, keep);
    // Comes before the notifications, since Notify skips objects whose flag is off and must see
    // the new state.
    RefreshActivity();
    if (parent == oldParent) return;
    NotifySubtree(Notification::ParentChanged);
    if (oldParent) oldParent->Notify(Notification::ChildrenChanged);
    if (parent) parent->Notify(Notification::ChildrenChanged);
}

void SceneObject::Insert(const Ref<Component>& component) {
    component->m_object = this;
    const auto transform = component.As<Transform>();
    if (transform) {
        transform->m_isPlaced = !IsDestroyed();
        // The new transform takes the old one's place among the links.
        if (m_transform) m_transform->UnlinkAll();
        m_transform = transform;
        transform->LinkUnder(m_parentObject ? m_parentObject->m_transform.Get() : nullptr);
        for (const auto& child : m_children) {
            if (child->m_transform) child->m_transform->LinkUnder(transform.Get());
        }
    }
    // A transform goes to the front, ahead of the other components, and so is the first to be
    // reconciled, notified and ended.
    m_components.insert(transform ? m_components.begin() : m_components.end(), component);
}

void SceneObject::ReplaceTransform(const Ref<Transform>& transform) {
    // Holds the old transform, because Insert overwrites `m_transform` while its pose and
    // drawables are still needed. The drawables move over before it is destroyed.
    const Ref<Transform> old = m_transform;
    Insert(transform);
    transform->m_localPosition = old->m_localPosition;
    transform->m_localRotation = old->m_localRotation;
    transform->m_localScale = old->m_localScale;
    transform->MarkTurned();
    if (old->m_drawables) {
        if (IDrawableTracker* tracker = IDrawableTracker::Instance()) tracker->MoveDrawables(*old, *transform);
    }
    DestroyNow(old);
    transform->MarkMoved();
    transform->OnLocalPositionSet();
    transform->OnPlaced(Keep::Local);
}

void SceneObject::PlaceTransforms() {
    m_transform->m_worldIsStale = true;
    if (m_transform->m_drawables) {
        if (IDrawableTracker* tracker = IDrawableTracker::Instance()) tracker->MarkMoved(m_transform->m_drawables);
    }
    m_transform->OnPlaced(Keep::Local);
    // Parents come before children, so a child's OnPlaced runs when the poses above it are already
    // marked stale.
    for (const auto& child : m_children) child->PlaceTransforms();
}

bool SceneObject::HasActiveOwner() const {
    // The parent's flag already includes its own ancestors, so one step up is enough. A root
    // depends on its scene being loaded.
    if (const auto parent = Parent()) return parent->m_activeInHierarchy;
    const auto scene = m_scene.Lock();
    return scene && scene->IsLoaded();
}

void SceneObject::RefreshActivity() {
    // All flags are set before any hook runs, so that a hook sees the whole subtree in its new state.
    std::vector<Ref<Component>> affected;
    UpdateActiveFlags(HasActiveOwner(), affected);
    // The list holds references, so a component outlives a hook that destroys its object.
    for (const auto& component : affected) component->Reconcile();
}

void SceneObject::UpdateActiveFlags(bool parentActive, std::vector<Ref<Component>>& affected) {
    const bool active = parentActive && m_activeSelf && !m_dying;
    // The flags below depend on this one, so if it stays the same the walk can stop. Switching off
    // A above an already inactive B leaves B's subtree out of `affected`.
    if (active == m_activeInHierarchy) return;
    m_activeInHierarchy = active;
    affected.insert(affected.end(), m_components.begin(), m_components.end());
    for (const auto& child : m_children) child->UpdateActiveFlags(active, affected);
}

void SceneObject::NotifySubtree(Notification notification) {
    if (!m_activeInHierarchy) return;
    Notify(notification);
    for (const auto& child : std::vector(m_children)) child->NotifySubtree(notification);
}

void SceneObject::TearDown() {
    // A hook that destroys the same object again ends up here and returns at once. The flag also
    // makes RefreshActivity turn the subtree off.
    if (std::exchange(m_dying, true)) return;
    RefreshActivity();
    EndSubtree();

    // Read before Unlink clears it, for the notification at the end.
    const Ref<SceneObject> parent = Parent();
    Unlink();
    std::vector<Ref<Component>> released;
    ReleaseSubtree(released);
    // Runs after the whole subtree has been marked and unlinked, so no release meets a
    // half-dismantled tree.
    for (const auto& component : released) component->Release();
    if (parent) parent->Notify(Notification::ChildrenChanged);
}

void SceneObject::EndSubtree() {
    // From here on Move and SetParent do nothing for this object, so a hook can save only objects
    // that have not been reached yet.
    m_dying = true;
    for (const auto& component : std::vector(m_components)) component->End();
    // A hook may move children out, which saves them, or move others in.
    const auto isSpared = [](const auto& child) { return !child->m_dying; };
    while (std::ranges::any_of(m_children, isSpared)) {
        for (const auto& child : std::vector(m_children)) {
            // With children A and B, a hook of A may move B out. The copy still lists B, but its
            // parent is now another, so it is left alone. The outer loop repeats for children that
            // were moved in meanwhile.
            if (isSpared(child) && child->Parent() == this) child->EndSubtree();
        }
    }
}

void SceneObject::ReleaseSubtree(std::vector<Ref<Component>>& released) {
    m_dying = true;
    m_activeInHierarchy = false;
    MarkDestroyed();
    // Taking the list leaves this object without children at once, while the temporary keeps them
    // alive for the loop. Components of descendants thus enter `released` before those of this
    // object.
    for (const auto& child : std::exchange(m_children, {})) child->ReleaseSubtree(released);
    if (m_transform) m_transform->m_isPlaced = false;
    for (auto& component : std::exchange(m_components, {})) {
        component->MarkDestroyed();
        released.push_back(std::move(component));
    }
    if (m_transform) m_transform->UnlinkAll();
    m_transform = nullptr;
    m_parent = nullptr;
    m_parentObject = nullptr;
}

}  // namespace Brask::Engine
