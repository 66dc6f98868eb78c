#include "services/register_types.h"

#include "core/type_registry.h"
#include "foundation/entity/data_processor.h"
#include "foundation/settings/brask_build_settings.h"
#include "network/settings/brask_server_settings.h"
#include "services/account/mail/mail_processor.h"
#include "services/account/mail/mail_toast_data_object.h"
#include "services/account/telemetry/telemetry_menu_tracker.h"
#include "services/account/watermark_controller.h"

namespace Brask {

void RegisterServiceTypes(TypeRegistry& types) {
    ProcessorFactories::Add<MailProcessor>();
    MailToastFactories::Add<MailToastDataObject>();
    types.Add<TelemetryMenuTracker, BraskServerSettings, BraskBuildSettings, BraskDlcSettings, BraskLogSettings>();
    types.Add<WatermarkController>();
}

}  // namespace Brask
