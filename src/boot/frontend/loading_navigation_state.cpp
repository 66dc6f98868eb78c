/*
 * Runs a loading screen as a small stage machine stepped by `OnUpdate`. Entering picks the first
 * stage, then the loader is updated each frame until it reports done. After that the flow may ask
 * for the data package manifest, may wait for pending definitions, and ends in `Finish`. The
 * stages of a running operation have no branch in `OnUpdate`, so there only the operation's
 * callback moves the state on, and a failure leaves it where it is.
 */
#include "boot/frontend/loading_navigation_state.h"

#include "boot/content/content_errors.h"
#include "boot/content/packages/fetch_data_package_manifest_operation.h"
#include "boot/content/packages/i_data_packages_service.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "core/fields.h"
#include "definitions/templates_load_operation.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/service_context.h"

namespace Brask {
namespace {

constexpr const char* LoadErrorText = "txt_failed_to_load_templates";

}  // namespace

void LoadingNavigationState::Describe(Fields<LoadingNavigationState>& fields) {
    fields.Base<HierarchicalNavigationState>()
        .Add("CanDynamicReloadData", &LoadingNavigationState::CanDynamicReloadData)
        .Add("FetchDataPackageManifest", &LoadingNavigationState::FetchDataPackageManifest);
}

void LoadingNavigationState::OnEnter() {
    m_dataPackagesService = Services().GetProvider<IDataPackagesService>();
    m_stateAssetLoader = FetchStateAssetLoader();
    m_loadingState = m_stateAssetLoader ? Stage::StartUnloadUnusedAssets : Stage::Nothing;
    m_whileEntered.Add(TAFBrask::IsLoadingInProgress, [] { return true; });
}

// The fetch is taken out of the member before it is cancelled, so a second call finds nothing to
// cancel.
void LoadingNavigationState::OnLeave() {
    m_whileEntered.Clear();
    // A late answer must not move the navigation on from wherever it is by then.
    if (const auto fetch = std::exchange(m_fetch, nullptr)) fetch->Cancel();
}

void LoadingNavigationState::OnUpdate(float deltaTime) {
    if (m_loadingState == Stage::DownloadingDefinitions) return WaitForDefinitions();
    // There is no return after this block: the new stage matches the next check, so the loader
    // gets its first `Update` in the same frame as `BeginLoading`.
    if (m_loadingState == Stage::StartUnloadUnusedAssets) {
        Services().GetProvider<IAssetBundleManager>()->InitiateUnloadUnusedAssets();
        m_stateAssetLoader->BeginLoading();
        m_loadingState = Stage::WaitForStateAssetLoader;
    }
    if (m_loadingState == Stage::WaitForStateAssetLoader && m_stateAssetLoader->Update(deltaTime)) {
        // Both branches leave the waiting stage, so a loader that has reported done is not updated
        // again.
        FetchDataPackageManifest ? FetchManifest() : ReloadOrFinish();
    }
}

void LoadingNavigationState::FetchManifest() {
    m_loadingState = Stage::FetchingDataPackageManifest;
    m_fetch = Make<FetchDataPackageManifestOperation>(Services());
    // The callbacks hold the state weakly, so a running fetch does not keep it alive.
    m_fetch->OnSuccess([self = WeakRef(this)](const auto& fetch) {
        if (!self) return;
        // The packages must be updated before `ReloadOrFinish`, which asks the same service
        // whether a load is pending.
        self->m_dataPackagesService->TryToUpdatePackages(fetch->DataPackagesInfo);
        self->ReloadOrFinish();
    });
    m_fetch->OnFailure([self = WeakRef(this)](const auto&, const Ref<OperationException>& exception) {
        if (self) RaiseDlcError(self->Services(), exception, "txt_failed_to_fetch_data_packages");
    });
    m_fetch->Start();
}

void LoadingNavigationState::ReloadOrFinish() {
    // A pending load counts only if the reload flag is set. With the flag off, the state finishes
    // even when a package is waiting.
    if (!CanDynamicReloadData || !m_dataPackagesService->HasPendingLoad()) return Finish();
    m_loadingState = Stage::DownloadingDefinitions;
}

void LoadingNavigationState::WaitForDefinitions() {
    const bool hasError = m_dataPackagesService->HasError();
    if (!hasError && !m_dataPackagesService->IsReadyForLoad()) return;
    // Leaving the waiting stage first means the next frame neither raises the error again nor
    // creates a second load operation.
    m_loadingState = Stage::LoadingDefinitions;
    if (hasError) return RaiseDlcError(Services(), OperationErrorCode::Fatal, LoadErrorText);

    m_dataPackagesService->CreateLoadOperation()
        ->OnSuccess([self = Ref(this)](const auto&) { self->Finish(); })
        ->OnFailure([self = Ref(this)](const auto&, const Ref<OperationException>& exception) {
            RaiseDlcError(self->Services(), exception, LoadErrorText);
        })
        ->Start();
}

void LoadingNavigationState::Finish() {
    m_stateAssetLoader = nullptr;
    OnLoadComplete();
    m_loadingState = Stage::Nothing;
}

}  // namespace Brask
