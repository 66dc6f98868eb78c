#pragma once

#include <filesystem>
#include <optional>

#include "core/containers.h"

// Every failure here throws `IoError`.

namespace Brask {

using Path = std::filesystem::path;

/// Where the game keeps its files: "brask" in the XDG data folder, unless set.
Path DataFolder();
/// An empty path brings the default back.
void SetDataFolder(Path folder);

/// Whether a name from outside stays below the folder it is joined to: not empty, absolute or climbing.
bool StaysInside(std::string_view name);
/// `root / name`; throws `ArgumentError` for a name that would leave the root, or is the root itself.
Path JoinInside(const Path& root, std::string_view name);

bool FileExists(const Path& path);
bool DirectoryExists(const Path& path);
int64_t FileSize(const Path& path);
Bytes ReadFile(const Path& path);
String ReadTextFile(const Path& path);

enum class FileAccess { Everyone, OwnerOnly };

/// Replaces a file as a whole: writes "<path>_tmp", flushes it and renames it, so a crash leaves the old file or the
/// new one. Makes missing folders.
void WriteFile(const Path& path, ByteSpan content, FileAccess access = FileAccess::Everyone);
void WriteFile(const Path& path, std::string_view content, FileAccess access = FileAccess::Everyone);
/// Makes the file and its folders if they are missing.
void AppendToFile(const Path& path, std::string_view content);
/// Replaces the target, and makes its folders.
void MoveFile(const Path& from, const Path& to);
void CreateDirectories(const Path& path);
/// Pretends that the volume has only this many bytes free, as a test of a full device does: a write of more fails as
/// it would there, with "No space left on device". No value is the real volume again.
void PretendFreeSpace(std::optional<int64_t> bytes);
/// These two do nothing when there is nothing to delete.
void DeleteFile(const Path& path);
void DeleteDirectory(const Path& path);
/// The files directly in a folder, sorted; none for a missing folder.
std::vector<Path> ListFiles(const Path& folder);
std::vector<Path> ListDirectories(const Path& folder);

}  // namespace Brask
