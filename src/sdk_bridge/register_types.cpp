/*
 * Adds the bridge's one scene component, the life cycle helper, to the given registry.
 */
#include "sdk_bridge/register_types.h"

#include "core/type_registry.h"
#include "sdk_bridge/tessel_bridge_life_cycle_helper.h"

namespace Brask::SdkBridge {

void RegisterTypes(TypeRegistry& registry) {
    registry.Add<TesselBridge_LifeCycleHelper>();
}

}  // namespace Brask::SdkBridge
