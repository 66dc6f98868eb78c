#include "core/zip.h"

#include <zip.h>

namespace Brask {
namespace {

// An entry's size comes from the file, so it is never trusted with an allocation.
// No entry of the game's content comes near it: its largest are images and models of a few megabytes.
constexpr size_t MaxEntrySize = 64 << 20;
constexpr size_t MaxArchiveSize = size_t{1} << 30;
constexpr size_t ReadChunk = 64 << 10;

using Source = std::unique_ptr<zip_source_t, decltype(&zip_source_free)>;
using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

Source SourceOver(ByteSpan bytes) {
    return {zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr), zip_source_free};
}

Archive Open(const Source& source, int flags) {
    Archive archive(source ? zip_open_from_source(source.get(), flags, nullptr) : nullptr, zip_discard);
    if (!archive) throw FormatError("This is not a zip archive.");
    zip_source_keep(source.get());
    return archive;
}

/// Reads until the end, or throws once more than `limit` bytes arrive.
template <class Reader>
Bytes ReadToEnd(std::string_view name, Reader read, size_t limit = MaxEntrySize) {
    Bytes content;
    for (uint8_t chunk[ReadChunk];;) {
        const zip_int64_t count = read(chunk, sizeof chunk);
        if (count == 0) return content;
        if (count < 0 || content.size() + static_cast<size_t>(count) > limit) {
            throw FormatError(fmt::format("'{}' is damaged.", name));
        }
        content.insert(content.end(), chunk, chunk + count);
    }
}

}  // namespace

struct ZipArchive::State {
    Bytes Content;
    Archive Handle{nullptr, zip_discard};
    std::vector<String> Names;
    Map<String, zip_uint64_t> Indices;
};

ZipArchive::ZipArchive(Bytes content) : m_state(new State{.Content = std::move(content)}) {
    if (m_state->Content.empty()) throw FormatError("This is not a zip archive.");
    m_state->Handle = Open(SourceOver(m_state->Content), ZIP_RDONLY);
    for (zip_int64_t i = 0, count = zip_get_num_entries(m_state->Handle.get(), 0); i < count; ++i) {
        m_state->Indices.TryAdd(m_state->Names.emplace_back(zip_get_name(m_state->Handle.get(), i, 0)), i);
    }
}

ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

const std::vector<String>& ZipArchive::Names() const {
    return m_state->Names;
}
bool ZipArchive::Contains(std::string_view name) const {
    return m_state->Indices.Contains(name);
}

Bytes ZipArchive::Read(std::string_view name) const {
    return ReadAt(m_state->Indices.At(name));
}

Bytes ZipArchive::ReadAt(size_t index) const {
    const String& name = At(m_state->Names, index);
    // An entry may inflate to no more than the size that the archive states for it, and that to no more than
    // `MaxEntrySize`: a small damaged or hostile entry cannot grow without bound.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_state->Handle.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        stat.size > MaxEntrySize) {
        throw FormatError(fmt::format("'{}' is damaged.", name));
    }
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(m_state->Handle.get(), index, 0),
                                                                  zip_fclose);
    return ReadToEnd(
        name, [&](void* chunk, size_t size) { return file ? zip_fread(file.get(), chunk, size) : -1; },
        static_cast<size_t>(stat.size));
}

Bytes ZipArchive::Create(const Map<String, Bytes>& entries) {
    if (entries.IsEmpty()) {
        Bytes endRecord = {'P', 'K', 5, 6};  // libzip writes no archive without entries.
        endRecord.resize(22);
        return endRecord;
    }
    const Source target = SourceOver({});
    Archive archive = Open(target, ZIP_TRUNCATE);
    for (const auto& [name, content] : entries) {
        Source source = SourceOver(content);
        if (zip_file_add(archive.get(), name.CStr(), source.get(), ZIP_FL_ENC_UTF_8) < 0) {
            throw Error(zip_strerror(archive.get()));
        }
        std::ignore = source.release();  // The archive has it now.
    }
    if (zip_close(archive.get()) != 0) throw Error(zip_strerror(archive.get()));
    std::ignore = archive.release();

    zip_source_open(target.get());
    return ReadToEnd(
        "the archive", [&](void* chunk, size_t size) { return zip_source_read(target.get(), chunk, size); },
        MaxArchiveSize);
}

}  // namespace Brask
