#pragma once

#include "contracts/ui/i_popup_manager.h"
#include "core/json.h"
#include "services/game/platform/scheduling_service.h"

namespace Brask {

/// Asks the player to rate the game when a promotion says so, unless the cooldown of the last answer is still running.
/// That cooldown outlives the run.
class AppRatingService final : public Object {
public:
    static constexpr TimeSpan PENNANT_DELAY_TIME{10 * TimeSpan::TicksPerSecond};
    static constexpr TimeSpan A_LONG_TIME{36500 * TimeSpan::TicksPerDay};
    static constexpr const char* APP_RATING_COOLDOWN_TIMER_KEY = "AppRatingCooldown";
    static constexpr const char* PENNANT_APP_RATING_INTERVAL = "AppRatingPennantInterval";
    static constexpr const char* SCENE_NAME = "AppRatingPopup";
    static constexpr const char* DEFAULT_TRIGGER = "triggers";

    explicit AppRatingService(IServiceContext& services) : m_services(&services) {}

    /// Starts listening to the promotions, once the game has loaded.
    void Initialize();
    /// Asks for the promotions that may hold a rating request.
    void Load();
    void Reset() { m_promotionHandlers.Clear(); }

    /// Takes a free-form promotion item; one whose "trigger" has a member "rateMe" leads to the popup after a delay.
    void GetRateAppRequestsFromPennantJSON(const Json& json);
    /// Ignores the cooldown. Does nothing before `Initialize`.
    void OpenAppRatingDialog();

    // The cooldown; only after `Initialize`.
    /// Null when none is running. Restores a saved one.
    Ref<SchedulingTimer> GetAppRatingTimer();
    void ResetAppRatingTimer(TimeSpan afterTimeSpan);
    void RemoveAppRatingTimer();

private:
    void OnDelayExpired(const Ref<SchedulingTimer>& timer);
    void HandleCloseAction() { m_popupId = IPopupManager::INVALID_ID; }
    void HandleCancelAction() { ResetAppRatingTimer(m_rateAppCooldownTime); }
    void HandleNeverAction() { ResetAppRatingTimer(A_LONG_TIME); }
    void HandleRateAction();

    WeakRef<IServiceContext> m_services;
    Ref<SchedulingService> m_scheduler;
    TimeSpan m_rateAppCooldownTime = SchedulingService::THIRTY_DAYS;
    int m_popupId = IPopupManager::INVALID_ID;
    Subscriptions m_promotionHandlers;
};

}  // namespace Brask
