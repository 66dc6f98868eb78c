/*
 * Resolves UI data keys to models, routes named actions to their handlers and runs the models'
 * per-frame work. A lookup enters the service, which asks its providers from the newest back; a
 * provider matches the key's first name among its named models, creating a lazy one if needed, and
 * leaves the rest of the path to that model. An action takes the same route to its model, then
 * goes through the provider's handlers and, if they all pass it on, to the model's default
 * handling. The dispatcher's queue and tick listeners are global, shared by all providers and
 * models.
 */
#include "foundation/binding/ui_data_provider.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/collections/worry_free_list.h"

namespace Brask {

Ref<ModelBase> UIDataProviderBase::TryGetNamedModel(std::string_view modelName) const {
    auto found =
        std::ranges::find_if(m_namedModels, [&](const Ref<ModelBase>& each) { return each->Name() == modelName; });
    return found == m_namedModels.end() ? nullptr : *found;
}

Ref<ModelBase> UIDataProviderBase::GetModel(std::string_view modelName) {
    auto model = TryGetNamedModel(modelName);
    // A model that is already present wins, so its instantiator stays registered but idle. If that
    // model is later removed, the next lookup by this name runs the instantiator again.
    if (model || !m_extras || !m_extras->LazyInstantiators.Contains(modelName)) return model;
    m_extras->LazyInstantiators.At(modelName)(modelName);
    // The instantiator returns nothing and is expected to add the model itself, hence the second
    // search. If it added none of that name, the result is null.
    return TryGetNamedModel(modelName);
}

Ref<ModelBase> UIDataProviderBase::FindModel(const UIDataKey& key, const ModelQuery& query) {
    // Named models have no positions, so a key that starts with an index finds nothing here. The
    // model receives the whole key, its own name included.
    const auto model = key.Index ? nullptr : GetModel(key.Name);
    return model ? model->FindBelow(key, query) : nullptr;
}

bool UIDataProviderBase::HandleDataAction(const UIDataKey& key, std::string_view actionName,
                                          const Values& actionParams) {
    // Keeps this provider alive until the end, since a handler may drop the last other reference
    // to it.
    Ref self(this);
    const auto model = TryGetModel(key);
    if (!model) return false;
    const bool isHandled = HandleOwnModelDataAction(key, model, actionName, actionParams);
    // Listeners hear of the action even when nobody handled it, and they have no say in the
    // returned value.
    model->NotifyActionListeners(actionName, actionParams);
    return isHandled;
}

bool UIDataProviderBase::HandleOwnModelDataAction(const UIDataKey& key, const Ref<ModelBase>& model,
                                                  std::string_view actionName, const Values& actionParams) {
    switch (RunActionHandlers({key, model, actionName, actionParams})) {
        case ActionResult::Handled: return true;
        // Unlike PassOn, this skips the model's default handling as well.
        case ActionResult::NotHandled: return false;
        case ActionResult::PassOn: break;
    }
    return model->TryDefaultActionHandling(actionName, actionParams);
}

Ref<ActionContext> UIDataProviderBase::TryGetActionContext(const UIDataKey& key, std::string_view actionName) {
    const auto model = TryGetModel(key);
    return model ? model->TryGetOwnActionContext(actionName) : nullptr;
}

ModelList UIDataProviderBase::GetAllModels(bool includeLazyInstantiations) {
    if (includeLazyInstantiations) InstantiateAllLazyModels();
    return m_namedModels;
}

void UIDataProviderBase::AddNamedModel(const Ref<ModelBase>& model) {
    // With a duplicate name the earlier model stays and the new one is silently left out, although
    // AddModel still returns the new one to its caller.
    if (!ContainsModel(model->Name())) m_namedModels.push_back(model);
}

bool UIDataProviderBase::RemoveModel(const Ref<ModelBase>& model, bool dispose) {
    // The argument may refer to an element of the very list it is erased from, so a copy keeps the
    // model valid for the error text and for Dispose.
    const Ref<ModelBase> held = model;
    if (!RemoveFirst(m_namedModels, held)) {
        throw ArgumentError(
            fmt::format("Trying to remove model named \"{}\", but could not find it in provider", held->Name()));
    }
    if (dispose) held->Dispose();
    return true;
}

bool UIDataProviderBase::RemoveModel(std::string_view modelName, bool dispose) {
    if (auto model = TryGetNamedModel(modelName)) return RemoveModel(model, dispose);
    throw ArgumentError(
        fmt::format("Trying to remove model by name ({}), but could not find it in provider", modelName));
}

void UIDataProviderBase::RemoveAllModels() {
    // The list is emptied before the first Dispose, so a model that reaches back into this
    // provider meets an empty list and cannot disturb the loop.
    for (const auto& model : std::exchange(m_namedModels, {})) model->Dispose();
}

UIDataProviderBase::Extras& UIDataProviderBase::GetExtras() {
    if (!m_extras) m_extras = std::make_unique<Extras>();
    return *m_extras;
}

void UIDataProviderBase::AddLazyInstantiator(String modelName, LazyInstantiatorDelegate instantiator) {
    GetExtras().LazyInstantiators.Set(std::move(modelName), std::move(instantiator));
}

void UIDataProviderBase::InstantiateAllLazyModels() {
    if (!m_extras) return;
    // The qualified call bypasses overrides of GetModel. Names whose model already exists are not
    // instantiated again.
    for (const String& name : m_extras->LazyInstantiators.Keys()) UIDataProviderBase::GetModel(name);
    m_extras->LazyInstantiators.Clear();
}

void UIDataProviderBase::HandleAction(String actionName, const Ref<ModelBase>& model, DataActionHandler handler) {
    auto& handlers = GetExtras().ActionHandlers;
    // A null model is a value of its own here: "Set" for any model and "Set" for one model are two
    // entries. A replaced handler keeps its place in the asking order.
    const auto same = std::ranges::find_if(
        handlers, [&](const ActionHandlerEntry& each) { return each.ActionName == actionName && each.Model == model; });
    if (same != handlers.end()) {
        same->Handler = std::move(handler);
    } else {
        handlers.push_back({std::move(actionName), model, std::move(handler)});
    }
}

void UIDataProviderBase::HandleAction(String actionName, DataActionHandler handler) {
    HandleAction(std::move(actionName), nullptr, std::move(handler));
}

void UIDataProviderBase::HandleAction(String actionName, const Ref<ModelBase>& model,
                                      Delegate<void(const Values&)> handler) {
    // Answers Handled once the handler returns, so neither later handlers of this name nor the
    // model's default handling run.
    HandleAction(std::move(actionName), model, [handler](const DataAction& action) {
        handler(action.Params);
        return ActionResult::Handled;
    });
}

void UIDataProviderBase::HandleAction(String actionName, const Ref<ModelBase>& model, Action handler) {
    HandleAction(std::move(actionName), model, [handler](const Values&) { handler(); });
}

void UIDataProviderBase::HandleAction(String actionName, Delegate<void(const Values&)> handler) {
    HandleAction(std::move(actionName), nullptr, std::move(handler));
}

void UIDataProviderBase::HandleAction(String actionName, Delegate<void(const Ref<ModelBase>&)> handler) {
    HandleAction(std::move(actionName), nullptr, [handler](const DataAction& action) {
        handler(action.Model);
        return ActionResult::Handled;
    });
}

void UIDataProviderBase::HandleAction(String actionName, Action handler) {
    HandleAction(std::move(actionName), nullptr, std::move(handler));
}

ActionResult UIDataProviderBase::RunActionHandlers(const DataAction& action) {
    if (!m_extras) return ActionResult::PassOn;
    Ref self(this);
    // By index, and on a copy of each handler: a handler may add or replace handlers.
    for (size_t i = 0; m_extras && i < m_extras->ActionHandlers.size(); ++i) {
        const auto& entry = m_extras->ActionHandlers[i];
        // For example, with "Set" for any model followed by "Set" for model A, raising it on B
        // asks only the first entry; raising it on A asks the second too if the first passes on.
        if (entry.ActionName != action.Name || (entry.Model && entry.Model != action.Model)) continue;
        const auto handler = entry.Handler;
        if (const auto result = handler(action); result != ActionResult::PassOn) return result;
    }
    return ActionResult::PassOn;
}

bool UIDataProviderBase::RunActionHandler(std::string_view actionName, const Values& actionParams) {
    if (!m_extras) return false;
    const Ref<ModelBase> self = Ref(this).As<ModelBase>();
    // The key is empty because the model handles the action on itself. NotHandled and PassOn both
    // come out as false.
    return RunActionHandlers({UIDataKey(), self, actionName, actionParams}) == ActionResult::Handled;
}

void UIDataProviderBase::Dispose() {
    // The flag is set before any work, so a nested or repeated Dispose returns at once.
    if (std::exchange(m_isDisposed, true)) return;
    Ref self(this);
    // Subscriptions go first, so that no event reaches a provider whose models are already being
    // disposed. Handlers go last and still work during OnDispose.
    m_subscriptions.Clear();
    OnDispose();
    if (m_extras) m_extras->ActionHandlers.clear();
}

void UIDataProviderBase::ResetForReuse() {
    m_subscriptions.Clear();
    // Drops the models without disposing them; that is the task of Dispose, which comes before
    // reuse.
    m_namedModels.clear();
    m_extras = nullptr;
    m_isDisposed = false;
}

void UIDataProvidingService::AddDataProvider(const Ref<IUIDataProvider>& provider) {
    // Listed before the event is raised, so listeners can already find its models through the
    // service.
    m_dataProviders.push_back(provider);
    DataProviderAdded.Raise(provider);
}

void UIDataProvidingService::RemoveDataProvider(const Ref<IUIDataProvider>& provider) {
    // The argument may refer to an element of the provider list, so a copy carries it past the
    // removal and into the event.
    const Ref<IUIDataProvider> held = provider;
    RemoveFirst(m_dataProviders, held);
    DataProviderRemoved.Raise(held);
}

template <class Question>
auto UIDataProvidingService::Ask(Question question) {
    // Starts as false or null, depending on what the question returns, and stays so without
    // providers. The call inside decltype is not evaluated, so an empty list does no harm.
    decltype(question(*m_dataProviders.front())) answer{};
    // A handler may remove providers.
    for (size_t i = m_dataProviders.size(); !answer && i > 0; i = std::min(i - 1, m_dataProviders.size())) {
        // The temporary Ref keeps the provider alive during its answer. If the newest of three
        // removes itself and the second, the index drops from 3 to min(2, 1) = 1 and the oldest is
        // asked next.
        answer = question(*Ref(m_dataProviders[i - 1]));
    }
    return answer;
}

Ref<ModelBase> UIDataProvidingService::FindModel(const UIDataKey& key, const ModelQuery& query) {
    return Ask([&](IUIDataProvider& provider) { return provider.FindModel(key, query); });
}

bool UIDataProvidingService::HandleDataAction(const UIDataKey& key, std::string_view actionName,
                                              const Values& actionParams) {
    // A provider that finds the model but leaves the action unhandled answers false, so older
    // providers still get their turn.
    return Ask([&](IUIDataProvider& provider) { return provider.HandleDataAction(key, actionName, actionParams); });
}

Ref<ActionContext> UIDataProvidingService::TryGetActionContext(const UIDataKey& key, std::string_view actionName) {
    return Ask([&](IUIDataProvider& provider) { return provider.TryGetActionContext(key, actionName); });
}

ModelList UIDataProvidingService::GetAllModels(bool includeLazyInstantiations) {
    ModelList models;
    // Walks a copy, because creating lazy models runs foreign code that may add or remove
    // providers.
    for (const auto& provider : std::vector(m_dataProviders)) {
        std::ranges::move(provider->GetAllModels(includeLazyInstantiations), std::back_inserter(models));
    }
    return models;
}

void UIDataProvidingService::Update() {
    UIDataProviderDispatcher::Update();
}

namespace {

struct DispatcherState {
    ChangeSafeEvent<> UpdateListeners;
    WorryFreeList<Ref<ModelBase>> Waiting;  // Keeps its capacity from frame to frame.
};

}  // namespace

ChangeSafeEvent<>& UIDataProviderDispatcher::UpdateEvent() {
    return Global<DispatcherState>::Get().UpdateListeners;
}

void UIDataProviderDispatcher::QueuePostUpdate(Ref<ModelBase> model) {
    Global<DispatcherState>::Get().Waiting.Add(std::move(model));
}

void UIDataProviderDispatcher::Update() {
    auto& state = Global<DispatcherState>::Get();
    // Runs before the drain, so models queued by these ticks are delivered in the same frame.
    CatchAndLog("a model's update", [&] { state.UpdateListeners.Raise(); });
    // Each model is taken off as it is delivered, its place going to the last one: so the first comes first, then the
    // rest from the back. A model queued meanwhile lands beyond the drain's end and waits for the next frame.
    auto& waiting = state.Waiting;
    waiting.StartIteration();
    for (int index; waiting.NextIteration(index);) {
        // A copy, as removal overwrites this slot. Queued as A, B, C, D, the models are delivered
        // as A, D, C, B.
        const Ref<ModelBase> model = waiting[index];
        // Caught for each model, so that one that throws is still taken off the list and the
        // others get their events.
        CatchAndLog(model->Name(), [&] { model->DispatchDeferredChangeEvents(); });
        waiting.RemoveBySwapBack(model);
    }
}

}  // namespace Brask
