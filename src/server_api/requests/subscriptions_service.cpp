/*
 * Opens and closes the client's server subscriptions. Most calls go to the endpoint class of their
 * subject, while the error and confirmation channels go directly to the websocket service through
 * two shared helpers. A caller chooses a subscription id when subscribing and must give the same
 * id to the matching unsubscribe, because no table of ids is kept here. For the two direct
 * channels, a missing connection is reported to the websocket error handler together with a
 * closure that repeats the attempt.
 */
#include "server_api/requests/subscriptions_service.h"

#include "foundation/service_context.h"
#include "network/errors/i_error_handler_service.h"
#include "network/stomp/i_websocket_service.h"
#include "server_api/endpoints/alliance_endpoint.h"
#include "server_api/endpoints/faction_endpoint.h"
#include "server_api/endpoints/galaxy_endpoint.h"
#include "server_api/endpoints/operations_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/player_mail_endpoint.h"
#include "server_api/endpoints/sector_endpoint.h"
#include "server_api/endpoints/space_node_endpoint.h"
#include "server_api/endpoints/special_project_endpoint.h"

namespace Brask {

using namespace Generated::Endpoint;

// The services are held weakly, so this object does not prolong their life.
SubscriptionsService::SubscriptionsService(IServiceContext& services) : m_services(&services) {}

// Shared access for the methods that go through an endpoint. The weak reference is dereferenced at
// once, so the services must be alive.
IServiceContext& SubscriptionsService::Services() const {
    return *m_services.Lock();
}

// Takes no galaxy id; the subscription id is the only value passed on.
void SubscriptionsService::SubscribeToGalaxy(const String& subscriptionId) {
    GalaxyEndpoint::SubscribeToGalaxy(Services(), subscriptionId);
}

void SubscriptionsService::UnsubscribeFromGalaxy(const String& subscriptionId) {
    GalaxyEndpoint::UnsubscribeFromGalaxy(Services(), subscriptionId);
}

// There is no separate subscription id here: the faction fills both roles. After subscribing with
// "red", the matching call is UnsubscribeFromFaction("red"), and any other id would not match.
void SubscriptionsService::SubscribeToFaction(const String& faction) {
    FactionEndpoint::SubscribeToFaction(Services(), faction, faction);
}

void SubscriptionsService::UnsubscribeFromFaction(const String& subscriptionId) {
    FactionEndpoint::UnsubscribeFromFaction(Services(), subscriptionId);
}

void SubscriptionsService::SubscribeToSector(const String& subscriptionId, const String& sectorId) {
    SectorEndpoint::SubscribeToSector(Services(), subscriptionId, sectorId);
}

void SubscriptionsService::UnsubscribeFromSector(const String& subscriptionId) {
    SectorEndpoint::UnsubscribeFromSector(Services(), subscriptionId);
}

// A subscription separate from SubscribeToSector, with its own unsubscribe call, even though both
// take the same arguments.
void SubscriptionsService::SubscribeToSectorOverview(const String& subscriptionId, const String& sectorId) {
    SectorEndpoint::SubscribeToSectorOverview(Services(), subscriptionId, sectorId);
}

void SubscriptionsService::UnsubscribeFromSectorOverview(const String& subscriptionId) {
    SectorEndpoint::UnsubscribeFromSectorOverview(Services(), subscriptionId);
}

// Needs the sector as well as the field, but the unsubscribe call below works from the
// subscription id alone.
void SubscriptionsService::SubscribeToAsteroidField(const String& subscriptionId, const String& sectorId,
                                                    const String& asteroidFieldId) {
    SectorEndpoint::SubscribeToAsteroidField(Services(), subscriptionId, sectorId, asteroidFieldId);
}

void SubscriptionsService::UnsubscribeFromAsteroidField(const String& subscriptionId) {
    SectorEndpoint::UnsubscribeFromAsteroidField(Services(), subscriptionId);
}

void SubscriptionsService::SubscribeToSectorGovernanceSummary(const String& subscriptionId, const String& sectorId) {
    SectorEndpoint::SubscribeToSectorGovernanceSummary(Services(), subscriptionId, sectorId);
}

void SubscriptionsService::UnsubscribeFromSectorGovernanceSummary(const String& subscriptionId) {
    SectorEndpoint::UnsubscribeFromSectorGovernanceSummary(Services(), subscriptionId);
}

void SubscriptionsService::SubscribeToSpaceNodeDetail(const String& subscriptionId, const String& id) {
    SpaceNodeEndpoint::SubscribeToSpaceNodeDetail(Services(), subscriptionId, id);
}

void SubscriptionsService::UnsubscribeFromSpaceNodeDetail(const String& subscriptionId) {
    SpaceNodeEndpoint::UnsubscribeFromSpaceNodeDetail(Services(), subscriptionId);
}

void SubscriptionsService::SubscribeToPlayer(const String& subscriptionId, const String& playerId) {
    PlayerEndpoint::SubscribeToPlayer(Services(), subscriptionId, playerId);
}

void SubscriptionsService::UnsubscribeFromPlayer(const String& subscriptionId) {
    PlayerEndpoint::UnsubscribeFromPlayer(Services(), subscriptionId);
}

// Depends on a commander and a destination together, so a preview for a different pair needs a new
// subscribe call.
void SubscriptionsService::SubscribeToFleetPreview(const String& subscriptionId, const String& commanderId,
                                                   const String& destinationId) {
    PlayerEndpoint::SubscribeToFleetPreview(Services(), subscriptionId, commanderId, destinationId);
}

void SubscriptionsService::UnsubscribeFromFleetPreview(const String& subscriptionId) {
    PlayerEndpoint::UnsubscribeFromFleetPreview(Services(), subscriptionId);
}

void SubscriptionsService::SubscribeToPlayerMail(const String& subscriptionId, const String& targetPlayerId) {
    PlayerMailEndpoint::SubscribeToPlayerMail(Services(), subscriptionId, targetPlayerId);
}

void SubscriptionsService::UnsubscribeFromPlayerMail(const String& subscriptionId) {
    PlayerMailEndpoint::UnsubscribeFromPlayerMail(Services(), subscriptionId);
}

// Uses the V2 endpoint call, as does the unsubscribe below; the two should be changed together so
// that they stay a matching pair.
void SubscriptionsService::SubscribeToAlliance(const String& subscriptionId, const String& allianceId) {
    AllianceEndpoint::SubscribeToAllianceV2(Services(), subscriptionId, allianceId);
}

void SubscriptionsService::UnsubscribeFromAlliance(const String& subscriptionId) {
    AllianceEndpoint::UnsubscribeFromAllianceV2(Services(), subscriptionId);
}

void SubscriptionsService::SubscribeToSpecialProject(const String& subscriptionId, const String& specialProjectId) {
    SpecialProjectEndpoint::SubscribeToSpecialProject(Services(), subscriptionId, specialProjectId);
}

void SubscriptionsService::UnsubscribeFromSpecialProject(const String& subscriptionId) {
    SpecialProjectEndpoint::UnsubscribeFromSpecialProject(Services(), subscriptionId);
}

void SubscriptionsService::SubscribeToOperation(const String& subscriptionId, const String& operationId) {
    OperationsEndpoint::SubscribeToOperation(Services(), subscriptionId, operationId);
}

void SubscriptionsService::UnsubscribeFromOperation(const String& subscriptionId) {
    OperationsEndpoint::UnsubscribeFromOperation(Services(), subscriptionId);
}

// The destination is built from the player id: for "42" it is "/topic/errors/42". The last
// argument is only a label that tells the error handler which call found no connection.
void SubscriptionsService::SubscribeToErrorChannel(const String& subscriptionId, const String& playerId) {
    SubscribeToChannel(subscriptionId, String("/topic/errors/") + playerId, "SubscribeToErrorChannel");
}

void SubscriptionsService::UnsubscribeFromErrorChannel(const String& subscriptionId) {
    UnsubscribeFromChannel(subscriptionId, "UnsubscribeFromErrorChannel");
}

// The destination is fixed and contains no player id, so the subscription id is all the caller
// supplies.
void SubscriptionsService::SubscribeToConfirmationChannel(const String& subscriptionId) {
    SubscribeToChannel(subscriptionId, "/user/queue/subscriptions", "SubscribeToConfirmationChannel");
}

void SubscriptionsService::UnsubscribeFromConfirmationChannel(const String& subscriptionId) {
    UnsubscribeFromChannel(subscriptionId, "UnsubscribeFromConfirmationChannel");
}

// Subscribes at once if the socket is connected. Otherwise it hands the error handler a closure
// that calls this method again, so a repeat checks the connection afresh and may report its
// absence once more. Whether and when the closure runs is up to the handler.
void SubscriptionsService::SubscribeToChannel(const String& subscriptionId, const String& destination,
                                              const String& identifier) {
    const auto socket = m_services->GetProvider<IWebsocketService>();
    // The return ends the method here, so a successful path does not reach the error handler
    // below.
    if (socket->HasWebsocketConnection()) return socket->StompSubscribe(subscriptionId, destination);
    // The closure may run after the caller's strings are gone, so it captures copies of them, and
    // it holds a strong reference to this object. The services stay weakly held even then, and
    // must be alive when it runs.
    m_services->GetProvider<IWebsocketErrorHandlerService>()->OnNotConnected(
        identifier, "SUBSCRIBE",
        [=, self = Ref(this)] { self->SubscribeToChannel(subscriptionId, destination, identifier); });
}

// The order differs from subscribing: the socket service is told first, connected or not, and the
// connection is tested afterwards. Without a connection, the closure repeats the whole method, so
// StompUnsubscribe can be called more than once for the same id.
void SubscriptionsService::UnsubscribeFromChannel(const String& subscriptionId, const String& identifier) {
    const auto socket = m_services->GetProvider<IWebsocketService>();
    socket->StompUnsubscribe(subscriptionId);
    if (socket->HasWebsocketConnection()) return;
    m_services->GetProvider<IWebsocketErrorHandlerService>()->OnNotConnected(
        identifier, "UNSUBSCRIBE", [=, self = Ref(this)] { self->UnsubscribeFromChannel(subscriptionId, identifier); });
}

}  // namespace Brask
