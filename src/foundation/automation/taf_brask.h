#pragma once

// The game's side of the test automation adapter. Screens, states and services offer handlers for the adapter's
// commands at its points, and report answers and events through its respond operations; the test side waits for them
// (`src/automation/taf_brask.h`).
//
//     m_subscriptions.Add(TAFBrask::OnSelectSector, Bind(this, &GalaxyMapActiveNavState::TAFSelectSector));
//
//     bool GalaxyMapActiveNavState::TAFSelectSector(const String& sectorName) {
//         if (!IsReady()) return false;               // offered again on the next frame
//         SelectSector(sectorName);
//         return true;                                // the point answers "SelectSector" with the name
//     }
//
//     TAFBrask::RespondPanelLoaded(panel->GetStringId());   // a wait for that panel ends
//
// A point keeps its handlers in every build; they reach the test only once the framework has installed its exchange
// (`AutomationExchange::Install`), which a build without the framework never does. Points, handlers and respond
// operations belong to the game thread. The loading-in-progress registry is live in every build and session: the
// player base keeps its loading screen up while one of its predicates answers true.

#include <functional>
#include <memory>
#include <tuple>

#include "core/date_time.h"
#include "core/delegate.h"
#include "core/enum.h"
#include "core/error.h"
#include "core/object.h"
#include "core/string.h"
#include "core/value.h"

namespace Brask {

/// A game-side handler of one command: the command's arguments in, whether it was handled out.
using AutomationHandler = Delegate<bool(const Values& args)>;

/// What the test automation's exchange offers the game. Until it is installed the points keep their handlers to
/// themselves and the respond operations go nowhere.
struct AutomationExchange {
    std::function<void(const String& name, const AutomationHandler& handler)> Register;
    std::function<void(const String& name, const AutomationHandler& handler)> Unregister;
    /// Answers the test under the name; the exchange ignores it while no test runs.
    std::function<void(const String& name, Values args)> Answer;

    /// Registers every handler that the points hold already, and those added later.
    static void Install(AutomationExchange exchange);
    static bool IsInstalled();
    /// Through the installed exchange, if there is one.
    static void Respond(const String& name, Values args);
};

/// How a point answers a command that one of its handlers has handled.
enum class AutomationAnswer {
    /// With the command's first argument, by which the test side filters (a path, a name).
    Key,
    /// With no argument.
    Empty,
    /// The handler answers itself, through a respond operation, with the value that the command asks.
    ByHandler,
};

namespace Detail {
using ListenersEqual = bool (*)(const void* kept, const void* named);
/// Keeps `listener` (of the point's own type) with the handler that wraps it, and registers the handler.
void AddAutomationHandler(const void* point, const char* name, std::shared_ptr<const void> listener,
                          ListenersEqual equal, AutomationHandler handler);
/// Unregisters and forgets the first handler of the point whose listener equals `listener`.
void RemoveAutomationHandler(const void* point, const void* listener);

template <class Arg>
decltype(auto) AutomationArgument(const Values& args, size_t index) {
    using T = std::remove_cvref_t<Arg>;
    const Value& value = args.at(index);
    if constexpr (std::is_same_v<T, String> || std::is_arithmetic_v<T>) {
        return value.As<T>();
    } else {
        Ref<T> object = value.AsObject<T>();
        if (!object) throw InvalidCastError("The automation command carries no " + std::string(typeid(T).name()));
        return object;  // kept for the call; the handler takes the object itself
    }
}
template <class T>
decltype(auto) Unwrap(T&& value) {
    if constexpr (IsRef<std::remove_cvref_t<T>>) {
        return *value;
    } else {
        return std::forward<T>(value);
    }
}
}  // namespace Detail

/// Where the game offers the test automation a handler for one command. A handler returns true when it has carried
/// the command out, false to be offered it again on the next frame.
template <class... Args>
struct AutomationPoint {
    using Listener = Delegate<bool(Args...)>;

    const char* Name;
    AutomationAnswer Answer = AutomationAnswer::ByHandler;

