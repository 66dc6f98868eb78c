/*
 * Drives one popup from initialization through fade-in, back-button handling and fade-out, and
 * gives derived popups helpers for labels and buttons. Initialize makes the popup transparent and
 * keeps its details, Show turns binding on, and the animation hooks register a scrim with the
 * containing layer and tween the alpha, ending in the completion handlers. Button listeners go
 * into a subscription set that CleanUp clears together with the details, so they must be attached
 * again for the next showing. Services are held weakly and have to be set before text is localized
 * or a quit confirmation is requested.
 */
#include "ui/presentation/popups/brask_popup.h"

#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/fields.h"
#include "engine/animation/tween.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_text.h"
#include "foundation/service_context.h"
#include "ui/presentation/layers/ui_layer.h"

namespace Brask {

using Engine::Tween;

Ref<IBindingContainerImplementation> DataBoundPopupBase::GetBindingContainerImplementation() {
    // Created on first use, so a popup that is destroyed before binding was ever needed has
    // nothing to tear down in OnDestroy.
    if (!m_bindingContainerStrategy) m_bindingContainerStrategy = Make<BindingContainerImpl>(GetSceneObject(), false);
    return m_bindingContainerStrategy;
}

void DataBoundPopupBase::OnDestroy() {
    PopupBase::OnDestroy();
    if (m_bindingContainerStrategy) m_bindingContainerStrategy->Teardown();
}

void BraskPopup::Describe(Fields<BraskPopup>& fields) {
    fields.Base<DataBoundPopupBase>()
        .Add("PopupId", &BraskPopup::PopupId)
        .Add("ScrimType", &BraskPopup::ScrimType)
        .Add("AndroidBackButtonResponse", &BraskPopup::AndroidBackButtonResponse);
}

void BraskPopup::SetServices(const Ref<IServiceContext>& services) {
    m_services = services;
    ServiceContextSet.Raise(this);
}

bool BraskPopup::Initialize(const Ref<PopupInitializationDetails>& details) {
    // Details of another type give null here, and the popup then falls back to its own back button
    // response.
    m_currentInitializationDetails = details.As<BraskPopupInitializationDetails>();
    PopupBase::Initialize(details);
    // AnimateIn tweens towards 1 from whatever alpha it finds, so the fade needs this zero to
    // start from.
    if (CanvasGroup) CanvasGroup->SetAlpha(0);
    return true;
}

void BraskPopup::CleanUp() {
    PopupBase::CleanUp();
    m_showingSubscriptions.Clear();
    m_currentInitializationDetails = nullptr;
}

void BraskPopup::Show(bool skipAnimation) {
    GetBindingContainerImplementation()->SetIsBindingEnabled(true);
    PopupBase::Show(skipAnimation);
}

void BraskPopup::Hide(bool skipAnimation) {
    // Keeps the popup alive through the base call, because members are still used after it.
    const Ref self(this);
    PopupBase::Hide(skipAnimation);
    // A hide that ends at once may already have brought this very object back for the next request.
    if (ShouldAnimateIn()) GetBindingContainerImplementation()->SetIsBindingEnabled(false);
}

void BraskPopup::OnShowComplete() {
    // Input is enabled just for a popup that was still animating in, and the state is read before
    // the base handler runs.
    if (CanvasGroup && CurrentAnimationState() == UIAnimationStateBasic::AnimatingIn) {
        CanvasGroup->SetInteractable(true);
    }
    PopupBase::OnShowComplete();
}

AndroidBackButtonPopupResponse BraskPopup::GetAndroidBackButtonResponse() const {
    const auto& details = m_currentInitializationDetails;
    // With details that override the response to None, the popup's own CloseWithDefaultAction is
    // ignored and HandleLayerEvent returns false, leaving the press unhandled.
    return details && details->OverrideAndroidBackButtonHandling ? details->AndroidBackButtonHandling
                                                                 : AndroidBackButtonResponse;
}

bool BraskPopup::HandleLayerEvent(int eventId, const Values&) {
    if (UILayerEventId(eventId) != UILayerEventId::BackButtonPressed) return false;
    const auto response = GetAndroidBackButtonResponse();
    if (response == AndroidBackButtonPopupResponse::CloseWithDefaultAction) {
        CloseWithDefaultAction();
    } else if (response == AndroidBackButtonPopupResponse::Suspend) {
        const String reason = "Back Button Press handled by popup: " + PopupId.Str();
        m_services->GetProvider<IUIPopupService>()->ActivateQuitConfirmationPopup(reason);
    }
    return response != AndroidBackButtonPopupResponse::None;
}

void BraskPopup::PreAnimateIn() {
    PopupBase::PreAnimateIn();
    // A fade-out still running on this group would otherwise pull the alpha against the new fade.
    if (CanvasGroup) Tween::KillAll(CanvasGroup);
    if (const auto layer = ContainingLayer()) {
        layer->RegisterForScrim(static_cast<int>(ScrimType), GetIntroAnimationDuration());
    }
}

void BraskPopup::AnimateIn() {
    // The alpha fade is the fallback for a popup with a canvas group and no animator. In that case
    // the tween's completion is what reaches OnShowComplete.
    if (TransitionAnimator || !CanvasGroup) return PopupBase::AnimateIn();
    Tween::Alpha(CanvasGroup, 1, GetIntroAnimationDuration())->OnComplete(Bind(this, &BraskPopup::OnShowComplete));
}

void BraskPopup::PreAnimateOut() {
    PopupBase::PreAnimateOut();
    if (CanvasGroup) Tween::KillAll(CanvasGroup);
    if (const auto layer = ContainingLayer()) {
        // Mirrors the registration in PreAnimateIn, so ScrimType must keep its value between the
        // two calls.
        layer->UnregisterForScrim(static_cast<int>(ScrimType), GetOutroAnimationDuration());
    }
}

void BraskPopup::AnimateOut() {
    if (TransitionAnimator || !CanvasGroup) return PopupBase::AnimateOut();
    Tween::Alpha(CanvasGroup, 0, GetOutroAnimationDuration())->OnComplete(Bind(this, &BraskPopup::OnHideComplete));
}

bool BraskPopup::CompleteAnimation() {
    // False when no tween was running on the group, or when there is no group.
    return CanvasGroup && Tween::CompleteAll(CanvasGroup) > 0;
}

Ref<ILocalizationService> BraskPopup::Localization() const {
    return m_services->GetProvider<ILocalizationService>();
}

void BraskPopup::SetText(const Ref<Engine::CanvasText>& label, const PopupText& text) const {
    // Empty text skips the translation and simply blanks the label.
    if (text.Localize && !text.Text.IsNullOrEmpty()) {
        Localization()->TranslateAndAssign(*label, text.Text);
    } else {
        label->SetText(text.Text);
    }
}

void BraskPopup::OnClick(const Ref<Engine::Button>& button, Action listener) {
    if (!button) return;
    // Drops listeners left by an earlier showing or another caller, so one click runs just the new
    // listener.
    button->Clicked.Clear();
    m_showingSubscriptions.Add(button->Clicked, std::move(listener));
}

void BraskPopup::CloseOnClick(const Ref<Engine::Button>& button, Action action) {
    // The listener refers to the popup weakly, so a button inside the popup does not keep its
    // owner alive.
    OnClick(button, [weak = WeakRef(Ref(this)), action = std::move(action)] { weak->RunAndClose(action); });
}

}  // namespace Brask
