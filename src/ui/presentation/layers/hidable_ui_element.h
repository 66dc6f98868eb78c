#pragma once

#include "core/enum.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Animator;
}

BRASK_ENUM(UIAnimationStateBasic, Hidden, AnimatingIn, Shown, AnimatingOut);

/// UI that comes and goes with an intro and an outro. Subclasses supply the animations, and report their ends through
/// `OnShowComplete` and `OnHideComplete`. Either animation may be reversed while it runs.
class HidableUIElement : public Engine::Component {
public:
    /// The element, its previous state and its new one.
    using AnimationStateChangeDelegate =
        Event<const Ref<HidableUIElement>&, UIAnimationStateBasic, UIAnimationStateBasic>;
    AnimationStateChangeDelegate AnimationStateChanged;

    static void Describe(Fields<HidableUIElement>& fields);

    virtual UIAnimationStateBasic CurrentAnimationState() const { return m_currentAnimationState; }
    virtual void SetCurrentAnimationState(UIAnimationStateBasic state);
    bool IsInTransition() const;

    /// With `skipAnimation`, these also cut short an animation that is already going their way.
    virtual void Show(bool skipAnimation = false);
    virtual void Hide(bool skipAnimation = false);

    virtual void OnShowComplete();
    virtual void OnHideComplete();

protected:
    static constexpr const char* PARAMETER_TRIGGER_SHOW = "show";
    static constexpr const char* PARAMETER_TRIGGER_HIDE = "hide";

    virtual bool ShouldAnimateIn() const;
    virtual bool ShouldAnimateOut() const;
    virtual void PreAnimateIn();
    virtual void AnimateIn() { OnShowComplete(); }
    virtual void PreAnimateOut() {}
    virtual void AnimateOut() { OnHideComplete(); }
    virtual bool ShouldDeactivateAfterHide() const { return true; }

    /// Ends the running animation. True when that has also run the completion step.
    virtual bool CompleteAnimation() { return false; }

    UIAnimationStateBasic m_currentAnimationState = UIAnimationStateBasic::Hidden;
};

/// Animates through an animator's "show" and "hide" triggers; see `UICoreAnimationEndstate`.
class AnimatedHidableUIElement : public HidableUIElement {
public:
    static void Describe(Fields<AnimatedHidableUIElement>& fields);

    Ref<Engine::Animator> TransitionAnimator;
    bool DeactivateAfterHide = false;

protected:
    void AnimateIn() override;
    void AnimateOut() override;
    bool ShouldDeactivateAfterHide() const override { return DeactivateAfterHide; }
    bool CompleteAnimation() override;
};

}  // namespace Brask
