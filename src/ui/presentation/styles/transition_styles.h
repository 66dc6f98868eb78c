#pragma once

#include "engine/canvas/selectable.h"
#include "ui/presentation/styles/style_base.h"

namespace Brask {

/// The tints of a selectable's states.
class ColorTransitionStyle final : public StyleBase<ColorTransitionStyle> {
public:
    static void ListSettings(StyleSettings<ColorTransitionStyle>& settings);

    /// True when that changed anything.
    bool ApplyStyle(Engine::StateColors& colors) const;
    void ApplyStyle(Engine::Selectable& selectable) const;

    StyleSetting<Engine::Color> NormalColor{Engine::Color::Black, true};
    StyleSetting<Engine::Color> PressedColor{Engine::Color::Black, true};
    StyleSetting<Engine::Color> HighlightedColor{Engine::Color::Black, true};
    StyleSetting<Engine::Color> DisabledColor{Engine::Color::Black, true};
    StyleSetting<float> FadeDuration{0.1f, true};
    StyleSetting<float> ColorMultiplier{1, true};
};

/// The animator triggers of a selectable's states. An empty name leaves the widget's own.
class AnimationTransitionStyle final : public StyleBase<AnimationTransitionStyle> {
public:
    static void ListSettings(StyleSettings<AnimationTransitionStyle>& settings);

    /// True when that changed anything.
    bool ApplyStyle(Engine::StateTriggers& triggers) const;
    void ApplyStyle(Engine::Selectable& selectable) const;

    StyleSetting<String> NormalTrigger;
    StyleSetting<String> HighlightedTrigger;
    StyleSetting<String> PressedTrigger;
    StyleSetting<String> DisabledTrigger;
};

/// The sprites of a selectable's states.
class SpriteSwapTransitionStyle final : public StyleBase<SpriteSwapTransitionStyle> {
public:
    using StateCallback = Delegate<void(const Engine::StateSprites&)>;

    static void ListSettings(StyleSettings<SpriteSwapTransitionStyle>& settings);

    /// Loads the sprites that differ, and calls back with all three. False, with no call, when none differs.
    bool ApplyStyle(const Engine::StateSprites& current, const StateCallback& callback) const;
    void ApplyStyle(Engine::Selectable& selectable, const String& themeName, const Action& done) const;

    StyleSetting<SpriteAsset> HighlightedAsset;
    StyleSetting<SpriteAsset> PressedAsset;
    StyleSetting<SpriteAsset> DisabledAsset;
};

/// How a selectable shows its states, and the style of its target image. Swapped sprites are not waited for.
class TransitionStyle final : public StyleBase<TransitionStyle> {
public:
    static void ListSettings(StyleSettings<TransitionStyle>& settings);

    void ApplyStyle(Engine::Selectable& selectable, const String& themeName, const Action& done) const;

    StyleSetting<Engine::SelectableTransition> TransitionType{Engine::SelectableTransition::ColorTint, true};
    // The names of other styles.
    StyleSetting<String> ImageStyleName{.Enabled = true};
    StyleSetting<String> ColorTransition{.Enabled = true};
    StyleSetting<String> AnimationTransition;
    StyleSetting<String> SpriteSwapTransition;
};

/// A selectable whose shown state can be forced.
class ImageTransition final : public Engine::Selectable {
public:
    using TransitionState = Engine::SelectableState;

    static void Describe(Fields<ImageTransition>& fields);

    TransitionState CurrentState() const { return m_transitionState; }
    /// An undeclared state is shown as `Normal`.
    void TransitionToState(TransitionState state, bool instant);

private:
    TransitionState m_transitionState = TransitionState::Normal;
};

}  // namespace Brask
