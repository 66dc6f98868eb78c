/*
 * Runs what models share: change events, use counts, action contexts, action listeners and
 * clearing for reuse. A change is raised at once and its name noted; the first note queues the
 * model, and DispatchDeferredChangeEvents later raises the noted names and passes the call on to
 * changed action contexts. The lazy base builds sub-models before the first lookup, and the
 * statistics keep a list of reported models with a count per class.
 */
#include "foundation/binding/models/model_base.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/scene/time.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/ui_data_key.h"

namespace Brask {

// Ids come from one counter shared by the models, so they rise in order of construction. A
// recycled model keeps its id.
ModelBase::ModelBase(String name) : m_name(std::move(name)), m_uniqueId(Global<int, ModelBase>::Get()++) {}

String ModelBase::ToString() const {
    return fmt::format("{} ({})", m_name, TypeName(typeid(*this)));
}

bool ModelBase::CompareValue(const Ref<ModelBase>& other) {
    if (other == this) return true;
    const ModelBase* theirs = other.Get();
    // The null test must come first, since typeid of a dereferenced null pointer throws. typeid
    // gives the dynamic class, so a derived model does not equal one of its base class.
    if (!theirs || typeid(*theirs) != typeid(*this) || other->Name() != m_name) return false;
    // Sub-models are compared pairwise in list order, and a different number of them means
    // unequal.
    return std::ranges::equal(GetAllModels(true), other->GetAllModels(true),
                              [](const auto& left, const auto& right) { return left->CompareValue(right); });
}

Ref<ModelBase> ModelBase::Match(const ModelQuery& query) {
    return query.Accepts(*this) ? this : nullptr;
}

Ref<ModelBase> ModelBase::FindBelow(const UIDataKey& key, const ModelQuery& query) {
    // With nodes left in the key the search moves on to the sub-models; at the last node this
    // model itself must satisfy the query.
    if (key.SubKey) return FindModel(*key.SubKey, query);
    const auto result = Match(query);
    if (auto trigger = result.As<IRebindTrigger>(); trigger && query.Triggers) query.Triggers->push_back(trigger);
    return result;
}

void ModelBase::OnPropertyChanged(std::string_view propertyName) {
    // Keeps the model alive should a listener drop the last other reference.
    Ref self(this);
    // Three changes of one property in a frame give three immediate events but one noted name, and
    // so one deferred event.
    if (!Contains(m_dirtyProperties, propertyName)) {
        m_dirtyProperties.emplace_back(propertyName);
        QueuePostUpdateEvent();
    }
    PropertyChangedImmediate.Raise({propertyName});
}

void ModelBase::QueuePostUpdateEvent() {
    if (!std::exchange(m_bIsQueuedForPostUpdate, true)) UIDataProviderDispatcher::QueuePostUpdate(this);
}

void ModelBase::DispatchDeferredChangeEvents() {
    // Cleared before any listener runs, so that a change made by one can queue the model again.
    m_bIsQueuedForPostUpdate = false;
    // Listeners may add to both lists. One that throws must not leave a name behind, which would mute the property.
    for (size_t i = 0; i < m_dirtyProperties.size() && PropertyChanged.HasListeners(); ++i) {
        // Passes a copy of the name, because a listener that changes another property may make the
        // vector reallocate. The index loop has the same reason.
        CatchAndLog(m_name, [&] { PropertyChanged.Raise({String(m_dirtyProperties[i])}); });
    }
    m_dirtyProperties.clear();
    for (size_t i = 0; i < m_dirtyContexts.size(); ++i) {
        // The extra Ref keeps the context valid while m_dirtyContexts grows.
        CatchAndLog(m_name, [&] { Ref(m_dirtyContexts[i])->DispatchDeferredChangeEvents(); });
    }
    m_dirtyContexts.clear();
}

void ModelBase::ChangeUseCount(int& count, int change) {
    // Binders and proxies count together. With one of each, the first to leave finds 2 here and
    // raises nothing; the second finds 1 and raises OnUnbind.
    const int before = m_binderCount + m_proxyCount;
    count += change;
    if (change > 0 && before == 0) {
        OnBind.Raise();
    } else if (change < 0 && before == 1) {
        // Stamped before OnUnbind so its listeners see the new frame. UIModelCache counts from it:
        // released in frame 100 with a grace period of 30, a model can go from frame 131.
        m_unreferencedFrame = Engine::Time::FrameNumber();
        OnUnbind.Raise();
    }
}

bool ModelBase::TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) {
    return RunActionHandler(actionName, actionParams);
}

