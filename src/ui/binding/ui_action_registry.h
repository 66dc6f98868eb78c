#pragma once

#include "contracts/ui/i_ui_action_registry.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/models/model_base.h"

namespace Brask {

class UIActionRegistry final : public IUIActionRegistry {
public:
    Ref<ActionContext> GetActionContext(std::string_view actionName) override;
    void SetActionContext(std::string_view actionName, ActionContextValue value) override;
    void AddActionListener(std::string_view actionName, UIActionDelegate listener) override;
    void RemoveActionListener(std::string_view actionName, const UIActionDelegate& listener) override;
    void TriggerAction(std::string_view actionName, const Values& actionParams = {}) override;

    /// Once a frame, after the models: delivers the contexts that changed.
    void Update();

private:
    struct UIActionRegistryEntry {
        Ref<ActionContext> Context;
        std::vector<UIActionDelegate> Listeners;
    };

    UIActionRegistryEntry& GetEntry(std::string_view actionName);
    void MarkContextAsDirty(const Ref<ActionContext>& context);

    Map<String, UIActionRegistryEntry> m_entries;
    std::vector<Ref<ActionContext>> m_dirtyContexts;
};

namespace UIActionUtils {

/// Buttons that raise a global action for their model pass its key first and the model second.
template <class T>
Ref<T> GetModelFromActionWithKeyParams(const Values& actionParams) {
    const auto model = actionParams.size() > 1 ? actionParams[1].AsObject<ModelBase>() : nullptr;
    return model ? model->Cast<T>() : nullptr;
}

}  // namespace UIActionUtils

/// A control's way to raise one action and follow its state.
class IActionDispatcher : public virtual Object {
public:
    /// Null between `ReleaseContext` and a `FetchContext` that finds one.
    const Ref<ActionContext>& CurrentActionContext() const { return m_currentActionContext; }
    /// When the control binds. The callback hears of the present state at once.
    void FetchContext();
    void ReleaseContext();
    virtual void TriggerAction(const Values& actionParams = {}) = 0;
    /// For logs: the action, its key when it has one, and the control's object ("NULL" once that is gone).
    String ToString() const override;

    String ActionName;
    /// The object of the control that holds this dispatcher; only the description reads it.
    WeakRef<Engine::SceneObject> Control;

protected:
    IActionDispatcher(String actionName, ActionContextChangeDelegate contextChangedCallback);
    virtual Ref<ActionContext> FindContext() = 0;
    virtual String KeyText() const { return ""; }

private:
    Ref<ActionContext> m_currentActionContext;
    ActionContextChangeDelegate m_contextChangedDeferredCallback;
    Subscriptions m_hook;
};

/// Raises an action on the model at a key.
class DataActionDispatcher final : public IActionDispatcher {
public:
    DataActionDispatcher(const Ref<IUIDataProvidingService>& dataProviderService, String actionName,
                         UIDataKeyRoot dataKey, ActionContextChangeDelegate contextChangedCallback = nullptr);

    void TriggerAction(const Values& actionParams = {}) override;

    /// A copy: set it again when the control's key gets another prefix.
    UIDataKeyRoot DataKey;

private:
    Ref<ActionContext> FindContext() override;
    String KeyText() const override { return DataKey.ToString(); }

    WeakRef<IUIDataProvidingService> m_dataProviderService;
};

/// Raises a global action.
class ActionDispatcher final : public IActionDispatcher {
public:
    ActionDispatcher(const Ref<IUIActionRegistry>& actionRegistry, String actionName,
                     ActionContextChangeDelegate contextChangedCallback = nullptr);

    void TriggerAction(const Values& actionParams = {}) override;

private:
    Ref<ActionContext> FindContext() override { return m_actionRegistry->GetActionContext(ActionName); }

    WeakRef<IUIActionRegistry> m_actionRegistry;
};

using ContextEvaluatorDelegate = Delegate<ActionContextValue(bool isWaitingOnAsyncOperation)>;

/// Ties an action's state to a request: the evaluator is asked when it starts and when it ends. Without an evaluator
/// the action stays valid.
class AsyncActionContextManagerBase : public virtual Object {
public:
    void StartAsyncOperation();
    void OnAsyncOperationComplete();
    /// `OnAsyncOperationComplete` as a callback of any signature.
    auto Completion() {
        return [self = Ref(this)](const auto&...) { self->OnAsyncOperationComplete(); };
    }
    void RefreshActionContext() { SetContextValue(m_contextEvaluator(IsWaitingOnAsyncOperation)); }
    virtual ActionContextValue GetCurrentContextValue() const = 0;

    bool IsWaitingOnAsyncOperation = false;

protected:
    AsyncActionContextManagerBase(String actionName, ContextEvaluatorDelegate contextEvaluator);
    virtual void TriggerAsyncOperation() = 0;
    virtual void SetContextValue(ActionContextValue value) = 0;

    String m_actionName;

private:
    ContextEvaluatorDelegate m_contextEvaluator;
};

/// For a global action.
class AsyncActionContextManager final : public AsyncActionContextManagerBase, public Disposable {
public:
    using Trigger = Delegate<void(const Ref<AsyncActionContextManager>&)>;

    AsyncActionContextManager(const Ref<IUIActionRegistry>& actionRegistry, String actionName, Trigger operationTrigger,
                              ContextEvaluatorDelegate contextEvaluator = nullptr, bool listenToActionRegistry = true);

    ActionContextValue GetCurrentContextValue() const override;

    Values PreviousActionParams;

private:
    void OnAction(std::string_view actionName, const Values& actionParams);
    void TriggerAsyncOperation() override { m_operationTrigger(this); }
    void SetContextValue(ActionContextValue value) override;
    void OnDispose() override;

    WeakRef<IUIActionRegistry> m_actionRegistry;
    Trigger m_operationTrigger;
    Subscriptions m_subscriptions;
};

/// For an action on a model, whose owner starts it from its action handling.
class AsyncDataActionContextManager final : public AsyncActionContextManagerBase {
public:
    using Trigger = Delegate<void(const Ref<AsyncDataActionContextManager>&)>;

    AsyncDataActionContextManager(const Ref<ModelBase>& model, String actionName, Trigger operationTrigger,
                                  ContextEvaluatorDelegate contextEvaluator = nullptr);

    ActionContextValue GetCurrentContextValue() const override;

private:
    void TriggerAsyncOperation() override { m_operationTrigger(this); }
    void SetContextValue(ActionContextValue value) override;

    WeakRef<ModelBase> m_model;
    Trigger m_operationTrigger;
};

}  // namespace Brask
