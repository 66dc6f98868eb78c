/*
 * Paints lists of image stamps into the four channels of a mask texture. CreateDestination makes
 * the texture and its float working copy, ApplyChannel clears and repaints one channel of that
 * copy, and Upload converts the copy to bytes and hands it to the texture. The copy therefore has
 * to exist before anything is painted or uploaded. OnFrame remakes the mask when ImageSize
 * changes, then repaints the current channel and can draw a preview of its splats.
 */
#include "world/geometry/splat_mask_builder.h"

#include <cmath>

#include "engine/math/matrix.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/transform.h"

namespace Brask {

using Engine::Color;

void Splat::Describe(Fields<Splat>& fields) {
    fields.Add("Image", &Splat::Image)
        .Add("Position", &Splat::Position)
        .Add("Rotation", &Splat::Rotation)
        .Add("Scale", &Splat::Scale)
        .Add("Alpha", &Splat::Alpha);
}

// The key "Draw" sets the field DrawPreview, while Draw in the class is the method that shows the
// preview.
void SplatMaskBuilder::Describe(Fields<SplatMaskBuilder>& fields) {
    fields.Base<Component>()
        .Add("RedChannel", &SplatMaskBuilder::RedChannel)
        .Add("GreenChannel", &SplatMaskBuilder::GreenChannel)
        .Add("BlueChannel", &SplatMaskBuilder::BlueChannel)
        .Add("AlphaChannel", &SplatMaskBuilder::AlphaChannel)
        .Add("Draw", &SplatMaskBuilder::DrawPreview)
        .Add("Extents", &SplatMaskBuilder::Extents)
        .Add("ImageSize", &SplatMaskBuilder::ImageSize)
        .Add("CurrentChannel", &SplatMaskBuilder::CurrentChannel);
}

// Returns the channel's own list, not a copy, so changes made through the reference show up at the
// next repaint.
std::vector<Ref<Splat>>& SplatMaskBuilder::GetCurrentSplats() {
    switch (CurrentChannel) {
        case SplatMaskChannels::Red: return RedChannel;
        case SplatMaskChannels::Green: return GreenChannel;
        case SplatMaskChannels::Blue: return BlueChannel;
        case SplatMaskChannels::Alpha: return AlphaChannel;
    }
    // An earlier caller may have added to this list through the reference, so it is emptied before
    // being handed out again.
    m_noSplats.clear();
    return m_noSplats;
}

void SplatMaskBuilder::CreateDestination() {
    const int width = std::clamp(static_cast<int>(ImageSize.x), 1, Engine::Texture::MaximumSize);
    const int height = std::clamp(static_cast<int>(ImageSize.y), 1, Engine::Texture::MaximumSize);
    m_splatMask = Make<Engine::Texture>(width, height);
    m_splatMask->Filter = Engine::TextureFilter::Mipmapped;
    // Has to precede GenerateTexture, because ApplyChannel does nothing without the working copy
    // and Upload dereferences it.
    UpdateDestColors();
    // Keeps the size as requested, not as clamped. Storing the clamped size would make OnFrame see
    // a difference, and remake the mask, on every frame while ImageSize is out of range.
    m_imageSize = ImageSize;
    GenerateTexture();
}

void SplatMaskBuilder::UpdateDestColors() {
    std::vector<Color> colors;
    for (const auto& pixel : m_splatMask->GetPixels()) colors.push_back(pixel.ToColor());
    m_destColors = std::move(colors);
}

// Requires both m_destColors and m_splatMask to be set; neither is checked here.
void SplatMaskBuilder::Upload() {
    std::vector<Engine::Color32> pixels;
    pixels.reserve(m_destColors->size());
    for (const auto& color : *m_destColors) pixels.emplace_back(color);
    m_splatMask->SetPixels(pixels);
}

void SplatMaskBuilder::GenerateTexture() {
    ApplyChannel(RedChannel, SplatMaskChannels::Red);
    ApplyChannel(GreenChannel, SplatMaskChannels::Green);
    ApplyChannel(BlueChannel, SplatMaskChannels::Blue);
    ApplyChannel(AlphaChannel, SplatMaskChannels::Alpha);
    Upload();
}

// Other channels keep their last painted values, so edits to their splats appear once that channel
// is selected or the mask is remade.
void SplatMaskBuilder::GenerateCurrentChannel() {
    ApplyChannel(GetCurrentSplats(), CurrentChannel);
    Upload();
}

void SplatMaskBuilder::OnFrame() {
    if (ImageSize != m_imageSize) CreateDestination();
    if (!m_destColors) UpdateDestColors();
    GenerateCurrentChannel();
    if (DrawPreview) Draw(GetCurrentSplats());
}

float SplatMaskBuilder::GetValue(SplatMaskChannels channel, int colorIndex) const {
    const int c = static_cast<int>(channel);
    if (!m_destColors || colorIndex < 0 || colorIndex >= static_cast<int>(m_destColors->size()) || c < 0 || c > 3) {
        return 0;
    }
    return (*m_destColors)[colorIndex].ToVector()[c];
}

void SplatMaskBuilder::SetValue(float value, SplatMaskChannels channel, int colorIndex) {
    const int c = static_cast<int>(channel);
    if (!m_destColors || colorIndex < 0 || colorIndex >= static_cast<int>(m_destColors->size()) || c < 0 || c > 3) {
        return;
    }
    Color& color = (*m_destColors)[colorIndex];
    // The order must match SplatMaskChannels, whose value is the index, and the component order
    // GetValue reads.
    float* channels[] = {&color.R, &color.G, &color.B, &color.A};
    *channels[c] = value;
}

void SplatMaskBuilder::ApplyChannel(const std::vector<Ref<Splat>>& splats, SplatMaskChannels channel) {
    if (!m_destColors) return;
    const int count = static_cast<int>(m_destColors->size());
    // Without this clearing, the frame-by-frame repaint would add the splats onto their own
    // earlier result until the channel saturates.
    for (int i = 0; i < count; ++i) SetValue(0, channel, i);
    const int width = m_splatMask->Width();
    const int height = m_splatMask->Height();
    for (const auto& splat : splats) {
        if (!splat || !splat->Image) continue;
        // Moves the origin from the terrain's centre to its lower corner. Position 0, Extents 100
        // and Scale 20 give 90 to 110, which on a 1024-pixel side rounds from 460.8 and 563.2 to
        // pixels 461 up to, but not including, 563.
        const Vector2 lower = splat->Position + Extents - splat->Scale / 2.0f;
        const Vector2 upper = lower + splat->Scale;
        const auto pixel = [&](float at, float size, float extent) {
            return static_cast<int>(std::nearbyint(size * at / (2 * extent)));
        };
        const int x0 = pixel(lower.x, ImageSize.x, Extents.x);
        const int y0 = pixel(lower.y, ImageSize.y, Extents.y);
        const int x1 = pixel(upper.x, ImageSize.x, Extents.x);
        const int y1 = pixel(upper.y, ImageSize.y, Extents.y);
        const Engine::Texture& image = *splat->Image;
        std::vector<float> stamp;
        stamp.reserve(static_cast<size_t>(image.Width()) * image.Height());
        for (const auto& p : image.GetPixels()) stamp.push_back(p.A / 255.0f);
        // A scale of zero or less, or one that rounds to no pixels, paints nothing. Past this test
        // the spans used as divisors below are positive.
        if (y0 >= y1 || x0 >= x1) continue;
        // Only the part of the stamp that lies on the mask is painted; the rest would wrap into other rows.
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            // Measured from the unclipped edge, so a stamp cut by the mask's border keeps its
            // proportions: with x0 = -50 and x1 = 50, the column x = 0 samples u = 0.5.
            const float v = static_cast<float>(y - y0) / static_cast<float>(y1 - y0);
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                const float u = static_cast<float>(x - x0) / static_cast<float>(x1 - x0);
                const float s = SamplePoint(u, v, image.Width(), image.Height(), stamp);
                const int index = x + width * y;
                // The sum is clamped to 1 after each splat, so overlaps of 0.7 and 0.6 give 1.
                SetValue(BlendValues(GetValue(channel, index), s * splat->Alpha), channel, index);
            }
        }
    }
}

