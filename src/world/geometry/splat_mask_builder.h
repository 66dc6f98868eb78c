#pragma once

#include <optional>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/scalar.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace Brask {

BRASK_ENUM(SplatMaskChannels, Red, Green, Blue, Alpha);

/// A stamp placed over the terrain: its image's alpha, scaled to `Scale` terrain units around `Position` and weighted
/// by `Alpha`.
class Splat : public Object {
public:
    static void Describe(Fields<Splat>& fields);

    Ref<Engine::Texture> Image;
    /// Terrain units from the terrain's centre; y runs along the terrain's z axis.
    Vector2 Position{0};
    /// Not used by the builder.
    float Rotation = 0;
    Vector2 Scale{0};
    float Alpha = 1;
};

/// Paints the terrain's splat mask: each channel of an RGBA texture is the sum of its own splats, and weights one of
/// four ground textures. The current channel is repainted every frame, the others when the mask is made again.
class SplatMaskBuilder final : public Engine::Component {
public:
    static void Describe(Fields<SplatMaskBuilder>& fields);

    std::vector<Ref<Splat>>& GetCurrentSplats();
    void CreateDestination();
    void UpdateDestColors();
    void GenerateTexture();
    void GenerateCurrentChannel();
    /// Clears the channel and adds every splat into it. Pixels that fall outside the mask are not painted.
    void ApplyChannel(const std::vector<Ref<Splat>>& splats, SplatMaskChannels channel);
    float GetValue(SplatMaskChannels channel, int colorIndex) const;
    void SetValue(float value, SplatMaskChannels channel, int colorIndex);
    static float BlendValues(float src, float dest) { return Engine::Clamp01(src + dest); }
    /// The stamp's alpha at (u, v), bilinear between its pixels.
    static float SamplePoint(float x, float y, int width, int height, const std::vector<float>& colors);
    static float GetPixel(int x, int y, int width, int height, const std::vector<float>& colors);
    static float Blend(float x, float y, float top, float left, float tl, float tr, float bl, float br);
    /// Shows the splats as textured quads for this frame.
    void Draw(const std::vector<Ref<Splat>>& splats);

    const Ref<Engine::Texture>& SplatMask() const { return m_splatMask; }

    std::vector<Ref<Splat>> RedChannel;
    std::vector<Ref<Splat>> GreenChannel;
    std::vector<Ref<Splat>> BlueChannel;
    std::vector<Ref<Splat>> AlphaChannel;
    bool DrawPreview = false;
    /// Half the size of the terrain area that the mask covers.
    Vector2 Extents{100, 100};
    Vector2 ImageSize{1024, 1024};
    SplatMaskChannels CurrentChannel = SplatMaskChannels::Red;

private:
    void OnWake() override { CreateDestination(); }
    void OnFrame() override;
    void Upload();

    Vector2 m_imageSize{0};
    Ref<Engine::Texture> m_splatMask;
    std::optional<std::vector<Engine::Color>> m_destColors;
    std::vector<Ref<Splat>> m_noSplats;
};

}  // namespace Brask
