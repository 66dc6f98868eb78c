#pragma once

#include "boot/content/asset_manifest_instance.h"
#include "boot/content/dlc_operation.h"

// The operations that get content onto the disk ahead of need, without loading it.

namespace Brask {

class IAssetBundleManager;

/// Makes sure that the manifest's audio or video files are on the disk with the right digests.
class RequestLooseFilesOperation : public PolledDlcOperation<RequestLooseFilesOperation> {
public:
    /// `kind` is for messages.
    explicit RequestLooseFilesOperation(String kind) : m_kind(std::move(kind)) {}

    bool DownloadFailed() const { return m_downloadFailed; }
    void CancelAllDownloads();

protected:
    void Start(IDownloader& downloader, const String& dlcLocation, std::string_view folder,
               const std::vector<LooseFileListing>& listings);

private:
    void Poll() override;

    String m_kind;
    std::vector<Ref<FileTracker>> m_files;
    bool m_downloadFailed = false;
};

/// The sound banks, the largest first.
class RequestAudioAssetsOperation final : public RequestLooseFilesOperation {
public:
    static Ref<RequestAudioAssetsOperation> Create(IDownloader& downloader, const String& dlcLocation,
                                                   const AssetManifestInstance& manifestInstance);
    RequestAudioAssetsOperation() : RequestLooseFilesOperation("Audio") {}
};

/// The videos, in the manifest's order.
class RequestVideoAssetsOperation final : public RequestLooseFilesOperation {
public:
    static Ref<RequestVideoAssetsOperation> Create(IDownloader& downloader, const String& dlcLocation,
                                                   const AssetManifestInstance& manifestInstance);
    RequestVideoAssetsOperation() : RequestLooseFilesOperation("Video") {}
};

/// Downloads the bundles that carry one of the tags. Their dependencies are downloaded too, but not waited for.
class RequestTaggedDlcBundlesOperation final : public PolledDlcOperation<RequestTaggedDlcBundlesOperation> {
public:
    static Ref<RequestTaggedDlcBundlesOperation> Create(IAssetBundleManager& bundleManager, std::vector<String> tags,
                                                        DownloadPriority priority);
    RequestTaggedDlcBundlesOperation(IAssetBundleManager& bundleManager, std::vector<String> tags,
                                     DownloadPriority priority);

    void CancelAllDownloads();

private:
    void RequestBundles();
    void Poll() override;

    WeakRef<IAssetBundleManager> m_bundleManager;
    std::vector<String> m_dlcTags;
    DownloadPriority m_priority;
    IAssetBundleInstance::List m_bundles;
};

}  // namespace Brask
