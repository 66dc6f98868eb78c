/*
 * Carries a requested duration into a scrim's intro or outro and forgets it once that animation
 * ends.
 */
#include "ui/presentation/layers/scrim_base.h"

namespace Brask {

void ScrimBase::ShowOver(float requestedAnimationDuration) {
    m_requestedIntroAnimationDuration = requestedAnimationDuration;
    Show(false);
}

void ScrimBase::HideOver(float requestedAnimationDuration) {
    m_requestedOutroAnimationDuration = requestedAnimationDuration;
    Hide(requestedAnimationDuration <= 0);
}

void ScrimBase::OnShowComplete() {
    HidableUIElement::OnShowComplete();
    m_requestedIntroAnimationDuration = DefaultDuration;
}

void ScrimBase::OnHideComplete() {
    HidableUIElement::OnHideComplete();
    // Reset before the event, whose listeners may show the scrim again or hand it back for reuse.
    m_requestedOutroAnimationDuration = DefaultDuration;
    AnimateOutComplete.Raise(this);
}

}  // namespace Brask
