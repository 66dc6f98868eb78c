/*
 * Ties the members of the manifest structs to the keys they have in the manifest file, and
 * compares tag lists. The description of AssetManifest leads on to the nested ones, from bundles
 * to variants and metadata. The keys belong to the file format: a member may be renamed here, but
 * its string has to stay as the manifests write it.
 */
#include "boot/content/asset_manifest.h"

namespace Brask {

// Needs one shared tag, not a full match: {a, b} against {b, c} is true through b. If either list
// is empty, the result is false.
bool MatchAnyTags(const std::vector<String>& tags, const std::vector<String>& wanted) {
    return std::ranges::find_first_of(tags, wanted) != tags.end();
}

void AssetBundleMetaData::Describe(Fields<AssetBundleMetaData>& fields) {
    fields.Add("Tags", &AssetBundleMetaData::Tags);
}

void AssetBundleVariant::Describe(Fields<AssetBundleVariant>& fields) {
    fields.Add("Name", &AssetBundleVariant::Name)
        .Add("Size", &AssetBundleVariant::Size)
        .Add("Hash", &AssetBundleVariant::Hash)
        .Add("Crc", &AssetBundleVariant::Crc)
        .Add("Specifiers", &AssetBundleVariant::Specifiers)
        .Add("Dependencies", &AssetBundleVariant::Dependencies);
}

void AssetBundleDescriptor::Describe(Fields<AssetBundleDescriptor>& fields) {
    fields.Add("Name", &AssetBundleDescriptor::Name)
        .Add("Variants", &AssetBundleDescriptor::Variants)
        .Add("MetaData", &AssetBundleDescriptor::MetaData);
}

void AssetMetaData::Describe(Fields<AssetMetaData>& fields) {
    fields.Add("Tags", &AssetMetaData::Tags).Add("Placeholder", &AssetMetaData::Placeholder);
}

void AssetListing::Describe(Fields<AssetListing>& fields) {
    fields.Add("AssetBundleName", &AssetListing::AssetBundleName)
        .Add("AssetName", &AssetListing::AssetName)
        .Add("MetaData", &AssetListing::MetaData);
}

// Audio and video listings are aliases of this struct, so a key changed here changes for both
// lists.
void LooseFileListing::Describe(Fields<LooseFileListing>& fields) {
    fields.Add("AssetName", &LooseFileListing::AssetName)
        .Add("Hash", &LooseFileListing::Hash)
        .Add("Size", &LooseFileListing::Size);
}

void AssetManifest::Describe(Fields<AssetManifest>& fields) {
    fields.Add("AssetBundles", &AssetManifest::AssetBundles)
        .Add("AssetListings", &AssetManifest::AssetListings)
        .Add("AudioAssetListings", &AssetManifest::AudioAssetListings)
        .Add("VideoAssetListings", &AssetManifest::VideoAssetListings)
        .Add("CommitHash", &AssetManifest::CommitHash);
}

}  // namespace Brask
