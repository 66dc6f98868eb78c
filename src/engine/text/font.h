#pragma once

#include <array>
#include <optional>

#include "core/enum.h"
#include "engine/scene/engine_object.h"

namespace Brask {
template <class T>
class Fields;
}

namespace Brask::Engine {

class Material;
class FontLibrary;

/// Flags. Plain texts are usually given the first four values only.
BRASK_ENUM(FontStyle, Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3, Underline = 4, LowerCase = 8, UpperCase = 16,
           SmallCaps = 32, Strikethrough = 64, Superscript = 128, Subscript = 256, Highlight = 512);

constexpr FontStyle operator|(FontStyle left, FontStyle right) {
    return static_cast<FontStyle>(static_cast<int32_t>(left) | static_cast<int32_t>(right));
}

constexpr bool HasStyle(FontStyle styles, FontStyle wanted) {
    return (static_cast<int32_t>(styles) & static_cast<int32_t>(wanted)) != 0;
}

/// An installed family of the Noto fonts, such as "NotoSans" or "NotoSerif"; content writes `{"Family": "NotoSerif"}`.
/// Characters that the family lacks come from the fallback fonts. Metrics scale linearly with the size.
class Font final : public Asset {
public:
    /// The distance between baselines, and from the top of a line to its baseline, as fractions of the size. They are
    /// the same for every face, so that a fallback character does not move its line.
    static constexpr float LineHeightPerSize = 1.25f;
    static constexpr float AscentPerSize = 0.98f;

    /// What a text without a font uses.
    static const Ref<Font>& Default();
    static void Describe(Fields<Font>& fields);

    explicit Font(String family = "NotoSans") : m_family(std::move(family)) {}

    /// How far a character moves the pen; nothing for one that no font supplies.
    std::optional<float> Advance(char32_t character, float size, FontStyle style = FontStyle::Normal) const;
    /// What world texts are drawn with.
    Ref<Material> GetMaterial() const;

    /// The number, in the `FontLibrary`, of the face for a style.
    int FaceFor(FontStyle style) const;

private:
    String m_family;
    int m_size = 16;
    mutable std::array<int, 4> m_faces{-1, -1, -1, -1};
    /// The library that the face numbers belong to; they are asked again of a new one.
    mutable WeakRef<FontLibrary> m_library;
};

}  // namespace Brask::Engine
