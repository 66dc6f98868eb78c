/*
 * Animates interface elements in two ways. Fades, size pulses, spins and typed text run as tweens:
 * a component holds one tween at a time and kills the old one when it is replaced. The two look-at
 * components use no tween; they compare positions every frame and turn when something has moved. A
 * fading element reaches its end state through OnShowComplete or OnHideComplete, whether its fade
 * ran to the end or was skipped.
 */
#include "ui/presentation/widgets/element_animators.h"

#include <cmath>

#include "core/fields.h"
#include "engine/scene/scene_object.h"
#include "ui/presentation/widgets/flexible_scroll_rect.h"

namespace Brask {

using Engine::Ease;
using Engine::Tween;

namespace {

/// The angle about z at which the up axis points against `offset`.
float AngleFacingBack(const Vector3& offset) {
    // Turning by an angle a takes the up axis to (-sin a, cos a), so pointing against the offset
    // needs sin a = x and cos a = -y, up to length. An offset of (1, 0) gives 90 degrees, with up
    // pointing to (-1, 0).
    return std::atan2(offset.x, -offset.y) * Engine::RadiansToDegrees;
}

}  // namespace

void FadingHidableUIElement::Describe(Fields<FadingHidableUIElement>& fields) {
    using Self = FadingHidableUIElement;
    fields.Base<HidableUIElement>()
        .Add("CanvasGroup", &Self::CanvasGroup)
        .Add("IntroDuration", &Self::IntroDuration)
        .Add("OutroDuration", &Self::OutroDuration)
        .Add("StartVisibile", &Self::StartVisibile)
        .Add("DeactivateAfterHide", &Self::DeactivateAfterHide);
}

void FadingHidableUIElement::OnShowComplete() {
    // Settles before the base class goes on, so that it finds the final alpha and no fade still
    // held.
    SettleAt(1);
    HidableUIElement::OnShowComplete();
}

void FadingHidableUIElement::OnHideComplete() {
    SettleAt(0);
    HidableUIElement::OnHideComplete();
}

void FadingHidableUIElement::OnWake() {
    if (!CanvasGroup) return;
    CanvasGroup->SetAlpha(StartVisibile ? 1 : 0);
    // An element that starts visible counts as shown without having played its intro.
    if (StartVisibile) m_currentAnimationState = UIAnimationStateBasic::Shown;
}

void FadingHidableUIElement::AnimateIn() {
    FadeTo(1, IntroDuration, Bind(this, &FadingHidableUIElement::OnShowComplete));
}

void FadingHidableUIElement::AnimateOut() {
    FadeTo(0, OutroDuration, Bind(this, &FadingHidableUIElement::OnHideComplete));
}

bool FadingHidableUIElement::CompleteAnimation() {
    // The completion callback clears m_fadeTween, so this copy keeps the tween alive until
    // Complete returns.
    const auto fade = m_fadeTween;
    return fade && fade->Complete();
}

void FadingHidableUIElement::CleanUpFadeTween() {
    if (const auto fade = std::exchange(m_fadeTween, nullptr)) fade->Kill();
}

void FadingHidableUIElement::FadeTo(float alpha, float duration, const Action& onComplete) {
    CleanUpFadeTween();
    // With nothing to fade, or no time to do it in, the callback runs at once and settles the
    // state.
    if (!CanvasGroup || !(duration > 0)) return onComplete();
    // Already at the target, the fade would have nothing to show, so it starts from the other end:
    // fading in at alpha 1 first drops to 0.
    if (Engine::Clamp01(CanvasGroup->Alpha()) == alpha) CanvasGroup->SetAlpha(1 - alpha);
    // Without auto-kill the finished tween stays valid for as long as it is held here;
    // CleanUpFadeTween is what kills it.
    m_fadeTween = Tween::Alpha(CanvasGroup, alpha, duration)->SetAutoKill(false)->OnComplete(onComplete);
}

void FadingHidableUIElement::SettleAt(float alpha) {
    CleanUpFadeTween();
    if (CanvasGroup) CanvasGroup->SetAlpha(alpha);
}

void TweeningComponent::Play(Ref<Tween> tween) {
    // The new tween is stored before the old one is killed, so the member does not refer to a
    // killed tween.
    if (const auto previous = std::exchange(m_tween, std::move(tween))) previous->Kill();
}

void FlexibleScrollRectVisibilityToggler::Describe(Fields<FlexibleScrollRectVisibilityToggler>& fields) {
    using Self = FlexibleScrollRectVisibilityToggler;
    fields.Base<Component>().Add("ToggleDuration", &Self::ToggleDuration).Add("OutroDuration", &Self::OutroDuration);
}

void FlexibleScrollRectVisibilityToggler::OnEnable() {
    if (!m_scrollRect) m_scrollRect = GetComponent<FlexibleScrollRect>();
    if (!m_canvasGroup) m_canvasGroup = GetComponent<Engine::CanvasGroup>();
    // Starts hidden at once; OnFrame fades the list in when it finds it filled.
    Toggle(false, 0);
}

void FlexibleScrollRectVisibilityToggler::OnDisable() {
    // A duration of 0 also stops the running tween, which covers what the base class does here.
    Toggle(false, 0);
}

void FlexibleScrollRectVisibilityToggler::OnFrame() {
    // While the list is being repopulated its items may still be moved into place, so it counts as
    // not filled.
    const bool isFilled = m_scrollRect->IsDynamicScrollingEnabled() && !m_scrollRect->IsRepopulating();
    if (isFilled != m_isShowingCanvasGroup) Toggle(isFilled, isFilled ? ToggleDuration : OutroDuration);
}

void FlexibleScrollRectVisibilityToggler::Toggle(bool showing, float duration) {
    const float alpha = showing ? ALPHA_FULL : ALPHA_NONE;
    m_isShowingCanvasGroup = showing;
    // Switches at once rather than when the fade ends, so a list that is fading out no longer
    // responds.
    m_canvasGroup->SetInteractable(showing);
    if (duration > 0) return Play(Tween::Alpha(m_canvasGroup, alpha, duration)->SetEase(Ease::Linear));
    // Stopped first, or the running tween would overwrite the alpha set next.
    Play(nullptr);
    m_canvasGroup->SetAlpha(alpha);
}

void LookAtObject2D::Describe(Fields<LookAtObject2D>& fields) {
    fields.Base<Component>()
        .Add("LookAtTarget", &LookAtObject2D::LookAtTarget)
        .Add("LookAtOffset", &LookAtObject2D::LookAtOffset);
}

void LookAtObject2D::OnFrame() {
    const auto& own = GetTransform();
    const auto& target = LookAtTarget ? LookAtTarget : own;
    const std::pair positions(own->Position(), target->TransformPoint(Vector3(LookAtOffset, 0)));
    // On the first frame nothing is stored, so the positions differ and the object turns. Later it
    // turns when it or the target point has moved.
    if (std::exchange(m_previousWorldPositions, positions) == positions) return;
    own->SetLocalEulerAngles({Vector2(own->EulerAngles()), AngleFacingBack(positions.first - positions.second)});
}

void LookAtParent2D::OnFrame() {
    const auto& own = GetTransform();
    if (own->Position() == m_previousPosition) return;
    m_previousPosition = own->Position();
    // The local position is the offset from the parent's origin, so an object at (50, 0) turns by
    // 90 degrees and its up axis points back along -x.
    own->SetLocalEulerAngles({Vector2(own->LocalEulerAngles()), AngleFacingBack(own->LocalPosition())});
}

void RectAnimator::Describe(Fields<RectAnimator>& fields) {
    fields.Base<Component>()
        .Add("Target", &RectAnimator::Target)
        .Add("AnimateX", &RectAnimator::AnimateX)
        .Add("AnimateY", &RectAnimator::AnimateY)
        .Add("Easing", &RectAnimator::Easing)
        .Add("LoopingType", &RectAnimator::LoopingType)
        .Add("InitialSizeDelta", &RectAnimator::InitialSizeDelta)
        .Add("EndSizeDelta", &RectAnimator::EndSizeDelta)
        .Add("Period", &RectAnimator::Period);
}

void RectAnimator::OnEnable() {
    using Engine::RectTransform;
    // An axis that is not animated gets its present size as both ends, so the tween leaves it
    // unchanged.
    if (!AnimateX) InitialSizeDelta.x = EndSizeDelta.x = Target->SizeDelta().x;
    if (!AnimateY) InitialSizeDelta.y = EndSizeDelta.y = Target->SizeDelta().y;
    // The tween starts from the current size, so this has to come first; enabling again restarts
    // the pulse from here.
    Target->SetSizeDelta(InitialSizeDelta);
    Play(Tween::To(Target, &RectTransform::SizeDelta, &RectTransform::SetSizeDelta, EndSizeDelta, Period)
             ->SetEase(Easing)
             ->SetLoops(Tween::Endless, LoopingType));
}

void SpinAnimator::Describe(Fields<SpinAnimator>& fields) {
    fields.Base<Component>()
        .Add("SpinTarget", &SpinAnimator::SpinTarget)
        .Add("Clockwise", &SpinAnimator::Clockwise)
        .Add("Period", &SpinAnimator::Period);
}

void SpinAnimator::OnEnable() {
    // Positive angles about z turn counterclockwise. A full turn ends where it began, so with
    // linear easing the loops join without a visible seam.
    const Vector3 turn(0, 0, Clockwise ? -360 : 360);
    Play(Tween::RotateBy(SpinTarget->GetTransform(), turn, Period)->SetEase(Ease::Linear)->SetLoops(Tween::Endless));
}

void TypeOutAnimator::Describe(Fields<TypeOutAnimator>& fields) {
    fields.Base<Component>()
        .Add("TextTarget", &TypeOutAnimator::TextTarget)
        .Add("Duration", &TypeOutAnimator::Duration)
        .Add("Delay", &TypeOutAnimator::Delay)
        .Add("Loop", &TypeOutAnimator::Loop);
}

void TypeOutAnimator::OnEnable() {
    // Kept from the first time, because on a later enable the label may hold text that was only
    // partly typed.
    if (!m_targetText) m_targetText = TextTarget->Text();
    // Emptied before the tween, so that the label stays blank during the delay.
    TextTarget->SetText("");
    Play(Tween::Text(TextTarget, *m_targetText, Duration)->SetDelay(Delay)->SetLoops(Loop ? Tween::Endless : 1));
}

}  // namespace Brask
