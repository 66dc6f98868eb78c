#pragma once

namespace Brask {

/// The providers of the research building's screens.
void RegisterResearchScreenTypes();

}  // namespace Brask
