/*
 * Keeps a list of named timers and raises their expiry events from the application's frame update.
 * Activating, expiring or clearing a timer leads to ProcessTimers, which fires what is due, drops
 * what stays expired and then waits for the earliest expiry left. Expiry times are wall-clock
 * milliseconds, while the wait runs on the monotonic clock. A timer may also store its expiry in
 * the preferences, but a loaded one runs only after it has been activated.
 */
#include "services/game/platform/scheduling_service.h"

#include "contracts/services/i_local_player_service.h"
#include "core/clock.h"
#include "core/engine_log.h"
#include "core/numbers.h"
#include "engine/platform/device.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"

namespace Brask {

using Engine::Device;

void SchedulingTimer::SaveTime(std::string_view key, int64_t time) {
    Device::Preferences().SetString(GetPlayerPrefKeyName(key), std::to_string(time));
    Device::Preferences().Save();
}

Ref<SchedulingTimer> SchedulingTimer::Load(String key) {
    const auto time = SchedulingService::GetTimeByKey(key);
    if (!time) return nullptr;
    auto timer = Make<SchedulingTimer>(std::move(key), *time);
    // The entry is already stored, so the flag is set without saving again. Without it, Delete
    // would leave the entry behind.
    timer->m_persisted = true;
    return timer;
}

SchedulingTimer::~SchedulingTimer() {
    EngineLog::Info("Timer deleted: " + TimerKey);
}

void SchedulingTimer::Update(int64_t currentMs) {
    if (IsExpired(currentMs)) HandleOnExpired();
}

void SchedulingTimer::Save() {
    m_persisted = true;
    SaveTime(TimerKey, ExpiryTime);
}

void SchedulingTimer::Delete() {
    // Testing and clearing the flag in one step makes a second call, or a call on a timer that was
    // not saved, do nothing.
    if (!std::exchange(m_persisted, false)) return;
    Device::Preferences().DeleteKey(GetPlayerPrefKeyName(TimerKey));
    Device::Preferences().Save();
}

void SchedulingTimer::AutoDelete() {
    // The handler uses the timer it is given. Capturing a reference would make the timer's own
    // event keep the timer alive.
    OnExpired.Add([](const Ref<SchedulingTimer>& timer) { timer->Delete(); });
}

int64_t SchedulingService::Now() {
    return Clock::LocalNow().ToUnixMilliseconds();
}

int64_t SchedulingService::GetExpiryTime(int64_t afterMs) {
    return WrappingAdd(Now(), afterMs);
}

std::optional<int64_t> SchedulingService::GetTimeByKey(std::string_view key) {
    const String text = Device::Preferences().GetString(SchedulingTimer::GetPlayerPrefKeyName(key));
    return text.IsNullOrEmpty() ? std::nullopt : std::optional(TryParseLong(text).value_or(0));
}

// Collects digits up to a unit letter, then sums the units: "2h30m" stores 2 under 'h' and 30
// under 'm', which gives 150 minutes. Digits with no unit after them add nothing.
TimeSpan SchedulingService::ParseDateTimeFromConfig(std::string_view time) {
    Map<char, double> counts;
    String digits;
    for (char character : time) {
        if (character >= '0' && character <= '9') {
            digits += character;
        } else if (character == ',') {
            // Digits still waiting for a unit are discarded, so "5,12h" gives 12 hours.
            digits = "";
        } else if (std::string_view("dhms").find(character) != time.npos) {
            // Taking the digits also empties the buffer, so the next unit starts a number of its
            // own.
            if (const auto count = TryParseDouble(std::exchange(digits, ""))) counts.Set(character, *count);
        }
    }
    return TimeSpan::FromDays(counts.GetOrDefault('d')) + TimeSpan::FromHours(counts.GetOrDefault('h')) +
           TimeSpan::FromMinutes(counts.GetOrDefault('m')) + TimeSpan::FromSeconds(counts.GetOrDefault('s'));
}

SchedulingService::SchedulingService(IServiceContext& services) : m_services(&services) {
    // Written only when no entry exists, so later starts keep the first time.
    if (!GetTimeByKey(FIRST_STARTUP_KEY)) SaveTimeByKey(FIRST_STARTUP_KEY, Now());
}

void SchedulingService::Initialize() {
    const String playerId = m_services->GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString();
    // The new id is stored while the old one is compared. The old one starts as an empty string,
    // so the first call with a real id also drops timers activated before it.
    if (std::exchange(m_localPlayerId, playerId) != playerId) Reset();
}

// Raises no event and leaves stored entries alone, so saved timers can be loaded again.
void SchedulingService::Reset() {
    m_activeTimers.clear();
    m_waiter.Clear();
}

Ref<SchedulingTimer> SchedulingService::GetTimerByKey(std::string_view name) const {
    auto found = std::ranges::find_if(m_activeTimers, [&](const auto& timer) { return timer->TimerKey == name; });
    return found == m_activeTimers.end() ? nullptr : *found;
}

void SchedulingService::ActivateTimer(const Ref<SchedulingTimer>& timer) {
    m_activeTimers.push_back(timer);
    ProcessTimers();
}

void SchedulingService::ExpireTimer(const Ref<SchedulingTimer>& timer) {
    timer->ExpiryTime = Now();
    ProcessTimers();
}

void SchedulingService::ClearTimer(const Ref<SchedulingTimer>& timer) {
    timer->Delete();
    RemoveFirst(m_activeTimers, timer);
    ProcessTimers();
}

Ref<SchedulingService> SchedulingService::Find(const WeakRef<IServiceContext>& services) {
    const auto context = services.Lock();
    return context ? context->TryGetServiceProvider<SchedulingService>() : nullptr;
}

void SchedulingService::ActivateTimer(String key, TimeSpan after,
                                      Event<const Ref<SchedulingTimer>&>::Listener onExpired) {
    const auto timer = Make<SchedulingTimer>(std::move(key), GetExpiryTime(after));
    timer->OnExpired.Add(std::move(onExpired));
    ActivateTimer(timer);
}

void SchedulingService::ClearTimerByKey(std::string_view key) {
    if (const auto timer = GetTimerByKey(key)) ClearTimer(timer);
}

Ref<SchedulingTimer> SchedulingService::RepeatEvery(String timerName, int64_t timeMs,
                                                    Event<const Ref<SchedulingTimer>&>::Listener callbackAction) {
    auto timer = Make<SchedulingTimer>(std::move(timerName), GetExpiryTime(timeMs));
    ActivateTimer(timer);
    timer->OnExpired.Add(std::move(callbackAction));
    // Moving the expiry on while the event runs is what keeps the timer, because ProcessTimers
    // drops those still expired afterwards. With a period of 5000, handling at 12000 sets the next
    // expiry to 17000.
    timer->OnExpired.Add(
        [timeMs](const Ref<SchedulingTimer>& expired) { expired->ExpiryTime = GetExpiryTime(timeMs); });
    return timer;
}

void SchedulingService::ProcessTimers() {
    // Handlers may activate, expire or clear timers, which leads back here. The nested call
    // returns at once, and the outer pass takes the changed list into account when it restarts the
    // waiter.
    if (std::exchange(m_processingTimers, true)) return;
    const int64_t currentTime = Now();
    m_waiter.Clear();
    // Handlers can change m_activeTimers, which would invalidate a loop over it. The copy also
    // tells timers that were there at the start from those added during the pass.
    const auto timers = m_activeTimers;
    // A failing handler is logged under its timer's key and the others still run. An exception
    // leaving this loop would keep m_processingTimers set and block every later pass.
    for (const auto& timer : timers) CatchAndLog(timer->TimerKey, [&] { timer->Update(currentTime); });
    // A timer that a handler has just activated stays, even if it is due: it has not fired yet.
    std::erase_if(m_activeTimers,
                  [&](const auto& timer) { return timer->IsExpired(currentTime) && Contains(timers, timer); });
    m_processingTimers = false;
    StartWaiter();
}

void SchedulingService::StartWaiter() {
    if (m_activeTimers.empty()) return;
    // Brings the earliest expiry to the front, where the wait below reads it.
    StableSort(m_activeTimers,
               [](const auto& left, const auto& right) { return Compare(left->ExpiryTime, right->ExpiryTime); });
    // Turns the remaining milliseconds into a point in monotonic seconds: an expiry 1500 ms ahead
    // ends the wait 1.5 seconds from now. An overdue timer gives a point in the past, so the next
    // frame processes it.
    m_waitEnd =
        Clock::Monotonic() + static_cast<double>(WrappingSubtract(m_activeTimers.front()->ExpiryTime, Now())) / 1000;
    m_waiter.Add(m_services->GetProvider<IApplicationManager>()->OnUpdate, Bind(this, &SchedulingService::OnFrame));
}

void SchedulingService::OnFrame() {
    if (Clock::Monotonic() >= m_waitEnd) ProcessTimers();
}

}  // namespace Brask
