#pragma once

#include "boot/content/asset_listing_instance.h"

namespace Brask {

BRASK_ERROR(ConflictingVariantsException, Error);
BRASK_ERROR(MissingVariantsException, Error);

/// A manifest prepared for this device, with one variant of each bundle.
class AssetManifestInstance final : public Object {
public:
    /// Chooses the variant that matches the most specifiers, and of those the one that has the fewest. Throws when that
    /// is not exactly one, for repeated and unknown names, and for file names that would leave the content folder.
    AssetManifestInstance(const AssetManifest& manifest, const std::vector<String>& specifiers, String commit);

    /// Throws for a dependency that is no bundle.
    void ResolveDependencies();

    Map<String, Ref<IAssetBundleInstance>> AssetBundles;
    Map<String, Ref<AssetListingInstance>> Assets;
    std::vector<AudioAssetListing> AudioAssets;
    std::vector<VideoAssetListing> VideoAssets;
    String Commit;
};

}  // namespace Brask
