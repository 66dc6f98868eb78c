#pragma once

#include <iosfwd>

#include "core/files.h"

namespace Brask {

class ZipArchive;

/// Extracts whole zip archives, on the calling thread. Damage throws `FormatError`, a file that fails `IoError`.
class Unzipper {
public:
    Unzipper() = delete;

    /// Every entry under its full name. Two entries of one name are an error.
    static Map<String, Bytes> UnzipToMemory(const Path& pathToZip);
    static Map<String, Bytes> UnzipToMemory(const ZipArchive& archive);
    /// These two overwrite what is there. An entry that would land outside the folder stops them with `ArgumentError`.
    static void Unzip(const Path& pathToZip, const Path& unzipToFolder);
    static void UnzipFromStream(std::istream& zipStream, const Path& unzipToFolder);
};

}  // namespace Brask
