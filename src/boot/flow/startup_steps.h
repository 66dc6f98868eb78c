#pragma once

#include "boot/flow/boot_step.h"

namespace Brask {

class TesselBridge_NetworkConnectionHandle;

/// Loads the built-in scene of the boot screens, and registers its layers, panels and popups.
class LoadBootflowUiState final : public BootStep {
public:
    using BootStep::BootStep;

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    bool OnEvent(const Ref<StateEvent>& stateEvent) override;
    void InitializeBootflowUI();

    Ref<Engine::SceneOperation> m_bootflowUnloadOperation;
    Ref<Engine::SceneOperation> m_bootflowLoadOperation;
    bool m_isDone = false;
};

/// Makes sure that the disk has room and that the game server answers.
class ClientRequirementState final : public BootStep {
public:
    static constexpr const char* NETWORK_ERROR_MSG = "txt_connection_message_no_connection";
    static constexpr const char* NETWORK_FAILURE_MSG = BootflowStateConstants::AUTH_SERVICE_ERROR;
    static constexpr const char* DISK_SPACE_ERROR_MSG = "txt_diskspace_message_insufficient_space";
    static constexpr const char* HEALTH_URL = "health";

    using BootStep::BootStep;

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void CheckNetworkConnectivity();
    void NetworkConnectivityCallback(const Ref<TesselBridge_NetworkConnectionHandle>& connection);
    void TriggerError(std::string_view messageKey);

    bool m_awareOfError = false;
    bool m_hasMinimumRequiredSpace = false;
    /// The last answer, which may be from an earlier pass.
    bool m_hasNetworkConnectivity = false;
    bool m_checkingForNetworkConnectivity = false;
};

/// Shows a notice, once, after a fresh install.
class InitalUserMessagingState final : public BootStep {
public:
    static constexpr const char* TXT_WIP_HEADER = "txt_prealpha_popup_title";
    static constexpr const char* TXT_WIP_BODY = "txt_prealpha_popup_body";
    static constexpr const char* TXT_WIP_ACCEPT = "txt_prealpha_popup_btn";

    using BootStep::BootStep;

private:
    void OnEnter() override;
    void Continue();

    bool m_seenThisSession = false;
};

/// Has the player accept the terms of service, once for each device.
class LegalMenuState final : public BootStep {
public:
    using BootStep::BootStep;

private:
    void OnEnter() override;
    void OnTermsOfServiceAccepted();
    void AdvanceToNextState();
};

}  // namespace Brask
