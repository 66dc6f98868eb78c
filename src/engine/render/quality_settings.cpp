#include "engine/render/quality_settings.h"

#include "core/global.h"

namespace Brask::Engine {
namespace {

struct CurrentQuality {
    int Level = 0;
};

}  // namespace

const std::vector<String>& QualitySettings::Names() {
    static const std::vector<String> names = {"MinSpec", "Standard", "High"};
    return names;
}

int QualitySettings::GetQualityLevel() {
    return Global<CurrentQuality>::Get().Level;
}

void QualitySettings::SetQualityLevel(int level) {
    if (level >= 0 && level < static_cast<int>(Names().size())) Global<CurrentQuality>::Get().Level = level;
}

}  // namespace Brask::Engine
