/*
 * Attaches the models found at a component's data keys and lets them go again when a model, the
 * container or a lookup result changes. Start, enable, permission changes and retries meet in
 * UpdateBinding, which asks MayBind and then binds, unbinds or releases. Bind looks up the keys in
 * order, hands the models to the bindables through SetModel, and calls OnDataContextSet once no
 * key has failed. Models are held through SetModel alone, which keeps their binder counts
 * balanced. The control variant wraps Bind and Unbind so that its action dispatchers gain and lose
 * their contexts together with the binding.
 */
#include "ui/binding/binders/smart_binder.h"

#include "core/fields.h"
#include "engine/scene/scene_object.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

/// Passes its model's changes on to the binder.
class SmartBinderBase::BindableImpl final : public ModelBindable {
public:
    // The binder owns its bindables, so the way back is a weak reference; a strong one would form
    // a cycle that keeps both alive.
    explicit BindableImpl(SmartBinderBase& parent) : m_parent(&parent) {}

private:
    void ItemPropertyChanged(const PropertyChangedEventArgs& change) override {
        if (const auto parent = m_parent.Lock()) parent->PropertyChanged(change.PropertyName);
    }

    WeakRef<SmartBinderBase> m_parent;
};

void TargetInfo::Describe(Fields<TargetInfo>& fields) {
    fields.Add("Target", &TargetInfo::Target).Add("Invert", &TargetInfo::Invert);
}

void SmartBinderBase::Describe(Fields<SmartBinderBase>& fields) {
    fields.Base<Component>()
        .Add("DataKey", &SmartBinderBase::DataKey)
        .Add("DataKeyList", &SmartBinderBase::DataKeyList)
        .Add("UseMultipleDataKeys", &SmartBinderBase::UseMultipleDataKeys);
}

// Without a container nothing can forbid binding. The answer only means something after
// EnsureOriented has looked for the container.
bool SmartBinderBase::IsBindingPermitted() const {
    return !m_parentBindingContainer || m_parentBindingContainer->IsBindingPermitted();
}

void SmartBinderBase::SetIsBindingEnabled(bool isEnabled) {
    m_isBindingEnabled = isEnabled;
    UpdateBinding();
}

// An empty key leaves its bindable without a model, so Bind can return true while this stays
// false, for example with the keys A, empty, C.
bool SmartBinderBase::IsBound() const {
    return !m_bindables.empty() &&
           std::ranges::all_of(m_bindables, [](const auto& each) { return each->DataContext().Get() != nullptr; });
}

bool SmartBinderBase::Bind() {
    if (IsBound()) return true;
    if (!DataProvider || m_bindables.empty()) return false;
    EnsureOriented();
    // Dropped before the lookups below collect new ones, so repeated attempts do not pile up
    // subscriptions to old triggers.
    m_rebindTriggerSubscriptions.Clear();

    RebindTriggers triggers;
    const auto keys = Keys();
    bool hasAnyKey = false;
    bool bound = true;
    // Keys and bindables may differ in number, and only pairs are bound: three keys with two
    // bindables bind the first two.
    for (int i = 0; i < std::min(CountOf(keys), BindableCount()); ++i) {
        if (keys[i].Empty()) continue;
        hasAnyKey = true;
        if (!BindDataKey(keys[i], *m_bindables[i], triggers)) {
            // Later keys are not looked up any more. Models already set for earlier keys stay
            // attached until ReleaseModels or a later attempt replaces them.
            bound = false;
            break;
        }
    }
    // Also when a key found nothing: a proxy on its way that points at nothing now, such as one whose model was
    // disposed, brings the view back once it is pointed at a model again.
    for (const auto& trigger : triggers) {
        m_rebindTriggerSubscriptions.Add(trigger->RebindRequested,
                                         Brask::Bind(this, &SmartBinderBase::OnRebindRequested));
    }
    if (!bound) return false;
    // A single empty key succeeds without a refresh. With several keys the refresh comes even if
    // all of them are empty.
    if (hasAnyKey || UseMultipleDataKeys) OnDataContextSet();
    return true;
}

void SmartBinderBase::Unbind() {
    ReleaseModels();
}

bool SmartBinderBase::Rebind() {
    if (!IsBound()) return false;
    Unbind();
    // Bind does not ask for permission itself, so it is checked here; when it is refused, the
    // binder stays unbound and the result is false.
    return MayBind() && Bind();
}

