/*
 * Keeps the names of the quality levels and the index of the current one in a single shared
 * object, which the static methods read and write.
 */
#include "engine/render/quality_settings.h"

#include "core/error.h"
#include "core/global.h"

namespace Brask::Engine {
namespace {

struct Levels {
    std::vector<String> Names{"MinSpec", "Standard", "High"};
    int Current = 0;
};

Levels& State() {
    return Global<Levels, QualitySettings>::Get();
}

}  // namespace

const std::vector<String>& QualitySettings::Names() {
    return State().Names;
}

void QualitySettings::SetNames(std::vector<String> names) {
    State().Names = std::move(names);
    // The old index could lie past the end of a shorter list.
    State().Current = 0;
}

int QualitySettings::GetQualityLevel() {
    return State().Current;
}

void QualitySettings::SetQualityLevel(int index) {
    // Checked before the write, so a refused index leaves the level unchanged.
    if (index < 0 || index >= static_cast<int>(State().Names.size()))
        throw OutOfRangeError(fmt::format("There is no quality level {}.", index));
    State().Current = index;
}

}  // namespace Brask::Engine
