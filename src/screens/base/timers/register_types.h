#pragma once

namespace Brask {

/// The HUD's list of queues.
void RegisterBaseTimerScreenTypes();

}  // namespace Brask
