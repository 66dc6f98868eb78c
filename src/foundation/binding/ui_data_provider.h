#pragma once

#include "foundation/binding/action_context.h"
#include "foundation/binding/change_safe_event.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/factories.h"

// Views find models by key, in the providers of the open screens, and raise named actions on them. A provider or a
// model declares its parts like this:
//
//     Ref<IntModel> m_level = Add<IntModel>("Level");
//     m_subscriptions.Add(service->Changed, Bind(this, &Foo::OnChanged));  // Undone by Dispose.
//     HandleAction("Upgrade", Bind(this, &Foo::OnUpgrade));
//     HandleAction("Set", m_level, Bind(this, &Foo::OnLevelSet));          // Only when raised on that model.
//     HandleAction("Select", Bind(this, &Foo::OnSelect));                  // ActionResult OnSelect(const DataAction&)
//
// A handler that takes a `DataAction` sees the key and the model that the action was raised on, and answers whether
// it took the action, passed it on or ended it untaken.

namespace Brask {

class ModelBase;
using IUIModel = ModelBase;
using ModelList = std::vector<Ref<ModelBase>>;

/// Something that a lookup passed through, and that can make its result stale.
class IRebindTrigger : public virtual Object {
public:
    ChangeSafeEvent<> RebindRequested;
};

using RebindTriggers = std::vector<Ref<IRebindTrigger>>;

/// What a lookup wants.
struct ModelQuery {
    template <class T>
    static ModelQuery For(RebindTriggers* triggers = nullptr) {
        return {[](const Object& model) { return dynamic_cast<const T*>(&model) != nullptr; }, triggers};
    }

    bool (*Accepts)(const Object& model);
    RebindTriggers* Triggers = nullptr;
};

/// Publishes models under names.
class IUIDataProvider : public virtual Object {
public:
    /// The model at the key if it is a `T`, or else null.
    template <class T = ModelBase>
    Ref<T> TryGetModel(const UIDataKey& key, RebindTriggers* rebindTriggers = nullptr) {
        return FindModel(key, ModelQuery::For<T>(rebindTriggers)).template As<T>();
    }
    /// By one name, not a path.
    template <class T = ModelBase>
    Ref<T> TryGetModel(std::string_view name, RebindTriggers* rebindTriggers = nullptr) {
        return TryGetModel<T>(UIDataKey(String(name)), rebindTriggers);
    }
    /// The lookup behind both; screens may override it.
    virtual Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) = 0;

    /// True when a handler took the action.
    virtual bool HandleDataAction(const UIDataKey& key, std::string_view actionName,
                                  const Values& actionParams = {}) = 0;
    /// Null when the key leads nowhere.
    virtual Ref<ActionContext> TryGetActionContext(const UIDataKey& key, std::string_view actionName) = 0;
    virtual ModelList GetAllModels(bool includeLazyInstantiations) = 0;
};

/// An action as its handler sees it: raised at `Key`, on the model found there.
struct DataAction {
    const UIDataKey& Key;
    const Ref<ModelBase>& Model;
    std::string_view Name;
    const Values& Params;
};

/// What a handler made of an action. `PassOn` lets the next handler of that name and then the model's own handling
/// try it, and is what a handler whose object is gone answers; `NotHandled` ends it, untaken.
enum class ActionResult { PassOn, Handled, NotHandled };

using DataActionHandler = Delegate<ActionResult(const DataAction&)>;

/// Expected to add a model of that name.
using LazyInstantiatorDelegate = Delegate<void(const String& modelName)>;

/// The base of screen providers and of models. It owns its named models, and disposes them with itself.
class UIDataProviderBase : public virtual IUIDataProvider, public virtual IDisposable {
public:
    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) override;
    bool HandleDataAction(const UIDataKey& key, std::string_view actionName, const Values& actionParams = {}) override;
    Ref<ActionContext> TryGetActionContext(const UIDataKey& key, std::string_view actionName) override;
    ModelList GetAllModels(bool includeLazyInstantiations) override;
    /// By name, creating a lazy one.
    virtual Ref<ModelBase> GetModel(std::string_view modelName);

    /// Makes a `T` from its name and further arguments, out of its pool if it has one, and adds it.
    template <class T, class... Args>
    Ref<T> Add(String name, Args&&... args) {
        if constexpr (requires {
                          { T::Create(name, args...) } -> std::same_as<Ref<T>>;
                      }) {
            return AddModel(T::Create(std::move(name), std::forward<Args>(args)...));
        } else {
            return AddModel(Make<T>(std::move(name), std::forward<Args>(args)...));
        }
    }
    /// Gives the model back. It is not added when its name is taken.
    template <class T>
    Ref<T> AddModel(Ref<T> model) {
        AddNamedModel(model);
        return model;
    }
    // Both throw for a model that is not here.
    bool RemoveModel(const Ref<ModelBase>& model, bool dispose = true);
    bool RemoveModel(std::string_view modelName, bool dispose = true);
    void RemoveAllModels();
    Ref<ModelBase> TryGetNamedModel(std::string_view modelName) const;
    bool ContainsModel(std::string_view name) const { return TryGetNamedModel(name) != nullptr; }

    void AddLazyInstantiator(String modelName, LazyInstantiatorDelegate instantiator);
    /// Also forgets the instantiators.
    void InstantiateAllLazyModels();

    /// Handles the named action: in a provider, when it is raised on any of its models; in a model, on itself. The
    /// handler takes the action's parameters, or nothing, and then always takes the action; or it takes the action
    /// itself and answers. The handlers of one name are asked in the order they were added; adding one again for the
    /// same name and model replaces it.
    void HandleAction(String actionName, Delegate<void(const Values&)> handler);
    void HandleAction(String actionName, Action handler);
    /// Takes the model that the action was raised on.
    void HandleAction(String actionName, Delegate<void(const Ref<ModelBase>&)> handler);
    void HandleAction(String actionName, DataActionHandler handler);
    /// Only for the action raised on `model`, one of those below this one.
    void HandleAction(String actionName, const Ref<ModelBase>& model, DataActionHandler handler);
    void HandleAction(String actionName, const Ref<ModelBase>& model, Delegate<void(const Values&)> handler);
    void HandleAction(String actionName, const Ref<ModelBase>& model, Action handler);

    void Dispose() override;
    bool IsDisposed() const { return m_isDisposed; }

