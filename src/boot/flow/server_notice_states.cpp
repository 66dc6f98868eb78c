/*
 * Handles the notices that stop the player from going on. Entering such a state resets the
 * transition coordinator and listens for the "Retry" action, and the forced update opens the
 * upgrade page for the platform.
 */
#include "boot/flow/server_notice_states.h"

#include "contracts/app/i_engine_application.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "engine/platform/device.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"

namespace Brask {

void ServerNoticeState::OnEnter() {
    Services().GetProvider<ITransitionCoordinatorService>()->Reset(true);
    m_subscriptions.Add(
        Services().GetProvider<IUIActionRegistry>()->Subscribe("Retry", Bind(this, &ServerNoticeState::HandleRetry)));
}

void ForcedUpdateState::HandleForcedUpdate(IServiceContext& services) {
    const auto application = services.TryGetServiceProvider<IEngineApplication>();
    // Does nothing without an application service or a loaded configuration, which supplies the
    // addresses.
    if (!application || !BraskClientConfig::IsLoaded()) return;
    const auto& config = BraskClientConfig::Instance();
    const auto platform = application->Platform();
    // iOS and Android have their own address; every other platform, such as a desktop, gets the
    // common one.
    Engine::Device::UrlOpener().Open(platform == Engine::RuntimePlatform::IPhonePlayer ? config.UpgradeUrlIos()
                                     : platform == Engine::RuntimePlatform::Android    ? config.UpgradeUrlAndroid()
                                                                                       : config.UpgradeUrlCommon());
}

}  // namespace Brask
