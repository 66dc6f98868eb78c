/*
 * Translates between layer numbers, names and bit masks through one shared table with a slot for
 * each layer. The table starts with the built-in names, and SetName changes it for every later
 * lookup.
 */
#include "engine/render/render_layers.h"

#include <array>

#include "core/error.h"
#include "core/global.h"

namespace Brask::Engine {
namespace {

struct LayerNames {
    LayerNames() {
        Names[RenderLayers::Default] = "Default";
        Names[1] = "TransparentFX";
        Names[RenderLayers::IgnoreRaycast] = "Ignore Raycast";
        Names[4] = "Water";
        Names[RenderLayers::UI] = "UI";
        Names[RenderLayers::Panorama] = "Panorama";
        Names[RenderLayers::BuildingSlots] = "BuildingSlots";
        Names[RenderLayers::Terrain] = "Terrain";
        Names[RenderLayers::GalaxyMap] = "GalaxyMap";
        Names[RenderLayers::Combat] = "Combat";
        Names[RenderLayers::UI3D] = "UI3D";
        Names[RenderLayers::Wipe] = "Wipe";
    }

    std::array<String, RenderLayers::Count> Names;
};

std::array<String, RenderLayers::Count>& Names() {
    return Global<LayerNames>::Get().Names;
}

}  // namespace

int RenderLayers::NameToLayer(std::string_view name) {
    // Layers without a name hold an empty string, so an empty name would otherwise match the first
    // of them.
    if (name.empty()) return -1;
    const auto& names = Names();
    const auto found = std::ranges::find_if(names, [&](const String& known) { return known == name; });
    // Where two layers have the same name, the lower number is found.
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

String RenderLayers::LayerToName(int layer) {
    return layer >= 0 && layer < Count ? Names()[static_cast<size_t>(layer)] : String("");
}

void RenderLayers::SetName(int layer, String name) {
    if (layer < 0 || layer >= Count) throw OutOfRangeError(fmt::format("There is no layer {}", layer));
    Names()[static_cast<size_t>(layer)] = std::move(name);
}

int RenderLayers::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    // An unknown name gives -1, for which MaskOf returns 0. With the starting names, "Water" and
    // "UI" give 16 | 32 = 48.
    for (const std::string_view name : names) mask |= MaskOf(NameToLayer(name));
    return mask;
}

}  // namespace Brask::Engine
