#pragma once

#include <optional>

#include "engine/scene/component.h"
#include "ui/binding/change_safe_event.h"
#include "ui/binding/ui_data_key.h"

namespace Brask {

class IBindingContainerImplementation;

/// What a binding container knows of the binders below it.
class ISmartBinder : public virtual Object {
public:
    /// True while it is still loading what it shows.
    virtual bool IsPreparingForDisplay() const = 0;
    virtual bool IsBindingPermitted() const = 0;
    virtual bool IsBindingEnabled() const = 0;
    virtual const Ref<Engine::SceneObject>& GetSceneObject() const = 0;
    virtual Ref<IBindingContainerImplementation> ParentBindingContainer() const = 0;
    virtual bool IsBound() const = 0;
};

/// Groups the binders below a scene object: it gives their relative keys a prefix, permits or forbids their binding,
/// and tells whether they are ready to be shown. Containers nest.
class IBindingContainerImplementation : public virtual Object {
public:
    /// Its own switch.
    virtual bool IsBindingEnabled() const = 0;
    virtual void SetIsBindingEnabled(bool isEnabled) = 0;
    /// It and all its ancestors are switched on and have a key.
    virtual bool IsBindingPermitted() const = 0;
    virtual Ref<IBindingContainerImplementation> ParentBindingContainer() const = 0;
    virtual Ref<Engine::SceneObject> SceneObject() const = 0;
    virtual void RequestRebind() = 0;
    virtual void RegisterBindingContainer(const Ref<IBindingContainerImplementation>& child) = 0;
    virtual void UnregisterBindingContainer(const Ref<IBindingContainerImplementation>& child) = 0;

    /// The complete, absolute prefix.
    virtual const UIDataKeyRoot& RelativeKeyPrefix() const = 0;
    /// Replaces its own key, which continues the parent's prefix if it is relative.
    virtual void SetRelativeKeyPrefix(UIDataKeyRoot key) = 0;
    virtual bool IsKeyInitialized() const = 0;
    virtual bool InitializeKey() = 0;
    /// Looks for the parent container again.
    virtual void Reorient() = 0;

    virtual void RegisterBinder(const Ref<ISmartBinder>& binder) = 0;
    virtual void UnregisterBinder(const Ref<ISmartBinder>& binder) = 0;
    /// Those of child containers included.
    virtual int NumRegisteredBinders() const = 0;
    virtual bool AreAllBindersReadyForDisplay() const = 0;

    ChangeSafeEvent<bool> BindingPermissionChanged;
    ChangeSafeEvent<> RebindRequested;
    ChangeSafeEvent<const Ref<IBindingContainerImplementation>&> KeyChanged;
};

/// A component that acts as a binding container.
class IBindingContainer : public virtual Object {
public:
    /// Never null, also before the component woke.
    virtual Ref<IBindingContainerImplementation> GetBindingContainerImplementation() = 0;
};

/// The container behind every `IBindingContainer`. Its owner calls `Teardown` when it is destroyed.
class BindingContainerImpl final : public IBindingContainerImplementation {
public:
    BindingContainerImpl(const Ref<Engine::SceneObject>& sceneObject, bool isEnabled, UIDataKeyRoot initialKey);
    /// With an empty key. Without `inheritPrefix` it is a root, as panels and popups are.
    BindingContainerImpl(const Ref<Engine::SceneObject>& sceneObject, bool isEnabled, bool inheritPrefix = false);

    bool IsBindingEnabled() const override { return m_bindingEnabled; }
    void SetIsBindingEnabled(bool isEnabled) override;
    bool IsBindingPermitted() const override;
    bool IsBindingPermittedLocally() const { return m_bindingEnabled && m_isKeyInitialized; }
    Ref<IBindingContainerImplementation> ParentBindingContainer() const override;
    Ref<Engine::SceneObject> SceneObject() const override;
    void RequestRebind() override { RebindRequested.Raise(); }
    void RegisterBindingContainer(const Ref<IBindingContainerImplementation>& child) override;
    void UnregisterBindingContainer(const Ref<IBindingContainerImplementation>& child) override;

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
    bool m_lastDispatchedBindingPermission = false;
    bool m_isKeyInitialized = false;
    WeakRef<Engine::SceneObject> m_sceneObject;
    UIDataKeyRoot m_initialKey;
    UIDataKeyRoot m_constructedRelativeKey;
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
    bool IsBindingOriginallyEnabled() const { return m_bindingPermitted; }
    bool DoesUnbindWhenBecomesDisabled() const { return m_unbindWhenBecomesDisabled; }
    void SetUnbindWhenBecomesDisabled(bool unbinds) { m_unbindWhenBecomesDisabled = unbinds; }
    const UIDataKeyRoot& OriginalRelativeKey() const { return m_relativeKey; }

protected:
    void OnWake() override { GetBindingContainerImplementation(); }
    void OnStart() override { GetBindingContainerImplementation()->Reorient(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool m_bindingPermitted = true;
    bool m_unbindWhenBecomesDisabled = false;
    UIDataKeyRoot m_relativeKey;
    Ref<BindingContainerImpl> m_bindingContainerImpl;
};

/// Finds its parent container anew whenever it is moved.
class PooledRelativeBindingContainer final : public RelativeBindingContainer {
protected:
    void OnParentChanged() override { GetBindingContainerImplementation()->Reorient(); }
};

}  // namespace Brask
