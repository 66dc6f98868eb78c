#pragma once

namespace Brask {

/// The providers of the base's building screens and of the HUD's list of queues, and the shared building model.
void RegisterBaseBuildingScreenTypes();

}  // namespace Brask
