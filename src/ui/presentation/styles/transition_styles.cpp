/*
 * Applies styles to the way a selectable shows its states: by colours, animation triggers or
 * swapped sprites. Each of these kinds changes a copy of the widget's current values, and the
 * widget is written to only if something differs. `TransitionStyle` sits above them: it sets the
 * transition type, applies the one nested style that fits it, and then styles the target image.
 * Only sprites may arrive later, so only the kinds that can involve them take a completion.
 */
#include "ui/presentation/styles/transition_styles.h"

#include "engine/render/sprite.h"
#include "ui/presentation/styles/graphic_styles.h"

namespace Brask {

using Engine::Selectable;
using Engine::StateSprites;

void ColorTransitionStyle::ListSettings(StyleSettings<ColorTransitionStyle>& settings) {
    settings.Add("NormalColor", "NormalColorEnabled", &ColorTransitionStyle::NormalColor)
        .Add("PressedColor", "PressedColorEnabled", &ColorTransitionStyle::PressedColor)
        .Add("HighlightedColor", "HighlightedColorEnabled", &ColorTransitionStyle::HighlightedColor)
        .Add("DisabledColor", "DisabledColorEnabled", &ColorTransitionStyle::DisabledColor)
        .Add("FadeDuration", "FadeDurationEnabled", &ColorTransitionStyle::FadeDuration)
        .Add("ColorMultiplier", "ColorMultiplierEnabled", &ColorTransitionStyle::ColorMultiplier);
}

// Overwrites just the enabled colours and numbers and tells whether that changed anything.
// Applying the same style twice therefore gives true at most the first time, and the second call
// leaves the widget alone.
bool ColorTransitionStyle::ApplyStyle(Engine::StateColors& colors) const {
    const Engine::StateColors before = colors;
    if (NormalColor.Enabled) colors.Normal = NormalColor.Value;
    if (PressedColor.Enabled) colors.Pressed = PressedColor.Value;
    if (HighlightedColor.Enabled) colors.Highlighted = HighlightedColor.Value;
    if (DisabledColor.Enabled) colors.Disabled = DisabledColor.Value;
    if (ColorMultiplier.Enabled) colors.Multiplier = ColorMultiplier.Value;
    if (FadeDuration.Enabled) colors.FadeDuration = FadeDuration.Value;
    return colors != before;
}

void ColorTransitionStyle::ApplyStyle(Selectable& selectable) const {
    Engine::StateColors colors = selectable.Colors();
    if (ApplyStyle(colors)) selectable.SetColors(colors);
}

void AnimationTransitionStyle::ListSettings(StyleSettings<AnimationTransitionStyle>& settings) {
    settings.Add("NormalTrigger", "NormalTriggerEnabled", &AnimationTransitionStyle::NormalTrigger)
        .Add("HighlightedTrigger", "HighlightedTriggerEnabled", &AnimationTransitionStyle::HighlightedTrigger)
        .Add("PressedTrigger", "PressedTriggerEnabled", &AnimationTransitionStyle::PressedTrigger)
        .Add("DisabledTrigger", "DisabledTriggerEnabled", &AnimationTransitionStyle::DisabledTrigger);
}

// An enabled but empty trigger name is passed over, so the widget keeps the trigger it has. The
// other kinds here take an enabled value as it is.
bool AnimationTransitionStyle::ApplyStyle(Engine::StateTriggers& triggers) const {
    const Engine::StateTriggers before = triggers;
    auto apply = [](const StyleSetting<String>& setting, String& trigger) {
        if (setting.Enabled && !setting.Value.IsNullOrEmpty()) trigger = setting.Value;
    };
    apply(NormalTrigger, triggers.Normal);
    apply(HighlightedTrigger, triggers.Highlighted);
    apply(PressedTrigger, triggers.Pressed);
    apply(DisabledTrigger, triggers.Disabled);
    return triggers != before;
}

void AnimationTransitionStyle::ApplyStyle(Selectable& selectable) const {
    Engine::StateTriggers triggers = selectable.Triggers();
    // Leaving here when no trigger is new also avoids the flip below, which would replay the
    // current state's animation.
    if (!ApplyStyle(triggers)) return;
    selectable.SetTriggers(triggers);
    // Entering the current state again fires its new trigger.
    selectable.SetInteractable(!selectable.Interactable());
    // The second flip restores the original value: true became false above and is true again here.
    selectable.SetInteractable(!selectable.Interactable());
}

// The flags are named after the sprite and not after the asset, so `DisabledAsset` goes with
// "DisabledSpriteEnabled".
void SpriteSwapTransitionStyle::ListSettings(StyleSettings<SpriteSwapTransitionStyle>& settings) {
    settings.Add("DisabledAsset", "DisabledSpriteEnabled", &SpriteSwapTransitionStyle::DisabledAsset)
        .Add("PressedAsset", "PressedSpriteEnabled", &SpriteSwapTransitionStyle::PressedAsset)
        .Add("HighlightedAsset", "HighlightedSpriteEnabled", &SpriteSwapTransitionStyle::HighlightedAsset);
}

// When it returns false, nothing had to be loaded and the callback is never called, so the caller
// must finish by itself. When it returns true, the callback is called once, after the last sprite
// has answered, and that may be before this method returns.
bool SpriteSwapTransitionStyle::ApplyStyle(const StateSprites& current, const StateCallback& callback) const {
    struct Slot {
        StyleSetting<SpriteAsset> Setting;
        Ref<Engine::Sprite> StateSprites::* Sprite;
    };
    std::vector<Slot> slots{{DisabledAsset, &StateSprites::Disabled},
                            {HighlightedAsset, &StateSprites::Highlighted},
                            {PressedAsset, &StateSprites::Pressed}};
    // Drops the states that the style leaves open and those that already show the wanted sprite,
    // so neither is loaded.
    std::erase_if(slots, [&](const Slot& slot) {
        return !slot.Setting.Enabled || slot.Setting.Value.IsSameAs(current.*slot.Sprite);
    });

    // Each application has its own, since many widgets may be waiting for one style.
    struct Progress {
        StateSprites Sprites;
        size_t Waiting;
    };
    // Starts from the widget's current sprites, so that dropped states keep theirs. The count is
    // complete before the first request because an answer can come at once: with two slots it goes
    // from 2 to 1 to 0, and only 0 calls back. Counting up per request would reach 0 after the
    // first immediate answer.
    auto progress = std::make_shared<Progress>(current, slots.size());
    for (const Slot& slot : slots) {
        m_styleManager->LoadSprite(slot.Setting.Value,
                                   [progress, member = slot.Sprite, callback](const Ref<Engine::Sprite>& sprite) {
                                       // A sprite that could not be had arrives as null; it
                                       // empties its state but still counts as an answer.
                                       progress->Sprites.*member = sprite;
                                       if (--progress->Waiting == 0) callback(progress->Sprites);
                                   });
    }
    return !slots.empty();
}

void SpriteSwapTransitionStyle::ApplyStyle(Selectable& selectable, const String&, const Action& done) const {
    // The widget is held weakly because it may be gone by the time the sprites arrive. `done` is
    // called even then, so that whoever waits for it is not left hanging.
    auto onLoaded = [selectable = WeakRef(&selectable), done](const StateSprites& sprites) {
        if (selectable) selectable->SetSprites(sprites);
        done();
    };
    // Exactly one of the two paths calls `done`: the callback if anything was to be loaded, this
    // line otherwise.
    if (!ApplyStyle(selectable.Sprites(), onLoaded)) done();
}

// Apart from the type, the settings hold names of other styles, which are looked up only when this
// one is applied.
void TransitionStyle::ListSettings(StyleSettings<TransitionStyle>& settings) {
    settings.Add("TransitionType", "TransitionTypeEnabled", &TransitionStyle::TransitionType)
        .Add("ColorTransition", "ColorTransitionEnabled", &TransitionStyle::ColorTransition)
        .Add("AnimationTransition", "AnimationTransitionEnabled", &TransitionStyle::AnimationTransition)
        .Add("SpriteSwapTransition", "SpriteSwapTransitionEnabled", &TransitionStyle::SpriteSwapTransition)
        .Add("ImageStyleName", "ImageStyleNameEnabled", &TransitionStyle::ImageStyleName);
}

// One enabled setting among the first four is enough to set the transition type, whose value is
// used even if its own flag is off. Only the nested style that matches the type is applied: with
// the type `SpriteSwap`, an enabled `ColorTransition` has no effect.
void TransitionStyle::ApplyStyle(Selectable& selectable, const String& themeName, const Action& done) const {
    using enum Engine::SelectableTransition;
    // The nested styles take their target as a `Ref`, which the plain reference has to be turned
    // into.
    const Ref target(&selectable);
    if (TransitionType.Enabled || ColorTransition.Enabled || AnimationTransition.Enabled ||
        SpriteSwapTransition.Enabled) {
        selectable.SetTransition(TransitionType.Value);
        switch (TransitionType.Value) {
            case ColorTint: ApplyNested<ColorTransitionStyle>(ColorTransition, target, themeName); break;
            case SpriteSwap: ApplyNested<SpriteSwapTransitionStyle>(SpriteSwapTransition, target, themeName); break;
            case Animation: ApplyNested<AnimationTransitionStyle>(AnimationTransition, target, themeName); break;
            default: break;
        }
    }
    // Runs for every transition type and is the only step to receive `done`, which is therefore
    // called once. That holds also when no image style is enabled or the selectable has no target
    // image.
    ApplyNested<ImageStyle>(ImageStyleName, selectable.TargetImage(), themeName, done);
}

void ImageTransition::Describe(Fields<ImageTransition>& fields) {
    fields.Base<Selectable>().Add("TransitionState", &ImageTransition::m_transitionState);
}

// The state is stored as it was given, even if its number is not declared in the enum; only what
// is shown falls back to `Normal`. Code that reads the stored state must therefore expect
// undeclared values.
void ImageTransition::TransitionToState(TransitionState state, bool instant) {
    m_transitionState = state;
    ShowState(DescribeEnum(state).IsDefined(static_cast<int>(state)) ? state : TransitionState::Normal, instant);
}

}  // namespace Brask
