/*
 * Moves a UI element between hidden and shown, by way of an animating state in each direction, and
 * raises an event on each change. Show and Hide start a transition only from the opposite side, so
 * a repeated call does nothing unless it asks to skip the animation under way. OnShowComplete and
 * OnHideComplete settle the state. The animated variant only sets a trigger on its animator, and
 * stays in the animating state until one of them is called; without an animator it calls them at
 * once.
 */
#include "ui/presentation/layers/hidable_ui_element.h"

#include "core/fields.h"
#include "engine/animation/animator.h"
#include "engine/scene/scene_object.h"

namespace Brask {

using enum UIAnimationStateBasic;

void HidableUIElement::Describe(Fields<HidableUIElement>& fields) {
    fields.Base<Component>().Method("Show", &HidableUIElement::Show).Method("Hide", &HidableUIElement::Hide);
}

void HidableUIElement::SetCurrentAnimationState(UIAnimationStateBasic state) {
    // Stored before the event is raised, so a listener that asks for the state already gets the
    // new one.
    const auto previous = std::exchange(m_currentAnimationState, state);
    if (previous != state) AnimationStateChanged.Raise(this, previous, state);
}

bool HidableUIElement::IsInTransition() const {
    return CurrentAnimationState() == AnimatingIn || CurrentAnimationState() == AnimatingOut;
}

void HidableUIElement::Show(bool skipAnimation) {
    // Keeps the element alive to the end of the call, even if a listener drops the last other
    // reference to it.
    const Ref self(this);
    if (ShouldAnimateIn()) {
        SetCurrentAnimationState(AnimatingIn);
        PreAnimateIn();
        skipAnimation ? OnShowComplete() : AnimateIn();
    } else if (skipAnimation && CurrentAnimationState() == AnimatingIn && !CompleteAnimation()) {
        // CompleteAnimation returned false, so it has not settled the state itself and that is
        // done here.
        OnShowComplete();
    }
}

void HidableUIElement::Hide(bool skipAnimation) {
    const Ref self(this);
    if (ShouldAnimateOut()) {
        SetCurrentAnimationState(AnimatingOut);
        PreAnimateOut();
        skipAnimation ? OnHideComplete() : AnimateOut();
    } else if (skipAnimation && CurrentAnimationState() == AnimatingOut && !CompleteAnimation()) {
        OnHideComplete();
    }
}

void HidableUIElement::OnShowComplete() {
    SetCurrentAnimationState(Shown);
}

void HidableUIElement::OnHideComplete() {
    // Comes before the state change, so listeners to Hidden find the object already inactive.
    if (ShouldDeactivateAfterHide()) GetSceneObject()->SetActive(false);
    SetCurrentAnimationState(Hidden);
}

bool HidableUIElement::ShouldAnimateIn() const {
    // AnimatingOut counts too, so Show can turn a running hide around: the state goes from
    // AnimatingOut to AnimatingIn without passing Hidden, and the object is not deactivated in
    // between.
    return CurrentAnimationState() == Hidden || CurrentAnimationState() == AnimatingOut;
}

bool HidableUIElement::ShouldAnimateOut() const {
    return CurrentAnimationState() == Shown || CurrentAnimationState() == AnimatingIn;
}

void HidableUIElement::PreAnimateIn() {
    GetSceneObject()->SetActive(true);
}

void AnimatedHidableUIElement::Describe(Fields<AnimatedHidableUIElement>& fields) {
    fields.Base<HidableUIElement>()
        .Add("TransitionAnimator", &AnimatedHidableUIElement::TransitionAnimator)
        .Add("DeactivateAfterHide", &AnimatedHidableUIElement::DeactivateAfterHide);
}

void AnimatedHidableUIElement::AnimateIn() {
    TransitionAnimator ? TransitionAnimator->SetTrigger(PARAMETER_TRIGGER_SHOW) : OnShowComplete();
}

void AnimatedHidableUIElement::AnimateOut() {
    TransitionAnimator ? TransitionAnimator->SetTrigger(PARAMETER_TRIGGER_HIDE) : OnHideComplete();
}

bool AnimatedHidableUIElement::CompleteAnimation() {
    if (TransitionAnimator) TransitionAnimator->StopPlayback();
    // False even with an animator, which leaves the completion call to Show or Hide.
    return false;
}

}  // namespace Brask
