#pragma once

#include "core/fields.h"

namespace Brask::Engine {

/// Decodes a PNG or JPEG file into a sprite over a texture of its own, by the settings of its entry in a bundle's
/// index.
Ref<Object> BuildImageAsset(const String& name, ByteSpan file, const Json& settings);

/// The texture of what `BuildImageAsset` made.
Ref<Object> TextureOfImageAsset(const Ref<Object>& image);

}  // namespace Brask::Engine
