/*
 * Pairs each kind of style with the class of widget it is applied to. The base class decides when
 * to apply and under which name; the templates here find the target on the same object and hand
 * both to the style's static `Apply`. Fading appliers also pass a completion and say which image
 * is to be hidden until it is called. Sprites and buttons have classes of their own because they
 * do more after the style is applied.
 */
#pragma once

#include "engine/canvas/button.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/world_text.h"
#include "engine/scene/scene_object.h"
#include "ui/presentation/styles/graphic_styles.h"
#include "ui/presentation/styles/image_adapter.h"
#include "ui/presentation/styles/style_applier_base.h"
#include "ui/presentation/styles/transition_styles.h"
#include "ui/presentation/styles/widget_styles.h"

namespace Brask {

/// Applies a `Style` to the `Target` on its object.
template <class Style, class Target>
class PlainStyleApplier final : public StyleApplierBase {
    // Passes no completion, so nothing here waits for the style. A missing target needs no check,
    // since `Apply` then looks up no style.
    void ApplyStyle(const IStyleManager& manager, const String& styleName) override {
        Style::Apply(manager, GetComponent<Target>(), styleName, GetCurrentThemeName());
    }
};

/// The same for an image, a sprite renderer, or a selectable with a target image.
template <class Style, class Target>
class FadingStyleApplierOf : public FadingStyleApplier {
protected:
    // `BeginApplication` is evaluated as an argument, so the start frame is noted before the style
    // can ask for its first sprite.
    void ApplyStyle(const IStyleManager& manager, const String& styleName) override {
        Style::Apply(manager, GetComponent<Target>(), styleName, GetCurrentThemeName(), BeginApplication());
    }

private:
    // Makes a new adapter with each call. Without a target, or for a selectable without a target
    // image, the result is null and there is nothing to fade.
    Ref<BaseImageAdapter> FindImage() const override {
        const auto target = GetComponent<Target>();
        // Decided at compile time, so a `Target` that is no selectable need not have a
        // `TargetImage`.
        if constexpr (std::is_base_of_v<Engine::Selectable, Target>) {
            const auto image = target ? target->TargetImage() : nullptr;
            return image ? Make<ImageAdapter>(image) : nullptr;
        } else {
            return target ? Make<ImageAdapterOf<Target>>(target) : nullptr;
        }
    }
};

using LabelStyleApplier = PlainStyleApplier<TextElementStyle, Engine::CanvasText>;
using WorldTextStyleApplier = PlainStyleApplier<TextElementStyle, Engine::WorldText>;
using RichTextStyleApplier = PlainStyleApplier<RichTextElementStyle, Engine::RichWorldText>;
using RichTextCanvasStyleApplier = PlainStyleApplier<RichTextElementStyle, Engine::RichCanvasText>;
using GradientStyleApplier = PlainStyleApplier<GradientStyle, Engine::GradientEffect>;
using ColorTransitionStyleApplier = PlainStyleApplier<ColorTransitionStyle, Engine::Selectable>;
using AnimationTransitionStyleApplier = PlainStyleApplier<AnimationTransitionStyle, Engine::Selectable>;
using ImageStyleApplier = FadingStyleApplierOf<ImageStyle, Engine::CanvasImage>;
using DropdownStyleApplier = FadingStyleApplierOf<DropdownStyle, Engine::Dropdown>;
using InputFieldStyleApplier = FadingStyleApplierOf<InputFieldStyle, Engine::InputField>;
using ScrollbarStyleApplier = FadingStyleApplierOf<ScrollbarStyle, Engine::Scrollbar>;
using SliderStyleApplier = FadingStyleApplierOf<SliderStyle, Engine::Slider>;
using ToggleStyleApplier = FadingStyleApplierOf<ToggleStyle, Engine::Toggle>;
using TransitionStyleApplier = FadingStyleApplierOf<TransitionStyle, Engine::Selectable>;
using SpriteSwapTransitionStyleApplier = FadingStyleApplierOf<SpriteSwapTransitionStyle, Engine::Selectable>;

/// Styles a sprite in the world.
class SpriteStyleApplier final : public FadingStyleApplierOf<ImageStyle, Engine::SpriteRenderer> {
    void ApplyStyle(const IStyleManager& manager, const String& styleName) override;
};

/// Styles a button and its label. A change of style also resets the button's animator.
class ButtonStyleApplier final : public FadingStyleApplierOf<ButtonStyle, Engine::Button> {
public:
    static void Describe(Fields<ButtonStyleApplier>& fields);

    // Disarms the reset before the base binds again, so that an application made during the
    // rebinding counts as a first one and leaves the animator alone.
    bool Rebind() override;

    // Goes to `ButtonStyle` as the extra argument of `Apply`, after the completion.
    Ref<Engine::CanvasText> TextField;

private:
    void ApplyStyle(const IStyleManager& manager, const String& styleName) override;
    void OnDisable() override { m_resetRequired = false; }

    // True once a style has been applied since the last rebind or disable; the next application
    // then resets the animator.
    bool m_resetRequired = false;
};

}  // namespace Brask
