#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/rect.h"

namespace Brask::Engine {

/// Counts the changes to what a frame shows that are not seen in the cameras, the light or the screen: drawables
/// added, moved, changed or removed, canvases rebuilt, meshes, textures and material values written, particles alive.
/// A frame after which the count is as it was, with the same view, would look like the last one, so the runtime does
/// not draw it again (see `Runtime::RunFrame`). Whatever changes how something looks marks it here; any thread may.
///
/// A change that is known to lie within a rectangle of the screen (a label's new text, an image's new fill) is marked
/// with that rectangle, from the main thread. While every change since the last frame drawn was marked so, the
/// runtime draws only those rectangles again, over the last frame.
class ShownChanges {
public:
    static void Mark();
    /// Marks a change that shows only within `screenPixels`, in the screen's pixels from its bottom left.
    static void MarkArea(const PixelRect& screenPixels);
    static uint64_t Count();
    /// The areas marked since the last call, in the order they were marked; unset where a change since then was
    /// marked without one.
    static std::optional<std::vector<PixelRect>> TakeAreas();
};

}  // namespace Brask::Engine