protected:
    /// The handlers of `HandleAction`, then, unless one of them ended it, the model's own handling. Overridden only
    /// where the handling of every action depends on the provider's state.
    virtual bool HandleOwnModelDataAction(const UIDataKey& key, const Ref<ModelBase>& model,
                                          std::string_view actionName, const Values& actionParams);
    /// An override ends by calling this one.
    virtual void OnDispose() { RemoveAllModels(); }
    /// Asks the handlers of the action's name in turn; `PassOn` when none took or ended it.
    ActionResult RunActionHandlers(const DataAction& action);
    /// For a model's own handling: its handlers, with itself as the model.
    bool RunActionHandler(std::string_view actionName, const Values& actionParams);
    /// Forgets everything that a disposed model gathered, so that it can live again.
    virtual void ResetForReuse();

    /// Undone before `OnDispose`.
    Subscriptions m_subscriptions;
    ModelList m_namedModels;
    bool m_isDisposed = false;

private:
    struct ActionHandlerEntry {
        String ActionName;
        /// Null for any model.
        Ref<ModelBase> Model;
        DataActionHandler Handler;
    };
    /// What few models have.
    struct Extras {
        Map<String, LazyInstantiatorDelegate> LazyInstantiators;
        std::vector<ActionHandlerEntry> ActionHandlers;
    };

    void AddNamedModel(const Ref<ModelBase>& model);
    Extras& GetExtras();

    std::unique_ptr<Extras> m_extras;
};

/// The providers that panel groups can name: `DataProviderFactories::Add<TipListDataProvider>()`.
using DataProviderFactories = Factories<UIDataProviderBase>;

/// Where views look models up: it asks the live providers in turn, the newest first. It does not dispose them.
class IUIDataProvidingService : public virtual IUIDataProvider {
public:
    virtual void AddDataProvider(const Ref<IUIDataProvider>& provider) = 0;
    virtual void RemoveDataProvider(const Ref<IUIDataProvider>& provider) = 0;
    /// Oldest first.
    virtual const std::vector<Ref<IUIDataProvider>>& AllProviders() const = 0;

    /// The newest that is a `T`.
    template <class T>
    Ref<T> GetDataProvider() const {
        for (auto each = AllProviders().rbegin(); each != AllProviders().rend(); ++each) {
            if (auto match = each->template As<T>()) return match;
        }
        return nullptr;
    }

    Event<const Ref<IUIDataProvider>&> DataProviderAdded;
    Event<const Ref<IUIDataProvider>&> DataProviderRemoved;
};

class UIDataProvidingService final : public IUIDataProvidingService {
public:
    void AddDataProvider(const Ref<IUIDataProvider>& provider) override;
    void RemoveDataProvider(const Ref<IUIDataProvider>& provider) override;
    const std::vector<Ref<IUIDataProvider>>& AllProviders() const override { return m_dataProviders; }

    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) override;
    bool HandleDataAction(const UIDataKey& key, std::string_view actionName, const Values& actionParams = {}) override;
    Ref<ActionContext> TryGetActionContext(const UIDataKey& key, std::string_view actionName) override;
    ModelList GetAllModels(bool includeLazyInstantiations) override;

    /// Once a frame.
    void Update();

private:
    /// The first answer that tests true, from the newest provider to the oldest.
    template <class Question>
    auto Ask(Question question);

    std::vector<Ref<IUIDataProvider>> m_dataProviders;
};

/// The frame of the models: first their ticks, then their deferred events.
class UIDataProviderDispatcher {
public:
    UIDataProviderDispatcher() = delete;

    /// For providers and models that need a tick in every frame.
    static ChangeSafeEvent<>& UpdateEvent();
    /// Delivers the model once, in the next drain that starts. A drain delivers the first model queued first and the
    /// others from the newest back.
    static void QueuePostUpdate(Ref<ModelBase> model);
    static void Update();
};

}  // namespace Brask
