/*
 * Adds the settings types and the watermark controller to the registry that the caller passes in,
 * and keeps no state of its own.
 */
#include "services/register_types.h"

#include "core/type_registry.h"
#include "foundation/entity/data_processor.h"
#include "foundation/settings/brask_build_settings.h"
#include "network/settings/brask_server_settings.h"
#include "services/account/watermark_controller.h"

namespace Brask {

void RegisterServiceTypes(TypeRegistry& types) {
    types.Add<BraskServerSettings, BraskBuildSettings, BraskDlcSettings, BraskLogSettings>();
    types.Add<WatermarkController>();
}

}  // namespace Brask
