#pragma once

namespace Brask {

/// The providers of the base's building screens, and the shared building model.
void RegisterBaseBuildingScreenTypes();

}  // namespace Brask
