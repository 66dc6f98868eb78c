/*
 * Passes lookups, actions and events between views and a model that can be exchanged while the
 * views stay bound. ChangeReferencedModel is where a live proxy swaps its referent: it undoes the
 * listener, the subscriptions and the proxy count of the old one before it sets up those of the
 * new one. Disposal of the proxy or of its referent leads to the same method, with null.
 */
#include "foundation/binding/models/proxy_model.h"

#include "engine/scene/time.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/binding/ui_data_provider.h"

namespace Brask {

Ref<ProxyModel> ProxyModel::Create(String modelName, const Ref<ModelBase>& model) {
    auto proxy = Make<ProxyModel>(std::move(modelName));
    proxy->ChangeReferencedModel(model);
    return proxy;
}

ProxyModel::~ProxyModel() {
    // Dropped without being disposed: the count goes back, but a destructor raises no event.
    if (!m_referencedModel) return;
    --m_referencedModel->m_proxyCount;
    if (m_referencedModel->IsUnreferenced()) m_referencedModel->m_unreferencedFrame = Engine::Time::FrameNumber();
}

void ProxyModel::ChangeReferencedModel(Ref<ModelBase> model) {
    if (model == m_referencedModel) return;
    // Handlers that run below may drop the last outside reference; this one keeps the proxy alive
    // until the method returns.
    Ref self(this);
    m_referentSubscriptions.Clear();
    // The member is already null when the count drops, so code run by DecrementProxyCount meets an
    // empty proxy and not the old referent.
    if (const auto previous = std::exchange(m_referencedModel, nullptr)) {
        previous->RemoveActionListener(Bind(this, &ProxyModel::ActionCallback));
        previous->DecrementProxyCount();
    }
    m_referencedModel = model;
    if (model) {
        // Reset before RebindRequested, so that its handlers meet a proxy that is live again.
        m_isDisposed = false;
        model->IncrementProxyCount();
        model->AddActionListener(Bind(this, &ProxyModel::ActionCallback));
        m_referentSubscriptions.Add(model->PropertyChanged, Bind(this, &ProxyModel::SendPropertyChange));
        m_referentSubscriptions.Add(model->PropertyChangedImmediate,
                                    Bind(this, &ProxyModel::SendPropertyChangeImmediate));
        m_referentSubscriptions.Add(model->ModelDisposed, Bind(this, &ProxyModel::OnReferencedModelDisposed));
        RebindRequested.Raise();
    }
    // Raised for null as well, while RebindRequested needs a new referent.
    OnPropertyChanged("All");
}

// A name that is not found leaves the present referent in place. The result is also true when the
// target was the referent already, though then no event is raised.
bool ProxyModel::SetProxyToSubmodel(ModelBase& owner, std::string_view targetModelName) {
    const auto target = owner.TryGetModel(targetModelName);
    if (target) ChangeReferencedModel(target);
    return target != nullptr;
}

Ref<ModelBase> ProxyModel::FindModel(const UIDataKey& key, const ModelQuery& query) {
    // Also while empty, so that a view hears when it is first pointed at something.
    if (query.Triggers) query.Triggers->push_back(this);
    // The temporary Ref holds the referent through the call, even if the lookup points this proxy
    // elsewhere.
    return m_referencedModel ? Ref(m_referencedModel)->FindModel(key, query) : nullptr;
}

ModelList ProxyModel::GetAllModels(bool includeLazyInstantiations) {
    return m_referencedModel ? m_referencedModel->GetAllModels(includeLazyInstantiations) : m_namedModels;
}

Ref<ModelBase> ProxyModel::Match(const ModelQuery& query) {
    // The proxy is offered first, so a query that accepts both yields the proxy.
    if (query.Accepts(*this)) return this;
    return m_referencedModel ? m_referencedModel->Match(query) : nullptr;
}

bool ProxyModel::TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) {
    return m_referencedModel && Ref(m_referencedModel)->TryDefaultActionHandling(actionName, actionParams);
}

Ref<ActionContext> ProxyModel::TryGetOwnActionContext(std::string_view actionName) {
    return m_referencedModel ? m_referencedModel->TryGetOwnActionContext(actionName) : nullptr;
}

Ref<ActionContext> ProxyModel::SetActionContextValue(std::string_view action, ActionContextValue value) {
    return m_referencedModel ? m_referencedModel->SetActionContextValue(action, value) : nullptr;
}

void ProxyModel::ActionCallback(const Ref<ModelBase>&, std::string_view actionName, const Values& actionParams) {
    NotifyActionListeners(actionName, actionParams);
}

void ProxyModel::OnReferencedModelDisposed(const Ref<ModelBase>& model) {
    ModelDisposed.Raise(model);
    // A listener of the event above may have pointed the proxy at a new model, which must then be
    // kept.
    if (m_referencedModel == model) Dispose();
}

void ProxyModel::OnDispose() {
    ChangeReferencedModel(nullptr);
    ModelBase::OnDispose();
}

}  // namespace Brask
