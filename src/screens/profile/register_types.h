#pragma once

namespace Brask {

/// The shared player models and the providers of the profile screens.
void RegisterProfileScreenTypes();

}  // namespace Brask
