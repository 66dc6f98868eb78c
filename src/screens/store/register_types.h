#pragma once

namespace Brask {

/// The providers and shared models of the store screens.
void RegisterStoreScreenTypes();

}  // namespace Brask
