#include "foundation/persistence/unzipper.h"

#include <istream>

#include "core/zip.h"

namespace Brask {
namespace {

void Extract(const ZipArchive& archive, const Path& folder) {
    for (size_t index = 0; index < archive.Names().size(); ++index) {
        const String& name = archive.Names()[index];
        const Path target = JoinInside(folder, name);
        name.EndsWith("/") ? CreateDirectories(target) : WriteFile(target, archive.ReadAt(index));
    }
}

}  // namespace

Map<String, Bytes> Unzipper::UnzipToMemory(const Path& pathToZip) {
    return UnzipToMemory(ZipArchive(ReadFile(pathToZip)));
}

Map<String, Bytes> Unzipper::UnzipToMemory(const ZipArchive& archive) {
    Map<String, Bytes> entries;
    for (const String& name : archive.Names()) {
        if (!entries.TryAdd(name, archive.Read(name)))
            throw FormatError(fmt::format("'{}' is in the archive twice.", name));
    }
    return entries;
}

void Unzipper::Unzip(const Path& pathToZip, const Path& unzipToFolder) {
    Extract(ZipArchive(ReadFile(pathToZip)), unzipToFolder);
}

void Unzipper::UnzipFromStream(std::istream& zipStream, const Path& unzipToFolder) {
    Extract(ZipArchive(Bytes(std::istreambuf_iterator<char>(zipStream), {})), unzipToFolder);
}

}  // namespace Brask
