#pragma once

#include "network/view/i_subscriptions_service.h"

namespace Brask {

class IFTUEService;
class IServiceContext;

/// The subscriptions of the view service during the offline first session: each becomes a request to the
/// first-session service, which answers with a snapshot of the local world or an empty message. The kinds that the
/// local world does not hold are declined with an empty message, so that no view waits for them.
class FTUESubscriptionsService final : public ISubscriptionsService {
public:
    explicit FTUESubscriptionsService(IServiceContext& services) : m_services(&services) {}

    void SubscribeToGalaxy(const String& subscriptionId) override;
    void UnsubscribeFromGalaxy(const String&) override {}
    void SubscribeToFaction(const String& faction) override;
    void UnsubscribeFromFaction(const String&) override {}
    void SubscribeToSector(const String& subscriptionId, const String& sectorId) override;
    void UnsubscribeFromSector(const String& subscriptionId) override;
    void SubscribeToSectorOverview(const String& subscriptionId, const String& sectorId) override;
    void UnsubscribeFromSectorOverview(const String& subscriptionId) override;
    void SubscribeToAsteroidField(const String& subscriptionId, const String& sectorId,
                                  const String& asteroidFieldId) override;
    void UnsubscribeFromAsteroidField(const String& subscriptionId) override;
    void SubscribeToSectorGovernanceSummary(const String& subscriptionId, const String& sectorId) override;
    void UnsubscribeFromSectorGovernanceSummary(const String& subscriptionId) override;
    void SubscribeToSpaceNodeDetail(const String& subscriptionId, const String& id) override;
    void UnsubscribeFromSpaceNodeDetail(const String& subscriptionId) override;
    void SubscribeToPlayer(const String& subscriptionId, const String& playerId) override;
    void UnsubscribeFromPlayer(const String&) override {}
    void SubscribeToFleetPreview(const String& subscriptionId, const String& commanderId,
                                 const String& destinationId) override;
    void UnsubscribeFromFleetPreview(const String& subscriptionId) override;
    void SubscribeToPlayerMail(const String& subscriptionId, const String& targetPlayerId) override;
    void UnsubscribeFromPlayerMail(const String&) override {}
    void SubscribeToAlliance(const String& subscriptionId, const String& allianceId) override;
    void UnsubscribeFromAlliance(const String&) override {}
    void SubscribeToSpecialProject(const String& subscriptionId, const String& specialProjectId) override;
    void UnsubscribeFromSpecialProject(const String& subscriptionId) override;
    void SubscribeToOperation(const String& subscriptionId, const String& operationId) override;
    void UnsubscribeFromOperation(const String&) override {}
    void SubscribeToErrorChannel(const String& subscriptionId, const String& playerId) override;
    void UnsubscribeFromErrorChannel(const String&) override {}
    void SubscribeToConfirmationChannel(const String& subscriptionId) override;
    void UnsubscribeFromConfirmationChannel(const String&) override {}

private:
    Ref<IFTUEService> Service() const;
    /// Answers a kind that the local world does not hold.
    void Decline(const String& subscriptionId, std::string_view method);

    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
