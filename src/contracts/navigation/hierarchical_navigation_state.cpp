/*
 * Pairs the enter and leave hooks through an entered flag, and passes transition requests to the
 * navigation service found on entry.
 */
#include "contracts/navigation/hierarchical_navigation_state.h"

#include "foundation/service_context.h"

namespace Brask {

IServiceContext& BraskStatelyBehaviour::Services() const {
    return *Context()->Services.Lock();
}

void HierarchicalNavigationState::OnStateEnter() {
    // Fetched before OnEnter runs, so an override can already call DoTransition.
    m_braskNavigationManager = Services().GetProvider<INavigationService>();
    m_isEntered = true;
    OnEnter();
}

void HierarchicalNavigationState::OnStateLeave() {
    // Clears the flag first, so a repeated leave does nothing and IsEntered is already false
    // inside OnLeave.
    if (std::exchange(m_isEntered, false)) OnLeave();
}

void HierarchicalNavigationState::DoTransition(String transition) {
    m_braskNavigationManager->HandleNavigationRequest(std::move(transition));
}

}  // namespace Brask
