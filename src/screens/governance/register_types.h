#pragma once

namespace Brask {

/// The governance screens' providers.
void RegisterGovernanceScreenTypes();

}  // namespace Brask
