#pragma once

#include "core/delegate.h"
#include "network/view/i_subscriptions_service.h"

namespace Brask {

class IServiceContext;

/// The live game's views: each is an endpoint's operation, but for the two channels of the session itself.
class SubscriptionsService final : public ISubscriptionsService {
public:
    explicit SubscriptionsService(IServiceContext& services);

    void SubscribeToGalaxy(const String& subscriptionId) override;
    void UnsubscribeFromGalaxy(const String& subscriptionId) override;
    void SubscribeToFaction(const String& faction) override;
    void UnsubscribeFromFaction(const String& subscriptionId) override;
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
    void UnsubscribeFromPlayer(const String& subscriptionId) override;
    void SubscribeToFleetPreview(const String& subscriptionId, const String& commanderId,
                                 const String& destinationId) override;
    void UnsubscribeFromFleetPreview(const String& subscriptionId) override;
    void SubscribeToPlayerMail(const String& subscriptionId, const String& targetPlayerId) override;
    void UnsubscribeFromPlayerMail(const String& subscriptionId) override;
    void SubscribeToAlliance(const String& subscriptionId, const String& allianceId) override;
    void UnsubscribeFromAlliance(const String& subscriptionId) override;
    void SubscribeToSpecialProject(const String& subscriptionId, const String& specialProjectId) override;
    void UnsubscribeFromSpecialProject(const String& subscriptionId) override;
    void SubscribeToOperation(const String& subscriptionId, const String& operationId) override;
    void UnsubscribeFromOperation(const String& subscriptionId) override;
    void SubscribeToErrorChannel(const String& subscriptionId, const String& playerId) override;
    void UnsubscribeFromErrorChannel(const String& subscriptionId) override;
    void SubscribeToConfirmationChannel(const String& subscriptionId) override;
    void UnsubscribeFromConfirmationChannel(const String& subscriptionId) override;

private:
    IServiceContext& Services() const;
    void SubscribeToChannel(const String& subscriptionId, const String& destination, const String& identifier);
    void UnsubscribeFromChannel(const String& subscriptionId, const String& identifier);

    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
