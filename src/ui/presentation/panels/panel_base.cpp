/*
 * Runs a panel's intro and outro by firing animator triggers, or completes them on the spot when
 * there is no animator. The canvas group accepts input from just before the intro until just
 * before the outro. Each completion handler acts only from its matching animating state, and
 * passes the end on to the base class before it raises the panel's own event.
 */
#include "ui/presentation/panels/panel_base.h"

#include "core/fields.h"
#include "engine/animation/animator.h"
#include "engine/canvas/canvas_group.h"

namespace Brask {

void PanelBase::Describe(Fields<PanelBase>& fields) {
    fields.Base<LayerContent>()
        .Add("TransitionAnimator", &PanelBase::TransitionAnimator)
        .Add("CanvasGroup", &PanelBase::CanvasGroup)
        .Add("DisableCache", &PanelBase::DisableCache)
        .Add("FullScreen", &PanelBase::FullScreen)
        .Add("CoversLayersBelow", &PanelBase::CoversLayersBelow);
}

bool PanelBase::CanHandleLayerEvent() const {
    // A group on a part of the panel that is hidden, such as a hint whose target is not on screen, takes nothing.
    if (CanvasGroup) return CanvasGroup->Interactable() && CanvasGroup->GetSceneObject()->ActiveInHierarchy();
    return LayerContent::CanHandleLayerEvent();
}

bool PanelBase::CoversContentBelow() const {
    // Asks the base class and not the override above, so a canvas group that takes no input does
    // not stop the panel from covering what lies below.
    return (FullScreen || CoversLayersBelow) && LayerContent::CanHandleLayerEvent();
}

void PanelBase::PreAnimateIn() {
    LayerContent::PreAnimateIn();
    if (CanvasGroup) CanvasGroup->SetInteractable(true);
}

void PanelBase::AnimateIn() {
    // Without an animator nothing would report the end of the intro, so it is completed here,
    // inside the call to show.
    TransitionAnimator ? TransitionAnimator->SetTrigger(PARAMETER_TRIGGER_SHOW) : OnShowComplete();
}

void PanelBase::PreAnimateOut() {
    if (CanvasGroup) CanvasGroup->SetInteractable(false);
}

void PanelBase::AnimateOut() {
    TransitionAnimator ? TransitionAnimator->SetTrigger(PARAMETER_TRIGGER_HIDE) : OnHideComplete();
}

bool PanelBase::CompleteAnimation() {
    if (TransitionAnimator) TransitionAnimator->StopPlayback();
    return false;
}

void PanelBase::OnShowComplete() {
    // A panel turned round in mid-intro is already AnimatingOut when the old report comes in, and
    // must not be marked as shown.
    if (CurrentAnimationState() != UIAnimationStateBasic::AnimatingIn) return;
    LayerContent::OnShowComplete();
    AnimateInComplete.Raise(this);
}

void PanelBase::OnHideComplete() {
    if (CurrentAnimationState() != UIAnimationStateBasic::AnimatingOut) return;
    LayerContent::OnHideComplete();
    AnimateOutComplete.Raise(this);
}

}  // namespace Brask
