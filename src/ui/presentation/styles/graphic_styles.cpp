/*
 * Writes style settings into texts, images, sprite renderers and gradients. Each style class pairs
 * its values with enabled flags in `ListSettings`, and its `ApplyStyle` copies the values to the
 * target. `TextElementStyle` and `ImageStyle` only name a `GradientStyle`, which `ApplyNested`
 * handles for the given theme. Image styles end with the sprite, which may have to be loaded, so
 * completion is reported through the `done` callback rather than by the return of `ApplyStyle`.
 */
#include "ui/presentation/styles/graphic_styles.h"

#include "engine/canvas/world_text.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"

namespace Brask {
namespace {

#ifdef NDEBUG
// Builds without `NDEBUG` paint an image magenta when its sprite fails to load.
constexpr bool MarksMissingSprites = false;
#else
constexpr bool MarksMissingSprites = true;
#endif

template <class Style>
void ListFontSettings(StyleSettings<Style>& settings) {
    settings.Add("FontObject", "FontEnabled", &Style::FontObject)
        .Add("FontSize", "FontSizeEnabled", &Style::FontSize)
        .Add("Style", "StyleEnabled", &Style::Style)
        .Add("FontColor", "FontColorEnabled", &Style::FontColor);
}

void ApplyFontSettings(const auto& style, Engine::TextWidget& text) {
    // A missing font keeps the current one. A world text draws through a renderer with its own
    // material, which has to change along with the font; for other texts the cast gives null and
    // that step is skipped.
    if (const auto& font = style.FontObject.Value; font && font != text.GetFont()) {
        text.SetFont(font);
        auto* worldText = dynamic_cast<Engine::WorldText*>(&text);
        if (auto renderer = worldText ? worldText->GetRenderer() : nullptr)
            renderer->SetSharedMaterial(font->GetMaterial());
    }
    text.SetFontSize(static_cast<float>(style.FontSize.Value));
    text.SetFontStyle(style.Style.Value);
    text.SetTextColor(style.FontColor.Value);
}

}  // namespace

void SpriteAsset::Describe(Fields<SpriteAsset>& fields) {
    fields.Add("SpriteName", &SpriteAsset::SpriteName);
}

bool SpriteAsset::IsSameAs(const Ref<Engine::Sprite>& sprite) const {
    // No sprite and no name count as equal. No sprite but the name "Icon" does not, so
    // `ApplySprite` goes on to load it.
    return sprite ? sprite->Name() == SpriteName : SpriteName.IsNullOrEmpty();
}

void TextElementStyle::ListSettings(StyleSettings<TextElementStyle>& settings) {
    ListFontSettings(settings);
    settings.Add("GradientStyleName", "GradientStyleNameEnabled", &TextElementStyle::GradientStyleName);
}

void TextElementStyle::ApplyStyle(Engine::TextWidget& text, const String& themeName) const {
    ApplyFontSettings(*this, text);
    // The gradient effect sits beside the text on the same object. The reference cast throws
    // `std::bad_cast` for a text that is no component.
    auto effect = dynamic_cast<Engine::Component&>(text).GetComponent<Engine::GradientEffect>();
    ApplyNested<GradientStyle>(GradientStyleName, effect, themeName);
}

void RichTextElementStyle::ListSettings(StyleSettings<RichTextElementStyle>& settings) {
    ListFontSettings(settings);
    settings.AddPlain("OverrideFontGradient", &RichTextElementStyle::OverrideFontGradient)
        .AddPlain("ColorGradientPreset", &RichTextElementStyle::ColorGradientPreset);
}

void RichTextElementStyle::ApplyStyle(Engine::TextWidget& text) const {
    ApplyFontSettings(*this, text);
    if (!OverrideFontGradient || !ColorGradientPreset) return;
    text.SetUsesGradient(true);
    text.SetGradient(ColorGradientPreset);
}

void RichTextElementStyle::Merge(const IStyle& toMerge) {
    StyleBase::Merge(toMerge);
    // This step can only switch the override on. `toMerge` has to be a `RichTextElementStyle`, or
    // the cast throws.
    if (dynamic_cast<const RichTextElementStyle&>(toMerge).OverrideFontGradient) OverrideFontGradient = true;
}

void ImageStyle::ListSettings(StyleSettings<ImageStyle>& settings) {
    // The flag of `ImageAsset` is called `ImageSpriteEnabled`, unlike the others, which follow the
    // name of their value.
    settings.Add("ImageAsset", "ImageSpriteEnabled", &ImageStyle::ImageAsset)
        .Add("ImageColor", "ImageColorEnabled", &ImageStyle::ImageColor)
        .Add("ImageType", "ImageTypeEnabled", &ImageStyle::ImageType)
        .Add("FillCenter", "FillCenterEnabled", &ImageStyle::FillCenter)
        .Add("PreserveAspect", "PreserveAspectEnabled", &ImageStyle::PreserveAspect)
        .Add("FillMethod", "FillMethodEnabled", &ImageStyle::FillMethod)
        .Add("FillOrigin", "FillOriginEnabled", &ImageStyle::FillOrigin)
        .Add("FillClockwise", "FillClockwiseEnabled", &ImageStyle::FillClockwise)
        .Add("GradientStyleName", "GradientStyleNameEnabled", &ImageStyle::GradientStyleName);
}

template <class Target>
void ImageStyle::ApplySprite(Target& target, const Action& done) const {
    const SpriteAsset& asset = ImageAsset.Value;
    // With nothing to load, `done` runs at once, before `ApplyStyle` returns.
    if (!ImageAsset.Enabled || asset.SpriteName.IsNullOrEmpty() || asset.IsSameAs(target.GetSprite())) return done();
    // The target is held weakly because it may be destroyed during the load. `done` is copied into
    // the callback and runs there even if the target is gone or the sprite is null.
    m_styleManager->LoadSprite(asset, [target = WeakRef(&target), done](const Ref<Engine::Sprite>& sprite) {
        if (target) {
            target->SetSprite(sprite);
            if (!sprite && MarksMissingSprites) target->SetColor(Engine::Color::Magenta);
        }
        done();
    });
}

// A disabled setting leaves the image as it is. The sprite comes last because `done` may run
// inside `ApplySprite`, and a callback such as `FadingStyleApplier::OnStyleApplied` reads the
// colour to fade to.
void ImageStyle::ApplyStyle(Engine::CanvasImage& image, const String& themeName, const Action& done) const {
    if (ImageColor.Enabled) image.SetColor(ImageColor.Value);
    if (ImageType.Enabled) image.SetType(ImageType.Value);
    if (FillCenter.Enabled) image.SetFillCenter(FillCenter.Value);
    if (PreserveAspect.Enabled) image.SetPreserveAspect(PreserveAspect.Value);
    if (FillMethod.Enabled) image.SetFillMethod(FillMethod.Value);
    if (FillOrigin.Enabled) image.SetFillOrigin(FillOrigin.Value);
    if (FillClockwise.Enabled) image.SetFillClockwise(FillClockwise.Value);
    ApplyNested<GradientStyle>(GradientStyleName, image.GetComponent<Engine::GradientEffect>(), themeName);
    ApplySprite(image, done);
}

void ImageStyle::ApplyStyle(Engine::SpriteRenderer& renderer, const String& themeName, const Action& done) const {
    if (ImageColor.Enabled) renderer.SetColor(ImageColor.Value);
    const auto& material = renderer.SharedMaterial();
    // The gradient properties that `GradientStyle` writes belong to this shader; on other
    // materials the gradient is skipped.
    if (material && material->GetShader() == Engine::Shader::Find("Brask/SpriteGradient")) {
        ApplyNested<GradientStyle>(GradientStyleName, material, themeName);
    }
    ApplySprite(renderer, done);
}

void GradientStyle::ListSettings(StyleSettings<GradientStyle>& settings) {
    settings.Add("GradientMode", "GradientModeEnabled", &GradientStyle::GradientMode)
        .Add("GradientDirection", "GradientDirectionEnabled", &GradientStyle::GradientDirection)
        .Add("OverwriteAllColor", "OverwriteAllColorEnabled", &GradientStyle::OverwriteAllColor)
        .Add("Vertex1Color", "Vertex1ColorEnabled", &GradientStyle::Vertex1Color)
        .Add("Vertex2Color", "Vertex2ColorEnabled", &GradientStyle::Vertex2Color);
}

void GradientStyle::ApplyStyle(Engine::GradientEffect& effect) const {
    if (GradientMode.Enabled) effect.Mode = GradientMode.Value;
    if (GradientDirection.Enabled) effect.Direction = GradientDirection.Value;
    if (Vertex1Color.Enabled) effect.Vertex1Color = Vertex1Color.Value;
    if (Vertex2Color.Enabled) effect.Vertex2Color = Vertex2Color.Value;
    if (OverwriteAllColor.Enabled) effect.OverwriteAllColor = true;
    effect.Refresh();
}

void GradientStyle::ApplyStyle(Engine::Material& material) const {
    if (GradientDirection.Enabled) {
        material.SetFloat("_GradientDir", static_cast<float>(GradientDirection.Value));
        // Keywords are independent switches, so the old direction's must be turned off as the new
        // one is turned on. For `Vertical`, `_GRADIENTDIR_VERTICAL` is on and the rest are off.
        for (auto direction : EnumValues<Engine::GradientDirection>()) {
            material.SetKeyword("_GRADIENTDIR_" + ToUpper(EnumName(direction)).Str(),
                                direction == GradientDirection.Value);
        }
    }
    // Written in both cases, unlike the other settings. A set flag gives 1, ON true and OFF false;
    // a cleared one gives 0, false and true.
    material.SetFloat("_OverwriteAllColor", OverwriteAllColor.Enabled ? 1 : 0);
    material.SetKeyword("_OVERWRITEALLCOLOR_ON", OverwriteAllColor.Enabled);
    material.SetKeyword("_OVERWRITEALLCOLOR_OFF", !OverwriteAllColor.Enabled);
    if (Vertex1Color.Enabled) material.SetColor("_Color", Vertex1Color.Value);
    if (Vertex2Color.Enabled) material.SetColor("_Color2", Vertex2Color.Value);
}

}  // namespace Brask
