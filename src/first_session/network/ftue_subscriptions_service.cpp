/*
 * Translates the subscriptions of the view service into calls on IFTUEService, which is looked up
 * anew for each call. A galaxy, sector, space node, player or alliance is passed on to a matching
 * request there. Other kinds get an empty message, either directly or through Decline, which also
 * reports the method name. An unsubscription reaches the service for sectors and space nodes; for
 * the declined kinds it ends in FTUEUtils.
 */
#include "first_session/network/ftue_subscriptions_service.h"

#include "contracts/first_session/i_ftue_service.h"
#include "first_session/ftue_utils.h"
#include "foundation/service_context.h"

namespace Brask {

namespace {

constexpr const char* SERVICE = "FTUESubscriptionsService";

}  // namespace

// Goes through a weak reference, so the service context must still be alive when a subscription
// arrives.
Ref<IFTUEService> FTUESubscriptionsService::Service() const {
    return m_services->GetProvider<IFTUEService>();
}

void FTUESubscriptionsService::Decline(const String& subscriptionId, std::string_view method) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, method);
    // An empty message, as for the views that the local world holds nothing of: the view service counts a view
    // without an answer as loading, and would hold up every sweep of the store until it gave up on the galaxy.
    Service()->EmptySubscription(subscriptionId);
}

// The subscription id is dropped here, because the first-session request for the galaxy takes no
// id.
void FTUESubscriptionsService::SubscribeToGalaxy(const String&) {
    Service()->SubscribeToGalaxy();
}

// There is no separate subscription id for a faction: its name is the id under which the empty
// message goes out.
void FTUESubscriptionsService::SubscribeToFaction(const String& faction) {
    Service()->EmptySubscription(faction);
}

void FTUESubscriptionsService::SubscribeToSector(const String& subscriptionId, const String& sectorId) {
    Service()->SubscribeToSector(subscriptionId, sectorId);
}

void FTUESubscriptionsService::UnsubscribeFromSector(const String& subscriptionId) {
    Service()->UnsubscribeToSector(subscriptionId);
}

void FTUESubscriptionsService::SubscribeToSectorOverview(const String& subscriptionId, const String&) {
    Decline(subscriptionId, "SubscribeToSectorOverview");
}

// Ends without a message, since the matching subscription was already answered in full by Decline
// and left nothing here to undo.
void FTUESubscriptionsService::UnsubscribeFromSectorOverview(const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "UnsubscribeFromSectorOverview");
}

void FTUESubscriptionsService::SubscribeToAsteroidField(const String& subscriptionId, const String&, const String&) {
    Decline(subscriptionId, "SubscribeToAsteroidField");
}

void FTUESubscriptionsService::UnsubscribeFromAsteroidField(const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "UnsubscribeFromAsteroidField");
}

void FTUESubscriptionsService::SubscribeToSectorGovernanceSummary(const String& subscriptionId, const String&) {
    Decline(subscriptionId, "SubscribeToSectorGovernanceSummary");
}

void FTUESubscriptionsService::UnsubscribeFromSectorGovernanceSummary(const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "UnsubscribeFromSectorGovernanceSummary");
}

void FTUESubscriptionsService::SubscribeToSpaceNodeDetail(const String& subscriptionId, const String& id) {
    Service()->SubscribeToSpaceNode(subscriptionId, id);
}

void FTUESubscriptionsService::UnsubscribeFromSpaceNodeDetail(const String& subscriptionId) {
    Service()->UnsubscribeToSpaceNode(subscriptionId);
}

// Passes on the player id alone, so the answer cannot depend on the subscription id given here.
void FTUESubscriptionsService::SubscribeToPlayer(const String&, const String& playerId) {
    Service()->SubscribeToPlayer(playerId);
}

// The name handed to Decline differs from that of this method. It goes no further than
// OnUnhandledServiceMethod, which ignores it, so the reply depends on the subscription id alone.
void FTUESubscriptionsService::SubscribeToFleetPreview(const String& subscriptionId, const String&, const String&) {
    Decline(subscriptionId, "SubscribeToBuffedFleetPreview");
}

void FTUESubscriptionsService::UnsubscribeFromFleetPreview(const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "UnsubscribeFromBuffedFleetPreview");
}

// Answers directly instead of through Decline: the view gets the same empty message, but the
// request is not reported as unhandled.
void FTUESubscriptionsService::SubscribeToPlayerMail(const String& subscriptionId, const String&) {
    Service()->EmptySubscription(subscriptionId);
}

void FTUESubscriptionsService::SubscribeToAlliance(const String& subscriptionId, const String& allianceId) {
    Service()->SubscribeToAlliance(subscriptionId, allianceId);
}

void FTUESubscriptionsService::SubscribeToSpecialProject(const String& subscriptionId, const String&) {
    Decline(subscriptionId, "SubscribeToSpecialProject");
}

void FTUESubscriptionsService::UnsubscribeFromSpecialProject(const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "UnsubscribeFromSpecialProject");
}

void FTUESubscriptionsService::SubscribeToOperation(const String& subscriptionId, const String&) {
    Service()->EmptySubscription(subscriptionId);
}

void FTUESubscriptionsService::SubscribeToErrorChannel(const String& subscriptionId, const String&) {
    Service()->EmptySubscription(subscriptionId);
}

void FTUESubscriptionsService::SubscribeToConfirmationChannel(const String& subscriptionId) {
    Service()->EmptySubscription(subscriptionId);
}

}  // namespace Brask
