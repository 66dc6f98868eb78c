#pragma once

#include "core/string.h"

namespace Brask {

class IServiceContext;
class RuntimeEntity;

namespace MailUtils {

/// For when the offers have become void: after a promotion, or when the alliance is disbanded.
void DeleteGovernorshipOfferMails(IServiceContext& services);

/// Logs the telemetry event "message_<service>" for a mail. The service is "mail" or "toast".
void LogMailEvent(const RuntimeEntity& mail, const String& service, const String& status);

}  // namespace MailUtils
}  // namespace Brask