void SmartBinderBase::AddKeyAndBindable(UIDataKeyRoot key, Ref<ModelBindable> bindable) {
    DataKeyList.push_back(std::move(key));
    m_bindables.push_back(std::move(bindable));
}

Ref<SmartBinderBase::ModelBindable> SmartBinderBase::CreateBindable() {
    return Make<BindableImpl>(*this);
}

// Makes one bindable for each key and at least one in all. Those added before through
// AddKeyAndBindable count, so three such keys in multiple-key mode get no extra bindables.
void SmartBinderBase::OnWake() {
    while (BindableCount() < std::max(CountOf(Keys()), 1)) m_bindables.push_back(CreateBindable());
}

void SmartBinderBase::OnStart() {
    m_hasStarted = true;
    UpdateBinding();
}

void SmartBinderBase::OnEnable() {
    if (m_hasStarted) UpdateBinding();
}

// Unbind comes first because it works on the bindables and may be overridden. The list is emptied
// before the disposal, so a call that comes back in meanwhile finds no bindables.
void SmartBinderBase::OnDestroy() {
    Unbind();
    UnsubscribeFromContainer();
    for (const auto& bindable : std::exchange(m_bindables, {})) bindable->Dispose();
}

// The span looks straight at the members, so ApplyKeyPrefix changes the real keys through it. It
// must not be kept while DataKeyList grows.
std::span<UIDataKeyRoot> SmartBinderBase::Keys() {
    return UseMultipleDataKeys ? std::span(DataKeyList) : std::span(&DataKey, 1);
}

void SmartBinderBase::EnsureOriented() {
    // Keeps the subscriptions and the registration from being made twice. A search that found no
    // container counts as done too, until UnsubscribeFromContainer resets the flag.
    if (m_isOriented) return;
    if (const auto owner = GetComponentInParent<IBindingContainer>()) {
        const auto container = owner->GetBindingContainerImplementation();
        m_parentBindingContainer = container;
        // The container's key has to be set up before ApplyKeyPrefix reads its prefix below.
        container->InitializeKey();
        container->RegisterBinder(this);
        m_containerSubscriptions.Add(container->KeyChanged, Brask::Bind(this, &SmartBinderBase::OnContainerKeyChanged));
        m_containerSubscriptions.Add(container->BindingPermissionChanged,
                                     Brask::Bind(this, &SmartBinderBase::OnContainerPermissionChanged));
        m_containerSubscriptions.Add(container->RebindRequested,
                                     Brask::Bind(this, &SmartBinderBase::OnRebindRequested));
        ApplyKeyPrefix();
    }
    m_isOriented = true;
}

void SmartBinderBase::UnsubscribeFromContainer() {
    m_containerSubscriptions.Clear();
    if (const auto container = std::exchange(m_parentBindingContainer, nullptr)) container->UnregisterBinder(this);
    m_isOriented = false;
}

/// Tells whether any key is relative.
bool SmartBinderBase::ApplyKeyPrefix() {
    bool isAnyRelative = false;
    for (UIDataKeyRoot& key : Keys()) {
        if (!key.IsRelative) continue;
        key.SetRelativeKeyPrefix(m_parentBindingContainer->RelativeKeyPrefix());
        isAnyRelative = true;
    }
    return isAnyRelative;
}

bool SmartBinderBase::MayBind() {
    if (!m_isBindingEnabled) return false;
    // The container must be known before permission is asked, as a missing one counts as consent.
    EnsureOriented();
    return IsBindingPermitted();
}

void SmartBinderBase::UpdateBinding() {
    if (MayBind()) {
        // Once started it binds on an inactive object too, as it stays bound there: a binder that hides its own
        // object must take the next model its row is handed, or nothing would ever show the object again.
        if (IsBound() || (!m_hasStarted && !GetSceneObject()->ActiveInHierarchy())) return;
        // The container may have got its first key, silently, since this binder found it.
        if (m_parentBindingContainer) ApplyKeyPrefix();
        Bind();
    } else if (IsBound()) {
        Unbind();
    } else {
        ReleaseModels();  // Those of a binding that failed part-way.
    }
}

// The result is stored even when it is null, so a failed lookup also lets go of the model the
// bindable held before.
bool SmartBinderBase::BindDataKey(const UIDataKeyRoot& key, ModelBindable& bindable, RebindTriggers& triggers) {
    const auto model = DataProvider->FindModel(key.GetFullKey(), Query(&triggers));
    SetModel(bindable, model);
    return model != nullptr;
}

