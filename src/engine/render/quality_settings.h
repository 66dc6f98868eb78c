#pragma once

#include <vector>

#include "core/string.h"

namespace Brask::Engine {

/// The rendering quality levels of the project, by name, and the one in force. Levels are project settings: every
/// level draws alike until the renderer varies with it. Main thread only.
class QualitySettings {
public:
    QualitySettings() = delete;

    /// In order, from the least demanding; "MinSpec" is always the first.
    static const std::vector<String>& Names();
    /// Replaces the levels; the current level goes back to the first.
    static void SetNames(std::vector<String> names);
    static int GetQualityLevel();
    /// An index outside the levels throws `OutOfRangeError`.
    static void SetQualityLevel(int index);
};

}  // namespace Brask::Engine
