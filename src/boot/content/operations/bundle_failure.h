#pragma once

#include "boot/content/asset_bundle_instance.h"

namespace Brask {

/// The end of the message of a load that failed because its bundle did.
inline String BundleFailureReason(const IAssetBundleInstance& bundle) {
    switch (bundle.File()->DownloadStatus().State) {
        case DownloadState::DiskSpaceError: return "Insufficent disk space.";
        case DownloadState::NetworkError: return "Error downloading.";
        default: return fmt::format("Asset Bundle [{}] failed to load", bundle.File()->FileName());
    }
}

}  // namespace Brask