Ref<ActionContext> ModelBase::TryGetOwnActionContext(std::string_view actionName) {
    auto& context = m_actionContexts.GetOrAdd(actionName);
    if (!context) {
        context = Make<ActionContext>();
        // Ties the context to this model: a changed context lands in m_dirtyContexts and is
        // dispatched with the deferred events.
        context->ContextChanged.Add(Bind(this, &ModelBase::MarkContextAsDirty));
    }
    return context;
}

Ref<ActionContext> ModelBase::SetActionContextValue(std::string_view action, ActionContextValue value) {
    auto context = TryGetOwnActionContext(action);
    if (context) context->SetContext(value);
    return context;
}

void ModelBase::CopyActionContextsFrom(const ModelBase& other) {
    // Values go into this model's own contexts, so the two models share none. Actions that the
    // other model lacks keep their context here.
    for (const auto& [action, context] : other.m_actionContexts) SetActionContextValue(action, context->Context());
}

void ModelBase::MarkContextAsDirty(const Ref<ActionContext>& context) {
    if (Contains(m_dirtyContexts, context)) return;
    m_dirtyContexts.push_back(context);
    QueuePostUpdateEvent();
}

void ModelBase::NotifyActionListeners(std::string_view actionName, const Values& actionParams) {
    const Ref self(this);
    // Walks a copy, since listeners may add or remove others. One added meanwhile waits for the
    // next action; one removed is skipped by the check below.
    for (const auto& listener : std::vector(m_actionListeners)) {
        if (Contains(m_actionListeners, listener))
            CatchAndLog(actionName, [&] { listener(self, actionName, actionParams); });
    }
}

void ModelBase::OnDispose() {
    UIDataProviderBase::OnDispose();
    ModelDisposed.Raise(this);
}

// Called by ModelObjectPool just before it hands a model out again, not on disposal. The name
// stays, so whoever takes the model must set it.
void ModelBase::ResetForReuse() {
    UIDataProviderBase::ResetForReuse();
    PropertyChangedImmediate.Clear();
    PropertyChanged.Clear();
    ModelDisposed.Clear();
    OnBind.Clear();
    OnUnbind.Clear();
    // Somebody may still hold an old context; left connected, it would mark this model dirty in
    // its next life.
    for (const auto& entry : m_actionContexts) entry.second->ContextChanged.Clear();
    m_actionContexts.Clear();
    m_actionListeners.clear();
    m_binderCount = m_proxyCount = m_unreferencedFrame = 0;
}

Ref<ModelBase> LazilyInitializedModelBase::GetModel(std::string_view modelName) {
    RequestLazyInitialization();
    return ModelBase::GetModel(modelName);
}

ModelList LazilyInitializedModelBase::GetAllModels(bool includeLazyInstantiations) {
    RequestLazyInitialization();
    return ModelBase::GetAllModels(includeLazyInstantiations);
}

void LazilyInitializedModelBase::RequestLazyInitialization() {
    // The flag is set before the call, so LazyInitialize may itself look up sub-models without
    // starting over.
    if (!std::exchange(m_hasBeenInitialized, true)) LazyInitialize();
}

DebugModelStatistics& DebugModelStatistics::Instance() {
    return Global<DebugModelStatistics>::Get();
}

void DebugModelStatistics::OnModelCreated(const Ref<ModelBase>& model) {
    const ModelBase& created = *model;
    // Inserts at the sorted position to keep the list ordered by id, even when models are reported
    // out of order.
    AllModels.insert(std::ranges::lower_bound(AllModels, created.UniqueId(), {}, &ModelBase::UniqueId), model);
    ++NumRecentlyCreatedModels;
    ++Get(typeid(created)).ModelCount;
}

void DebugModelStatistics::OnModelDisposed(const Ref<ModelBase>& model) {
    // The argument may refer to the very list entry that is removed below; this copy keeps the
    // model alive for the typeid.
    const Ref<ModelBase> held = model;
    const ModelBase& disposed = *held;
    // A model that is not listed, or is reported twice, leaves the counts alone.
    if (!RemoveFirst(AllModels, held)) return;
    ++NumRecentlyDisposedModels;
    --Get(typeid(disposed)).ModelCount;
}

DebugModelStatistics::ModelStatistic& DebugModelStatistics::Get(const std::type_info& type) {
    // Keyed by the full name, while the entry shows the short one. Asking for a class not seen
    // before adds an entry with count 0.
    ModelStatistic& statistic = ModelStatistics.GetOrAdd(FullTypeName(type));
    statistic.ModelType = TypeName(type);
    return statistic;
}

}  // namespace Brask
