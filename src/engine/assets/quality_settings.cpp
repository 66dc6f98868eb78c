/*
 * Holds the quality level names and the current index in one shared state, which takes its names
 * from the settings asset when it is constructed.
 */
#include "engine/assets/quality_settings.h"

#include "core/error.h"
#include "core/global.h"
#include "engine/assets/resources.h"

namespace Brask::Engine {
namespace {

struct Levels {
    std::vector<String> Names = Resources::LoadSettings<QualityLevels>("quality_settings")->Names;
    int Current = 0;
};

Levels& State() {
    return Global<Levels, QualitySettings>::Get();
}

}  // namespace

void QualityLevels::Describe(Fields<QualityLevels>& fields) {
    fields.Add("Names", &QualityLevels::Names);
}

const std::vector<String>& QualitySettings::Names() {
    return State().Names;
}

void QualitySettings::SetNames(std::vector<String> names) {
    State().Names = std::move(names);
    // The old index might lie past the end of a shorter list.
    State().Current = 0;
}

int QualitySettings::GetQualityLevel() {
    return State().Current;
}

void QualitySettings::SetQualityLevel(int index) {
    // With three names, 0 to 2 pass; -1 and 3 throw before the current level changes.
    if (index < 0 || index >= static_cast<int>(State().Names.size()))
        throw OutOfRangeError(fmt::format("There is no quality level {}.", index));
    State().Current = index;
}

}  // namespace Brask::Engine
