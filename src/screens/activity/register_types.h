#pragma once

namespace Brask {

/// The activity view's providers.
void RegisterActivityScreenTypes();

}  // namespace Brask
