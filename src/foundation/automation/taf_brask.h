#pragma once

#include "core/date_time.h"
#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

/// Where the game offers the test automation a handler for one command. The automation exchange is not wired in this
/// configuration, so a handler is accepted and never kept.
template <class... Args>
struct AutomationPoint {
    using Listener = Delegate<bool(Args...)>;

    void Add(const Listener&) const {}
    void Remove(const Listener&) const {}
    Action Subscribe(const Listener&) const { return nullptr; }
};

/// The predicates that tell whether some part of the game is still loading. Main thread only.
class LoadingPredicates {
public:
    using Listener = Delegate<bool()>;

    void Add(Listener predicate) const;
    /// Removes the first equal one, if there is one.
    void Remove(const Listener& predicate) const;
    Action Subscribe(Listener predicate) const;
};

class IServiceContext;

/// What a test can wait for with the automation.
BRASK_ENUM(GameEvent, LoginReady, GalaxyView, UnitAdded, BaseView);

/// The game's side of the test automation adapter.
class TAFBrask {
public:
    class ScrollData;

    /// A quiet period that a test hands to a game-side wait.
    class Timeout {
    public:
        explicit Timeout(TimeSpan duration) : m_duration(duration) {}

        /// Starts the period again from now.
        void UpdateTimer();
        /// The first check starts the period and says no.
        bool IsTimerFinished();

    private:
        TimeSpan m_duration;
        DateTime m_endTime = DateTime::MinValue();  // not started: no real end time is this
    };

    TAFBrask() = delete;

    /// Live in every build: the player base keeps its loading screen up while one of these answers true.
    static constexpr LoadingPredicates IsLoadingInProgress{};
    static bool IsLoadingInProgressGame();

    static constexpr AutomationPoint<const String&> OnClickButton{};
    static constexpr AutomationPoint<const String&, const String&, ScrollData&> OnScroll{};
    static constexpr AutomationPoint<Timeout&> OnWaitUntilLoadingCompleted{};
    static constexpr AutomationPoint<const String&, const String&> OnLoginAsOrCreateNewDialog{};
    static constexpr AutomationPoint<const String&> OnQueryIsPanelRequestActive{};
    static constexpr AutomationPoint<> OnQueryCurrentNavState{};
    static constexpr AutomationPoint<const String&> OnTapSelectableEntry{};
    static constexpr AutomationPoint<> OnClickAndroidBackButton{};
    static constexpr AutomationPoint<> OnTapDeselect{};
    static constexpr AutomationPoint<const String&> OnSelectSector{};
    static constexpr AutomationPoint<> OnSkipVideo{};
    static constexpr AutomationPoint<> OnDeselectSector{};
    static constexpr AutomationPoint<> OnGetServiceContext{};
    static constexpr AutomationPoint<const String&> OnAllianceExistsInList{};
    static constexpr AutomationPoint<const String&> OnGetAllianceLeaderIdInList{};
    static constexpr AutomationPoint<> OnGetAllianceListPageCount{};
    static constexpr AutomationPoint<> OnWaitUntilAllianceListReady{};
    static constexpr AutomationPoint<int, Timeout&> OnWaitUntilFakeFleetArrives{};
    static constexpr AutomationPoint<> OnWaitUntilSectorIsReady{};
    static constexpr AutomationPoint<> OnConflictMailExists{};

    /// True once no predicate has reported loading for one whole period of the timeout; false to be offered again.
    static bool TAFWaitUntilLoadingCompleted(Timeout& timeout);
    /// Before each test that is not self-sufficient.
    static void BeforeTestStarted();

    // Reports to the test side. Like the points above they lead nowhere in this configuration, and only the back
    // button's is called; the navigation state's keeps the name for a wiring of the exchange to send.
    static void RespondGameEvent(GameEvent) {}
    static void RespondLoginAsOrCreateNewDialog(bool /*userExisted*/) {}
    static void RespondNavStateEnter(const String& stateName);
    static void RespondIsPanelRequestActive(bool) {}
    static void RespondCurrentNavState(const String&) {}
    static void RespondPanelLoaded(const String& /*panelId*/) {}
    static void RespondPanelUnloaded(const String& /*panelId*/) {}
    static void RespondSkipVideo() {}
    static void RespondGetServiceContext(IServiceContext&) {}
    static void RespondAllianceExistsInList(bool) {}
    static void RespondGetAllianceLeaderIdInList(const String&) {}
    static void RespondGetAllianceListPageCount(int) {}
    static void RespondWaitUntilAllianceListReady() {}
    static void RespondWaitUntilFakeFleetArrives() {}
    static void RespondWaitUntilSectorIsReady() {}
    static void RespondConflictMailExists(bool) {}
    static void RespondAndroidBackButtonClicked() {}

    /// The navigation state that was entered last, as reported.
    static const String& PreviousNavStateName();
};

}  // namespace Brask
