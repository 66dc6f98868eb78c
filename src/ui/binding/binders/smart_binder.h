#pragma once

#include "foundation/binding/action_context.h"
#include "foundation/binding/bindable.h"
#include "foundation/binding/models/model_base.h"
#include "ui/binding/binders/binding_container.h"
#include "ui/binding/binders/brask_binder_utils.h"

// A binder is a component that shows the model at a data key. The usual one is a few lines:
//
//     class LampBinder final : public BraskBinderBase<BoolModel> {
//         void Refresh() override { m_lamp->SetActive(DataContext()->AsBool()); }
//     };
//
// Its `Describe` starts with `fields.Base<SmartBinderBase>()`. Inside a binder, `Bind` is the binding step, so a
// subscription is written `Brask::Bind(this, ...)`.

namespace Brask {

class IActionDispatcher;

/// An object that a visibility binder shows when its condition differs from `Invert`.
struct TargetInfo {
    static void Describe(Fields<TargetInfo>& fields);

    Ref<Engine::SceneObject> Target;
    bool Invert = false;
};

/// Finds the models at its keys, counts itself on them and follows their deferred changes. It binds from its start on,
/// while its container permits, also while its object is inactive, and binds again a frame after a model was disposed.
class SmartBinderBase : public Engine::Component, public ISmartBinder {
public:
    using ModelBindable = Bindable<ModelBase>;

    static void Describe(Fields<SmartBinderBase>& fields);

    bool IsPreparingForDisplay() const override { return false; }
    bool IsBindingPermitted() const override;
    bool IsBindingEnabled() const override { return m_isBindingEnabled; }
    void SetIsBindingEnabled(bool isEnabled);
    const Ref<Engine::SceneObject>& GetSceneObject() const final { return Component::GetSceneObject(); }
    Ref<IBindingContainerImplementation> ParentBindingContainer() const override { return m_parentBindingContainer; }
    /// Every key has its model.
    bool IsBound() const override;

    /// True when no key failed; an empty key binds nothing and does not fail.
    virtual bool Bind();
    virtual void Unbind();
    /// Does nothing unless it is bound.
    virtual bool Rebind();
    /// For binders that build their keys in code, before the base's `OnWake`.
    void AddKeyAndBindable(UIDataKeyRoot key, Ref<ModelBindable> bindable);

    UIDataKeyRoot DataKey;
    std::vector<UIDataKeyRoot> DataKeyList;
    bool UseMultipleDataKeys = false;
    /// What the keys are looked up in.
    WeakRef<IUIDataProvider> DataProvider;

protected:
    virtual ModelQuery Query(RebindTriggers* triggers) const = 0;
    virtual Ref<ModelBindable> CreateBindable();
    /// When every key has got its model, and for each deferred change of one. Both call `Refresh` by default.
    virtual void OnDataContextSet() { Refresh(); }
    virtual void PropertyChanged(std::string_view /*propertyName*/) { Refresh(); }
    /// Recomputes the binder's whole effect. With several keys, some may have no model.
    virtual void Refresh() {}

    /// Finds the container and gives the relative keys its prefix, once.
    void EnsureOriented();
    int BindableCount() const { return CountOf(m_bindables); }
    /// Null when that key is not bound.
    ModelBase* ModelAt(int index) const {
        return index >= 0 && index < BindableCount() ? m_bindables[index]->DataContext().Get() : nullptr;
    }

    void OnWake() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    class BindableImpl;

    std::span<UIDataKeyRoot> Keys();
    void UnsubscribeFromContainer();
    bool ApplyKeyPrefix();
    bool MayBind();
    void UpdateBinding();
    bool BindDataKey(const UIDataKeyRoot& key, ModelBindable& bindable, RebindTriggers& triggers);
    void SetModel(ModelBindable& bindable, const Ref<ModelBase>& model);
    void ReleaseModels();
    /// Binds again, or, after a binding that found nothing, tries once more.
    void OnRebindRequested();
    void OnContainerKeyChanged(const Ref<IBindingContainerImplementation>&);
    void OnContainerPermissionChanged(bool) { UpdateBinding(); }
    void OnModelDisposed(const Ref<ModelBase>&);
    Routine RebindAfterModelDisposed();

    std::vector<Ref<ModelBindable>> m_bindables;
    Ref<IBindingContainerImplementation> m_parentBindingContainer;
    Subscriptions m_containerSubscriptions;
    Subscriptions m_rebindTriggerSubscriptions;
    bool m_isBindingEnabled = true;
    bool m_hasStarted = false;
    bool m_isOriented = false;
};

/// A binder that also raises actions. Its dispatchers hold their action contexts while it is bound.
class SmartControlBase : public SmartBinderBase {
public:
    bool Bind() override;
    void Unbind() override;
    bool IsReadyForInput() const { return m_isReadyForInput; }
    void AddActionDispatcher(Ref<IActionDispatcher> dispatcher);
    void RemoveActionDispatcher(const Ref<IActionDispatcher>& dispatcher);

protected:
    /// Makes and adds a dispatcher for an action on the model at the control's key.
    Ref<IActionDispatcher> AddDataAction(String actionName, ActionContextChangeDelegate contextChanged = nullptr);
    void OnDestroy() override;

private:
    std::vector<Ref<IActionDispatcher>> m_actionDispatchers;
    bool m_isReadyForInput = false;
};

/// Makes a binder or control look its keys up in the game's data providing service.
template <class Base>
class UsingUiServices : public Base {
public:
    bool Bind() override {
        if (!this->DataProvider) {
            this->DataProvider = BraskBinderUtils::GetUIDataProvidingService(this->GetSceneObject());
        }
        return Base::Bind();
    }

protected:
    /// Null while no service context is known.
    Ref<IServiceContext> Services() const { return BraskBinderUtils::FetchServices(this->GetSceneObject()); }
    /// Null when there is no such service.
    template <class T>
    Ref<T> FetchService() const {
        return BraskBinderUtils::FetchService<T>(this->GetSceneObject());
    }
};

/// Makes a binder or control accept only models that are a `T`.
template <class T, class Base>
class BinderOf : public Base {
public:
    /// The model of a key, by default the first; null when that is not bound.
    Ref<T> DataContext(int index = 0) const {
        if constexpr (std::is_base_of_v<ModelBase, T>) {
            return static_cast<T*>(this->ModelAt(index));
        } else {
            return dynamic_cast<T*>(this->ModelAt(index));
        }
    }

protected:
    ModelQuery Query(RebindTriggers* triggers) const final { return ModelQuery::For<T>(triggers); }
};

template <class T>
using SmartBinder = BinderOf<T, SmartBinderBase>;
template <class T>
using SmartControl = BinderOf<T, SmartControlBase>;
template <class T>
using BraskBinderBase = BinderOf<T, UsingUiServices<SmartBinderBase>>;
template <class T>
using BraskControlBase = BinderOf<T, UsingUiServices<SmartControlBase>>;

}  // namespace Brask
