#pragma once

#include "foundation/service_context.h"

/// The services that last for one game session, whether that is live or the offline first session.
namespace Brask::EndpointServicesUtils {

/// Registers the services that talk to the game server, and hands the socket to the network controller.
void SetupAsNormal(IServiceContext& services);
/// Registers their offline counterparts.
void SetupAsFTUE(IServiceContext& services);
/// Disconnects, then unregisters and disposes them all but the friend and HUD configuration services, which stay until
/// the next set-up replaces them.
void RemoveServices(IServiceContext& services);

/// Throws when there is no `T`.
template <class T>
void UnregisterService(IServiceContext& services) {
    const auto provider = services.GetProvider<T>();
    services.UnregisterServiceProvider<T>(provider);
    if (const auto disposable = provider.template As<IDisposable>()) disposable->Dispose();
}

}  // namespace Brask::EndpointServicesUtils
