#pragma once

#include "components/forward.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "core/routine.h"

namespace Brask {

/// Logs the player in to the game server, and sends a known player into the game and a new one to the first session or
/// to profile creation.
class LoginCheckState final : public HierarchicalNavigationState {
public:
    static constexpr const char* PLAYER_ENDPOINT = "/player/login/kivo";

    bool OnEvent(const Ref<Navigation::StateEvent>&) override { return true; }

private:
    void OnEnter() override;
    void OnLeave() override;
    void ResolveWithNoConflict();
    void OnAnswer(const Ref<LoginResponseData>&);
    void OnUserNotExists();
    void OnTermsNotActive(const Ref<LoginResponseData>& answer);
    void OnLoginSuccess();
    void OnLoginError();
    /// A login that the network layer dropped for maintenance fails before the graph has moved to the maintenance
    /// screen; once the graph has had its frames to move, the error of a state that was left says nothing.
    static Routine ReportErrorUnlessLeft(WeakRef<LoginCheckState> state);
    void HandleNewAccountStateProgression(const String& stateToTransitionTo);
    void HideLoadingScreen();

    /// The popup about the terms of service decides whether this login goes on.
    bool m_isUpToPopup = false;
    Subscriptions m_whileEntered;
};

}  // namespace Brask
