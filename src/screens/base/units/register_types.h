#pragma once

namespace Brask {

/// The providers of the ship training, repair and destroy screens.
void RegisterUnitScreenTypes();

}  // namespace Brask
