/*
 * Queues toasts by priority and shows them one at a time in a panel. Queueing starts a frame
 * subscription; `OnUpdate` counts down the time of the toast on screen, and `ShowNextToast` brings
 * up the next one, or hides the panel and ends the subscription once the queue is empty. The toast
 * on screen stays in the queue until `ClearCurrentToast` removes it.
 */
#include "screens/social/toast_service.h"

#include "components/definitions/constants.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "engine/scene/time.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/frame/i_application_manager.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/social/mail_entity_ui_wrapper.h"
#include "screens/social/toast_message_model.h"
#include "services/account/mail/mail_utils.h"
#include "services/game/audio/i_audio_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

ToastService::ToastService(IServiceContext& services)
    : m_services(&services),
      m_toastPanelGroup(services.GetProvider<IUIPanelService>()->CreatePanelGroup(services, {"ToastMenu"})),
      m_currentToastModel(Add<ToastMessageModel>("ActiveToast")) {
    HandleAction("Complete", Bind(this, &ToastService::OnComplete));
    services.GetProvider<IUIDataProvidingService>()->AddDataProvider(this);
}

// The frame handler goes first, so no update runs while the service is being taken down.
void ToastService::OnDispose() {
    m_frameStep.Clear();
    m_services->GetProvider<IUIDataProvidingService>()->RemoveDataProvider(this);
    UIDataProviderBase::OnDispose();
}

const char* ToastService::GetToastPrioritySound(int priority) {
    switch (priority) {
        case 1: return "Play_UI_Toast_Priority_low";
        case 2: return "Play_UI_Toast_Priority_medium";
        case 3: return "Play_UI_Toast_Priority_high";
        default: return "Play_UI_Toast_Priority_default";
    }
}

// One model serves all mail toasts and is handed to each of them when it is made.
Ref<ModelBase> ToastService::MailModel() {
    if (!m_toastMailEntity) {
        m_toastMailEntity = AddModel(ModelFactories<UIDataKey>::Create("MailEntityModel", *m_services.Lock(),
                                                                       "MailToast", UIDataKey(String("MailToast"))));
    }
    return m_toastMailEntity;
}

void ToastService::QueueToast(const Ref<MailEntityUIWrapper>& mailWrapper) {
    const Ref<IToastDataObject> toast =
        MailToastFactories::Create("MailToastDataObject", *m_services.Lock(), mailWrapper, MailModel());
    QueueToast(toast);
    Report(toast, "received");
}

void ToastService::QueueToast(String title, String message, String image, int priority, bool emphasized) {
    const Ref<IToastDataObject> toast =
        Make<SimpleToastDataObject>(std::move(title), std::move(message), std::move(image), priority, emphasized);
    QueueToast(toast);
}

void ToastService::QueueToast(const Ref<IToastDataObject>& toast) {
    // Lower numbers come first and equal ones keep their order of arrival: a 2 added to 1, 2, 3
    // lands just before the 3.
    const auto later = std::ranges::find_if(m_queuedToasts,
                                            [&](const auto& queued) { return queued->Priority() > toast->Priority(); });
    m_queuedToasts.insert(later, toast);
    // Subscribes for the first toast alone; a second subscription would count the time down twice
    // per frame.
    if (m_frameStep.IsEmpty())
        m_frameStep.Add(m_services->GetProvider<IApplicationManager>()->OnUpdate, Bind(this, &ToastService::OnUpdate));
    if (!m_currentToast) ShowNextToast();
}

auto ToastService::FindToast(const Ref<MailEntityUIWrapper>& mailWrapper) -> Toasts::iterator {
    // Toasts made of texts fail the cast and never match.
    return std::ranges::find_if(m_queuedToasts, [&](const Ref<IToastDataObject>& queued) {
        const auto mail = queued.As<IMailToast>();
        return mail && mail->MailWrapper() == mailWrapper;
    });
}

// Leaves the queue without a call to `OnDoneDisplaying`, unlike `EndToast`.
void ToastService::RemoveToast(const Ref<MailEntityUIWrapper>& mailWrapper) {
    if (const auto found = FindToast(mailWrapper); found != m_queuedToasts.end()) m_queuedToasts.erase(found);
}

void ToastService::EndToast(const Ref<MailEntityUIWrapper>& mailWrapper) {
    const auto found = FindToast(mailWrapper);
    if (found == m_queuedToasts.end()) return;
    if (*found == m_currentToast) {
        ClearCurrentToast();
        ShowNextToast();
        return;
    }
    // Keeps the toast alive past the erase, which invalidates the iterator.
    const Ref<IToastDataObject> toast = *found;
    m_queuedToasts.erase(found);
    toast->OnDoneDisplaying();
}

bool ToastService::ShowNextToast() {
    if (m_queuedToasts.empty()) {
        if (m_toastPanelGroup->IsActive()) m_toastPanelGroup->Hide();
        m_frameStep.Clear();
        return true;
    }
    // The subscription stays, so `OnUpdate` tries again on the next frame.
    if (m_services->GetProvider<ITransitionCoordinatorService>()->IsLoadingScreenActive()) return false;
    const auto toast = m_currentToast = m_queuedToasts.front();
    toast->OnStartDisplaying();
    if (const auto audio = m_services->TryGetServiceProvider<IAudioService>()) {
        audio->PostEventForUI(audio->GetBraskSound(GetToastPrioritySound(toast->Priority())));
    }
    Report(toast, "impression");
    m_currentToastModel->SetCurrentToast(*toast);
    m_toastTimeRemaining = m_services->GetProvider<ISharedConstantsService>()->ToastSettings()->ToastDisplayTimeSeconds;
    if (!m_toastPanelGroup->IsActive()) m_toastPanelGroup->Show();
    return true;
}

void ToastService::OnUpdate() {
    if (m_currentToast) {
        // With 3 seconds to show and frames of 0.5 seconds, the toast ends on the sixth update.
        m_toastTimeRemaining -= Engine::Time::DeltaTime();
        if (m_toastTimeRemaining > 0) return;
        ClearCurrentToast();
    }
    ShowNextToast();
}

void ToastService::OnComplete() {
    Report(m_currentToast, "click");
    ClearCurrentToast();
    ShowNextToast();
}

void ToastService::ClearCurrentToast() {
    // Emptied before the callback, so code run from `OnDoneDisplaying` finds no current toast.
    const auto toast = std::exchange(m_currentToast, nullptr);
    if (!toast) return;
    // Removed by identity: a toast with a lower number may have been queued ahead of it meanwhile.
    RemoveFirst(m_queuedToasts, toast);
    toast->OnDoneDisplaying();
}

void ToastService::Clear() {
    m_queuedToasts.clear();
    m_currentToast = nullptr;
    m_frameStep.Clear();
    if (m_toastPanelGroup->IsActive()) m_toastPanelGroup->Hide(true);
}

void ToastService::Report(const Ref<IToastDataObject>& toast, std::string_view status) {
    // Toasts that present no mail are not logged.
    if (const auto mail = toast.As<IMailToast>())
        MailUtils::LogMailEvent(*mail->MailWrapper()->MailEntity(), "toast", String(status));
}

}  // namespace Brask