    void Add(const Listener& listener) const {
        const char* name = Name;
        const AutomationAnswer answer = Answer;
        AutomationHandler handler = [listener, name, answer](const Values& args) {
            if (!Call(listener, args, std::index_sequence_for<Args...>())) return false;
            if (answer == AutomationAnswer::Key) AutomationExchange::Respond(name, {args.at(0)});
            if (answer == AutomationAnswer::Empty) AutomationExchange::Respond(name, {});
            return true;
        };
        Detail::AddAutomationHandler(this, Name, std::make_shared<const Listener>(listener), &Equal,
                                     std::move(handler));
    }
    /// Removes the first equal one, if there is one.
    void Remove(const Listener& listener) const { Detail::RemoveAutomationHandler(this, &listener); }
    Action Subscribe(const Listener& listener) const {
        Add(listener);
        return [this, listener] { Remove(listener); };
    }

private:
    static bool Equal(const void* kept, const void* named) {
        return *static_cast<const Listener*>(kept) == *static_cast<const Listener*>(named);
    }
    template <size_t... I>
    static bool Call(const Listener& listener, const Values& args, std::index_sequence<I...>) {
        auto held = std::make_tuple(Detail::AutomationArgument<Args>(args, I)...);
        return listener(Detail::Unwrap(std::get<I>(held))...);
    }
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
    /// The state of one "Scroll" command, kept between the rounds in which the game offers it.
    class ScrollData final : public Object {
    public:
        /// True once the list has been scrolled to its top.
        bool IgnoreInitialScrollPosition = false;
        /// The scroll view and the list binder of the scrolled object, looked up on first use.
        Ref<Object> ScrollRect;
        Ref<Object> ListBinder;
    };

    /// A quiet period that a test hands to a game-side wait.
    class Timeout final : public Object {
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

    // The commands' names, as the test side sends them.
    static constexpr const char* MsgStartPerfMon = "StartPerfMon";
    static constexpr const char* MsgStopPerfMon = "StopPerfMon";
    static constexpr const char* MsgGameEvent = "GameEvent";
    static constexpr const char* MsgLoginAs = "LoginAsOrCreateNewDIalog";
    static constexpr const char* MsgCurrentNavState = "CurrentNavState";
    static constexpr const char* MsgNavStateEnter = "NavStateEnter";
    static constexpr const char* MsgPanelRequestIsActive = "PanelRequestIsActive";
    static constexpr const char* MsgPanelLoaded = "PanelLoaded";
    static constexpr const char* MsgPanelUnloaded = "PanelUnloaded";
    static constexpr const char* MsgTapSelectableEntry = "TapSelectableEntry";
    static constexpr const char* MsgTapDeselect = "TapDeselect";
    static constexpr const char* MsgGetServiceContext = "GetServiceContext";
    static constexpr const char* MsgClickButton = "ClickButton";
    static constexpr const char* MsgClickAndroidBackButton = "ClickAndroidBackButton";
    static constexpr const char* MsgAllianceExistsInList = "AllianceExistsInList";
    static constexpr const char* MsgGetAllianceLeaderIdInList = "GetAllianceLeaderIdInList";
    static constexpr const char* MsgWaitUntilAllianceListReady = "AllianceListReady";
    static constexpr const char* MsgWaitUntilLoadingCompleted = "WaitUntilLoadingCompleted";
    static constexpr const char* MsgWaitUntilFakeFleetArrives = "WaitUntilFakeFleetArrives";
    static constexpr const char* MsgWaitUntilSectorIsReady = "WaitUntilSectorIsReady";
    static constexpr const char* MsgScroll = "Scroll";
    static constexpr const char* MsgGetAllianceListPageCount = "GetAllianceListPageCount";
    static constexpr const char* MsgSelectSector = "SelectSector";
    static constexpr const char* MsgDeselectSector = "DeselectSector";
    static constexpr const char* MsgSkipVideo = "msgSkipVideo";
    static constexpr const char* MsgConflictMailExists = "msgConflictMailExists";

    /// The prefixes of test users' names: ordinary users, second users of a test, users of the first and the second
    /// faction.
    static constexpr const char* UsernamePrefix = "TAF";
    static constexpr const char* OtherUsernamePrefix = "TFX";
    static constexpr const char* DominionUsernamePrefix = "TFD";
    static constexpr const char* CommonwealthUsernamePrefix = "TFW";

