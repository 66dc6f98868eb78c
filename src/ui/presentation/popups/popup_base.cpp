/*
 * Carries a popup from Initialize to CleanUp: it stores the actions of the details, runs them on
 * closing, and raises PopupClosed once the outro ends. Both ways of closing meet in RunAndClose; a
 * plain Hide leaves the actions alone and raises no PopupClosed.
 */
#include "ui/presentation/popups/popup_base.h"

#include "core/fields.h"

namespace Brask {

void PopupBase::Describe(Fields<PopupBase>& fields) {
    fields.Base<PanelBase>()
        .Method("CloseWithDefaultAction", &PopupBase::CloseWithDefaultAction)
        .Method("CloseWithoutAction", &PopupBase::Close);
}

bool PopupBase::Initialize(const Ref<PopupInitializationDetails>& details) {
    DefaultAction = details->DefaultAction;
    CloseAction = details->CloseAction;
    AreActionsComplete = false;
    return true;
}

void PopupBase::CleanUp() {
    ++m_showing;
    AreActionsComplete = false;
    AnimationStateChanged.Clear();
    PopupClosed.Clear();
    DefaultAction = nullptr;
    CloseAction = nullptr;
}

void PopupBase::CloseWithDefaultAction() {
    RunAndClose(std::exchange(DefaultAction, nullptr));
}

void PopupBase::CloseWithoutAction(bool skipAnimation) {
    RunAndClose(nullptr, skipAnimation);
}

void PopupBase::RunAndClose(Action action, bool skipAnimation) {
    const Ref self(this);
    // An action may lead to CleanUp and even to a new showing. If m_showing is 3 here, it is 4
    // after a CleanUp, and Hide is skipped so that it cannot hit the next showing.
    const int showing = m_showing;
    // Taken out first, so that closing again from within an action does not run it twice.
    const Action closeAction = std::exchange(CloseAction, nullptr);
    // Marked first: if an action opens another popup, this one must end instead of being pushed aside to come back.
    AreActionsComplete = true;
    action();
    closeAction();
    if (m_showing == showing) Hide(skipAnimation);
}

void PopupBase::OnHideComplete() {
    if (CurrentAnimationState() != UIAnimationStateBasic::AnimatingOut) return;
    PanelBase::OnHideComplete();
    if (AreActionsComplete) TriggerPopupClosed();
}

}  // namespace Brask
