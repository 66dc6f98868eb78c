#pragma once

#include "core/fields.h"

// The manifest file of one content build, as it is written.

namespace Brask {

namespace AssetBundleConstants::Tags {
inline constexpr const char* INITIAL_DLC = "initial_dlc";
inline constexpr const char* STARTER_DLC = "starter_dlc";
inline constexpr const char* FTUE_DLC_SHARED = "ftue_dlc_shared";
inline constexpr const char* FTUE_DLC_COMMONWEALTH = "ftue_dlc_cmw";
inline constexpr const char* FTUE_DLC_DOMINION = "ftue_dlc_dom";
inline constexpr const char* STAY_IN_MEMORY = "stay_in_memory";
}  // namespace AssetBundleConstants::Tags

bool MatchAnyTags(const std::vector<String>& tags, const std::vector<String>& wanted);

struct AssetBundleMetaData {
    static void Describe(Fields<AssetBundleMetaData>& fields);

    std::vector<String> Tags;
};

/// One build of a bundle, such as for a quality tier or a language.
struct AssetBundleVariant {
    static void Describe(Fields<AssetBundleVariant>& fields);

    /// Of the file.
    String Name;
    int64_t Size = 0;
    String Hash;
    uint32_t Crc = 0;
    std::vector<String> Specifiers;
    /// Names of descriptors.
    std::vector<String> Dependencies;
};

struct AssetBundleDescriptor {
    static void Describe(Fields<AssetBundleDescriptor>& fields);

    String Name;
    std::vector<AssetBundleVariant> Variants;
    AssetBundleMetaData MetaData;
};

struct AssetMetaData {
    static void Describe(Fields<AssetMetaData>& fields);

    std::vector<String> Tags;
    /// The asset to show while this one loads; empty for none.
    String Placeholder;
};

/// An asset or scene that can be requested by name.
struct AssetListing {
    static void Describe(Fields<AssetListing>& fields);

    String AssetBundleName;
    String AssetName;
    AssetMetaData MetaData;
};

/// A file outside the bundles.
struct LooseFileListing {
    static void Describe(Fields<LooseFileListing>& fields);

    String AssetName;
    /// MD5, in lower case.
    String Hash;
    int64_t Size = 0;
};
using AudioAssetListing = LooseFileListing;
using VideoAssetListing = LooseFileListing;

struct AssetManifest {
    static void Describe(Fields<AssetManifest>& fields);

    std::vector<AssetBundleDescriptor> AssetBundles;
    std::vector<AssetListing> AssetListings;
    std::vector<AudioAssetListing> AudioAssetListings;
    std::vector<VideoAssetListing> VideoAssetListings;
    String CommitHash = "";
};

}  // namespace Brask
