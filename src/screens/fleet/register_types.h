#pragma once

namespace Brask {

/// The shared models of the fleet screens.
void RegisterFleetScreenTypes();

}  // namespace Brask
