#pragma once

#include "engine/scene/scene_object.h"
#include "foundation/binding/change_safe_event.h"
#include "foundation/binding/ui_data_key.h"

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

}  // namespace Brask
