#pragma once

#include "boot/flow/boot_step.h"

namespace Brask {

/// Refreshes the SDK's age rules, and asks for the player's age if that is needed. The age screen moves the flow on.
class CoppaSetupBootState final : public BootStep {
public:
    using BootStep::BootStep;

private:
    void OnEnter() override;
    void RulesRefreshed();
};

/// Lets a signed-in player through, and sends any other into the sign-in menus.
class CheckAuthenticationState final : public BootStep {
public:
    using BootStep::BootStep;

private:
    void OnEnter() override;
    void OnLeave() override;
    void OnAuthServiceReady(bool isReady);
    void EnterLoginFlow();
    void HideAuthLoadingScreen();
};

/// Shows one of the sign-in menus. Its provider moves the flow on.
class BootflowLoginUIState final : public BootStep {
public:
    BootflowLoginUIState(BootflowState& parent, String panelId, String providerClass);

private:
    void OnEnter() override { ShowPanel(m_panelId, m_providerClass); }
    bool OnEvent(const Ref<StateEvent>& stateEvent) override;

    String m_panelId;
    String m_providerClass;
};

}  // namespace Brask
