/*
 * Shares one service context among the view components and keeps the three services they ask for
 * most. All four are weak references, so the cache keeps none of them alive. A getter tries its
 * own cached service first, then goes through FetchServices, which may adopt a context found from
 * the scene object.
 */
#include "ui/binding/binders/brask_binder_utils.h"

#include "contracts/ui/i_localization_service.h"
#include "core/global.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/service_context_source.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

struct UiServiceCache {
    WeakRef<IServiceContext> Context;
    WeakRef<IUIActionRegistry> ActionRegistry;
    WeakRef<IUIDataProvidingService> DataProvidingService;
    WeakRef<ILocalizationService> LocalizationService;
};

UiServiceCache& Cache() {
    return Global<UiServiceCache>::Get();
}

template <class T>
Ref<T> Fetch(WeakRef<T>& cached, const Ref<Engine::SceneObject>& sceneObject) {
    // A service that has gone locks to null and is looked up again, which also covers the first
    // call.
    if (auto service = cached.Lock()) return service;
    if (const auto services = BraskBinderUtils::FetchServices(sceneObject)) cached = services->GetProvider<T>();
    return cached.Lock();
}

}  // namespace

void BraskBinderUtils::SetUiServiceContext(const Ref<IServiceContext>& context) {
    // Setting the same context again keeps the cached services. A different one clears them first,
    // because they came from the old context.
    if (context == Services()) return;
    Cache() = {};
    Cache().Context = context;
}

Ref<IServiceContext> BraskBinderUtils::Services() {
    return Cache().Context.Lock();
}

Ref<IServiceContext> BraskBinderUtils::FetchServices(const Ref<Engine::SceneObject>& sceneObject) {
    if (auto services = Services()) return services;
    // Without an object there is nowhere to search, so null comes back.
    const auto source = sceneObject ? sceneObject->GetComponentInParent<IServiceContextSource>() : nullptr;
    if (source) SetUiServiceContext(source->Services());
    return Services();
}

Ref<IUIDataProvidingService> BraskBinderUtils::GetUIDataProvidingService(const Ref<Engine::SceneObject>& sceneObject) {
    return Fetch(Cache().DataProvidingService, sceneObject);
}

Ref<IUIActionRegistry> BraskBinderUtils::GetUIActionRegistry(const Ref<Engine::SceneObject>& sceneObject) {
    return Fetch(Cache().ActionRegistry, sceneObject);
}

Ref<ILocalizationService> BraskBinderUtils::GetLocalizationService(const Ref<Engine::SceneObject>& sceneObject) {
    return Fetch(Cache().LocalizationService, sceneObject);
}

}  // namespace Brask
