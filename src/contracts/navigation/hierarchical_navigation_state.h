#pragma once

#include "contracts/navigation/i_navigation_service.h"
#include "states/stately/stately_state.h"

namespace Brask {

/// A state behaviour that can reach the game's services.
class BraskStatelyBehaviour : public StatelyBehaviour {
public:
    IServiceContext& Services() const;
};

/// The base of the game's screen states. While entered, it is on the navigation service's stack and is offered errors
/// and events. `OnLeave` runs only after an `OnEnter`.
class HierarchicalNavigationState : public BraskStatelyBehaviour {
public:
    void OnStateEnter() override;
    void OnStateUpdate(float deltaTime) override { OnUpdate(deltaTime); }
    void OnStateLeave() override;

    virtual bool OnError(const Ref<ErrorInfo>& /*info*/) { return false; }
    virtual bool OnEvent(const Ref<Navigation::StateEvent>& /*evt*/) { return false; }

    /// Queues a navigation request.
    void DoTransition(String transition);

    /// The `T` of the nearest enclosing machine that carries one.
    template <class T>
    Ref<T> GetParentOfType() const {
        for (const auto& machine : StatelyUtils::GetParents(GetState())) {
            if (auto match = machine->template GetBehaviour<T>()) return match;
        }
        return nullptr;
    }

protected:
    virtual void OnEnter() {}
    virtual void OnUpdate(float /*deltaTime*/) {}
    virtual void OnLeave() {}

    bool IsEntered() const { return m_isEntered; }

    WeakRef<INavigationService> m_braskNavigationManager;

private:
    bool m_isEntered = false;
};

}  // namespace Brask
