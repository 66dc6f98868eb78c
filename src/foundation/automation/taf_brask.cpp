/*
 * Keeps the game's automation handlers and loading predicates, and passes the game's answers on to
 * the test's exchange. Handlers and exchange share one locked registry and may come in either
 * order: a handler added later is registered at once, and installing an exchange registers the
 * handlers kept so far. The respond operations all go through `AutomationExchange::Respond`, which
 * drops the answer while there is no exchange. The loading wait ties the parts together: it polls
 * the predicates and restarts its timeout while one of them reports loading.
 */
#include "foundation/automation/taf_brask.h"

#include <mutex>

#include "core/clock.h"
#include "core/containers.h"
#include "core/global.h"
#include "foundation/service_context.h"

namespace Brask {
namespace {

std::vector<LoadingPredicates::Listener>& Predicates() {
    return Global<std::vector<LoadingPredicates::Listener>, TAFBrask>::Get();
}

String& PreviousNavState() {
    return Global<String, TAFBrask::Timeout>::Get();
}

/// A handler that a point holds, with the listener it wraps, so that naming the listener again removes it.
struct HandlerEntry {
    const void* Point;
    // A bare pointer, so the text must outlive the entry; the points of `TAFBrask` pass string
    // literals.
    const char* Name;
    std::shared_ptr<const void> Listener;
    Detail::ListenersEqual Equal;
    AutomationHandler Handler;
};

struct PointRegistry {
    std::recursive_mutex Lock;  // the before-test callback adds handlers from the test thread
    std::vector<HandlerEntry> Entries;
    std::optional<AutomationExchange> Exchange;
};

PointRegistry& Registry() {
    return Global<PointRegistry, AutomationExchange>::Get();
}

}  // namespace

namespace Detail {

void AddAutomationHandler(const void* point, const char* name, std::shared_ptr<const void> listener,
                          ListenersEqual equal, AutomationHandler handler) {
    auto& registry = Registry();
    std::scoped_lock lock(registry.Lock);
    // The handler is copied rather than moved, because the registration below still needs it.
    registry.Entries.push_back({point, name, std::move(listener), equal, handler});
    if (registry.Exchange) registry.Exchange->Register(name, handler);
}

void RemoveAutomationHandler(const void* point, const void* listener) {
    auto& registry = Registry();
    std::scoped_lock lock(registry.Lock);
    auto& entries = registry.Entries;
    const auto entry = std::ranges::find_if(entries, [&](const HandlerEntry& kept) {
        // The point has to match first: `Equal` casts both listeners to that point's own listener
        // type, so it must not see a listener of another point.
        return kept.Point == point && kept.Equal(kept.Listener.get(), listener);
    });
    if (entry == entries.end()) return;
    // Copied before the erase, which invalidates `entry`, while the exchange still needs the name
    // and the handler.
    const HandlerEntry removed = *entry;
    entries.erase(entry);
    if (registry.Exchange) registry.Exchange->Unregister(removed.Name, removed.Handler);
}

}  // namespace Detail

void AutomationExchange::Install(AutomationExchange exchange) {
    auto& registry = Registry();
    std::scoped_lock lock(registry.Lock);
    registry.Exchange = std::move(exchange);
    for (const auto& entry : registry.Entries) registry.Exchange->Register(entry.Name, entry.Handler);
}

bool AutomationExchange::IsInstalled() {
    auto& registry = Registry();
    std::scoped_lock lock(registry.Lock);
    return registry.Exchange.has_value();
}

void AutomationExchange::Respond(const String& name, Values args) {
    auto& registry = Registry();
    std::function<void(const String&, Values)> respond;
    {
        std::scoped_lock lock(registry.Lock);
        if (!registry.Exchange) return;
        // Copied under the lock and called outside it, so that a slow answer does not keep other
        // threads from the registry, and a newly installed exchange cannot destroy the function
        // while it runs.
        respond = registry.Exchange->Answer;
    }
    respond(name, std::move(args));
}

void LoadingPredicates::Add(Listener predicate) const {
    Predicates().push_back(std::move(predicate));
}

void LoadingPredicates::Remove(const Listener& predicate) const {
    RemoveFirst(Predicates(), predicate);
}

Action LoadingPredicates::Subscribe(Listener predicate) const {
    Add(predicate);
    // Needs no `this`: the class has no state and works on one shared list, so the static instance
    // removes what any other instance added.
    return [predicate] { TAFBrask::IsLoadingInProgress.Remove(predicate); };
}

bool TAFBrask::IsLoadingInProgressGame() {
    // Stops at the first predicate that answers true, and is false with none. The vector is walked
    // in place, so a predicate must not add or remove predicates while it is asked.
    return std::ranges::any_of(Predicates(), [](const auto& isLoading) { return isLoading(); });
}

void TAFBrask::Timeout::UpdateTimer() {
    m_endTime = Clock::UtcNow() + m_duration;
}

bool TAFBrask::Timeout::IsTimerFinished() {
    // Even a period of zero therefore takes two checks: the first sets the end time, the second
    // finds it reached.
    if (m_endTime == DateTime::MinValue()) {
        UpdateTimer();
        return false;
    }
    return Clock::UtcNow() >= m_endTime;
}

bool TAFBrask::TAFWaitUntilLoadingCompleted(Timeout& timeout) {
    if (IsLoadingInProgressGame()) {
        // Each round that still sees loading moves the end time. With a period of 2 seconds and
        // loading last seen at second 10, the wait ends at second 12; if loading shows again at
        // second 11, it ends at 13.
        timeout.UpdateTimer();
        return false;
    }
    return timeout.IsTimerFinished();
}

void TAFBrask::BeforeTestStarted() {
    PreviousNavState() = "";
    // Offered once however many tests run.
    OnWaitUntilLoadingCompleted.Remove(&TAFWaitUntilLoadingCompleted);
    // This point answers with `Answer::Empty`, so the test is told as soon as the function returns
    // true, with no respond operation involved.
    OnWaitUntilLoadingCompleted.Add(&TAFWaitUntilLoadingCompleted);
}

void TAFBrask::RespondGameEvent(GameEvent gameEvent) {
    AutomationExchange::Respond(MsgGameEvent, {gameEvent});
}

void TAFBrask::RespondLoginAsOrCreateNewDialog(bool userExisted) {
    AutomationExchange::Respond(MsgLoginAs, {userExisted});
}

void TAFBrask::RespondNavStateEnter(const String& statePath) {
    // Recorded whether or not an exchange is installed, so `PreviousNavStateName` is right even
    // when the report goes nowhere.
    if (PreviousNavState() != statePath) PreviousNavState() = statePath;
    AutomationExchange::Respond(MsgNavStateEnter, {statePath});
}

void TAFBrask::RespondIsPanelRequestActive(bool isActive) {
    AutomationExchange::Respond(MsgPanelRequestIsActive, {isActive});
}

// Leaves the recorded state alone; only `RespondNavStateEnter` changes it to a new path.
void TAFBrask::RespondCurrentNavState(const String& statePath) {
    AutomationExchange::Respond(MsgCurrentNavState, {statePath});
}

void TAFBrask::RespondPanelLoaded(const String& panelId) {
    AutomationExchange::Respond(MsgPanelLoaded, {panelId});
}

void TAFBrask::RespondPanelUnloaded(const String& panelId) {
    AutomationExchange::Respond(MsgPanelUnloaded, {panelId});
}

void TAFBrask::RespondSkipVideo() {
    AutomationExchange::Respond(MsgSkipVideo, {});
}

void TAFBrask::RespondGetServiceContext(IServiceContext& services) {
    AutomationExchange::Respond(MsgGetServiceContext, {Value::From(services)});
}

void TAFBrask::RespondAllianceExistsInList(bool exists) {
    AutomationExchange::Respond(MsgAllianceExistsInList, {exists});
}

void TAFBrask::RespondGetAllianceLeaderIdInList(const String& leaderId) {
    AutomationExchange::Respond(MsgGetAllianceLeaderIdInList, {leaderId});
}

void TAFBrask::RespondGetAllianceListPageCount(int32_t pageCount) {
    AutomationExchange::Respond(MsgGetAllianceListPageCount, {pageCount});
}

void TAFBrask::RespondWaitUntilAllianceListReady() {
    AutomationExchange::Respond(MsgWaitUntilAllianceListReady, {});
}

void TAFBrask::RespondWaitUntilFakeFleetArrives() {
    AutomationExchange::Respond(MsgWaitUntilFakeFleetArrives, {});
}

void TAFBrask::RespondWaitUntilSectorIsReady() {
    AutomationExchange::Respond(MsgWaitUntilSectorIsReady, {});
}

void TAFBrask::RespondConflictMailExists(bool exists) {
    AutomationExchange::Respond(MsgConflictMailExists, {exists});
}

// The point for this command leaves the answer to its handler: one that returns true without
// calling this ends the command with no answer from the point.
void TAFBrask::RespondAndroidBackButtonClicked() {
    AutomationExchange::Respond(MsgClickAndroidBackButton, {});
}

// Refers to the shared string itself, so a caller that compares states over time must take a copy.
const String& TAFBrask::PreviousNavStateName() {
    return PreviousNavState();
}

}  // namespace Brask
