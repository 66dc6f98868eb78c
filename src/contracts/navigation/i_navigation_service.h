#pragma once

#include "core/delegate.h"
#include "core/fields.h"

namespace Brask {

class ErrorInfo;
class HierarchicalNavigationState;
class IServiceContext;
class PropertyBlock;
class StatelyManager;
class StatelyState;
class StatelyStateMachine;

namespace BraskNavigationConstants {
inline constexpr const char* BASE_NAVSPACE_ID = "base";
inline constexpr const char* GLOBALLY_ACCESSIBLE_NAVSPACE_ID = "global";
inline constexpr const char* WIPES_NAVSPACE_ID = "wipes";
/// The UI action whose first parameter is a `NavigationRequest`.
inline constexpr const char* NAVIGATION_ACTION = "nav";
}  // namespace BraskNavigationConstants

BRASK_ENUM(NavigationStateEventId, BackButtonPressed);

class NavigationRequest final : public Object {
public:
    static void Describe(Fields<NavigationRequest>& fields);

    NavigationRequest() = default;
    explicit NavigationRequest(String transitionName) : TransitionName(std::move(transitionName)) {}

    String TransitionName;
};

namespace Navigation {

/// The base of events that are sent to the stack of navigation states.
class StateEvent : public virtual Object {
public:
    String Data;
};

}  // namespace Navigation

/// One running graph.
class Navspace final : public Object {
public:
    Ref<StatelyState> GetCurrentState() const;
    Ref<StatelyStateMachine> GetRootState() const;

    String ID;
    int EventPriority = 0;
    Ref<StatelyManager> Manager;
    Ref<StatelyState> LastActiveState;
};

/// Runs the screen graphs. Requests wait in a queue; one is taken each frame while no graph is moving, and goes to
/// every graph that knows its name. A request that none knows is logged as an error and then dropped, unless it only
/// asks for a state that a graph is in already.
class INavigationManager : public virtual Object {
public:
    /// The navspace's id, its previous state and its new one; either state may be null.
    using NavigationStateChanged = Event<const String&, const Ref<StatelyState>&, const Ref<StatelyState>&>;
    NavigationStateChanged NavspaceStateChanged;
    /// A request that no graph could take, with the error that was logged: its name and the states it met.
    Event<const String&> RequestUnanswered;

    virtual bool HandleNavigationRequest(String transitionName) = 0;
    virtual bool HandleNavigationRequest(const Ref<NavigationRequest>& request) = 0;
    /// Offers an event to each navspace's active state, highest priority first.
    virtual bool DispatchStateEvent(int eventId, const Values& eventParameters = {}) = 0;
    /// Both give null for an unknown id.
    virtual Ref<Navspace> GetNavspace(std::string_view navspaceId) const = 0;
    virtual Ref<StatelyState> GetCurrentState(std::string_view navspaceId) const = 0;
};

/// The game's three graphs. It is registered from the end of the boot flow until its scene is unloaded.
class INavigationService : public virtual INavigationManager {
public:
    // Where links plan their paths from.
    virtual Ref<StatelyState> GetDefaultBaseState() const = 0;
    virtual Ref<StatelyState> GetDefaultSectorState() const = 0;
    virtual Ref<StatelyState> GetDefaultGalaxyState() const = 0;

    virtual void RegisterWithServices(IServiceContext& serviceContext) = 0;

    // Both ask the entered navigation states, the newest first, until one answers true.
    virtual bool OnError(const Ref<ErrorInfo>& info) = 0;
    virtual bool TriggerHierarchicalStateEvent(const Ref<Navigation::StateEvent>& evt) = 0;

    /// In order of entering.
    virtual const std::vector<Ref<HierarchicalNavigationState>>& HierarchichalStateStack() const = 0;
    /// The earliest entered state that is a `T`.
    template <class T>
    Ref<T> GetActiveNavigationState() const {
        for (const auto& state : HierarchichalStateStack()) {
            if (auto match = state.template As<T>()) return match;
        }
        return nullptr;
    }

    /// Set what a destination expects here, then request the transition. Properties stay until they are cleared.
    virtual const Ref<Brask::PropertyBlock>& PropertyBlock() const = 0;
};

/// The scene component of the UI's root scene that carries the navigation service and its graphs.
class INavigationHost : public virtual Object {
public:
    /// Registers the navigation service and starts its graphs; a second call does nothing.
    virtual void RegisterWithServices(IServiceContext& serviceContext) = 0;
};

}  // namespace Brask
