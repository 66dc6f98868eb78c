/*
 * Keeps service providers in a map keyed by interface type. The typed templates of the base
 * classes end in the find, set and remove methods here, which work on the exact key. The entity
 * manager and event dispatcher are fetched through their services on first read, then held.
 */
#include "foundation/service_context.h"

#include "core/global.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/event_dispatcher.h"

namespace Brask {

Ref<IServiceContext>& IServiceContext::Instance() {
    return Global<Ref<IServiceContext>, IServiceContext>::Get();
}

void IServiceContext::CheckImplements(const Ref<Object>& provider, bool implements, const std::type_info& type) {
    const Object* object = provider.Get();
    // A null provider passes the check, and `typeid` below needs a real object to name its actual
    // class.
    if (!object || implements) return;
    throw ArgumentError(fmt::format("{} does not implement {}", FullTypeName(typeid(*object)), FullTypeName(type)));
}

void ServiceContext::ClearServiceProviders() {
    m_registeredProviders.Clear();
}

Ref<EntityManager> ServiceContext::EntityManager() const {
    // The first read throws if the service is not registered. Later reads return the kept
    // reference, even after another provider has been registered.
    if (!m_entityManager) m_entityManager = GetProvider<IEntityManagerService>()->EntityManager();
    return m_entityManager;
}

Ref<EventDispatcher> ServiceContext::EventDispatcher() const {
    if (!m_eventDispatcher) m_eventDispatcher = GetProvider<IEventDispatcherService>()->EventDispatcher();
    return m_eventDispatcher;
}

Ref<Object> ServiceContext::FindProvider(const std::type_info& type, bool required) const {
    if (const auto* provider = m_registeredProviders.Find(type)) return *provider;
    if (required) throw Error("Could not find provider for service " + FullTypeName(type).Str());
    return nullptr;
}

void ServiceContext::SetProvider(const std::type_info& type, const Ref<Object>& provider) {
    m_registeredProviders.Set(type, provider);
}

void ServiceContext::RemoveProvider(const std::type_info& type, const Ref<Object>& provider) {
    // Comparing first lets a replaced provider unregister late without removing its successor.
    if (m_registeredProviders.GetOrDefault(type) == provider) m_registeredProviders.Remove(type);
}

}  // namespace Brask
