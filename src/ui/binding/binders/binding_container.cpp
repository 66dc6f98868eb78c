/*
 * Builds a tree of binding containers that decides which key prefix applies below an object and
 * whether binding is permitted there. Each container looks for the nearest one above it,
 * subscribes to its events and registers itself there. Key changes, permission changes and rebind
 * requests travel down through those events, while permission checks and key building climb to the
 * parents. Binding is permitted only when a container and those above it are enabled and have a
 * key. RelativeBindingContainer creates the implementation on demand and drives it from component
 * callbacks.
 */
#include "ui/binding/binders/binding_container.h"

#include "core/fields.h"
#include "engine/scene/scene_object.h"

namespace Brask {
namespace {

UIDataKeyRoot EmptyKey(bool isRelative) {
    UIDataKeyRoot key;
    key.IsRelative = isRelative;
    return key;
}

}  // namespace

BindingContainerImpl::BindingContainerImpl(const Ref<Engine::SceneObject>& sceneObject, bool isEnabled,
                                           UIDataKeyRoot initialKey)
    : m_bindingEnabled(isEnabled), m_sceneObject(sceneObject), m_initialKey(std::move(initialKey)) {
    // A relative key needs the parent's prefix and waits for InitializeKey or UpdateKeyPrefix;
    // until then binding is not permitted.
    if (!m_initialKey.IsRelative) ConstructKeyPrefix();
    FindParent();
    // Records the starting state without raising the event; ReportPermission compares against it
    // later.
    m_lastDispatchedBindingPermission = IsBindingPermitted();
}

BindingContainerImpl::BindingContainerImpl(const Ref<Engine::SceneObject>& sceneObject, bool isEnabled,
                                           bool inheritPrefix)
    : BindingContainerImpl(sceneObject, isEnabled, EmptyKey(inheritPrefix)) {}

void BindingContainerImpl::SetIsBindingEnabled(bool isEnabled) {
    if (std::exchange(m_bindingEnabled, isEnabled) != isEnabled) ReportPermission();
}

bool BindingContainerImpl::IsBindingPermitted() const {
    if (!IsBindingPermittedLocally()) return false;
    const auto parent = ParentBindingContainer();
    return !parent || parent->IsBindingPermitted();
}

Ref<IBindingContainerImplementation> BindingContainerImpl::ParentBindingContainer() const {
    return m_parentBindingContainer.Lock();
}

Ref<Engine::SceneObject> BindingContainerImpl::SceneObject() const {
    return m_sceneObject.Lock();
}

void BindingContainerImpl::RegisterBindingContainer(const Ref<IBindingContainerImplementation>& child) {
    m_registeredChildContainers.emplace_back(child);
}

void BindingContainerImpl::UnregisterBindingContainer(const Ref<IBindingContainerImplementation>& child) {
    RemoveFirst(m_registeredChildContainers, WeakRef(child));
}

void BindingContainerImpl::SetRelativeKeyPrefix(UIDataKeyRoot key) {
    m_initialKey = std::move(key);
    UpdateKeyPrefix();
}

bool BindingContainerImpl::InitializeKey() {
    // Can be called repeatedly: a relative key without a ready parent stays uninitialized, and the
    // next call tries again.
    if (!m_isKeyInitialized) {
        ConstructKeyPrefix();
        ReportPermission();
    }
    return m_isKeyInitialized;
}

void BindingContainerImpl::Reorient() {
    // Leaves the old parent even if the search finds the same one again, because
    // RegisterBindingContainer does not filter duplicates and this container would be listed
    // twice.
    UnsubscribeFromParent();
    FindParent();
    UpdateKeyPrefix();
}

void BindingContainerImpl::RegisterBinder(const Ref<ISmartBinder>& binder) {
    // A repeated registration is ignored and raises no event.
    if (Contains(m_registeredBinders, WeakRef(binder))) return;
    m_registeredBinders.emplace_back(binder);
    BinderRegistered.Raise(binder);
}

void BindingContainerImpl::UnregisterBinder(const Ref<ISmartBinder>& binder) {
    RemoveFirst(m_registeredBinders, WeakRef(binder));
    BinderUnregistered.Raise(binder);
}

int BindingContainerImpl::NumRegisteredBinders() const {
    int count = CountOf(m_registeredBinders);
    for (const auto& weak : m_registeredChildContainers) {
        // With 3 binders here and children reporting 2 and 4, the result is 9.
        if (const auto child = weak.Lock()) count += child->NumRegisteredBinders();
    }
    return count;
}

bool BindingContainerImpl::AreAllBindersReadyForDisplay() const {
    for (const auto& weak : m_registeredBinders) {
        const auto binder = weak.Lock();
        // A binder on an object that is itself inactive does not hold up the display.
        if (binder && binder->IsPreparingForDisplay() && binder->GetSceneObject()->ActiveSelf()) return false;
    }
    return std::ranges::all_of(m_registeredChildContainers, [](const auto& weak) {
        const auto child = weak.Lock();
        return !child || child->AreAllBindersReadyForDisplay();
    });
}

void BindingContainerImpl::Teardown() {
    // Raises the loss of permission if there was one, which makes child containers report theirs
    // in turn.
    SetIsBindingEnabled(false);
    UnsubscribeFromParent();
}

void BindingContainerImpl::FindParent() {
    // Starts one object up, since a search from its own object could find this container's owner.
    const auto above = m_sceneObject->Parent();
    const auto owner = above ? above->GetComponentInParent<IBindingContainer>() : nullptr;
    if (!owner) return;
    const auto parent = owner->GetBindingContainerImplementation();
    m_parentBindingContainer = parent;
    parent->RegisterBindingContainer(this);
    m_parentSubscriptions.Add(parent->KeyChanged, Bind(this, &BindingContainerImpl::OnParentKeyChanged));
    m_parentSubscriptions.Add(parent->BindingPermissionChanged,
                              Bind(this, &BindingContainerImpl::OnParentPermissionChanged));
    m_parentSubscriptions.Add(parent->RebindRequested, Bind(this, &BindingContainerImpl::RequestRebind));
}

void BindingContainerImpl::UnsubscribeFromParent() {
    m_parentSubscriptions.Clear();
    if (const auto parent = std::exchange(m_parentBindingContainer, nullptr).Lock()) {
        parent->UnregisterBindingContainer(this);
    }
}

void BindingContainerImpl::ReportPermission() {
    const bool isPermitted = IsBindingPermitted();
    // Enabling a container below a parent that is not permitted changes nothing in effect, so no
    // event is raised; it follows once the parent is permitted.
    if (std::exchange(m_lastDispatchedBindingPermission, isPermitted) != isPermitted) {
        BindingPermissionChanged.Raise(isPermitted);
    }
}

void BindingContainerImpl::ConstructKeyPrefix() {
    // Reset first, so that the early return below leaves the container without a valid key and
    // binding not permitted.
    m_isKeyInitialized = false;
    if (m_initialKey.IsRelative) {
        const auto parent = ParentBindingContainer();
        if (!parent || !parent->InitializeKey()) return;
        m_constructedRelativeKey = parent->RelativeKeyPrefix() + m_initialKey;
    } else {
        m_constructedRelativeKey = m_initialKey;
    }
    m_isKeyInitialized = true;
}

void BindingContainerImpl::UpdateKeyPrefix() {
    const bool hadPrefix = m_isKeyInitialized;
    const UIDataKeyRoot oldPrefix = m_constructedRelativeKey;
    ConstructKeyPrefix();
    // A prefix that was lost and comes back raises the event even if it is unchanged. Losing it
    // shows only in the permission.
    if (m_isKeyInitialized && (!hadPrefix || !oldPrefix.IsSameKeyAs(m_constructedRelativeKey))) KeyChanged.Raise(this);
    ReportPermission();
}

void RelativeBindingContainer::Describe(Fields<RelativeBindingContainer>& fields) {
    fields.Base<Component>()
        .Add("BindingPermitted", &RelativeBindingContainer::m_bindingPermitted)
        .Add("UnbindWhenBecomesDisabled", &RelativeBindingContainer::m_unbindWhenBecomesDisabled)
        .Add("RelativeKey", &RelativeBindingContainer::m_relativeKey);
}

Ref<IBindingContainerImplementation> RelativeBindingContainer::GetBindingContainerImplementation() {
    // Created on first request, which can come from a child's FindParent before this component
    // wakes.
    if (!m_bindingContainerImpl) {
        m_bindingContainerImpl = Make<BindingContainerImpl>(GetSceneObject(), m_bindingPermitted, m_relativeKey);
    }
    return m_bindingContainerImpl;
}

void RelativeBindingContainer::OnEnable() {
    // Without the flag, enabling and disabling the component leaves binding as it is.
    if (m_unbindWhenBecomesDisabled) GetBindingContainerImplementation()->SetIsBindingEnabled(true);
}

void RelativeBindingContainer::OnDisable() {
    if (m_unbindWhenBecomesDisabled) GetBindingContainerImplementation()->SetIsBindingEnabled(false);
}

void RelativeBindingContainer::OnDestroy() {
    // Uses the member directly, so that a component never asked for its container does not create
    // one while being destroyed.
    if (m_bindingContainerImpl) m_bindingContainerImpl->Teardown();
}

}  // namespace Brask
