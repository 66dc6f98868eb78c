/*
 * Helpers around the player's mails: they find the layout of a mail type, delete governorship
 * offers and log what happens to a mail. The two layout functions are meant to be chained, from
 * the type to its settings and on to the layout data.
 */
#include "services/account/mail/mail_utils.h"

#include "components/definitions/constants.h"
#include "components/definitions/presentation.h"
#include "components/messages/event_mail.h"
#include "components/messages/mail.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "server_api/requests/i_mail_requests.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/tally_events.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask::MailUtils {

Ref<MailLayoutSettingsData> GetLayoutSettingsForType(IServiceContext& services, const String& mailType) {
    const auto settings = services.GetProvider<ISharedConstantsService>()->MailSettings();
    if (!settings) return nullptr;
    // A type without an entry of its own gives null here, which leads to the default entry; that
    // one may be missing too, so callers must expect null.
    const auto ofType = settings->MailLayout.GetOrDefault(mailType);
    return ofType ? ofType : settings->MailLayout.GetOrDefault(DEFAULT_MAIL_LAYOUT);
}

Ref<MailLayoutData> GetLayoutDataForSettings(IServiceContext& services, const Ref<MailLayoutSettingsData>& settings) {
    // Accepts null so that the result of GetLayoutSettingsForType can be passed on unchecked.
    if (!settings) return nullptr;
    return services.EntityManager()->EntityTemplateProvider()->FindData<MailLayoutData>(settings->Layout);
}

void DeleteGovernorshipOfferMails(IServiceContext& services) {
    // Sends one delete request for each offer.
    for (const auto& offer : services.EntityManager()->GetEntitiesWithData<GovernorshipOfferMailData>())
        services.GetProvider<IMailRequests>()->DeleteMessage(services, offer->UniqueId().Id());
}

void LogMailEvent(const RuntimeEntity& mail, const String& service, const String& status) {
    const auto event = Make<TallyMessageEvent>(TallyMessageEvent::Type::IN_GAME, service, status);
    event->setContentType("engagement");
    event->setClientState(TallyMessageEvent::ClientState::FOREGROUND);
    // The content is the mail's type, not its text. For the service "toast" the event is named
    // "message_toast".
    event->setContent(mail.Current<MailData>()->MailType);
    event->setMessageId(mail.UniqueId().Id());
    BraskTelemetryController::Instance().LogEvent("message_" + service, event);
}

}  // namespace Brask::MailUtils
