/*
 * Declares the node of the container tree and the components that own one. A node keeps its own
 * key, the prefix built from it and the parent's, an enabled flag, and weak lists of the binders
 * and child containers registered with it. After its object has moved, Reorient must run, or the
 * node stays with its former parent and prefix. RelativeBindingContainer calls it at the start,
 * and its pooled form also on a new parent.
 */
#pragma once

#include <optional>

#include "contracts/ui/i_binding_container.h"
#include "engine/scene/component.h"

namespace Brask {

/// The container behind every `IBindingContainer`. Its owner calls `Teardown` when it is destroyed.
class BindingContainerImpl final : public IBindingContainerImplementation {
public:
    BindingContainerImpl(const Ref<Engine::SceneObject>& sceneObject, bool isEnabled, UIDataKeyRoot initialKey);
    /// With an empty key. Without `inheritPrefix` it is a root, as panels and popups are.
    BindingContainerImpl(const Ref<Engine::SceneObject>& sceneObject, bool isEnabled, bool inheritPrefix = false);

    bool IsBindingEnabled() const override { return m_bindingEnabled; }
    void SetIsBindingEnabled(bool isEnabled) override;
    bool IsBindingPermitted() const override;
    // Leaves out the parents; IsBindingPermitted adds them.
    bool IsBindingPermittedLocally() const { return m_bindingEnabled && m_isKeyInitialized; }
    Ref<IBindingContainerImplementation> ParentBindingContainer() const override;
    Ref<Engine::SceneObject> SceneObject() const override;
    // Child containers subscribe their own RequestRebind to this event, so one call reaches the
    // whole tree below.
    void RequestRebind() override { RebindRequested.Raise(); }
    void RegisterBindingContainer(const Ref<IBindingContainerImplementation>& child) override;
    void UnregisterBindingContainer(const Ref<IBindingContainerImplementation>& child) override;

    // Meaningful only while IsKeyInitialized is true; after the key is lost it still holds the
    // former prefix.
    const UIDataKeyRoot& RelativeKeyPrefix() const override { return m_constructedRelativeKey; }
    void SetRelativeKeyPrefix(UIDataKeyRoot key) override;
    bool IsKeyInitialized() const override { return m_isKeyInitialized; }
    bool InitializeKey() override;
    void Reorient() override;

    void RegisterBinder(const Ref<ISmartBinder>& binder) override;
    void UnregisterBinder(const Ref<ISmartBinder>& binder) override;
    int NumRegisteredBinders() const override;
    bool AreAllBindersReadyForDisplay() const override;

    /// Unbinds everything below, and leaves the parent.
    void Teardown();

    ChangeSafeEvent<const Ref<ISmartBinder>&> BinderRegistered;
    // Raised after the binder has left the list, so a count taken by a listener no longer includes
    // it.
    ChangeSafeEvent<const Ref<ISmartBinder>&> BinderUnregistered;

private:
    void FindParent();
    void UnsubscribeFromParent();
    void ReportPermission();
    void ConstructKeyPrefix();
    void UpdateKeyPrefix();
    void OnParentKeyChanged(const Ref<IBindingContainerImplementation>&) { UpdateKeyPrefix(); }
    void OnParentPermissionChanged(bool) { ReportPermission(); }

    bool m_bindingEnabled;
    // What ReportPermission last recorded, so that it raises the event on changes only.
    bool m_lastDispatchedBindingPermission = false;
    bool m_isKeyInitialized = false;
    WeakRef<Engine::SceneObject> m_sceneObject;
    UIDataKeyRoot m_initialKey;
    // The parent's prefix followed by m_initialKey, or m_initialKey alone when that is absolute.
    UIDataKeyRoot m_constructedRelativeKey;
    // Weak like the list of children: neither parent nor child keeps the other alive.
    WeakRef<IBindingContainerImplementation> m_parentBindingContainer;
    Subscriptions m_parentSubscriptions;
    std::vector<WeakRef<ISmartBinder>> m_registeredBinders;
    std::vector<WeakRef<IBindingContainerImplementation>> m_registeredChildContainers;
};

/// A container with a configured key. List binders give one to each item, and replace the key.
class RelativeBindingContainer : public Engine::Component, public IBindingContainer {
public:
    static void Describe(Fields<RelativeBindingContainer>& fields);

    Ref<IBindingContainerImplementation> GetBindingContainerImplementation() override;
    // The configured value; the current one is IsBindingEnabled of the container.
    bool IsBindingOriginallyEnabled() const { return m_bindingPermitted; }
    bool DoesUnbindWhenBecomesDisabled() const { return m_unbindWhenBecomesDisabled; }
    const UIDataKeyRoot& OriginalRelativeKey() const { return m_relativeKey; }

protected:
    void OnWake() override { GetBindingContainerImplementation(); }
    // Looks for the parent anew, as the object may have been moved since it woke, and builds a
    // relative key if it was still missing.
    void OnStart() override { GetBindingContainerImplementation()->Reorient(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool m_bindingPermitted = true;
    bool m_unbindWhenBecomesDisabled = false;
    UIDataKeyRoot m_relativeKey;
    // Null until GetBindingContainerImplementation is first called.
    Ref<BindingContainerImpl> m_bindingContainerImpl;
};

/// Finds its parent container anew whenever it is moved.
class PooledRelativeBindingContainer final : public RelativeBindingContainer {
protected:
    void OnParentChanged() override { GetBindingContainerImplementation()->Reorient(); }
};

}  // namespace Brask
