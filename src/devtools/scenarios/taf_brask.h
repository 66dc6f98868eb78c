#pragma once

#include "core/delegate.h"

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

/// The game's side of the test automation adapter.
class TAFBrask {
public:
    class Timeout;
    class ScrollData;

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

    /// The one report to the test side that this configuration calls; like the points above, it leads nowhere.
    static void RespondAndroidBackButtonClicked() {}
};

}  // namespace Brask
