#pragma once

namespace Brask {

/// The shared models and providers of the screens.
void RegisterScreenTypes();

}  // namespace Brask