    /// Live in every build: the player base keeps its loading screen up while one of these answers true.
    static constexpr LoadingPredicates IsLoadingInProgress{};
    static bool IsLoadingInProgressGame();

    using Answer = AutomationAnswer;
    static constexpr AutomationPoint<const String&> OnClickButton{MsgClickButton, Answer::Key};
    static constexpr AutomationPoint<const String&, const String&, ScrollData&> OnScroll{MsgScroll, Answer::Key};
    static constexpr AutomationPoint<Timeout&> OnWaitUntilLoadingCompleted{MsgWaitUntilLoadingCompleted, Answer::Empty};
    static constexpr AutomationPoint<const String&, const String&> OnLoginAsOrCreateNewDialog{MsgLoginAs};
    static constexpr AutomationPoint<const String&> OnQueryIsPanelRequestActive{MsgPanelRequestIsActive};
    static constexpr AutomationPoint<> OnQueryCurrentNavState{MsgCurrentNavState};
    static constexpr AutomationPoint<const String&> OnTapSelectableEntry{MsgTapSelectableEntry, Answer::Key};
    static constexpr AutomationPoint<> OnClickAndroidBackButton{MsgClickAndroidBackButton};
    static constexpr AutomationPoint<> OnTapDeselect{MsgTapDeselect, Answer::Empty};
    static constexpr AutomationPoint<const String&> OnSelectSector{MsgSelectSector, Answer::Key};
    static constexpr AutomationPoint<> OnSkipVideo{MsgSkipVideo};
    static constexpr AutomationPoint<> OnDeselectSector{MsgDeselectSector, Answer::Empty};
    static constexpr AutomationPoint<> OnGetServiceContext{MsgGetServiceContext};
    static constexpr AutomationPoint<const String&> OnAllianceExistsInList{MsgAllianceExistsInList};
    static constexpr AutomationPoint<const String&> OnGetAllianceLeaderIdInList{MsgGetAllianceLeaderIdInList};
    static constexpr AutomationPoint<> OnGetAllianceListPageCount{MsgGetAllianceListPageCount};
    static constexpr AutomationPoint<> OnWaitUntilAllianceListReady{MsgWaitUntilAllianceListReady};
    static constexpr AutomationPoint<int32_t, Timeout&> OnWaitUntilFakeFleetArrives{MsgWaitUntilFakeFleetArrives};
    static constexpr AutomationPoint<> OnWaitUntilSectorIsReady{MsgWaitUntilSectorIsReady};
    static constexpr AutomationPoint<> OnConflictMailExists{MsgConflictMailExists};

    /// True once no predicate has reported loading for one whole period of the timeout; false to be offered again.
    static bool TAFWaitUntilLoadingCompleted(Timeout& timeout);
    /// Before each test that is not self-sufficient: forgets the last state and offers the loading wait.
    static void BeforeTestStarted();

    // Reports to the test side, each under its command's name with its value as the one argument.
    static void RespondGameEvent(GameEvent gameEvent);
    static void RespondLoginAsOrCreateNewDialog(bool userExisted);
    /// Records the state's path (names joined by ">") and reports it.
    static void RespondNavStateEnter(const String& statePath);
    static void RespondIsPanelRequestActive(bool isActive);
    static void RespondCurrentNavState(const String& statePath);
    static void RespondPanelLoaded(const String& panelId);
    static void RespondPanelUnloaded(const String& panelId);
    static void RespondSkipVideo();
    static void RespondGetServiceContext(IServiceContext& services);
    static void RespondAllianceExistsInList(bool exists);
    static void RespondGetAllianceLeaderIdInList(const String& leaderId);
    static void RespondGetAllianceListPageCount(int32_t pageCount);
    static void RespondWaitUntilAllianceListReady();
    static void RespondWaitUntilFakeFleetArrives();
    static void RespondWaitUntilSectorIsReady();
    static void RespondConflictMailExists(bool exists);
    static void RespondAndroidBackButtonClicked();

    /// A state's path as the automation names it: the names from the root down, joined by ">".
    static String StatePathOf(std::string_view graphPath) { return Replace(graphPath, "/", ">"); }

    /// The navigation state that was entered last, as reported.
    static const String& PreviousNavStateName();
};

}  // namespace Brask
