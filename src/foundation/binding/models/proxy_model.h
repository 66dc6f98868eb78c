#pragma once

#include "foundation/binding/models/model_base.h"

namespace Brask {

/// Stands for another model, which can be swapped: keys, events and actions pass through, and views bound through it
/// follow. It disposes itself with its referent, and comes back to life when it is pointed at another.
class ProxyModel : public ModelBase, public IRebindTrigger {
public:
    static Ref<ProxyModel> Create(String modelName, const Ref<ModelBase>& model = nullptr);

    explicit ProxyModel(String modelName = "") : ModelBase(std::move(modelName)) {}
    ~ProxyModel() override;

    const Ref<ModelBase>& ReferencedModel() const { return m_referencedModel; }
    void ChangeReferencedModel(Ref<ModelBase> model);
    /// Points at a named sub-model of `owner`, if there is one.
    bool SetProxyToSubmodel(ModelBase& owner, std::string_view targetModelName);
    template <class T>
    Ref<T> TryCastReferencedModel() {
        return (std::is_same_v<T, ProxyModel> ? Ref<ModelBase>(this) : m_referencedModel).template As<T>();
    }

    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) override;
    ModelList GetAllModels(bool includeLazyInstantiations) override;
    Ref<ModelBase> Match(const ModelQuery& query) override;
    bool TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) override;
    Ref<ActionContext> TryGetOwnActionContext(std::string_view actionName) override;
    Ref<ActionContext> SetActionContextValue(std::string_view action, ActionContextValue value) override;

protected:
    void OnDispose() override;

private:
    void ActionCallback(const Ref<ModelBase>& model, std::string_view actionName, const Values& actionParams);
    void OnReferencedModelDisposed(const Ref<ModelBase>& model);

    Ref<ModelBase> m_referencedModel;
    Subscriptions m_referentSubscriptions;
};

/// A proxy whose referent is known to be a `T`: `Add<ProxyOf<FleetModel>>("Fleet")`.
template <class T>
class ProxyOf final : public ProxyModel {
public:
    using ProxyModel::ProxyModel;

    Ref<T> Get() const { return ReferencedModel().template As<T>(); }
    void Set(const Ref<T>& model) { ChangeReferencedModel(model); }
};

}  // namespace Brask
