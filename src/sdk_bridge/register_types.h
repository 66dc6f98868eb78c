#pragma once

namespace Brask {
class TypeRegistry;
}

namespace Brask::SdkBridge {

/// Adds the bridge's components that scenes may name.
void RegisterTypes(TypeRegistry& registry);

}  // namespace Brask::SdkBridge
