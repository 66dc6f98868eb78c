#pragma once

#include "core/files.h"

namespace Brask {

class AssetManifestInstance;

namespace DlcConstants {
inline constexpr const char* DLC_FOLDER = "DLC/";
// The same on the server and on the device.
inline constexpr const char* AudioFolder = "Audio";
inline constexpr const char* VideoFolder = "video";
}  // namespace DlcConstants

/// The folder of downloaded content.
namespace DlcUtility {

inline constexpr const char* DLC_MANIFEST_ERROR = "txt_dlc_manifest_failed";
inline constexpr const char* DLC_LOAD_ERROR = "txt_dlc_load_failed";
inline constexpr const char* DLC_DOWNLOAD_ERROR = "txt_dlc_download_failed";

/// Made on first use.
Path DlcFolder();
/// Names come from the server: these two throw `ArgumentError` for one that would leave its folder.
Path LocalFilePath(std::string_view name);
Path LocalFilePath(std::string_view subfolder, std::string_view name);
/// Deletes, in the background, every file that is there now and that the manifest does not list.
void CleanDLC(const AssetManifestInstance& manifest, std::string_view manifestFileName);

}  // namespace DlcUtility

/// The content files that ship with the program, listed one to a line in an index that is read on first use.
namespace EmbeddedDLCUtility {

inline constexpr const char* EMBEDDED_DLC_STREAMING_ASSET_FOLDER_NAME = "DLC";
inline constexpr const char* EMBEDDED_ASSET_INDEX_FILE_NAME = "embedded_asset_index.txt";

Path EmbeddedAssetPath();
bool EmbeddedAssetPathExists();
bool IsAssetEmbedded(std::string_view name);

}  // namespace EmbeddedDLCUtility

/// Checksums cost time, so bundles are verified only for a while after a damaged one was met.
namespace BundleUtility {

inline constexpr int DEFAULT_CRC_CHECK_DURATION_SECS = 300;

void PerformCrcChecksForDefaultInterval();
void SetPerformCrcChecksInSecs(int seconds);
bool ShouldPerformCrcCheck();
/// Names the remote content folder. This client takes the content that is built for Android.
String GetPlatformName();

}  // namespace BundleUtility

}  // namespace Brask
