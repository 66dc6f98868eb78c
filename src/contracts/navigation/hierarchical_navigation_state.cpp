#include "contracts/navigation/hierarchical_navigation_state.h"

#include "engine/scene/time.h"
#include "foundation/service_context.h"

namespace Brask {

IServiceContext& BraskStatelyBehaviour::Services() const {
    return *Context()->Services.Lock();
}

void HierarchicalNavigationState::OnStateEnter() {
    m_braskNavigationManager = Services().GetProvider<INavigationService>();
    m_isEntered = true;
    OnEnter();
}

void HierarchicalNavigationState::OnStateLeave() {
    if (std::exchange(m_isEntered, false)) OnLeave();
}

void HierarchicalNavigationState::DoTransition(String transition) {
    m_braskNavigationManager->HandleNavigationRequest(std::move(transition));
}

void WaitNavState::Describe(Fields<WaitNavState>& fields) {
    fields.Base<HierarchicalNavigationState>()
        .Add("SecondsToWait", &WaitNavState::SecondsToWait)
        .Add("Trigger", &WaitNavState::Trigger);
}

void WaitNavState::OnEnter() {
    m_entered = true;
    m_timeCompletedAt = Engine::Time::RealTime() + SecondsToWait;
}

void WaitNavState::OnUpdate(float) {
    if (!m_entered || Engine::Time::RealTime() <= m_timeCompletedAt) return;
    m_entered = false;
    DoTransition(Trigger);
}

}  // namespace Brask
