/*
 * Keeps an image's pixels in one block of bytes, bottom row first, and converts them from and to
 * image files, whose rows run from the top. Colour reads go through `GetPixel`, which applies the
 * wrap mode. Calls that take an area check it first and throw before a byte changes. A write
 * raises the version, and once the renderer has a copy it also marks `ShownChanges`, except in
 * `SetUnshownPixels`.
 */
#include "engine/render/texture.h"

#include <SDL_image.h>

#include "core/global.h"
#include "core/numbers.h"
#include "engine/math/scalar.h"
#include "engine/scene/shown_changes.h"

namespace Brask::Engine {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface LoadSurface(ByteSpan file) {
    const std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> stream(SDL_RWFromConstMem(file.data(), ToInt(file.size())),
                                                                    SDL_RWclose);
    // Only these two of the library's many decoders ever see downloaded bytes.
    if (stream && IMG_isPNG(stream.get())) return {IMG_LoadPNG_RW(stream.get()), SDL_FreeSurface};
    if (stream && IMG_isJPG(stream.get())) return {IMG_LoadJPG_RW(stream.get()), SDL_FreeSurface};
    throw FormatError("The image is neither PNG nor JPEG");
}

int Address(int coordinate, int size, TextureWrap wrap) {
    // The remainder of a negative number is negative in C++, hence the second step: for size 4, -1
    // gives -1, then 3. Clamping gives 0 instead.
    return wrap == TextureWrap::Repeat ? (coordinate % size + size) % size : Clamp(coordinate, 0, size - 1);
}

struct WhiteTexture {
    WhiteTexture() { Pixel->SetPixel(0, 0, Color::White); }

    Ref<Texture> Pixel = Make<Texture>(1, 1);
};

}  // namespace

Texture::Texture(int width, int height, TextureFormat format) : m_width(width), m_height(height), m_format(format) {
    if (std::min(width, height) < 1 || std::max(width, height) > MaximumSize) {
        throw OutOfRangeError(fmt::format("A texture cannot be {} by {} pixels", width, height));
    }
    // The offset of the row just past the last is the size of the whole block. It depends on the
    // width and format set above.
    m_pixels.resize(OffsetOf(0, height));
}

Ref<Texture> Texture::Decode(ByteSpan file) {
    const Surface loaded = LoadSurface(file);
    // `RGBA32` means the bytes R, G, B, A in memory order on any processor, which is the layout
    // `GetPixel` reads. A failed load passes null on, so the one check below covers both steps.
    const Surface image(loaded ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0) : nullptr,
                        SDL_FreeSurface);
    if (!image) throw FormatError(fmt::format("The image is damaged: {}", SDL_GetError()));

    auto texture = Make<Texture>(image->w, image->h);
    for (int row = 0; row < image->h; ++row) {
        // Rows are stepped by the surface's pitch, which may be wider than the pixels in it. In an
        // image 3 rows high, row 0 lands at y 2.
        const uint8_t* source = static_cast<const uint8_t*>(image->pixels) + static_cast<size_t>(row) * image->pitch;
        texture->SetRawPixels({0, image->h - 1 - row, image->w, 1}, {source, texture->OffsetOf(image->w, 0)});
    }
    return texture;
}

const Ref<Texture>& Texture::White() {
    return Global<WhiteTexture>::Get().Pixel;
}

Color32 Texture::GetPixel(int x, int y) const {
    const uint8_t* pixel = &m_pixels[OffsetOf(Address(x, m_width, Wrap), Address(y, m_height, Wrap))];
    if (m_format == TextureFormat::Alpha8) return {255, 255, 255, pixel[0]};
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

Color Texture::GetPixelBilinear(float u, float v) const {
    // Pixel centres lie at halves, so the shift makes whole numbers fall on them. At width 4, u
    // 0.5 gives 1.5, an even mix of pixels 1 and 2; u 0 gives -0.5, which mixes pixel -1, resolved
    // by `Wrap`, with pixel 0. `Filter` plays no part.
    const Vector2 point = Vector2(u, v) * Size() - 0.5f;
    const Vector2 blend = glm::fract(point);
    const auto at = [&](float right, float up) {
        return GetPixel(FloorToInt(point.x + right), FloorToInt(point.y + up)).ToColor();
    };
    return Lerp(Lerp(at(0, 0), at(1, 0), blend.x), Lerp(at(0, 1), at(1, 1), blend.x), blend.y);
}

void Texture::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    const uint8_t channels[] = {color.R, color.G, color.B, color.A};
    // Copies the last bytes of the four: all of them for `Rgba32`, only the alpha for `Alpha8`,
    // whose colour is dropped.
    std::copy(std::end(channels) - BytesPerPixel(), std::end(channels), &m_pixels[OffsetOf(x, y)]);
    ++m_version;
    if (m_isUploaded) ShownChanges::Mark();
}

