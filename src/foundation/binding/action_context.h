#pragma once

#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

/// Controls accept input only while `Valid`, and show that they are busy while `Spinning`.
BRASK_ENUM(ActionContextValue, Valid, Invalid, Spinning, Blocked);

/// The state of one named action, kept by a model or by the action registry.
class ActionContext final : public Object {
public:
    static ActionContextValue ConvertToValid(bool isValid) {
        return isValid ? ActionContextValue::Valid : ActionContextValue::Invalid;
    }

    ActionContextValue Context() const { return m_context; }
    void SetContext(ActionContextValue value) {
        if (std::exchange(m_context, value) != value) OnContextChanged();
    }
    void OnContextChanged() {
        IsContextDirty = true;
        ContextChanged.Raise(this);
    }
    void DispatchDeferredChangeEvents() {
        if (IsContextDirty) ContextChangedDeferred.Raise(this);
        IsContextDirty = false;
    }

    /// At once; for the owner.
    Event<const Ref<ActionContext>&> ContextChanged;
    /// Once, at the owner's next delivery; for controls.
    Event<const Ref<ActionContext>&> ContextChangedDeferred;
    bool IsContextDirty = false;

private:
    ActionContextValue m_context = ActionContextValue::Valid;
};

using ActionContextChangeDelegate = Delegate<void(const Ref<ActionContext>&)>;

}  // namespace Brask
