#pragma once

#include "boot/content/asset_manifest_instance.h"
#include "boot/content/dlc_operation.h"
#include "components/forward.h"

namespace Brask {

class IServiceContext;

/// Asks the game server which manifest belongs to this client, takes that file from the disk or downloads it, prepares
/// it for this device and clears stale files out of the content folder.
///
/// An unsound manifest fails it with `AssetDbCorrupted` and is deleted, so that the next attempt fetches it anew.
class FetchAssetManifestOperation final : public DlcOperation<FetchAssetManifestOperation> {
public:
    static Ref<FetchAssetManifestOperation> Create(IServiceContext& services, IDownloader& downloader,
                                                   String dlcLocation, std::vector<String> specifiers);
    FetchAssetManifestOperation(IDownloader& downloader, String dlcLocation, std::vector<String> specifiers);

    // The results.
    Brask::AssetManifest AssetManifest;
    Ref<AssetManifestInstance> ManifestInstance;

private:
    void OnAnswer(const Ref<AssetManifestResponseData>& answer);
    void ReadManifest();

    WeakRef<IDownloader> m_downloader;
    String m_dlcLocation;
    std::vector<String> m_specifiers;
    Ref<AssetManifestResponseData> m_assetManifestData;
};

}  // namespace Brask
