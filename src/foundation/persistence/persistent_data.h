#pragma once

#include "core/files.h"
#include "foundation/persistence/serializer.h"

namespace Brask {

/// The client's one file store. Paths are relative to its root, and one that would leave the root throws
/// `ArgumentError`. File-system failures throw `IoError`. Two writers of one path are not coordinated.
class PersistentData {
public:
    PersistentData() = delete;

    /// The root: "StoneleafCache" in the data folder.
    static Path Folder();
    /// The root itself for an empty path.
    static Path GetFullPath(std::string_view path);
    static Path CreateDirectory(std::string_view directory);
    static void DeleteDirectory(std::string_view directory);
    /// False for an empty path.
    static bool Exists(std::string_view path);
    static int64_t Size(std::string_view path);
    /// The full paths of the files directly inside; none for a missing folder.
    static std::vector<Path> GetFileList(std::string_view path);
    /// Does nothing for a missing file.
    static void Delete(std::string_view path);

    /// UTF-8, unless a byte-order mark says otherwise.
    static String Load(std::string_view path);
    /// Tells whether the file exists, not whether it could be read: bad content leaves `value` empty, so use a `Ref` or
    /// an optional to tell. A `String` takes the raw text.
    template <class T>
    static bool Load(std::string_view path, T& value) {
        value = T();
        if (!Exists(path)) return false;
        if constexpr (std::is_same_v<T, String>) {
            value = Load(path);
        } else {
            Serializer::TryDeserialize(Load(path), value);
        }
        return true;
    }

    /// Replaces the file as a whole: a crash leaves the old one or the new one. Text is written as it is, anything else
    /// as JSON.
    template <class T>
    static void Write(std::string_view path, const T& value, FileAccess access = FileAccess::Everyone) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            WriteText(path, value, access);
        } else {
            WriteText(path, Serialize(value), access);
        }
    }
    static void Append(std::string_view path, std::string_view text);

    /// Compact JSON.
    template <class T>
    static String Serialize(const T& value) {
        return PrintJson(ToJson(value));
    }

private:
    static void WriteText(std::string_view path, std::string_view text, FileAccess access);
};

}  // namespace Brask
