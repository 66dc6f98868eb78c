#pragma once

#include "engine/text/text_layout.h"

namespace Brask::Engine {

/// Appends the glyphs of a text in reading order, with the places where a line may start. Runs of printable ASCII are
/// read from tables; all else goes through font fallback, HarfBuzz and ICU.
void ShapeText(const StyledText& text, const Font& font, float size, std::vector<ShapedGlyph>& glyphs);

}  // namespace Brask::Engine
