/*
 * Stays in the state for SecondsToWait of real time, then fires Trigger once.
 */
#include "navigation/wait_nav_state.h"

#include "engine/scene/time.h"

namespace Brask {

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
    // Cleared before the transition, so further updates can't fire Trigger again until the state
    // is entered anew.
    m_entered = false;
    DoTransition(Trigger);
}

}  // namespace Brask
