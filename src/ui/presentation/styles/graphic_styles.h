#pragma once

#include "engine/canvas/canvas_image.h"
#include "engine/canvas/text_widget.h"
#include "ui/presentation/styles/style_base.h"

namespace Brask {

namespace Engine {
class SpriteRenderer;
}

/// The look of a canvas or world text. Font, size, style and colour are always applied: their flags only govern
/// merging.
class TextElementStyle final : public StyleBase<TextElementStyle> {
public:
    static void ListSettings(StyleSettings<TextElementStyle>& settings);

    void ApplyStyle(Engine::TextWidget& text, const String& themeName) const;

    StyleSetting<Ref<Engine::Font>> FontObject;
    StyleSetting<int> FontSize{14, true};
    StyleSetting<Engine::FontStyle> Style{Engine::FontStyle::Normal, true};
    StyleSetting<Engine::Color> FontColor{Engine::Color::Black, true};
    /// For a gradient effect on the text's object.
    StyleSetting<String> GradientStyleName;
};

/// The same for a rich text, which has a gradient of its own.
class RichTextElementStyle final : public StyleBase<RichTextElementStyle> {
public:
    static void ListSettings(StyleSettings<RichTextElementStyle>& settings);

    void ApplyStyle(Engine::TextWidget& text) const;
    /// The gradient preset of the first definition stays.
    void Merge(const IStyle& toMerge) override;

    StyleSetting<Ref<Engine::Font>> FontObject;
    StyleSetting<float> FontSize{14, true};
    StyleSetting<Engine::FontStyle> Style{Engine::FontStyle::Normal, true};
    StyleSetting<Engine::Color> FontColor{Engine::Color::White, true};
    bool OverrideFontGradient = false;
    Ref<Engine::TextGradient> ColorGradientPreset;
};

/// The look of a canvas image, or the colour, gradient and sprite of a sprite renderer.
class ImageStyle final : public StyleBase<ImageStyle> {
public:
    static void ListSettings(StyleSettings<ImageStyle>& settings);

    void ApplyStyle(Engine::CanvasImage& image, const String& themeName, const Action& done) const;
    void ApplyStyle(Engine::SpriteRenderer& renderer, const String& themeName, const Action& done) const;

    StyleSetting<SpriteAsset> ImageAsset;
    StyleSetting<Engine::Color> ImageColor{Engine::Color::White, true};
    StyleSetting<Engine::ImageType> ImageType{Engine::ImageType::Sliced, true};
    StyleSetting<bool> FillCenter{true, true};
    StyleSetting<bool> PreserveAspect;
    StyleSetting<Engine::FillMethod> FillMethod{Engine::FillMethod::Radial360};
    StyleSetting<int> FillOrigin;
    StyleSetting<bool> FillClockwise{true};
    StyleSetting<String> GradientStyleName;

private:
    template <class Target>
    void ApplySprite(Target& target, const Action& done) const;
};

/// The settings of a gradient effect, or of a material with the shader "Brask/SpriteGradient".
class GradientStyle final : public StyleBase<GradientStyle> {
public:
    static void ListSettings(StyleSettings<GradientStyle>& settings);

    void ApplyStyle(Engine::GradientEffect& effect) const;
    void ApplyStyle(Engine::Material& material) const;

    StyleSetting<Engine::GradientMode> GradientMode{Engine::GradientMode::Global, true};
    StyleSetting<Engine::GradientDirection> GradientDirection{Engine::GradientDirection::Vertical, true};
    /// It is the flag that is applied; the value is only carried.
    StyleSetting<bool> OverwriteAllColor{false, true};
    StyleSetting<Engine::Color> Vertex1Color{Engine::Color::Clear, true};
    StyleSetting<Engine::Color> Vertex2Color{Engine::Color::Clear, true};
};

}  // namespace Brask
