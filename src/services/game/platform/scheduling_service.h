#pragma once

#include <optional>

#include "core/date_time.h"
#include "core/delegate.h"

namespace Brask {

class IServiceContext;

/// A named point on the scheduling clock, which can be kept in the preferences.
class SchedulingTimer final : public Object {
public:
    static constexpr const char* PLAYER_PREF_PREFIX = "Scheduler.";

    static String GetPlayerPrefKeyName(std::string_view key) { return String(PLAYER_PREF_PREFIX) + key; }
    static void SaveTime(std::string_view key, int64_t time);
    /// Null when none was saved under the key.
    static Ref<SchedulingTimer> Load(String key);

    SchedulingTimer(String key, int64_t expiryTime) : TimerKey(std::move(key)), ExpiryTime(expiryTime) {}
    ~SchedulingTimer() override;

    bool IsExpired(int64_t currentMs) const { return currentMs >= ExpiryTime; }
    void Update(int64_t currentMs);
    void HandleOnExpired() { OnExpired.Raise(this); }

    bool Persisted() const { return m_persisted; }
    void Save();
    void Delete();
    /// Makes it delete its stored entry when it expires.
    void AutoDelete();

    const String TimerKey;
    int64_t ExpiryTime;
    Event<const Ref<SchedulingTimer>&> OnExpired;

private:
    bool m_persisted = false;
};

/// Runs timers on the device's own clock: milliseconds from 1970 to the local wall-clock time, with no regard to time
/// zones or the server. An expired timer is dropped unless a handler moves its expiry on.
class SchedulingService final : public Object {
public:
    static constexpr TimeSpan THIRTY_DAYS{30 * TimeSpan::TicksPerDay};
    static constexpr const char* FIRST_STARTUP_KEY = "FirstAppStartup";

    static int64_t Now();
    static int64_t GetExpiryTime(int64_t afterMs);
    static int64_t GetExpiryTime(TimeSpan after) {
        return GetExpiryTime(after.Ticks() / TimeSpan::TicksPerMillisecond);
    }
    static int64_t GetExpiryTime(DateTime targetTime) { return targetTime.ToUnixMilliseconds(); }
    /// A stored value that is no number reads as 0.
    static std::optional<int64_t> GetTimeByKey(std::string_view key);
    static void SaveTimeByKey(std::string_view key, int64_t time) { SchedulingTimer::SaveTime(key, time); }
    /// Reads texts such as "15m", "2h30m" and "1d,12h".
    static TimeSpan ParseDateTimeFromConfig(std::string_view time);

    /// The scheduler of these services; null once they are gone, or when they have none.
    static Ref<SchedulingService> Find(const WeakRef<IServiceContext>& services);

    explicit SchedulingService(IServiceContext& services);

    /// Drops the timers when the player is another than last time.
    void Initialize();
    void Reset();

    const std::vector<Ref<SchedulingTimer>>& ActiveTimers() const { return m_activeTimers; }
    Ref<SchedulingTimer> GetTimerByKey(std::string_view name) const;
    // Each of these fires whatever is due before it returns.
    void ActivateTimer(const Ref<SchedulingTimer>& timer);
    void ExpireTimer(const Ref<SchedulingTimer>& timer);
    void ClearTimer(const Ref<SchedulingTimer>& timer);
    /// A one-shot timer under `key` that expires once `after` has passed.
    void ActivateTimer(String key, TimeSpan after, Event<const Ref<SchedulingTimer>&>::Listener onExpired);
    /// Clears the timer under `key`, if there is one.
    void ClearTimerByKey(std::string_view key);
    /// Each period counts from the moment at which the last one was handled.
    Ref<SchedulingTimer> RepeatEvery(String timerName, int64_t timeMs,
                                     Event<const Ref<SchedulingTimer>&>::Listener callbackAction);

private:
    void ProcessTimers();
    void StartWaiter();
    void OnFrame();

    WeakRef<IServiceContext> m_services;
    std::vector<Ref<SchedulingTimer>> m_activeTimers;
    bool m_processingTimers = false;
    String m_localPlayerId;
    double m_waitEnd = 0;
    Subscriptions m_waiter;
};

}  // namespace Brask
