/*
 * Reads, writes, lists and deletes files through POSIX calls and std::filesystem, and turns their
 * error codes into IoError in Check. Content passes through OpenFile, which owns one descriptor
 * for the length of an operation. Replacing a file goes through a temporary neighbour that is
 * flushed, closed and then renamed over the target. The chosen data folder is guarded by a mutex
 * and the pretended free space is atomic; nothing else is remembered between calls.
 */
#include "core/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace Brask {
namespace {

namespace fs = std::filesystem;

std::mutex g_dataFolderMutex;
/// Below zero while the real volume's room counts.
std::atomic<int64_t> g_pretendedFreeSpace = -1;

// Callers must hold g_dataFolderMutex, because the reference reaches the shared path itself. An
// empty path means that no folder was chosen.
Path& ChosenDataFolder() {
    static Path folder;
    return folder;
}

// Does nothing for a zero code, so a result can be passed in unconditionally. ENOENT on opening
// /a/b reads "Cannot open /a/b: No such file or directory".
void Check(std::error_code error, std::string_view verb, const Path& path) {
    if (error) throw IoError(fmt::format("Cannot {} {}: {}", verb, path.string(), error.message()));
}

class OpenFile {
public:
    // m_path has to stay declared before m_descriptor, since members are initialised in that order
    // and open() reads it. If Fail throws here, the destructor does not run, so no negative
    // descriptor is closed.
    OpenFile(Path path, int flags, mode_t mode = 0666)
        : m_path(std::move(path)), m_descriptor(open(m_path.c_str(), flags | O_CLOEXEC, mode)) {
        if (m_descriptor < 0) Fail("open");
    }
    // A copy would close the same descriptor a second time.
    OpenFile(const OpenFile&) = delete;
    ~OpenFile() { close(m_descriptor); }

    Bytes ReadAll() {
        Bytes content;
        for (uint8_t chunk[64 * 1024];;) {
            // Reads until a count of zero marks the end, so the size need not be known beforehand.
            // A signal that interrupts the call only repeats it.
            const ssize_t count = TEMP_FAILURE_RETRY(read(m_descriptor, chunk, sizeof chunk));
            if (count < 0) Fail("read");
            if (count == 0) return content;
            content.insert(content.end(), chunk, chunk + count);
        }
    }

    void Write(ByteSpan content) {
        // The room is compared with this one write and is not used up by it: with 100 pretended
        // bytes, two writes of 80 both pass and one of 101 fails before anything is written.
        if (const int64_t room = g_pretendedFreeSpace; room >= 0 && std::cmp_greater(content.size(), room)) {
            Check({ENOSPC, std::generic_category()}, "write", m_path);
        }
        while (!content.empty()) {
            const ssize_t count = TEMP_FAILURE_RETRY(write(m_descriptor, content.data(), content.size()));
            if (count < 0) Fail("write");
            // write() may take only part of the content, so the rest is offered again.
            content = content.subspan(count);
        }
    }

    void Flush() {
        if (fdatasync(m_descriptor) != 0) Fail("flush");
    }

private:
    // Reads errno, so it must be called before anything else can change it.
    void Fail(std::string_view verb) { Check({errno, std::generic_category()}, verb, m_path); }

    Path m_path;
    int m_descriptor;
};

void CreateParent(const Path& path) {
    if (path.has_parent_path()) CreateDirectories(path.parent_path());
}

std::vector<Path> List(const Path& folder, bool (*isWanted)(const Path&)) {
    std::vector<Path> paths;
    if (!DirectoryExists(folder)) return paths;
    std::error_code error;
    // A failed step also ends the loop; Check below then throws rather than returning a partial
    // list.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (isWanted(entry->path())) paths.push_back(entry->path());
    }
    Check(error, "list", folder);
    std::ranges::sort(paths);
    return paths;
}

}  // namespace

Path DataFolder() {
    std::scoped_lock lock(g_dataFolderMutex);
    if (!ChosenDataFolder().empty()) return ChosenDataFolder();
    // A relative XDG_DATA_HOME is passed over, and HOME decides instead.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return Path(xdg) / "brask";
    const char* home = std::getenv("HOME");
    return fs::absolute(home && *home ? home : ".") / ".local/share/brask";
}

void SetDataFolder(Path folder) {
    std::scoped_lock lock(g_dataFolderMutex);
    // Made absolute now, so that a later change of working directory does not move the folder.
    ChosenDataFolder() = folder.empty() ? folder : fs::absolute(folder);
}

bool StaysInside(std::string_view name) {
    if (name.starts_with('/') || name.starts_with('\\') || name.find('\0') != name.npos) return false;
    const auto segments = Split(Replace(name, "\\", "/"), "/", SplitOptions::RemoveEmpty);
    // Backslashes separate too, and ".." is refused wherever it stands: "a/../b" fails although it
    // would end up inside, while "a..b" passes. A name of nothing but "." segments would be the
    // root itself.
    return !Contains(segments, "..") && std::ranges::any_of(segments, [](const String& each) { return each != "."; });
}

Path JoinInside(const Path& root, std::string_view name) {
    if (!StaysInside(name)) throw ArgumentError(fmt::format("The name '{}' does not stay inside its folder.", name));
    return root / name;
}

bool FileExists(const Path& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

bool DirectoryExists(const Path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

int64_t FileSize(const Path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // On failure the size holds no real length, so the check comes before the cast.
    Check(error, "measure", path);
    return static_cast<int64_t>(size);
}

Bytes ReadFile(const Path& path) {
    return OpenFile(path, O_RDONLY).ReadAll();
}
String ReadTextFile(const Path& path) {
    return String(std::string(AsText(ReadFile(path))));
}

void WriteFile(const Path& path, ByteSpan content, FileAccess access) {
    const Path temporary = path.string() + "_tmp";
    CreateParent(path);
    DeleteFile(temporary);  // One left by a crash would keep its old permissions.
    {
        OpenFile file(temporary, O_WRONLY | O_CREAT | O_TRUNC, access == FileAccess::OwnerOnly ? 0600 : 0666);
        file.Write(content);
        file.Flush();
    }
    MoveFile(temporary, path);
}

void WriteFile(const Path& path, std::string_view content, FileAccess access) {
    WriteFile(path, AsBytes(content), access);
}

void AppendToFile(const Path& path, std::string_view content) {
    CreateParent(path);
    OpenFile(path, O_WRONLY | O_CREAT | O_APPEND).Write(AsBytes(content));
}

void MoveFile(const Path& from, const Path& to) {
    CreateParent(to);
    std::error_code error;
    fs::rename(from, to, error);
    Check(error, "replace", to);
}

void CreateDirectories(const Path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    Check(error, "create", path);
}

void PretendFreeSpace(std::optional<int64_t> bytes) {
    // Negative amounts become 0, because a negative value stands for the real volume.
    g_pretendedFreeSpace = bytes ? std::max<int64_t>(*bytes, 0) : -1;
}

void DeleteFile(const Path& path) {
    // ENOTDIR means that a parent in the path is itself a file, so there is nothing to delete
    // either.
    if (unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return;
    Check({errno, std::generic_category()}, "delete", path);
}

void DeleteDirectory(const Path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    Check(error, "delete", path);
}

std::vector<Path> ListFiles(const Path& folder) {
    return List(folder, FileExists);
}
std::vector<Path> ListDirectories(const Path& folder) {
    return List(folder, DirectoryExists);
}

}  // namespace Brask
