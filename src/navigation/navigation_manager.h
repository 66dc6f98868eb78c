#pragma once

#include <deque>

#include "contracts/navigation/i_navigation_service.h"
#include "states/stately/stately_manager.h"

namespace Brask {

/// Steps any number of graphs and feeds them navigation requests.
class NavigationManager : public virtual INavigationManager {
public:
    /// Starts the graph.
    Ref<StatelyManager> AddNavspace(String navspaceId, const Ref<StatelyStateMachine>& layerStateMachine,
                                    int eventPriority, const Ref<StatelyContext>& context);
    /// In ascending priority.
    const std::vector<Ref<Navspace>>& Navspaces() const { return m_navspaces; }
    void Update(float deltaTime);

    bool HandleNavigationRequest(String transitionName) override;
    bool HandleNavigationRequest(const Ref<NavigationRequest>& request) override;
    bool DispatchStateEvent(int eventId, const Values& eventParameters = {}) override;
    Ref<Navspace> GetNavspace(std::string_view navspaceId) const override;
    Ref<StatelyState> GetCurrentState(std::string_view navspaceId) const override;

    bool CanStatelyHandleTransition(const StatelyTransitionRequest& request) const;
    void InvokeLayerStateChanged(const String& navspaceId, const Ref<StatelyState>& previousState,
                                 const Ref<StatelyState>& newState);
    /// The path of each navspace's active state, one to a line.
    String GetStatelyInfo() const;

protected:
    virtual void ProcessNavigationRequest(const NavigationRequest& request);
    /// Leaves every state of every graph, and forgets the graphs and the waiting requests.
    void RemoveNavspaces();

private:
    void ProcessRequestQueue();

    std::vector<Ref<Navspace>> m_navspaces;
    std::deque<Ref<NavigationRequest>> m_requestQueue;
    /// For a debugger's eyes: nothing reads it.
    Ref<NavigationRequest> m_lastProcessedRequest;
};

}  // namespace Brask
