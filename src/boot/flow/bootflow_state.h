#pragma once

#include "core/routine.h"
#include "engine/scene/scene_object.h"
#include "states/state.h"

namespace Brask {

namespace Engine {
class SceneOperation;
}

class ErrorInfo;

namespace BootflowStateConstants {
inline constexpr const char* UI_SETUP_ERROR = "txt_err_uisetup";
inline constexpr const char* AUTH_SERVICE_ERROR = "txt_error_auth_service";
inline constexpr const char* UI_ROOT_SCENE = "UIRoot";
inline constexpr const char* BOOT_UI_SCENE = "BootflowUI";
}  // namespace BootflowStateConstants

namespace BootflowStateUtils {
/// Null when the scene is not loaded.
Ref<Engine::SceneOperation> UnloadBootflowUIScene();
}  // namespace BootflowStateUtils

/// Carries the client from its start to the first game screen, through one child state for each step:
///
///     boot UI, requirements, first-run notice, configuration, age, terms, (sign-in), content, texts, styles, game UI
///
/// No step retries by itself. An error shows one box, whose button tears everything down and starts again.
class BootflowState final : public HierarchicalState<State> {
public:
    static constexpr const char* RETRY_BTN = "txt_btn_retry";
    static constexpr const char* ERROR_BOOT = "txt_initial_setup";

    /// The root object of the boot UI's scene, while that is loaded.
    static WeakRef<Engine::SceneObject>& BootflowUIRoot();

    explicit BootflowState(State& parent);

    /// Takes a step's transition: after a pending logout has ended, and by way of the sign-in if the player asked for
    /// it.
    void Advance(const String& transitionName);
    /// `title` is a text id; `message` is translated already. Nothing happens while a box is showing.
    void ShowErrorPopup(const String& title, const String& message);
    /// Sends the error to telemetry and to the client log.
    void Report(const Ref<ErrorInfo>& info);
    void Retry();
    void ResetPopup() { m_currentPopup.reset(); }

private:
    template <class Step>
    Ref<Step> AddStep(std::string_view transition);
    void OnEnter() override;
    void OnLeave() override;
    bool OnEvent(const Ref<StateEvent>& stateEvent) override;
    void DivertThroughLogin(const String& transitionName);
    void DisableLogoutAfterAuthenticationIfNeeded();
    void OnKeymarkUpdate();
    /// Turns the sign-in on for a player who is signed out, and the sign-out for one who is signed in and may.
    void ShowSignInStatus();
    void BootflowLoginPressed();
    void BootflowLogoutPressed();
    void SetActionValid(std::string_view action, bool isValid);

    std::optional<int> m_currentPopup;
    bool m_interruptBootflowForLogin = false;
    bool m_waitingLogout = false;
    /// Held back until the logout has ended.
    String m_nextTransition;
    bool m_canLogout = true;
    Subscriptions m_whileEntered;
};

}  // namespace Brask
