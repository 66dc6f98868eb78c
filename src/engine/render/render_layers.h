#pragma once

#include <initializer_list>

#include "core/string.h"

namespace Brask::Engine {

/// The 32 layers that scene objects are on. Cameras draw the layers in their culling mask and ray casts hit the layers
/// in theirs, so layers keep the world, the galaxy map, the 3D parts of the UI and the wipe apart. A layer without a
/// name reads as "".
class RenderLayers {
public:
    static constexpr int Count = 32;

    static constexpr int Default = 0;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int UI = 5;
    /// The panorama of the combat cinematics.
    static constexpr int Panorama = 10;
    static constexpr int BuildingSlots = 15;
    static constexpr int Terrain = 18;
    static constexpr int GalaxyMap = 20;
    /// The ships and effects of the combat cinematics.
    static constexpr int Combat = 22;
    /// Models and text shown within the UI.
    static constexpr int UI3D = 23;
    /// The full-screen wipe, drawn on top of everything.
    static constexpr int Wipe = 31;
    /// Every layer but `IgnoreRaycast`: what a ray cast hits when it is given no mask.
    static constexpr int DefaultRaycastMask = ~(1 << IgnoreRaycast);
    static constexpr int Everything = -1;

    /// -1 for a name that no layer has.
    static int NameToLayer(std::string_view name);
    static String LayerToName(int layer);
    /// Names a layer, for content that adds its own. Throws `OutOfRangeError` outside 0 to 31.
    static void SetName(int layer, String name);
    /// The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int MaskOf(int layer) { return layer >= 0 && layer < Count ? static_cast<int>(1u << layer) : 0; }
    static bool Contains(int mask, int layer) {
        return (static_cast<uint32_t>(mask) & static_cast<uint32_t>(MaskOf(layer))) != 0;
    }
};

}  // namespace Brask::Engine
