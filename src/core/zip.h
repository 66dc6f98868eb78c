#pragma once

#include <memory>

#include "core/containers.h"

namespace Brask {

/// A zip archive held in memory. Damage throws `FormatError`. One thread at a time.
class ZipArchive {
public:
    explicit ZipArchive(Bytes content);
    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    /// The entries in stored order; a folder's name ends in "/".
    const std::vector<String>& Names() const;
    bool Contains(std::string_view name) const;
    /// Throws `KeyNotFoundError` for a missing entry.
    Bytes Read(std::string_view name) const;
    /// By its place in `Names`, which also reaches the later of two entries of one name.
    Bytes ReadAt(size_t index) const;

    static Bytes Create(const Map<String, Bytes>& entries);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace Brask
