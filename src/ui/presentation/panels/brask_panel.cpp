/*
 * Takes a screen panel through preparation, fading, its scrim and the back button.
 * PrepareForDisplay subscribes to the late update, which polls until the binders are ready and
 * then drops the subscription. The scrim is requested just before an animation begins, with the
 * duration that the fade uses. The completion handlers request it again with no duration, in case
 * the first request found no layer service. The service context is held weakly, so code that needs
 * it has to cope with its absence.
 */
#include "ui/presentation/panels/brask_panel.h"

#include "contracts/ui/i_ui_layer_service.h"
#include "core/fields.h"
#include "engine/animation/tween.h"
#include "engine/canvas/canvas_group.h"
#include "engine/scene/scene_object.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"

namespace Brask {

void BraskPanel::Describe(Fields<BraskPanel>& fields) {
    fields.Base<DataBoundPanelBase>()
        .Add("PanelId", &BraskPanel::PanelId)
        .Add("Layer", &BraskPanel::Layer)
        .Add("ScrimType", &BraskPanel::ScrimType)
        .Add("DefaultScrimLayer", &BraskPanel::DefaultScrimLayer)
        .Add("ScrimLayer", &BraskPanel::ScrimLayer)
        .Add("ScrimIntroDuration", &BraskPanel::ScrimIntroDuration)
        .Add("ScrimOutroDuration", &BraskPanel::ScrimOutroDuration)
        .Add("AndroidBackButtonResponse", &BraskPanel::AndroidBackButtonResponse)
        .Add("BackButtonAction", &BraskPanel::BackButtonAction)
        .Add("CachingStrategy", &BraskPanel::CachingStrategy);
}

void BraskPanel::SetServices(const Ref<IServiceContext>& services) {
    m_services = services;
    ServiceContextSet.Raise(this);
}

float BraskPanel::HideTimeoutSeconds() const {
    // The limit is twice the scrim's outro, kept within 1 to 5 seconds: 0.3 gives 1, 1.5 gives 3
    // and 4 gives 5. A duration of zero or the unset -1 gives 4.
    if (ScrimOutroDuration > 0) return std::clamp(2 * ScrimOutroDuration, MIN_HIDE_TIMEOUT, MAX_HIDE_TIMEOUT);
    return DEFAULT_HIDE_TIMEOUT;
}

void BraskPanel::PrepareForDisplay() {
    if (!CanvasGroup) CanvasGroup = GetComponent<Engine::CanvasGroup>();  // It may not have woken yet.
    DataBoundPanelBase::PrepareForDisplay();
    // A repeated call during preparation finds the subscription in place and adds no second one.
    if (!IsPreparingForDisplay() || !m_lateUpdate.IsEmpty()) return;
    // A panel that no loader gave a context to still becomes ready, on the frame loop of the run.
    const auto services = Services();
    const auto application = services ? services->GetProvider<IApplicationManager>() : IApplicationManager::Instance();
    if (!application) {
        throw InvalidOperationError("A panel is prepared with no frame loop to watch it: " + PanelId.Str());
    }
    m_lateUpdate.Add(application->OnLateUpdate, Bind(this, &BraskPanel::OnLateUpdate));
}

bool BraskPanel::HandleLayerEvent(int eventId, const Values&) {
    if (UILayerEventId(eventId) != UILayerEventId::BackButtonPressed) return false;
    // Without a context of its own the panel answers through the run's registry; with none at all its setting still
    // decides whether the press is used up, though nothing can be carried out.
    const auto services = Services() ? Services() : IServiceContext::Instance();
    if (!services) return AndroidBackButtonResponse != AndroidBackButtonPanelResponse::None;
    return RespondToBackButton(*services, AndroidBackButtonResponse, BackButtonAction,
                               "Back Button Press handled by panel: " + PanelId.Str());
}

void BraskPanel::OnShowComplete() {
    // A completion that arrives in any other state, such as after a hide has begun, is dropped
    // before it can touch the alpha or the scrim.
    if (CurrentAnimationState() != UIAnimationStateBasic::AnimatingIn) return;
    CleanUpFadeTween();
    if (Fades()) CanvasGroup->SetAlpha(1);
    SetRegisteredForScrim(true, 0);
    DataBoundPanelBase::OnShowComplete();
}

void BraskPanel::OnHideComplete() {
    if (CurrentAnimationState() != UIAnimationStateBasic::AnimatingOut) return;
    CleanUpFadeTween();
    SetRegisteredForScrim(false, 0);
    DataBoundPanelBase::OnHideComplete();
}

void BraskPanel::OnWake() {
    if (!CanvasGroup) CanvasGroup = GetComponent<Engine::CanvasGroup>();
}

void BraskPanel::OnDestroy() {
    CleanUp();
    DataBoundPanelBase::OnDestroy();
}

void BraskPanel::PreAnimateIn() {
    DataBoundPanelBase::PreAnimateIn();
    SetRegisteredForScrim(true, ScrimIntroDuration);
}

void BraskPanel::AnimateIn() {
    Fades() ? FadeTo(1, ScrimIntroDuration, Bind(this, &BraskPanel::OnShowComplete)) : PanelBase::AnimateIn();
}

void BraskPanel::PreAnimateOut() {
    DataBoundPanelBase::PreAnimateOut();
    SetRegisteredForScrim(false, ScrimOutroDuration);
}

void BraskPanel::AnimateOut() {
    Fades() ? FadeTo(0, ScrimOutroDuration, Bind(this, &BraskPanel::OnHideComplete)) : PanelBase::AnimateOut();
}

bool BraskPanel::CompleteAnimation() {
    // The local reference keeps the tween alive while completing it may lead into OnShowComplete
    // or OnHideComplete, which clear the field.
    const auto fade = m_fadeTween;
    return (fade && fade->Complete()) || DataBoundPanelBase::CompleteAnimation();
}

void BraskPanel::FadeTo(float alpha, float duration, Action onComplete) {
    CleanUpFadeTween();
    // With no duration, as with the default of -1, the completion handler runs before this
    // returns, so the whole animation is over within AnimateIn or AnimateOut.
    if (duration <= 0) {
        CanvasGroup->SetAlpha(alpha);
        return onComplete();
    }
    // A panel already at its target would have nothing to fade. Fading in from alpha 1 therefore
    // starts at 0, and fading out from 0 starts at 1.
    if (CanvasGroup->Alpha() == alpha) CanvasGroup->SetAlpha(1 - alpha);
    m_fadeTween = Engine::Tween::Alpha(CanvasGroup, alpha, duration)->OnComplete(std::move(onComplete));
}

void BraskPanel::SetRegisteredForScrim(bool isRegistered, float duration) {
    // Repeated requests stop here, which lets the completion handlers call again freely. The flag
    // changes only once a layer service is found, so a request made without one can be repeated
    // later.
    if (m_isRegisteredForScrim == isRegistered || ScrimType == ScrimTypeId::None || !m_services) return;
    const auto layers = m_services->TryGetServiceProvider<IUILayerService>();
    if (!layers) return;
    m_isRegisteredForScrim = isRegistered;
    const String layerId = EnumName(DefaultScrimLayer ? Layer : ScrimLayer);
    if (isRegistered) {
        layers->RegisterForScrim(layerId, static_cast<int>(ScrimType), duration);
    } else {
        layers->UnregisterForScrim(layerId, static_cast<int>(ScrimType), duration);
    }
}

void BraskPanel::OnLateUpdate() {
    UpdateReadyForDisplay();
    if (!IsPreparingForDisplay()) m_lateUpdate.Clear();
}

void BraskPanel::CleanUp() {
    CleanUpFadeTween();
    m_lateUpdate.Clear();
}

void BraskPanel::CleanUpFadeTween() {
    // The field is emptied before Kill, so a call that comes back here meanwhile finds nothing to
    // kill.
    if (const auto fade = std::exchange(m_fadeTween, nullptr)) fade->Kill();
}

}  // namespace Brask
