#pragma once

namespace Brask {

/// Lets content list the processors by name.
void RegisterProcessorTypes();

}  // namespace Brask
