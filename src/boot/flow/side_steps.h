#pragma once

#include "boot/flow/boot_step.h"

// The steps off the boot flow's main road.

namespace Brask {

/// This version is too old. The screen's button opens the store page; there is no way on.
class ForcedUpdateBootState final : public BootStep {
public:
    using BootStep::BootStep;

private:
    void OnEnter() override;
    void HandleGotoToStore();
};

/// The server is closed. The screen's button starts the boot flow again.
class MaintenanceModeBootState final : public BootStep {
public:
    using BootStep::BootStep;

private:
    void OnEnter() override;
    void HandleRetry() { DoTransition("boot_reset"); }
};

/// Tears the UI down, and starts the boot flow from its first step.
class BootResetState final : public BootStep {
public:
    using BootStep::BootStep;

private:
    static Routine RestartImpl(Ref<BootflowState> bootflow);

    void OnEnter() override;
    bool OnEvent(const Ref<StateEvent>& stateEvent) override;
};

}  // namespace Brask
