#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"

namespace Brask {

/// Requests a transition some real time after its state was entered.
class WaitNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<WaitNavState>& fields);

    float SecondsToWait = 0.5f;
    String Trigger;

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override { m_entered = false; }

    float m_timeCompletedAt = 0;
    bool m_entered = false;
};

}  // namespace Brask
