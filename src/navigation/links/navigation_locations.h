#pragma once

#include "flow/flow.h"
#include "states/stately/stately_state.h"

namespace Brask {

class INavigationService;

/// One entry of a goto link: a state to reach, data for the way there, or both.
struct GotoData {
    String StateName = "";
    Map<String, String> Data;
};

/// One transition on the way to an entry's state.
struct TransitionData {
    Brask::GotoData GotoData;
    String TransitionName;
    String SourceState;
    String DestState;
};

/// Turns the entries that follow its name in a link into steps.
class IGotoNavLocation : public virtual Object {
public:
    virtual Ref<IStep> GetStep(std::span<const GotoData> data) = 0;
};

/// Plans the shortest chain of authored transitions to each named state.
class NavigationLocationBase : public IGotoNavLocation {
public:
    static constexpr const char* GOTO_STEP_DELAY = "delay";
    static constexpr const char* GOTO_STEP_FRAME_DELAY = "frameDelay";
    static constexpr const char* GOTO_STEP_TAB_MODEL = "tab_model";
    static constexpr const char* GOTO_STEP_TAB = "tab";
    static constexpr const char* GOTO_STEP_MOVE_TO_X = "moveTo_X";
    static constexpr const char* GOTO_STEP_MOVE_TO_Y = "moveTo_Y";

    /// Breadth first; inherited transitions count only for the first step. Empty when `start` has the name, or when no
    /// chain leads there.
    static std::vector<StateTransition> FindShortestPath(const Ref<StatelyState>& start, std::string_view endName);
    /// Follows the default states down.
    static Ref<StatelyState> GetLeafState(Ref<StatelyState> state);

    NavigationLocationBase(IServiceContext& services, String navspaceId);

    Ref<IStep> GetTransitionsStep(Ref<StatelyState> startingState, std::span<const GotoData> gotoData);

protected:
    /// By default it requests the transition and waits for its target. Locations override it for transitions that
    /// need a selection instead.
    virtual void AddTransition(Flow& flow, const TransitionData& transition);

    IServiceContext& Services() const;
    Ref<INavigationService> Navigation() const;
    Ref<StatelyState> CurrentState() const;

    const String m_navspaceId;

private:
    /// Adds the step of a delay, tab or camera entry, and tells how many entries it took.
    size_t AddCustomStep(Flow& flow, std::span<const GotoData> entries) const;

    WeakRef<IServiceContext> m_services;
};

/// The locations by the names that links use: "base", "galaxy", "global", "offers" and "sector".
Map<String, Ref<IGotoNavLocation>> CreateNavigationLocations(IServiceContext& services);

}  // namespace Brask
