#pragma once

#include "core/containers.h"
#include "core/value.h"
#include "foundation/binding/action_context.h"

namespace Brask {

using UIActionDelegate = Delegate<void(std::string_view actionName, const Values& actionParams)>;

/// The global actions, which belong to no model: screens listen for them by name, and controls raise them.
class IUIActionRegistry : public virtual Object {
public:
    virtual Ref<ActionContext> GetActionContext(std::string_view actionName) = 0;
    virtual void SetActionContext(std::string_view actionName, ActionContextValue value) = 0;
    virtual void AddActionListener(std::string_view actionName, UIActionDelegate listener) = 0;
    virtual void RemoveActionListener(std::string_view actionName, const UIActionDelegate& listener) = 0;
    /// An unknown action does nothing. What a listener throws is logged, and the others are still called.
    virtual void TriggerAction(std::string_view actionName, const Values& actionParams = {}) = 0;

    /// Adds a listener and returns what removes it: `m_subscriptions.Add(registry->Subscribe("Retry", Bind(...)))`.
    [[nodiscard]] Action Subscribe(String actionName, UIActionDelegate listener);
    /// The same for a listener that takes nothing.
    [[nodiscard]] Action Subscribe(String actionName, Action listener);
};

}  // namespace Brask
