#pragma once

#include "components/forward.h"
#include "core/object.h"
#include "core/string.h"

namespace Brask {

class IServiceContext;
class RuntimeEntity;

namespace MailUtils {

inline constexpr const char* DEFAULT_MAIL_LAYOUT = "defaultMail";

/// Those of the type, or else the default ones, or else null.
Ref<MailLayoutSettingsData> GetLayoutSettingsForType(IServiceContext& services, const String& mailType);
Ref<MailLayoutData> GetLayoutDataForSettings(IServiceContext& services, const Ref<MailLayoutSettingsData>& settings);

/// For when the offers have become void: after a promotion, or when the alliance is disbanded.
void DeleteGovernorshipOfferMails(IServiceContext& services);

/// Logs the telemetry event "message_<service>" for a mail. The service is "mail" or "toast".
void LogMailEvent(const RuntimeEntity& mail, const String& service, const String& status);

}  // namespace MailUtils
}  // namespace Brask
