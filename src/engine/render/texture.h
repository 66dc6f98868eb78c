#pragma once

#include <span>

#include "core/containers.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/scene/engine_object.h"

namespace Brask::Engine {

/// An `Alpha8` texture, such as a glyph atlas, reads as white with that alpha.
BRASK_ENUM(TextureFormat, Rgba32, Alpha8);
BRASK_ENUM(TextureFilter, Point, Bilinear, Mipmapped);
BRASK_ENUM(TextureWrap, Clamp, Repeat);

/// An image. Rows run from the bottom up, as texture coordinates do. The pixels stay readable, and the renderer uploads
/// them when it next draws with the texture after a change. Making and decoding one is safe on any thread.
class Texture final : public Asset {
public:
    static constexpr int MaximumSize = 8192;

    /// Transparent. Throws for a side below 1 or above `MaximumSize`.
    Texture(int width, int height, TextureFormat format = TextureFormat::Rgba32);
    /// From a PNG or JPEG file's bytes; throws `FormatError` for anything else.
    static Ref<Texture> Decode(ByteSpan file);
    /// One shared white pixel.
    static const Ref<Texture>& White();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Vector2 Size() const { return Vector2(m_width, m_height); }
    TextureFormat Format() const { return m_format; }

    /// Coordinates outside the texture are wrapped or clamped, as `Wrap` says.
    Color32 GetPixel(int x, int y) const;
    Color GetPixelBilinear(float u, float v) const;
    /// Does nothing outside the texture.
    void SetPixel(int x, int y, Color32 color);
    // These throw for an area that leaves the texture, or for the wrong amount of data.
    std::vector<Color32> GetPixels() const { return GetPixels({0, 0, m_width, m_height}); }
    std::vector<Color32> GetPixels(const PixelRect& area) const;
    void SetPixels(std::span<const Color32> pixels) { SetPixels({0, 0, m_width, m_height}, pixels); }
    void SetPixels(const PixelRect& area, std::span<const Color32> pixels);
    /// The same for an area that nothing drawn shows yet, such as an atlas's new entry: the next upload takes it, but
    /// it changes no frame, so it marks no shown change.
    void SetUnshownPixels(const PixelRect& area, std::span<const Color32> pixels);
    /// The same with bytes in the texture's own format.
    void SetRawPixels(const PixelRect& area, ByteSpan bytes);
    ByteSpan RawPixels() const { return m_pixels; }

    Bytes EncodePng() const;
    /// Grows with every change to the pixels.
    uint32_t Version() const { return m_version; }
    /// Of the pixels.
    int64_t MemorySize() const override { return static_cast<int64_t>(m_pixels.size()); }
    /// The renderer has a copy of it: from now on a change to its pixels changes what is shown.
    void MarkUploaded() const { m_isUploaded = true; }

    TextureFilter Filter = TextureFilter::Bilinear;
    TextureWrap Wrap = TextureWrap::Clamp;

private:
    size_t BytesPerPixel() const { return m_format == TextureFormat::Alpha8 ? 1 : 4; }
    size_t OffsetOf(int x, int y) const { return (static_cast<size_t>(y) * m_width + x) * BytesPerPixel(); }
    size_t CheckedCount(const PixelRect& area) const;

    int m_width;
    int m_height;
    TextureFormat m_format;
    Bytes m_pixels;
    uint32_t m_version = 1;
    mutable bool m_isUploaded = false;
};

}  // namespace Brask::Engine
