/*
 * Reads, writes, lists and deletes files under one data folder. Callers' paths pass through
 * GetFullPath before the disk is touched, so the rules on empty and absolute paths live there.
 * Load also uses a leading byte order mark to choose how the text is decoded.
 */
#include "foundation/persistence/persistent_data.h"

#include "core/engine_log.h"
#include "core/global.h"

namespace Brask {
namespace {

using namespace std::string_view_literals;

struct Root {
    Root() { EngineLog::Info("Initializing PersistentData"); }

    const Path Folder = DataFolder() / "StoneleafCache";
};

template <class Unit>
std::basic_string<Unit> ReadUnits(std::string_view bytes, bool isBigEndian) {
    std::basic_string<Unit> units;
    // An incomplete unit at the end is dropped: five bytes give two 16-bit units.
    for (; bytes.size() >= sizeof(Unit); bytes.remove_prefix(sizeof(Unit))) {
        uint32_t unit = 0;
        for (size_t i = 0; i < sizeof(Unit); ++i) {
            // Takes the most significant byte first, which in little-endian text is the last of
            // the unit. The bytes 41 00 give 0x0041.
            unit = unit << 8 | static_cast<uint8_t>(bytes[isBigEndian ? i : sizeof(Unit) - 1 - i]);
        }
        units += static_cast<Unit>(unit);
    }
    return units;
}

String DecodeText(std::string_view bytes) {
    // The UTF-32 little-endian mark begins with the UTF-16 one, so it has to be tested first. The
    // sv suffix keeps the zero bytes, at which a plain C string would end.
    if (bytes.starts_with("\xFF\xFE\0\0"sv)) return FromUtf32(ReadUnits<char32_t>(bytes.substr(4), false));
    if (bytes.starts_with("\0\0\xFE\xFF"sv)) return FromUtf32(ReadUnits<char32_t>(bytes.substr(4), true));
    if (bytes.starts_with("\xFF\xFE"sv)) return FromUtf16(ReadUnits<char16_t>(bytes.substr(2), false));
    if (bytes.starts_with("\xFE\xFF"sv)) return FromUtf16(ReadUnits<char16_t>(bytes.substr(2), true));
    // Without a mark the bytes are kept as they are; a UTF-8 mark is cut off.
    return bytes.substr(bytes.starts_with("\xEF\xBB\xBF"sv) ? 3 : 0);
}

}  // namespace

Path PersistentData::Folder() {
    return Global<Root>::Get().Folder;
}

Path PersistentData::GetFullPath(std::string_view path) {
    // An empty path means the data folder itself, so GetFileList("") lists that folder.
    if (path.empty()) return Folder();
    // What `GetFileList` gave may be passed back in.
    if (Path(path).is_absolute()) return JoinInside(Folder(), Path(path).lexically_relative(Folder()).string());
    return JoinInside(Folder(), path);
}

Path PersistentData::CreateDirectory(std::string_view directory) {
    Path fullPath = GetFullPath(directory);
    CreateDirectories(fullPath);
    return fullPath;
}

void PersistentData::DeleteDirectory(std::string_view directory) {
    // The qualifier selects the free function; the bare name would mean this method.
    Brask::DeleteDirectory(GetFullPath(directory));
}

bool PersistentData::Exists(std::string_view path) {
    // Since Delete asks here first, the empty check makes Delete("") do nothing.
    return !path.empty() && FileExists(GetFullPath(path));
}

int64_t PersistentData::Size(std::string_view path) {
    return FileSize(GetFullPath(path));
}

std::vector<Path> PersistentData::GetFileList(std::string_view path) {
    return ListFiles(GetFullPath(path));
}

void PersistentData::Delete(std::string_view path) {
    // Deleting a file that does not exist does nothing.
    if (Exists(path)) DeleteFile(GetFullPath(path));
}

String PersistentData::Load(std::string_view path) {
    return DecodeText(AsText(ReadFile(GetFullPath(path))));
}

void PersistentData::Append(std::string_view path, std::string_view text) {
    AppendToFile(GetFullPath(path), text);
}

void PersistentData::WriteText(std::string_view path, std::string_view text, FileAccess access) {
    WriteFile(GetFullPath(path), text, access);
}

}  // namespace Brask
