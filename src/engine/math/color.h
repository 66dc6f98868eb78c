#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/fields.h"

namespace Brask::Engine {

/// Red, green, blue and straight (not premultiplied) alpha, each normally in [0, 1].
struct Color {
    static const Color White, Black, Clear, Gray, Red, Green, Blue, Yellow, Cyan, Magenta;

    /// Reads "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a common lower-case colour name.
    static std::optional<Color> Parse(std::string_view text);
    static constexpr Color FromVector(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

    /// "RRGGBBAA" or "RRGGBB".
    std::string ToHex(bool withAlpha = true) const;
    constexpr Vector4 ToVector() const { return {R, G, B, A}; }
    constexpr Color WithAlpha(float alpha) const { return {R, G, B, alpha}; }

    constexpr Color operator+(const Color& o) const { return {R + o.R, G + o.G, B + o.B, A + o.A}; }
    constexpr Color operator-(const Color& o) const { return {R - o.R, G - o.G, B - o.B, A - o.A}; }
    constexpr Color operator*(const Color& o) const { return {R * o.R, G * o.G, B * o.B, A * o.A}; }
    constexpr Color operator*(float k) const { return {R * k, G * k, B * k, A * k}; }
    bool operator==(const Color&) const = default;

    float R = 0;
    float G = 0;
    float B = 0;
    float A = 1;
};

inline constexpr Color Color::White{1, 1, 1};
inline constexpr Color Color::Black{0, 0, 0};
inline constexpr Color Color::Clear{0, 0, 0, 0};
inline constexpr Color Color::Gray{0.5f, 0.5f, 0.5f};
inline constexpr Color Color::Red{1, 0, 0};
inline constexpr Color Color::Green{0, 1, 0};
inline constexpr Color Color::Blue{0, 0, 1};
inline constexpr Color Color::Yellow{1, 1, 0};
inline constexpr Color Color::Cyan{0, 1, 1};
inline constexpr Color Color::Magenta{1, 0, 1};

/// Reads a text that `Color::Parse` takes, an array [r, g, b, a] or an object with those members; alpha may be left
/// out.
void ReadJson(const Json& json, Color& color);
void WriteJson(Json& json, const Color& color);

/// A colour of one byte a channel, as pixels and vertices store it.
struct Color32 {
    constexpr Color32() = default;
    constexpr Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : R(r), G(g), B(b), A(a) {}
    constexpr Color32(const Color& c) : R(ToByte(c.R)), G(ToByte(c.G)), B(ToByte(c.B)), A(ToByte(c.A)) {}

    constexpr Color ToColor() const { return {R / 255.0f, G / 255.0f, B / 255.0f, A / 255.0f}; }
    bool operator==(const Color32&) const = default;

    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    uint8_t A = 0;

private:
    static constexpr uint8_t ToByte(float channel) {
        return channel >= 1 ? 255 : channel > 0 ? static_cast<uint8_t>(channel * 255 + 0.5f) : 0;
    }
};

}  // namespace Brask::Engine
