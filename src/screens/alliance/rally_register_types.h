#pragma once

namespace Brask {

/// The rally screens' providers, which panels name.
void RegisterRallyScreenTypes();

}  // namespace Brask
