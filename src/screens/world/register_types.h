#pragma once

namespace Brask {

/// The shared models of the world screens.
void RegisterWorldScreenTypes();

}  // namespace Brask
