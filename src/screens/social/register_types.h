#pragma once

namespace Brask {

class TypeRegistry;

/// The mail, chat and friends screens' models and providers.
void RegisterSocialScreenTypes();
/// Their scene components.
void RegisterSocialScreenComponents(TypeRegistry& types);

}  // namespace Brask
