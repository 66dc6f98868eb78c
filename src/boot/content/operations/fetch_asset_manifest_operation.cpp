/*
 * Works as a chain of callbacks: the server's answer names a manifest file, the file is downloaded
 * if the disk lacks it, and reading it fills the results. Both callback stages first check whether
 * the operation has ended, since an answer or a download can arrive after that. Trouble in asking
 * or downloading is reported with the network code, trouble in reading or resolving with the
 * corruption code.
 */
#include "boot/content/operations/fetch_asset_manifest_operation.h"

#include "boot/content/asset_manifest.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/download/dlc_download_operation.h"
#include "components/messages/content.h"
#include "contracts/boot/i_downloader.h"
#include "core/engine_log.h"
#include "core/json.h"
#include "engine/net/http.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/operation.h"
#include "foundation/service_context.h"
#include "foundation/settings/brask_build_settings.h"
#include "server_api/endpoints/asset_manifest_endpoint.h"

namespace Brask {
namespace {

constexpr const char* IndexError = "Error fetching asset manifest index data";
constexpr const char* FailurePrefix = "FetchAssetManifestOperation failed: ";

}  // namespace

// The request's two handlers hold the operation by strong reference, so it outlives a caller that
// drops the returned one while the server is still working.
Ref<FetchAssetManifestOperation> FetchAssetManifestOperation::Create(IServiceContext& services, IDownloader& downloader,
                                                                     String dlcLocation,
                                                                     std::vector<String> specifiers) {
    auto operation = Make<FetchAssetManifestOperation>(downloader, std::move(dlcLocation), std::move(specifiers));
    AssetManifestEndpoint::GetAssetManifest(
        services, GameVersionManager::CurrentVersion().ToString(), BundleUtility::GetPlatformName(),
        BraskDlcSettings::Instance().CLIENT_SECRET, BindStrong(operation.Get(), &FetchAssetManifestOperation::OnAnswer),
        [operation](const Ref<Engine::HttpRequest>&) { operation->Failure(OperationErrorCode::Network, IndexError); });
    return operation;
}

FetchAssetManifestOperation::FetchAssetManifestOperation(IDownloader& downloader, String dlcLocation,
                                                         std::vector<String> specifiers)
    : m_downloader(&downloader), m_dlcLocation(std::move(dlcLocation)), m_specifiers(std::move(specifiers)) {}

void FetchAssetManifestOperation::OnAnswer(const Ref<AssetManifestResponseData>& answer) {
    if (IsFinished()) return;
    // The name comes from the server and turns into a local path that is read and may be deleted,
    // so a name `StaysInside` rejects must be stopped before a path is built from it.
    if (!answer || !StaysInside(answer->AssetManifest)) return Failure(OperationErrorCode::Network, IndexError);
    // Kept in a member because `ReadManifest` may run much later, from the download's handler, and
    // needs both the file name and the commit.
    m_assetManifestData = answer;
    if (FileExists(DlcUtility::LocalFilePath(answer->AssetManifest))) return ReadManifest();

    DlcDownloadOperation::Create(*m_downloader.Lock(), m_dlcLocation, {answer->AssetManifest})
        ->OnSuccess([self = Ref(this)](const auto&) { self->ReadManifest(); })
        ->OnFailure([self = Ref(this)](const auto&, const Ref<OperationException>& error) {
            self->Failure(OperationErrorCode::Network, FailurePrefix + error->Message());
        });
}

void FetchAssetManifestOperation::ReadManifest() {
    if (IsFinished()) return;
    const String& fileName = m_assetManifestData->AssetManifest;
    const Path file = DlcUtility::LocalFilePath(fileName);
    try {
        AssetManifest = FromJson<Brask::AssetManifest>(ParseJson(ReadTextFile(file)));
        ManifestInstance = Make<AssetManifestInstance>(AssetManifest, m_specifiers, m_assetManifestData->Commit);
        ManifestInstance->ResolveDependencies();
    } catch (const Error& error) {
        // `ResolveDependencies` can throw after the instance was made, so a half-prepared one is
        // dropped here.
        ManifestInstance = nullptr;
        // A failing delete is only logged, so the parse error stays the one that is reported.
        CatchAndLog(fileName, [&] { DeleteFile(file); });
        return Failure(OperationErrorCode::AssetDbCorrupted, FailurePrefix + error.Message());
    }
    // Needs the resolved manifest, so it comes last. An exception in the cleaning is logged and
    // does not turn the fetch into a failure.
    CatchAndLog("CleanDLC", [&] { DlcUtility::CleanDLC(*ManifestInstance, fileName); });
    Success();
}

}  // namespace Brask
