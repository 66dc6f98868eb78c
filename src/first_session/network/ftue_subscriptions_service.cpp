#include "first_session/network/ftue_subscriptions_service.h"

#include "contracts/first_session/i_ftue_service.h"
#include "first_session/ftue_utils.h"
#include "foundation/service_context.h"

namespace Brask {

namespace {

constexpr const char* SERVICE = "FTUESubscriptionsService";

}  // namespace

Ref<IFTUEService> FTUESubscriptionsService::Service() const {
    return m_services->GetProvider<IFTUEService>();
}

void FTUESubscriptionsService::SubscribeToGalaxy(const String&) {
    Service()->SubscribeToGalaxy();
}

void FTUESubscriptionsService::SubscribeToFaction(const String& faction) {
    Service()->EmptySubscription(faction);
}

void FTUESubscriptionsService::SubscribeToSector(const String& subscriptionId, const String& sectorId) {
    Service()->SubscribeToSector(subscriptionId, sectorId);
}

void FTUESubscriptionsService::UnsubscribeFromSector(const String& subscriptionId) {
    Service()->UnsubscribeToSector(subscriptionId);
}

void FTUESubscriptionsService::SubscribeToSectorOverview(const String&, const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "SubscribeToSectorOverview");
}

void FTUESubscriptionsService::UnsubscribeFromSectorOverview(const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "UnsubscribeFromSectorOverview");
}

void FTUESubscriptionsService::SubscribeToAsteroidField(const String&, const String&, const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "SubscribeToAsteroidField");
}

void FTUESubscriptionsService::UnsubscribeFromAsteroidField(const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "UnsubscribeFromAsteroidField");
}

void FTUESubscriptionsService::SubscribeToSectorGovernanceSummary(const String&, const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "SubscribeToSectorGovernanceSummary");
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

void FTUESubscriptionsService::SubscribeToPlayer(const String&, const String& playerId) {
    Service()->SubscribeToPlayer(playerId);
}

void FTUESubscriptionsService::SubscribeToFleetPreview(const String&, const String&, const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "SubscribeToBuffedFleetPreview");
}

void FTUESubscriptionsService::UnsubscribeFromFleetPreview(const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "UnsubscribeFromBuffedFleetPreview");
}

void FTUESubscriptionsService::SubscribeToPlayerMail(const String& subscriptionId, const String&) {
    Service()->EmptySubscription(subscriptionId);
}

void FTUESubscriptionsService::SubscribeToAlliance(const String& subscriptionId, const String& allianceId) {
    Service()->SubscribeToAlliance(subscriptionId, allianceId);
}

void FTUESubscriptionsService::SubscribeToSpecialProject(const String&, const String&) {
    FTUEUtils::OnUnhandledServiceMethod(SERVICE, "SubscribeToSpecialProject");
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
