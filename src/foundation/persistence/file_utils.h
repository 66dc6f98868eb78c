#pragma once

#include "core/files.h"

/// Failures throw `IoError`.
namespace Brask::FileUtils {

void DirectoryCopy(const Path& source, const Path& destination, bool copySubDirs, bool overwriteFiles);
/// As one address is written relative to another: `relativeTo` counts as a folder only if it ends in "/".
String GetRelativePath(const Path& fullPath, const Path& relativeTo);
/// Also reads a file that someone else is writing.
std::vector<String> WriteSafeReadAllLines(const Path& path);

}  // namespace Brask::FileUtils
