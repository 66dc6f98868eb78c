/*
 * Copies folders, expresses one path relative to another, and reads a text file as lines.
 */
#include "foundation/persistence/file_utils.h"

namespace Brask::FileUtils {

void DirectoryCopy(const Path& source, const Path& destination, bool copySubDirs, bool overwriteFiles) {
    if (!DirectoryExists(source)) {
        throw IoError("Source directory does not exist or could not be found: " + source.string());
    }
    // Listed before the destination is created. Otherwise copying A into a new A/B would find B
    // among the subfolders and descend into its own output.
    const auto folders = copySubDirs ? ListDirectories(source) : std::vector<Path>();
    CreateDirectories(destination);
    for (const Path& file : ListFiles(source)) {
        const Path target = destination / file.filename();
        if (overwriteFiles || !FileExists(target)) WriteFile(target, ReadFile(file));
    }
    for (const Path& folder : folders) DirectoryCopy(folder, destination / folder.filename(), true, overwriteFiles);
}

String GetRelativePath(const Path& fullPath, const Path& relativeTo) {
    // Works on the text of the paths, not the disk. "a/b/c.txt" relative to "a/b" is "b/c.txt",
    // but relative to "a/b/" it is "c.txt".
    return fullPath.lexically_normal().lexically_relative(relativeTo.lexically_normal().parent_path()).string();
}

std::vector<String> WriteSafeReadAllLines(const Path& path) {
    // "\r\n" goes first, or each would turn into two line breaks.
    auto lines = Split(Replace(Replace(ReadTextFile(path), "\r\n", "\n"), "\r", "\n"), "\n");
    // A closing line break does not start another line.
    if (!lines.empty() && lines.back().IsNullOrEmpty()) lines.pop_back();
    return lines;
}

}  // namespace Brask::FileUtils
