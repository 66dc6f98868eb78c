#pragma once

#include "boot/flow/boot_step.h"

namespace Brask {

class ClientConfigOperation;

/// Fetches what the server wants this client to do, and starts the periodic refresh of that.
class ClientConfigState final : public BootStep {
public:
    static constexpr const char* CONFIGURATION_SERVICE_ERROR_MSG = "txt_err_client_config";

    using BootStep::BootStep;

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;

    Ref<ClientConfigOperation> m_clientConfigOperation;
    bool m_heapWarmed = false;
};

}  // namespace Brask
