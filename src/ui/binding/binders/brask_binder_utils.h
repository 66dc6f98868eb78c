#pragma once

#include "foundation/service_context.h"

namespace Brask {

namespace Engine {
class SceneObject;
}
class ILocalizationService;
class IUIActionRegistry;
class IUIDataProvidingService;

/// How view components reach the services. Everything gives null while no service context is known.
class BraskBinderUtils {
public:
    BraskBinderUtils() = delete;

    static void SetUiServiceContext(const Ref<IServiceContext>& context);
    static Ref<IServiceContext> Services();
    /// The known context, or else that of the nearest source on or above the object, which is then kept for everybody.
    static Ref<IServiceContext> FetchServices(const Ref<Engine::SceneObject>& sceneObject);

    // These three are cached, and throw when the context lacks the service.
    static Ref<IUIDataProvidingService> GetUIDataProvidingService(const Ref<Engine::SceneObject>& sceneObject);
    static Ref<IUIActionRegistry> GetUIActionRegistry(const Ref<Engine::SceneObject>& sceneObject);
    static Ref<ILocalizationService> GetLocalizationService(const Ref<Engine::SceneObject>& sceneObject);

    /// Null when there is no such service.
    template <class T>
    static Ref<T> FetchService(const Ref<Engine::SceneObject>& sceneObject) {
        const auto services = FetchServices(sceneObject);
        return services ? services->TryGetServiceProvider<T>() : nullptr;
    }
};

}  // namespace Brask
