#pragma once

#include "engine/text/font.h"

namespace Brask::Engine {

/// One of the nine places in a box, for texts and for the children of layout groups.
BRASK_ENUM(Alignment, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter,
           LowerRight);

/// 0, 0.5 or 1: how far from the left (axis 0) or from the top (axis 1) an alignment lies.
constexpr float AlignmentFraction(Alignment alignment, int axis) {
    const auto place = static_cast<uint32_t>(alignment) % 9;
    return static_cast<float>(axis == 0 ? place % 3 : place / 3) * 0.5f;
}

/// What becomes of text that does not fit its box. The first line is never dropped for its height.
BRASK_ENUM(TextOverflow, Overflow, Truncate, Ellipsis);

/// Everything but the colour that decides how a text looks.
struct TextFormat {
    /// Null for the default font.
    Ref<Font> Typeface;
    float Size = 14;
    FontStyle Style = FontStyle::Normal;
    Alignment Align = Alignment::UpperLeft;
    float LineSpacing = 1;
    bool WordWrap = true;
    TextOverflow Overflow = TextOverflow::Overflow;
    /// Whether tags are read; see markup.h.
    bool Markup = false;
};

}  // namespace Brask::Engine
