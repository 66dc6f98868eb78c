#pragma once

namespace Brask {

/// The shared models of the alliance screens.
void RegisterAllianceScreenTypes();

}  // namespace Brask
