/*
 * Answers where content files live, which ones ship with the program, and whether bundle checksums
 * are due. The content folder, the embedded index and the checksum window are globals shared by
 * the functions here. Cleaning compares the folder on disk with the paths that a prepared manifest
 * needs, and deletes the rest on another thread.
 */
#include "boot/content/dlc_utility.h"

#include "boot/content/asset_manifest_instance.h"
#include "core/clock.h"
#include "core/global.h"
#include "engine/assets/resources.h"
#include "foundation/persistence/persistent_data.h"
#include "foundation/threading/threader.h"
#include "network/settings/brask_client_config.h"

namespace Brask {
namespace {

struct ContentFolder {
    Path Location = PersistentData::CreateDirectory(DlcConstants::DLC_FOLDER);
};

struct EmbeddedIndex {
    EmbeddedIndex() {
        const Path file = EmbeddedDLCUtility::EmbeddedAssetPath() / EmbeddedDLCUtility::EMBEDDED_ASSET_INDEX_FILE_NAME;
        const String text = FileExists(file) ? ReadTextFile(file) : String();
        // A missing file and an empty one both leave this false, with no names.
        WasRead = !text.IsNullOrEmpty();
        // Trim works on the ends of the whole text, not on single lines, so spaces inside the list
        // stay part of a name and lookups must match them.
        for (const String& name : Split(Trim(text), "\n", SplitOptions::RemoveEmpty)) Names.Add(name);
    }

    bool WasRead = false;
    Set<String> Names;
};

// Without an end no window was ever opened, and ShouldPerformCrcCheck gives false.
struct CrcWindow {
    std::optional<double> End;
};

Set<String> FilesToKeep(const AssetManifestInstance& manifest, std::string_view manifestFileName) {
    Set<String> files;
    // Paths are normalized here and again in CleanDLC, since they are compared as text. Otherwise
    // "DLC/./a" and "DLC/a" would differ, and a needed file would be deleted.
    const auto keep = [&](const Path& file) { files.Add(file.lexically_normal().string()); };
    keep(DlcUtility::LocalFilePath(manifestFileName));
    for (const auto& [name, bundle] : manifest.AssetBundles) keep(bundle->File()->LocalPath());
    for (const auto& audio : manifest.AudioAssets) {
        keep(DlcUtility::LocalFilePath(DlcConstants::AudioFolder, audio.AssetName));
    }
    for (const auto& video : manifest.VideoAssets) {
        keep(DlcUtility::LocalFilePath(DlcConstants::VideoFolder, video.AssetName));
    }
    return files;
}

}  // namespace

Path DlcUtility::DlcFolder() {
    return Global<ContentFolder>::Get().Location;
}

Path DlcUtility::LocalFilePath(std::string_view name) {
    return JoinInside(DlcFolder(), name);
}

// The name is checked against the subfolder, not just the content folder: "../video/a" under
// "Audio" throws, although it would stay inside the content folder.
Path DlcUtility::LocalFilePath(std::string_view subfolder, std::string_view name) {
    return JoinInside(LocalFilePath(subfolder), name);
}

void DlcUtility::CleanDLC(const AssetManifestInstance& manifest, std::string_view manifestFileName) {
    const Set<String> keep = FilesToKeep(manifest, manifestFileName);
    // The scan finishes before anything is deleted, so the iterator does not walk a folder that
    // changes under it through this function.
    std::vector<Path> stale;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DlcFolder())) {
        if (!entry.is_directory() && !keep.Contains(entry.path().lexically_normal().string())) stale.push_back(entry);
    }
    if (stale.empty()) return;
    Threader::RunAsync([stale = std::move(stale)] {
        // With an error code, remove does not throw. A file that cannot be deleted is skipped, and
        // a later cleaning finds it again.
        std::error_code ignored;
        for (const Path& file : stale) std::filesystem::remove(file, ignored);
    });
}

Path EmbeddedDLCUtility::EmbeddedAssetPath() {
    return Engine::Resources::PackagedAssetsFolder() / EMBEDDED_DLC_STREAMING_ASSET_FOLDER_NAME;
}

bool EmbeddedDLCUtility::EmbeddedAssetPathExists() {
    return Global<EmbeddedIndex>::Get().WasRead;
}

bool EmbeddedDLCUtility::IsAssetEmbedded(std::string_view name) {
    return Global<EmbeddedIndex>::Get().Names.Contains(name);
}

void BundleUtility::PerformCrcChecksForDefaultInterval() {
    SetPerformCrcChecksInSecs(BraskClientConfig::Instance().GetFeatureConfigInt(
        BraskClientConfig::FeatureCrcCheckDuration, DEFAULT_CRC_CHECK_DURATION_SECS));
}

void BundleUtility::SetPerformCrcChecksInSecs(int seconds) {
    // Replaces the previous end instead of adding to it, so a call with fewer seconds can shorten
    // the window. Opened at 1000 for 300 seconds, it lasts up to and including 1300.
    Global<CrcWindow>::Get().End = Clock::Monotonic() + seconds;
}

bool BundleUtility::ShouldPerformCrcCheck() {
    const auto& end = Global<CrcWindow>::Get().End;
    return end && *end >= Clock::Monotonic();
}

String BundleUtility::GetPlatformName() {
    return "Android";
}

}  // namespace Brask