std::vector<Color32> Texture::GetPixels(const PixelRect& area) const {
    std::vector<Color32> pixels;
    pixels.reserve(CheckedCount(area));
    for (int y = 0; y < area.Height; ++y) {
        for (int x = 0; x < area.Width; ++x) pixels.push_back(GetPixel(area.X + x, area.Y + y));
    }
    return pixels;
}

void Texture::SetPixels(const PixelRect& area, std::span<const Color32> pixels) {
    SetUnshownPixels(area, pixels);
    if (m_isUploaded) ShownChanges::Mark();
}

void Texture::SetUnshownPixels(const PixelRect& area, std::span<const Color32> pixels) {
    // Colours are taken row by row from the area's bottom left, the order in which `GetPixels`
    // returns them.
    if (pixels.size() != CheckedCount(area)) throw ArgumentError("The pixels do not fill the area");
    const size_t size = BytesPerPixel();
    auto next = pixels.begin();
    for (int y = 0; y < area.Height; ++y) {
        for (int x = 0; x < area.Width; ++x) {
            const Color32 color = *next++;
            const uint8_t channels[] = {color.R, color.G, color.B, color.A};
            std::copy(std::end(channels) - size, std::end(channels), &m_pixels[OffsetOf(area.X + x, area.Y + y)]);
        }
    }
    ++m_version;
}

void Texture::SetRawPixels(const PixelRect& area, ByteSpan bytes) {
    if (bytes.size() != CheckedCount(area) * BytesPerPixel()) throw ArgumentError("The pixels do not fill the area");
    // The offset of x in row 0 is the byte length of that many pixels: 3 pixels of `Rgba32` take
    // 12. The source rows must follow each other without padding.
    const size_t rowSize = OffsetOf(area.Width, 0);
    for (int y = 0; y < area.Height; ++y) {
        std::copy_n(bytes.data() + y * rowSize, rowSize, m_pixels.data() + OffsetOf(area.X, area.Y + y));
    }
    ++m_version;
    if (m_isUploaded) ShownChanges::Mark();
}

Bytes Texture::EncodePng() const {
    if (m_format != TextureFormat::Rgba32) {
        // The copy has the default format, `Rgba32`, so this calls itself only once. It holds
        // white with the original alpha.
        const auto expanded = Make<Texture>(m_width, m_height);
        expanded->SetPixels(GetPixels());
        return expanded->EncodePng();
    }
    const Surface image(SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32),
                        SDL_FreeSurface);
    if (!image) throw IoError(fmt::format("Cannot encode the image: {}", SDL_GetError()));
    for (int row = 0; row < m_height; ++row) {
        std::copy_n(&m_pixels[OffsetOf(0, m_height - 1 - row)], OffsetOf(m_width, 0),
                    static_cast<uint8_t*>(image->pixels) + static_cast<size_t>(row) * image->pitch);
    }

    // More than noise, which does not compress, can take.
    Bytes file(m_pixels.size() + m_pixels.size() / 8 + m_height + 4096);
    SDL_RWops* stream = SDL_RWFromMem(file.data(), ToInt(file.size()));
    const bool saved = IMG_SavePNG_RW(image.get(), stream, 0) == 0;
    // The stream's position is the length written, so it must be read before the stream is closed.
    // The 0 passed to the save keeps the stream open until then.
    file.resize(SDL_RWtell(stream));
    SDL_RWclose(stream);
    if (!saved) throw IoError(fmt::format("Cannot encode the image: {}", SDL_GetError()));
    return file;
}

size_t Texture::CheckedCount(const PixelRect& area) const {
    // Subtracting from the texture's size cannot overflow once the values are known not to be
    // negative, while adding X and Width could. At width 100, X 90 leaves 10, so a Width of 20
    // fails. An empty area passes, even at the far edge.
    const bool inside = std::min({area.X, area.Y, area.Width, area.Height}) >= 0 && area.Width <= m_width - area.X &&
                        area.Height <= m_height - area.Y;
    if (!inside) throw OutOfRangeError("The area leaves the texture");
    return static_cast<size_t>(area.Width) * area.Height;
}

}  // namespace Brask::Engine
