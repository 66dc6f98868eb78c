#pragma once

namespace Brask {

/// The mail screens' models and providers.
void RegisterSocialScreenTypes();

}  // namespace Brask
