/*
 * Routes named UI actions to listeners and tells controls when an action's state changes.
 * UIActionRegistry keeps one entry per name, holding the listeners and an ActionContext; a changed
 * context is queued and its deferred event goes out in Update. Dispatchers are the control's side:
 * FetchContext hooks that event, and TriggerAction sends the action to the registry or to the
 * model at a key. The async managers drive a context's value from the start and end of a request.
 */
#include "ui/binding/ui_action_registry.h"

#include "core/engine_log.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/binding/ui_data_provider.h"

namespace Brask {

// The returned action undoes the subscription. It holds the registry weakly, so running it after
// the registry is gone does nothing. The listener is copied rather than moved into
// AddActionListener because the undo needs an equal one to find the entry again.
Action IUIActionRegistry::Subscribe(String actionName, UIActionDelegate listener) {
    AddActionListener(actionName, listener);
    return [weak = WeakRef(this), actionName, listener] {
        if (weak) weak->RemoveActionListener(actionName, listener);
    };
}

// The wrapper drops the name and the values. It becomes a UIActionDelegate once, in the call to
// the other overload, which keeps that same delegate for the removal.
Action IUIActionRegistry::Subscribe(String actionName, Action listener) {
    return Subscribe(std::move(actionName), [listener](std::string_view, const Values&) { listener(); });
}

// Creates the entry on first use, so merely asking for a context or adding a listener is enough to
// make one. The null test also ensures that MarkContextAsDirty is hooked once per context.
UIActionRegistry::UIActionRegistryEntry& UIActionRegistry::GetEntry(std::string_view actionName) {
    auto& entry = m_entries.GetOrAdd(actionName);
    if (!entry.Context) {
        entry.Context = Make<ActionContext>();
        entry.Context->ContextChanged.Add(Bind(this, &UIActionRegistry::MarkContextAsDirty));
    }
    return entry;
}

Ref<ActionContext> UIActionRegistry::GetActionContext(std::string_view actionName) {
    return GetEntry(actionName).Context;
}

void UIActionRegistry::SetActionContext(std::string_view actionName, ActionContextValue value) {
    GetActionContext(actionName)->SetContext(value);
}

void UIActionRegistry::AddActionListener(std::string_view actionName, UIActionDelegate listener) {
    GetEntry(actionName).Listeners.push_back(std::move(listener));
}

// Uses Find, not GetEntry, so an unknown name creates nothing. The entry outlives its last
// listener, and the action's state with it.
void UIActionRegistry::RemoveActionListener(std::string_view actionName, const UIActionDelegate& listener) {
    if (auto* entry = m_entries.Find(actionName)) RemoveFirst(entry->Listeners, listener);
}

void UIActionRegistry::TriggerAction(std::string_view actionName, const Values& actionParams) {
    const String name = actionName;  // A listener may free the caller's text.
    // Works on a copy of the entry, because listeners may subscribe or unsubscribe during the
    // loop. The check against the live list skips those removed meanwhile: with A and B listening,
    // if A removes B, B is not called; if A adds C, C is first called on the next trigger.
    const UIActionRegistryEntry entry = m_entries.GetOrDefault(name);
    for (const auto& listener : entry.Listeners) {
        if (Contains(m_entries.At(name).Listeners, listener)) CatchAndLog(name, [&] { listener(name, actionParams); });
    }
}

void UIActionRegistry::MarkContextAsDirty(const Ref<ActionContext>& context) {
    if (!Contains(m_dirtyContexts, context)) m_dirtyContexts.push_back(context);
}

void UIActionRegistry::Update() {
    // The index and the size are read anew each round because a listener may change another
    // context, which appends to this vector and may move its storage. Contexts appended this way
    // are delivered in the same pass. The temporary Ref holds the context during its dispatch.
    for (size_t i = 0; i < m_dirtyContexts.size(); ++i) {
        CatchAndLog("an action's state", [&] { Ref(m_dirtyContexts[i])->DispatchDeferredChangeEvents(); });
    }
    // A context that is still dirty, such as one flagged again after its turn, stays queued for
    // the next Update.
    std::erase_if(m_dirtyContexts, [](const Ref<ActionContext>& context) { return !context->IsContextDirty; });
}

IActionDispatcher::IActionDispatcher(String actionName, ActionContextChangeDelegate contextChangedCallback)
    : ActionName(std::move(actionName)), m_contextChangedDeferredCallback(std::move(contextChangedCallback)) {}

void IActionDispatcher::FetchContext() {
    const auto context = FindContext();
    // Fetching the same context again neither hooks twice nor repeats the callback. After
    // ReleaseContext the stored context is null, so the next fetch reports the state afresh.
    if (context == m_currentActionContext) return;
    ReleaseContext();
    m_currentActionContext = context;
    if (!context) return;
    m_hook.Add(context->ContextChangedDeferred, m_contextChangedDeferredCallback);
    m_contextChangedDeferredCallback(context);
}

// Gives "Buy at shop on BuyButton" for action "Buy", key "shop" and an object named "BuyButton",
// or "Buy on BuyButton" without a key.
String IActionDispatcher::ToString() const {
    const String key = KeyText();
    const auto control = Control.Lock();
    return fmt::format("{}{}{} on {}", std::string_view(ActionName), key.IsNullOrEmpty() ? "" : " at ",
                       std::string_view(key), control ? std::string_view(control->Name()) : "NULL");
}

void IActionDispatcher::ReleaseContext() {
    m_hook.Clear();
    m_currentActionContext = nullptr;
}

DataActionDispatcher::DataActionDispatcher(const Ref<IUIDataProvidingService>& dataProviderService, String actionName,
                                           UIDataKeyRoot dataKey, ActionContextChangeDelegate contextChangedCallback)
    : IActionDispatcher(std::move(actionName), std::move(contextChangedCallback)),
      DataKey(std::move(dataKey)),
      m_dataProviderService(dataProviderService) {}

Ref<ActionContext> DataActionDispatcher::FindContext() {
    // The key is read on each call, but a replaced DataKey changes the hooked context only when
    // FetchContext runs again.
    return DataKey.Empty() ? nullptr : m_dataProviderService->TryGetActionContext(DataKey.GetFullKey(), ActionName);
}

void DataActionDispatcher::TriggerAction(const Values& actionParams) {
    // Keeps this dispatcher, and the ActionName it passes on, alive if handling the action drops
    // the last other reference.
    Ref self(this);
    m_dataProviderService->HandleDataAction(UIDataKey(DataKey.GetFullKey()), ActionName, actionParams);
}

ActionDispatcher::ActionDispatcher(const Ref<IUIActionRegistry>& actionRegistry, String actionName,
                                   ActionContextChangeDelegate contextChangedCallback)
    : IActionDispatcher(std::move(actionName), std::move(contextChangedCallback)), m_actionRegistry(actionRegistry) {}

void ActionDispatcher::TriggerAction(const Values& actionParams) {
    m_actionRegistry->TriggerAction(ActionName, actionParams);
}

AsyncActionContextManagerBase::AsyncActionContextManagerBase(String actionName,
                                                             ContextEvaluatorDelegate contextEvaluator)
    : m_actionName(std::move(actionName)), m_contextEvaluator(std::move(contextEvaluator)) {}

void AsyncActionContextManagerBase::StartAsyncOperation() {
    // The flag and the state are set before the operation starts. An operation that completes
    // within TriggerAsyncOperation therefore ends with the flag false, instead of having it
    // overwritten with true afterwards.
    IsWaitingOnAsyncOperation = true;
    RefreshActionContext();
    TriggerAsyncOperation();
}

void AsyncActionContextManagerBase::OnAsyncOperationComplete() {
    IsWaitingOnAsyncOperation = false;
    RefreshActionContext();
}

AsyncActionContextManager::AsyncActionContextManager(const Ref<IUIActionRegistry>& actionRegistry, String actionName,
                                                     Trigger operationTrigger,
                                                     ContextEvaluatorDelegate contextEvaluator,
                                                     bool listenToActionRegistry)
    : AsyncActionContextManagerBase(std::move(actionName), std::move(contextEvaluator)),
      m_actionRegistry(actionRegistry),
      m_operationTrigger(std::move(operationTrigger)) {
    if (listenToActionRegistry) {
        m_subscriptions.Add(actionRegistry->Subscribe(m_actionName, Bind(this, &AsyncActionContextManager::OnAction)));
    }
}

void AsyncActionContextManager::OnAction(std::string_view, const Values& actionParams) {
    // Stored before the start, so that the trigger, which receives this manager, can already read
    // the values.
    PreviousActionParams = actionParams;
    StartAsyncOperation();
}

ActionContextValue AsyncActionContextManager::GetCurrentContextValue() const {
    return m_actionRegistry->GetActionContext(m_actionName)->Context();
}

void AsyncActionContextManager::SetContextValue(ActionContextValue value) {
    // An answer that comes after its screen has closed must not touch an action that another screen now uses.
    if (!IsDisposed()) m_actionRegistry->SetActionContext(m_actionName, value);
}

void AsyncActionContextManager::OnDispose() {
    // Listening ends first, so no new action arrives through the registry. The state is then reset
    // directly, bypassing the disposal check in SetContextValue; otherwise an action closed in
    // mid-request could keep its waiting state.
    m_subscriptions.Clear();
    if (m_actionRegistry) m_actionRegistry->SetActionContext(m_actionName, ActionContextValue::Valid);
}

AsyncDataActionContextManager::AsyncDataActionContextManager(const Ref<ModelBase>& model, String actionName,
                                                             Trigger operationTrigger,
                                                             ContextEvaluatorDelegate contextEvaluator)
    : AsyncActionContextManagerBase(std::move(actionName), std::move(contextEvaluator)),
      m_model(model),
      m_operationTrigger(std::move(operationTrigger)) {}

ActionContextValue AsyncDataActionContextManager::GetCurrentContextValue() const {
    // A model that is gone, or that has no context of its own for this action, counts as Valid.
    const auto context = m_model ? m_model->TryGetOwnActionContext(m_actionName) : nullptr;
    return context ? context->Context() : ActionContextValue::Valid;
}

void AsyncDataActionContextManager::SetContextValue(ActionContextValue value) {
    if (m_model && !m_model->IsDisposed()) m_model->SetActionContextValue(m_actionName, value);
}

}  // namespace Brask
