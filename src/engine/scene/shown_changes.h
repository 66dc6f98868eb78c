#pragma once

#include <cstdint>

namespace Brask::Engine {

/// Counts the changes to what a frame shows that are not seen in the cameras, the light or the screen: drawables
/// added, moved, changed or removed, canvases rebuilt, meshes, textures and material values written, particles alive.
/// A frame after which the count is as it was, with the same view, would look like the last one, so the runtime does
/// not draw it again (see `Runtime::RunFrame`). Whatever changes how something looks marks it here; any thread may.
class ShownChanges {
public:
    static void Mark();
    static uint64_t Count();
};

}  // namespace Brask::Engine
