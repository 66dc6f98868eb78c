/*
 * Reloads the game's definitions and holds a few small states that restart the client or request
 * content. The load clears the old database on entry, has the packages updated, and then polls
 * until they are ready before starting one load operation. Success takes the state onward, while
 * failures raise a fatal error and leave it where it is. The loading screen and activity text set
 * on entry are withdrawn on leaving.
 */
#include "boot/frontend/data_states.h"

#include "boot/content/background_dlc_service.h"
#include "boot/content/content_errors.h"
#include "boot/content/packages/i_data_packages_service.h"
#include "components/definitions/i_definition_database.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "core/fields.h"
#include "definitions/templates_load_operation.h"
#include "engine/scene/scene.h"
#include "foundation/operation.h"
#include "foundation/service_context.h"
#include "network/errors/i_error_handler_service.h"
#include "network/settings/brask_client_config.h"
#include "services/account/watermark_controller.h"
#include "services/game/platform/system_status_service.h"

namespace Brask {

void DefinitionDataLoadState::OnEnter() {
    m_hasStartedLoading = false;
    m_hasSeenError = false;
    Services().GetProvider<ISystemStatusService>()->SetActivityState("Loading definitions");
    // The old definitions go before the packages are reset, so the load that follows fills an
    // empty database.
    Services().GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()->Clear();
    const auto packages = Services().GetProvider<IDataPackagesService>();
    packages->Reset();
    packages->UpdatePackages(BraskClientConfig::Instance().DataPackagesInfo);
    Services().GetProvider<ITransitionCoordinatorService>()->RegisterLoadingScreenRequest(TransitionId::DATA_LOADING);
    if (const auto watermark = Engine::Scenes::FindComponent<WatermarkController>()) watermark->Uninitialize();
}

// Each exchange works as a one-time latch for the current entry. Because the readiness test comes
// first, m_hasStartedLoading is set only in the update that really starts the load. If the
// packages become ready in update 5, the operation is created then and update 6 returns early.
void DefinitionDataLoadState::OnUpdate(float /*deltaTime*/) {
    const auto packages = Services().GetProvider<IDataPackagesService>();
    if (packages->HasError() && !std::exchange(m_hasSeenError, true)) RaiseLoadError();
    if (!packages->IsReadyForLoad() || std::exchange(m_hasStartedLoading, true)) return;
    // The callbacks hold a strong reference, so this state stays alive until the operation is
    // finished with them.
    packages->CreateLoadOperation()
        ->OnSuccess([self = Ref(this)](const auto&) { self->DoTransition("advance"); })
        ->OnFailure([self = Ref(this)](const auto&, const auto&) { self->RaiseLoadError(); })
        ->Start();
}

void DefinitionDataLoadState::OnLeave() {
    Services().GetProvider<ISystemStatusService>()->SetActivityState({});
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(TransitionId::DATA_LOADING);
}

// Shared by package errors and a failed load operation; m_hasSeenError limits only the former to
// one report per entry.
void DefinitionDataLoadState::RaiseLoadError() {
    RaiseDlcError(Services(), OperationErrorCode::Fatal, "txt_failed_to_load_templates");
}

void ClientRestartState::OnEnter() {
    Services().GetProvider<IErrorHandlerService>()->BootflowRestart();
}

void TaggedDLCDownloader::Describe(Fields<TaggedDLCDownloader>& fields) {
    fields.Base<BraskStatelyBehaviour>().Add("Tags", &TaggedDLCDownloader::Tags);
}

void TaggedDLCDownloader::OnStateStartLoading() {
    BraskStatelyBehaviour::OnStateStartLoading();
    // With no tags the background service is not called at all.
    if (!Tags.empty()) Services().GetProvider<IBackgroundDLCService>()->StartTags(Tags);
}

}  // namespace Brask
