#pragma once

#include <vector>

#include "core/string.h"

namespace Brask::Engine {

/// The renderer's quality levels, by name, and the one in use. The desktop renderer draws every level alike.
class QualitySettings {
public:
    QualitySettings() = delete;

    /// The levels, from the lowest.
    static const std::vector<String>& Names();
    /// An index into `Names`; the lowest at start.
    static int GetQualityLevel();
    /// An index outside `Names` changes nothing.
    static void SetQualityLevel(int level);
};

}  // namespace Brask::Engine
