#pragma once

#include "foundation/binding/ui_data_provider.h"

namespace Brask {

struct PropertyChangedEventArgs {
    /// Empty for a model's own value.
    std::string_view PropertyName;
};

using ActionHandler =
    Delegate<void(const Ref<ModelBase>& model, std::string_view actionName, const Values& actionParams)>;

/// A named value that a screen shows, and a holder of named sub-models. A change raises an immediate event, and once a
/// frame a deferred one, so that views redraw once however often it changed.
///
/// A model stays safe to read and write after it was disposed, and may be disposed twice. Main thread only.
class ModelBase : public UIDataProviderBase {
public:
    explicit ModelBase(String name = "");

    const String& Name() const { return m_name; }
    void SetName(String name) { m_name = std::move(name); }
    int UniqueId() const { return m_uniqueId; }
    int CompareTo(const ModelBase& other) const { return Compare(m_uniqueId, other.m_uniqueId); }
    String ToString() const override;
    /// Deep comparison: class, name, value and sub-models.
    virtual bool CompareValue(const Ref<ModelBase>& other);

    /// This model as a `T`, or what it stands for; null when it is neither.
    template <class T>
    Ref<T> Cast() {
        return Match(ModelQuery::For<T>()).template As<T>();
    }
    virtual Ref<ModelBase> Match(const ModelQuery& query);
    /// Goes on with a key whose first node selected this model.
    Ref<ModelBase> FindBelow(const UIDataKey& key, const ModelQuery& query);

    virtual void OnPropertyChanged(std::string_view propertyName = "");
    virtual void DispatchDeferredChangeEvents();
    bool IsModelDirty() const { return !m_dirtyProperties.empty(); }

    // How many binders and proxies show this model. It has nothing to do with who keeps it alive.
    virtual void IncrementBinderCount() { ChangeUseCount(m_binderCount, 1); }
    virtual void DecrementBinderCount() { ChangeUseCount(m_binderCount, -1); }
    virtual void IncrementProxyCount() { ChangeUseCount(m_proxyCount, 1); }
    virtual void DecrementProxyCount() { ChangeUseCount(m_proxyCount, -1); }
    int BinderCount() const { return m_binderCount; }
    int ProxyCount() const { return m_proxyCount; }
    bool IsUnreferenced() const { return m_binderCount <= 0 && m_proxyCount <= 0; }
    /// The frame in which the last of them let go.
    int UnreferencedFrame() const { return m_unreferencedFrame; }

    /// By default, the handlers of `HandleAction`.
    virtual bool TryDefaultActionHandling(std::string_view actionName, const Values& actionParams);
    /// Made, as valid, on first use.
    virtual Ref<ActionContext> TryGetOwnActionContext(std::string_view actionName);
    virtual Ref<ActionContext> SetActionContextValue(std::string_view action, ActionContextValue value);
    void CopyActionContextsFrom(const ModelBase& other);
    void AddActionListener(ActionHandler listener) { m_actionListeners.push_back(std::move(listener)); }
    void RemoveActionListener(const ActionHandler& listener) { RemoveFirst(m_actionListeners, listener); }
    /// What a listener throws is logged, and the others are still called.
    void NotifyActionListeners(std::string_view actionName, const Values& actionParams);

    ChangeSafeEvent<const PropertyChangedEventArgs&> PropertyChangedImmediate;
    ChangeSafeEvent<const PropertyChangedEventArgs&> PropertyChanged;
    ChangeSafeEvent<const Ref<ModelBase>&> ModelDisposed;
    /// When the first binder or proxy arrives, and when the last one goes.
    ChangeSafeEvent<> OnBind;
    ChangeSafeEvent<> OnUnbind;

protected:
    template <class T>
    friend class ModelObjectPool;
    friend class ProxyModel;

    void OnDispose() override;
    void ResetForReuse() override;
    void QueuePostUpdateEvent();
    void SendPropertyChange(const PropertyChangedEventArgs& args) { PropertyChanged.Raise(args); }
    void SendPropertyChangeImmediate(const PropertyChangedEventArgs& args) { PropertyChangedImmediate.Raise(args); }

private:
    void ChangeUseCount(int& count, int change);
    void MarkContextAsDirty(const Ref<ActionContext>& context);

    String m_name;
    std::vector<String> m_dirtyProperties;
    std::vector<Ref<ActionContext>> m_dirtyContexts;
    Map<String, Ref<ActionContext>> m_actionContexts;
    std::vector<ActionHandler> m_actionListeners;
    int m_uniqueId;
    int m_binderCount = 0;
    int m_proxyCount = 0;
    int m_unreferencedFrame = 0;
    bool m_bIsQueuedForPostUpdate = false;
    bool m_createdFromPool = false;
};

/// A model that builds its sub-models when the first one is asked for.
class LazilyInitializedModelBase : public ModelBase {
public:
    using ModelBase::ModelBase;

    Ref<ModelBase> GetModel(std::string_view modelName) override;
    ModelList GetAllModels(bool includeLazyInstantiations) override;
    bool HasBeenLazilyInitialized() const { return m_hasBeenInitialized; }
    void RequestLazyInitialization();
    void SkipLazyInitialization() { m_hasBeenInitialized = false; }

protected:
    virtual void LazyInitialize() = 0;

private:
    bool m_hasBeenInitialized = false;
};

/// Counts the models that are reported to it, for hunting leaks. Nothing reports by default.
class DebugModelStatistics {
public:
    struct ModelStatistic {
        String ModelType;
        int ModelCount = 0;
    };

    static DebugModelStatistics& Instance();

    void OnModelCreated(const Ref<ModelBase>& model);
    void OnModelDisposed(const Ref<ModelBase>& model);
    ModelStatistic& Get(const std::type_info& type);

    int NumRecentlyCreatedModels = 0;
    int NumRecentlyDisposedModels = 0;
    /// By unique id.
    ModelList AllModels;
    Map<String, ModelStatistic> ModelStatistics;
};

}  // namespace Brask