void SmartBinderBase::SetModel(ModelBindable& bindable, const Ref<ModelBase>& model) {
    const Ref<ModelBase> old = bindable.DataContext();
    // Setting the same model again must not count this binder twice or subscribe it a second time.
    if (old == model) return;
    if (old) {
        old->ModelDisposed.Remove(Brask::Bind(this, &SmartBinderBase::OnModelDisposed));
        old->DecrementBinderCount();
    }
    if (model) {
        model->IncrementBinderCount();
        model->ModelDisposed.Add(Brask::Bind(this, &SmartBinderBase::OnModelDisposed));
    }
    bindable.SetDataSource(model);
}

// Undoes only the lookups and the model links. What a derived class adds in its own Unbind is not
// touched, since this does not call it.
void SmartBinderBase::ReleaseModels() {
    m_rebindTriggerSubscriptions.Clear();
    for (const auto& bindable : m_bindables) SetModel(*bindable, nullptr);
}

void SmartBinderBase::OnRebindRequested() {
    if (IsBound()) {
        Rebind();
    } else {
        UpdateBinding();
    }
}

void SmartBinderBase::OnContainerKeyChanged(const Ref<IBindingContainerImplementation>&) {
    // Absolute keys do not depend on the container. An unbound binder still takes the new prefix,
    // which its next attempt uses.
    if (ApplyKeyPrefix()) Rebind();
}

// One disposed model releases those of all keys: with two keys, the healthy model is let go too
// and both are looked up again later.
void SmartBinderBase::OnModelDisposed(const Ref<ModelBase>&) {
    if (IsBound()) {
        Unbind();
    } else {
        ReleaseModels();
    }
    if (GetSceneObject()->ActiveInHierarchy()) {
        StartRoutine(RebindAfterModelDisposed());
    } else if (m_hasStarted) {
        CallAfter(0, Brask::Bind(this, &SmartBinderBase::UpdateBinding));  // A routine does not run there.
    }
}

Routine SmartBinderBase::RebindAfterModelDisposed() {
    co_await NextFrame();
    UpdateBinding();
}

bool SmartControlBase::Bind() {
    if (!DataProvider) return false;
    // The key needs its prefix before it is copied to the dispatchers; the base's Bind would add
    // it only after that.
    EnsureOriented();
    for (const auto& dispatcher : m_actionDispatchers) {
        if (const auto data = dispatcher.As<DataActionDispatcher>()) data->DataKey = DataKey;  // With its new prefix.
    }
    const bool result = SmartBinderBase::Bind();
    // Goes over a copy, so the loop stays valid if fetching a context adds or removes a
    // dispatcher.
    for (const auto& dispatcher : std::vector(m_actionDispatchers)) dispatcher->FetchContext();
    m_isReadyForInput = true;
    return result;
}

void SmartControlBase::Unbind() {
    // Input is turned off first, so nobody who checks the flag acts while models and contexts are
    // being released.
    m_isReadyForInput = false;
    SmartBinderBase::Unbind();
    for (const auto& dispatcher : m_actionDispatchers) dispatcher->ReleaseContext();
}

void SmartControlBase::AddActionDispatcher(Ref<IActionDispatcher> dispatcher) {
    dispatcher->Control = GetSceneObject();
    m_actionDispatchers.push_back(std::move(dispatcher));
}

void SmartControlBase::RemoveActionDispatcher(const Ref<IActionDispatcher>& dispatcher) {
    dispatcher->ReleaseContext();
    RemoveFirst(m_actionDispatchers, dispatcher);
}

Ref<IActionDispatcher> SmartControlBase::AddDataAction(String actionName, ActionContextChangeDelegate contextChanged) {
    AddActionDispatcher(Make<DataActionDispatcher>(BraskBinderUtils::GetUIDataProvidingService(GetSceneObject()),
                                                   std::move(actionName), DataKey, std::move(contextChanged)));
    // Relies on AddActionDispatcher appending at the end.
    return m_actionDispatchers.back();
}

void SmartControlBase::OnDestroy() {
    // The base calls Unbind, which releases the dispatchers' contexts, so the list may be cleared
    // only afterwards.
    SmartBinderBase::OnDestroy();
    m_actionDispatchers.clear();
}

}  // namespace Brask
