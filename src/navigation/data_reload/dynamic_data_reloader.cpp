/*
 * Holds a state in loading until the data packages are up to date. Loading either finds a load
 * already pending, has nothing to fetch and finishes at once, or fetches the manifest and then
 * decides. The update waits until the packages are ready and starts the load a single time; Finish
 * takes the loading screen down and makes IsDoneLoading true. When the fetch or the load fails, an
 * error is raised and Finish is not called, so the state goes on loading.
 */
#include "navigation/data_reload/dynamic_data_reloader.h"

#include "boot/content/content_errors.h"
#include "boot/content/packages/fetch_data_package_manifest_operation.h"
#include "boot/content/packages/i_data_packages_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "definitions/templates_load_operation.h"
#include "foundation/service_context.h"
#include "services/game/platform/system_status_service.h"

namespace Brask {

void DynamicDataReloader::Describe(Fields<DynamicDataReloader>& fields) {
    fields.Base<StatelyBehaviour>().Add("FetchDataManifest", &DynamicDataReloader::FetchDataManifest);
}

void DynamicDataReloader::OnStateStartLoading() {
    BraskStatelyBehaviour::OnStateStartLoading();
    // The state can be loaded again, and Finish left m_doneLoading true the last time; without
    // this reset it would count as loaded at once.
    m_startedLoading = m_doneLoading = m_canCheckToLoadTemplates = false;
    if (const auto fetch = std::exchange(m_fetch, nullptr)) fetch->Cancel();
    m_systemStatusService = Services().GetProvider<ISystemStatusService>();
    m_transitionCoordinatorService = Services().GetProvider<ITransitionCoordinatorService>();
    m_dataPackagesService = Services().GetProvider<IDataPackagesService>();

    // A pending load makes the fetch unnecessary, even when FetchDataManifest is set; the update
    // takes over from here.
    if (m_dataPackagesService->HasPendingLoad()) {
        ShowLoading();
        m_canCheckToLoadTemplates = true;
        return;
    }
    // No loading screen is up yet on this path, so Finish only marks the state as done.
    if (!FetchDataManifest) return Finish();

    ShowLoading();
    m_fetch = Make<FetchDataPackageManifestOperation>(Services());
    // The reloader holds the operation, so a strong reference in its callback would form a cycle.
    m_fetch->OnSuccess([self = WeakRef(this)](const auto& fetch) {
        if (!self) return;
        self->m_fetch = nullptr;
        self->m_dataPackagesService->TryToUpdatePackages(fetch->DataPackagesInfo);
        // If the new package list leaves nothing to load, the state is done without waiting for an
        // update.
        if (!self->m_dataPackagesService->HasPendingLoad()) return self->Finish();
        self->m_canCheckToLoadTemplates = true;
    });
    // The state stays loading under the loading screen, with the error shown.
    m_fetch->OnFailure([self = WeakRef(this)](const auto&, const Ref<OperationException>& exception) {
        if (self) RaiseDlcError(self->Services(), exception, "txt_failed_to_fetch_data_packages");
    });
    m_fetch->Start();
}

void DynamicDataReloader::OnStateLoadingUpdate(float) {
    if (!m_canCheckToLoadTemplates || m_startedLoading || !m_dataPackagesService->IsReadyForLoad()) return;
    // The update runs repeatedly while the state loads; this flag keeps later calls from starting
    // a second load.
    m_startedLoading = true;
    m_dataPackagesService->CreateLoadOperation()
        ->OnSuccess([self = WeakRef(this)](const auto&) {
            if (self) self->Finish();
        })
        ->OnFailure([self = WeakRef(this)](const auto&, const Ref<OperationException>&) {
            if (self) RaiseDlcError(self->Services(), OperationErrorCode::Fatal, "txt_failed_to_load_templates");
        })
        ->Start();
}

void DynamicDataReloader::OnStateLeave() {
    // A state left while it still loads takes its loading screen along.
    if (const auto fetch = std::exchange(m_fetch, nullptr)) fetch->Cancel();
    // Stops any further update from starting a load. Finish below also sets m_doneLoading, which
    // the next start of loading resets.
    m_canCheckToLoadTemplates = false;
    if (m_showsLoading) Finish();
}

void DynamicDataReloader::ShowLoading() {
    m_showsLoading = true;
    m_transitionCoordinatorService->RegisterLoadingScreenRequest(TransitionId::DATA_DYNAMIC_RELOADING);
    m_systemStatusService->SetActivityState(ActivityText);
}

void DynamicDataReloader::Finish() {
    // Only what this reloader put up comes down: another step may have a loading screen or an activity of its own.
    if (std::exchange(m_showsLoading, false)) {
        m_systemStatusService->SetActivityState({});
        m_transitionCoordinatorService->UnregisterLoadingScreenRequest(TransitionId::DATA_DYNAMIC_RELOADING);
    }
    m_doneLoading = true;
}

}  // namespace Brask
