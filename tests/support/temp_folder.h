/*
 * Makes a uniquely named folder under the system's temporary directory and owns it: copying is
 * forbidden, so that only one object deletes it.
 */
#pragma once

#include <cstdlib>

#include "core/files.h"

namespace Brask {

/// A new, empty folder that is deleted with this object.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = std::filesystem::temp_directory_path() / "brask-test-XXXXXX";
        // `mkdtemp` writes the real name over the X's in place, so `pattern` is the folder's path
        // afterwards.
        if (!mkdtemp(pattern.data())) throw IoError("Cannot make " + pattern);
        m_root = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    const Path& Root() const { return m_root; }
    Path operator/(const Path& name) const { return m_root / name; }

private:
    Path m_root;
};

}  // namespace Brask
