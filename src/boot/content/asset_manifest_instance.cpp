/*
 * Turns a parsed manifest into linked run-time objects: one chosen variant for each bundle, and
 * listings that point at their bundle. Construction checks the loose file names first, then makes
 * the bundles, then the listings. Dependencies are linked in a separate call to
 * ResolveDependencies, which the owner has to make after construction.
 */
#include "boot/content/asset_manifest_instance.h"

#include "boot/content/asset_bundle_instance.h"
#include "boot/content/asset_manifest.h"

namespace Brask {
namespace {

const AssetBundleVariant& ChooseVariant(const AssetBundleDescriptor& bundle, const std::vector<String>& specifiers) {
    if (bundle.Variants.empty()) {
        throw MissingVariantsException(
            fmt::format("No matching AssetBundles found for specifiers {}.", Join(", ", specifiers)));
    }
    // Pairs compare by their first part, then by the second, so the negated count makes the less
    // specific variant win a tie. With {hd, en} wanted, {hd} scores (1, -1) and beats {hd, fr}
    // with (1, -2), but loses to {hd, en} with (2, -2).
    const auto fit = [&](const AssetBundleVariant& variant) {
        const auto isWanted = [&](const String& specifier) { return Contains(specifiers, specifier); };
        return std::pair(std::ranges::count_if(variant.Specifiers, isWanted), -CountOf(variant.Specifiers));
    };
    const AssetBundleVariant& best = *std::ranges::max_element(bundle.Variants, {}, fit);

    // max_element returns the first of several equal variants, so a tie shows only in this second
    // pass. The best variant counts itself, hence more than one name means a conflict.
    std::vector<String> equals;
    for (const auto& variant : bundle.Variants) {
        if (fit(variant) == fit(best)) equals.push_back(variant.Name);
    }
    if (equals.size() > 1) {
        throw ConflictingVariantsException(
            fmt::format("{} AssetBundles have same matching value for specifiers {}. Matching bundles are: {}",
                        equals.size(), Join(", ", specifiers), Join(", ", equals)));
    }
    return best;
}

// Called from the initializer list, so a bad name throws before any bundle is made.
std::vector<LooseFileListing> CheckNames(const std::vector<LooseFileListing>& files) {
    for (const auto& file : files) {
        if (!StaysInside(file.AssetName)) throw ArgumentError(fmt::format("Unsafe file name \"{}\"", file.AssetName));
    }
    return files;
}

}  // namespace

AssetManifestInstance::AssetManifestInstance(const AssetManifest& manifest, const std::vector<String>& specifiers,
                                             String commit)
    : AudioAssets(CheckNames(manifest.AudioAssetListings)),
      VideoAssets(CheckNames(manifest.VideoAssetListings)),
      Commit(std::move(commit)) {
    AssetBundles.Reserve(manifest.AssetBundles.size());
    for (const auto& bundle : manifest.AssetBundles) {
        AssetBundles.Add(bundle.Name, Make<AssetBundleInstance>(bundle.MetaData, ChooseVariant(bundle, specifiers)));
    }
    // Listings come after the bundles because each looks up its bundle by name.
    for (const auto& listing : manifest.AssetListings) {
        Assets.Add(listing.AssetName, Make<AssetListingInstance>(listing.AssetName, listing.MetaData,
                                                                 AssetBundles.At(listing.AssetBundleName)));
    }
}

void AssetManifestInstance::ResolveDependencies() {
    for (const auto& [name, bundle] : AssetBundles) {
        IAssetBundleInstance::List dependencies;
        for (const String& each : bundle->Variant().Dependencies) dependencies.push_back(AssetBundles.At(each));
        bundle->SetDirectDependencies(dependencies);
    }
    // Needs a second pass: a bundle may depend on one that comes later in the map, whose direct
    // dependencies the first loop has not set yet.
    for (const auto& [name, bundle] : AssetBundles) bundle->ResolveAllDepedencies();
}

}  // namespace Brask
