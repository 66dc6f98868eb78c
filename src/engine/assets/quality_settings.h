#pragma once

#include <vector>

#include "core/fields.h"
#include "core/object.h"

namespace Brask::Engine {

/// The project's quality levels, as the settings asset "quality_settings" lists them.
class QualityLevels final : public Object {
public:
    static void Describe(Fields<QualityLevels>& fields);

    /// From the least demanding.
    std::vector<String> Names{"MinSpec"};
};

/// The rendering quality levels of the project, by name, and the one in force, which starts as the first. Every level
/// draws alike until the renderer varies with it. Main thread only.
class QualitySettings {
public:
    QualitySettings() = delete;

    /// In order, from the least demanding.
    static const std::vector<String>& Names();
    /// Replaces the levels; the current level goes back to the first.
    static void SetNames(std::vector<String> names);
    static int GetQualityLevel();
    /// An index outside the levels throws `OutOfRangeError`.
    static void SetQualityLevel(int index);
};

}  // namespace Brask::Engine