// Scales (x, y) to pixel units, then weights four neighbours by the fractions. At width 4, x =
// 0.375 becomes 1.5, halfway between columns 1 and 2.
float SplatMaskBuilder::SamplePoint(float x, float y, int width, int height, const std::vector<float>& colors) {
    const float px = x * static_cast<float>(width);
    const float py = y * static_cast<float>(height);
    const int ix = static_cast<int>(std::floor(px));
    const int iy = static_cast<int>(std::floor(py));
    const float tl = GetPixel(ix, iy, width, height, colors);
    const float tr = GetPixel(ix + 1, iy, width, height, colors);
    const float bl = GetPixel(ix, iy + 1, width, height, colors);
    const float br = GetPixel(ix + 1, iy + 1, width, height, colors);
    return Blend(px - std::floor(px), py - std::floor(py), 0, 0, tl, tr, bl, br);
}

float SplatMaskBuilder::GetPixel(int x, int y, int width, int height, const std::vector<float>& colors) {
    if (colors.empty()) return 0;
    // Repeats the border pixels outward. In the last column SamplePoint asks for ix + 1 = width,
    // which gets the last column again rather than the start of the next row.
    x = std::clamp(x, 0, std::max(width - 1, 0));
    y = std::clamp(y, 0, std::max(height - 1, 0));
    const size_t index = static_cast<size_t>(x) + static_cast<size_t>(width) * y;
    return index < colors.size() ? colors[index] : colors[0];
}

// Blends along x in both rows, then between the rows along y. Corners 0, 1, 1, 1 at (0.5, 0.5)
// give 0.5 and 1, so 0.75.
float SplatMaskBuilder::Blend(float x, float y, float /*top*/, float /*left*/, float tl, float tr, float bl, float br) {
    const float upper = Engine::LerpUnclamped(tl, tr, x);
    const float lower = Engine::LerpUnclamped(bl, br, x);
    return Engine::LerpUnclamped(upper, lower, y);
}

void SplatMaskBuilder::Draw(const std::vector<Ref<Splat>>& splats) {
    const auto shader = Engine::Shader::Find("Unlit/Transparent");
    for (const auto& splat : splats) {
        if (!splat) continue;
        const float sx = splat->Scale.x;
        const float sy = splat->Scale.y;
        auto quad = Make<Engine::Mesh>();
        // The quad is centred on its own origin in the xz plane, with v growing along z as in
        // ApplyChannel. The placement first moves it to the splat's position, then applies this
        // object's transform.
        quad->SetVertices({{-sx / 2, 0, -sy / 2}, {-sx / 2, 0, sy / 2}, {sx / 2, 0, sy / 2}, {sx / 2, 0, -sy / 2}});
        quad->SetUvs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        quad->SetTriangles({0, 1, 3, 1, 2, 3});
        auto material = Make<Engine::Material>(shader);
        material->SetMainTexture(splat->Image);
        const Engine::Matrix4 placement =
            GetTransform()->LocalToWorld() * Engine::ComposeMatrix(Vector3(splat->Position.x, 0, splat->Position.y),
                                                                   Engine::IdentityRotation, Vector3(1));
        Engine::DrawMeshOnce(quad, placement, material, 0);
    }
}

}  // namespace Brask
