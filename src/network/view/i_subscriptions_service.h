/*
 * Declares a pair of calls for each kind of view: one opens it under a subscription id, with
 * whatever else says what to look at, and the other closes it by that id alone. A caller must
 * therefore keep the id that it opened with. No call returns anything, so success has to be
 * learned elsewhere: the view service counts a view as ready from its first data message.
 */
#pragma once

#include "core/object.h"

namespace Brask {

/// Opens and closes each kind of view on the server, for the view service. It is registered for the length of a game
/// session. A faction's subscription id is the faction itself.
class ISubscriptionsService : public virtual Object {
public:
    virtual void SubscribeToGalaxy(const String& subscriptionId) = 0;
    virtual void UnsubscribeFromGalaxy(const String& subscriptionId) = 0;
    // The one argument is both the target and the id, so the same string has to come back to close
    // it.
    virtual void SubscribeToFaction(const String& faction) = 0;
    virtual void UnsubscribeFromFaction(const String& subscriptionId) = 0;
    virtual void SubscribeToSector(const String& subscriptionId, const String& sectorId) = 0;
    virtual void UnsubscribeFromSector(const String& subscriptionId) = 0;
    virtual void SubscribeToSectorOverview(const String& subscriptionId, const String& sectorId) = 0;
    virtual void UnsubscribeFromSectorOverview(const String& subscriptionId) = 0;
    // The field's own id isn't enough here: the sector goes with it.
    virtual void SubscribeToAsteroidField(const String& subscriptionId, const String& sectorId,
                                          const String& asteroidFieldId) = 0;
    virtual void UnsubscribeFromAsteroidField(const String& subscriptionId) = 0;
    virtual void SubscribeToSectorGovernanceSummary(const String& subscriptionId, const String& sectorId) = 0;
    virtual void UnsubscribeFromSectorGovernanceSummary(const String& subscriptionId) = 0;
    // `EntitySubscriptions` parses the subscription id of an incoming message as an entity id, so
    // a view that it tracks has to be opened under its entity's id.
    virtual void SubscribeToSpaceNodeDetail(const String& subscriptionId, const String& id) = 0;
    virtual void UnsubscribeFromSpaceNodeDetail(const String& subscriptionId) = 0;
    virtual void SubscribeToPlayer(const String& subscriptionId, const String& playerId) = 0;
    virtual void UnsubscribeFromPlayer(const String& subscriptionId) = 0;
    // `IViewService` ends a preview by its commander alone, so the destination plays no part in
    // telling previews apart.
    virtual void SubscribeToFleetPreview(const String& subscriptionId, const String& commanderId,
                                         const String& destinationId) = 0;
    virtual void UnsubscribeFromFleetPreview(const String& subscriptionId) = 0;
    virtual void SubscribeToPlayerMail(const String& subscriptionId, const String& targetPlayerId) = 0;
    virtual void UnsubscribeFromPlayerMail(const String& subscriptionId) = 0;
    virtual void SubscribeToAlliance(const String& subscriptionId, const String& allianceId) = 0;
    virtual void UnsubscribeFromAlliance(const String& subscriptionId) = 0;
    virtual void SubscribeToSpecialProject(const String& subscriptionId, const String& specialProjectId) = 0;
    virtual void UnsubscribeFromSpecialProject(const String& subscriptionId) = 0;
    virtual void SubscribeToOperation(const String& subscriptionId, const String& operationId) = 0;
    virtual void UnsubscribeFromOperation(const String& subscriptionId) = 0;
    virtual void SubscribeToErrorChannel(const String& subscriptionId, const String& playerId) = 0;
    virtual void UnsubscribeFromErrorChannel(const String& subscriptionId) = 0;
    // Unlike the error channel, this takes no player id, so the subscription id is all that an
    // implementation gets to tell one channel from another.
    virtual void SubscribeToConfirmationChannel(const String& subscriptionId) = 0;
    virtual void UnsubscribeFromConfirmationChannel(const String& subscriptionId) = 0;
};

}  // namespace Brask
