#pragma once

#include <typeindex>

#include "core/containers.h"
#include "core/object.h"

namespace Brask {

class EntityManager;
class EventDispatcher;

/// Hands out services by the very interface that they were registered under.
class IServiceProvider : public virtual Object {
public:
    /// A missing service throws, unless it is not `required`: then the result is null.
    template <class T>
    Ref<T> GetProvider(bool required = true) const {
        return FindProvider(typeid(T), required).template CastTo<T>();
    }
    /// The service, or null: the one way to look up a service that may be missing, such as one that only some
    /// builds or tests register.
    template <class T>
    Ref<T> TryGetServiceProvider() const {
        return GetProvider<T>(false);
    }

protected:
    virtual Ref<Object> FindProvider(const std::type_info& type, bool required) const = 0;
};

/// The service registry. It owns the services, so a service that keeps it holds a `WeakRef`. Main thread only.
class IServiceContext : public IServiceProvider {
public:
    /// The running application's registry, for code with no registry at hand, such as scene components that content
    /// makes. The application state sets it; null outside a run.
    static Ref<IServiceContext>& Instance();

    /// Replaces whatever stood under `T`. Throws `ArgumentError` for a provider that is no `T`.
    template <class T>
    void RegisterServiceProvider(const Ref<Object>& provider) {
        CheckImplements(provider, provider.Is<T>(), typeid(T));
        SetProvider(typeid(T), provider);
    }
    /// Does nothing unless this very object stands under `T`.
    template <class T>
    void UnregisterServiceProvider(const Ref<Object>& provider) {
        CheckImplements(provider, provider.Is<T>(), typeid(T));
        RemoveProvider(typeid(T), provider);
    }
    /// Registers under each of the interfaces and gives the provider back: `Register<IFoo, IBar>(Make<Foo>())`.
    template <class... Interfaces, class T>
    Ref<T> Register(Ref<T> provider) {
        static_assert(sizeof...(Interfaces) > 0 && (std::is_base_of_v<Interfaces, T> && ...));
        (RegisterServiceProvider<Interfaces>(provider), ...);
        return provider;
    }
    /// Once read, the entity manager and the event dispatcher stay reachable.
    virtual void ClearServiceProviders() = 0;

    virtual Ref<Brask::EntityManager> EntityManager() const = 0;
    virtual Ref<Brask::EventDispatcher> EventDispatcher() const = 0;

protected:
    virtual void SetProvider(const std::type_info& type, const Ref<Object>& provider) = 0;
    virtual void RemoveProvider(const std::type_info& type, const Ref<Object>& provider) = 0;

private:
    static void CheckImplements(const Ref<Object>& provider, bool implements, const std::type_info& type);
};

/// The application's registry.
class ServiceContext final : public IServiceContext {
public:
    void ClearServiceProviders() override;
    Ref<Brask::EntityManager> EntityManager() const override;
    Ref<Brask::EventDispatcher> EventDispatcher() const override;

    /// Every key with its provider, in order of registration.
    const Map<std::type_index, Ref<Object>>& RegisteredProviders() const { return m_registeredProviders; }

private:
    Ref<Object> FindProvider(const std::type_info& type, bool required) const override;
    void SetProvider(const std::type_info& type, const Ref<Object>& provider) override;
    void RemoveProvider(const std::type_info& type, const Ref<Object>& provider) override;

    Map<std::type_index, Ref<Object>> m_registeredProviders;
    mutable Ref<Brask::EntityManager> m_entityManager;
    mutable Ref<Brask::EventDispatcher> m_eventDispatcher;
};

}  // namespace Brask
