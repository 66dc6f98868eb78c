#include "first_session/ftue_controller.h"

#include "contracts/services/i_auth_service.h"
#include "contracts/world/i_camera_service.h"
#include "first_session/ftue_service.h"
#include "foundation/service_context.h"

namespace Brask {

void FTUEController::CheckAndInitializeFTUE(IServiceContext& services, CheckCallback callback) {
    CheckIsFTUE(services, [&services, callback = std::move(callback)](bool isFTUE) {
        if (!isFTUE) return callback(false);
        const auto service = services.Register<IFTUEService>(Make<FTUEService>(services));
        service->StartFTUE([callback] { callback(true); });
    });
}

void FTUEController::CheckIsFTUE(IServiceContext& services, const CheckCallback& callback) {
    callback(services.GetProvider<IAuthService>()->IsCurrentUserInFTUE());
}

void FTUEController::StopFTUE(IServiceContext& services) {
    const auto service = services.TryGetServiceProvider<IFTUEService>();
    if (!service) return;
    service->StopFTUE();
    services.UnregisterServiceProvider<IFTUEService>(service);
    // The first session's sectors share their scenes with the live game's: a pose left in one of them would open the
    // live sector where the first session last looked, not on the player's base.
    if (const auto cameras = services.TryGetServiceProvider<ICameraService>()) cameras->ForgetCameraData();
}

}  // namespace Brask
