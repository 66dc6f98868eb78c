/*
 * Turns a promotion's rating request into a native store review or a popup, and holds back further
 * requests while a cooldown runs. `Initialize` must come first, as it fetches the scheduler and
 * subscribes to the promotion items; `Load` then asks for the promotions. An item that asks for a
 * rating starts a short delay, whose end opens the dialog, and the player's answer sets the next
 * cooldown. The cooldown is a timer that is both active in the scheduler and saved.
 */
#include "services/commerce/app_rating_service.h"

#include <nlohmann/json.hpp>

#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/popup_types.h"
#include "foundation/device/native_calls.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"
#include "services/commerce/pennant_service.h"

namespace Brask {

void AppRatingService::Initialize() {
    // Dropping the old subscription first keeps a repeated call from handling each item twice.
    Reset();
    const String cooldown =
        BraskClientConfig::Instance().GetFeatureConfigString(BraskClientConfig::FeatureRateMeScheduleTime, "");
    m_rateAppCooldownTime = cooldown.IsNullOrEmpty() ? SchedulingService::THIRTY_DAYS
                                                     : SchedulingService::ParseDateTimeFromConfig(cooldown);
    m_scheduler = m_services->GetProvider<SchedulingService>();
    // Called for its side effect: a cooldown saved by an earlier run becomes active in the
    // scheduler again.
    GetAppRatingTimer();
    const auto free = m_services->GetProvider<PennantService>()->FreeFormProvider();
    // The weak reference lets the subscription exist without keeping the service alive.
    m_promotionHandlers.Add(free->ItemHandlers, [weak = WeakRef(this)](const Json& item, const auto&, const auto&) {
        if (const auto self = weak.Lock()) self->GetRateAppRequestsFromPennantJSON(item);
    });
}

void AppRatingService::Load() {
    const auto answer = [](const Ref<TesselBridge_PennantTrigger>& trigger, const Ref<TesselBridge_Error>&) {
        if (!trigger) return;
        for (const auto& action : trigger->getActions()) action->Load([](const auto&, const auto&) {});
    };
    m_services->GetProvider<PennantService>()->RequestTrigger(DEFAULT_TRIGGER, answer);
}

void AppRatingService::GetRateAppRequestsFromPennantJSON(const Json& json) {
    // `at` throws on a missing key, so "trigger" has to be confirmed before its member is looked
    // up.
    const bool asksForRating = json.contains("trigger") && json.at("trigger").contains("rateMe");
    if (!asksForRating || GetAppRatingTimer()) return;
    const auto delay =
        Make<SchedulingTimer>(PENNANT_APP_RATING_INTERVAL, SchedulingService::GetExpiryTime(PENNANT_DELAY_TIME));
    delay->OnExpired.Add(Bind(this, &AppRatingService::OnDelayExpired));
    m_scheduler->ActivateTimer(delay);
}

void AppRatingService::OnDelayExpired(const Ref<SchedulingTimer>&) {
    // A cooldown may have begun during the ten seconds of delay, for example through a direct call
    // of `OpenAppRatingDialog`, so it is checked again.
    if (!GetAppRatingTimer()) OpenAppRatingDialog();
}

void AppRatingService::OpenAppRatingDialog() {
    if (!m_scheduler) return;
    if (const auto native = NativeCalls::Instance().Utils; native->HasNativeStoreReview()) {
        native->GoToStore({});
        // This path does not wait for an answer, so the usual cooldown starts right after the
        // call.
        ResetAppRatingTimer(m_rateAppCooldownTime);
        return;
    }
    // The id stays valid from activation until the close action resets it, which keeps a second
    // popup from opening over the first.
    if (m_popupId != IPopupManager::INVALID_ID) return;

    const auto details = Make<AppRatingPopupDetails>();
    // The default action starts no cooldown. Cancelling starts the configured one, while rating
    // and "never" start one of 36500 days, about a century.
    details->DefaultAction = [] {};
    details->CloseAction = Bind(this, &AppRatingService::HandleCloseAction);
    details->CancelAction = Bind(this, &AppRatingService::HandleCancelAction);
    details->RateAction = Bind(this, &AppRatingService::HandleRateAction);
    details->NeverAction = Bind(this, &AppRatingService::HandleNeverAction);
    m_popupId =
        m_services->GetProvider<IUIPopupService>()->ActivatePopup(SCENE_NAME, UILayerId::GlobalPopupLayer, details);
}

void AppRatingService::HandleRateAction() {
    ResetAppRatingTimer(A_LONG_TIME);
    NativeCalls::Instance().Utils->GoToStore({});
}

Ref<SchedulingTimer> AppRatingService::GetAppRatingTimer() {
    // The scheduler's timer comes first; the saved one is read only when none is active, as at the
    // start of a run.
    if (auto active = m_scheduler->GetTimerByKey(APP_RATING_COOLDOWN_TIMER_KEY)) return active;
    auto saved = SchedulingTimer::Load(APP_RATING_COOLDOWN_TIMER_KEY);
    if (!saved) return nullptr;
    // A saved cooldown that has run out is deleted here, so it counts as none and is not loaded
    // again.
    if (saved->IsExpired(SchedulingService::Now())) {
        saved->Delete();
        return nullptr;
    }
    saved->AutoDelete();
    m_scheduler->ActivateTimer(saved);
    return saved;
}

void AppRatingService::ResetAppRatingTimer(TimeSpan afterTimeSpan) {
    // The old timer goes first, so that two never compete for the same key.
    RemoveAppRatingTimer();
    const auto timer =
        Make<SchedulingTimer>(APP_RATING_COOLDOWN_TIMER_KEY, SchedulingService::GetExpiryTime(afterTimeSpan));
    // Saving carries the cooldown into the next run; activating it below lets this run find it by
    // key.
    timer->Save();
    m_scheduler->ActivateTimer(timer);
}

void AppRatingService::RemoveAppRatingTimer() {
    // The lookup may itself activate a saved timer, which is then cleared like any other.
    if (const auto timer = GetAppRatingTimer()) m_scheduler->ClearTimer(timer);
}

}  // namespace Brask
