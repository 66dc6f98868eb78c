/*
 * Forwards each mail operation to `PlayerMailEndpoint` with the service context that the caller
 * hands in. Nothing is kept between calls and nothing is returned, so a caller can't learn here
 * whether a request succeeded.
 */
#include "server_api/requests/mail_requests.h"

#include "server_api/endpoints/player_mail_endpoint.h"

namespace Brask {

void MailRequests::DeleteMessage(IServiceContext& services, const String& messageId) {
    PlayerMailEndpoint::DeleteMail(services, messageId);
}

// The flag goes on unchanged, so one endpoint function receives both values.
void MailRequests::SetReadMessage(IServiceContext& services, const String& messageId, bool read) {
    PlayerMailEndpoint::MarkRead(services, messageId, read);
}

void MailRequests::SetSaveMessage(IServiceContext& services, const String& messageId, bool saved) {
    PlayerMailEndpoint::MarkSaved(services, messageId, saved);
}

void MailRequests::SetReceivedByClient(IServiceContext& services, const String& messageId, bool received) {
    PlayerMailEndpoint::MarkReceived(services, messageId, received);
}

void MailRequests::ClaimGifts(IServiceContext& services, const String& messageId) {
    PlayerMailEndpoint::ClaimGifts(services, messageId);
}

}  // namespace Brask
