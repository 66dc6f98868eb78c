#pragma once

#include "core/delegate.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class StompMessage;
class UpdateMessage;

/// Keeps the entity store current for the parts of the world that the game is looking at.
///
/// Each view is one subscription, and is ready from its first data message. What no view delivers any more is swept
/// from the store once all remaining views are ready. Only the galaxy and the governance summaries count their holders;
/// subscribing to any other view twice does nothing. Main thread only.
class IViewService : public virtual Object {
public:
    /// The STOMP command, the subscription id, and the frame and update if there are any.
    using OperationFailedEvent =
        Event<const String&, const String&, const Ref<StompMessage>&, const Ref<UpdateMessage>&>;

    /// A sweep was armed, and ended. After a reconnect, space nodes and special projects must be subscribed again.
    Event<> OnResubscribeStart;
    Event<> OnResubscribeComplete;
    OperationFailedEvent OnWebsocketOperationFailed;

    /// Starts on the registered WebSocket service, and calls back once its socket is open.
    virtual void Init(Action callback) = 0;
    /// Whether a sweep is armed.
    virtual bool IsClosingSubscriptions() const = 0;
    virtual void UnsubscribeAll() = 0;
    /// Ends the session: every view, held frame and queued push is dropped, and nothing is swept.
    virtual void ExitAllViews() = 0;

    /// Null outside a sector view.
    virtual String SubscribedSectorId() const = 0;
    virtual bool IsGalaxyViewReady() const = 0;
    /// Leaves the sector that was entered before.
    virtual void EnterSectorView(const String& sectorId) = 0;
    virtual bool IsSectorViewReady(const String& sectorId) const = 0;
    virtual void UnsubscribeSector() = 0;
    /// Does nothing outside a sector view.
    virtual void SubscribeAsteroidField(const String& asteroidFieldId) = 0;
    virtual void UnsubscribeAsteroidField(const String& asteroidFieldId) = 0;
    virtual void SubscribeToMailbox() = 0;
    virtual void UnsubscribeToMailbox() = 0;
    virtual void SubscribeToPlayer(const String& playerId) = 0;
    virtual bool IsPlayerReady(const String& playerId) const = 0;
    virtual void SubscribeToSectorOverview(const String& sectorId) = 0;
    virtual void UnsubscribeSectorOverview() = 0;
    virtual void SubscribeToGalaxy() = 0;
    virtual void UnsubscribeToGalaxy() = 0;
    virtual bool IsGalaxySubscribed() const = 0;
    virtual void SubscribeToFaction(const String& faction) = 0;
    virtual void SubscribeToSpaceNode(const String& spaceNodeId) = 0;
    virtual void UnsubscribeToSpaceNode(const String& spaceNodeId, bool clearData) = 0;
    virtual void SubscribeToFleetPreview(const String& commanderId, const String& destinationId) = 0;
    virtual void UnsubscribeToFleetPreview(const String& commanderId) = 0;
    virtual void SubscribeToAlliance(const String& allianceId) = 0;
    virtual void UnsubscribeToAlliance(const String& allianceId) = 0;
    virtual void SubscribeToSpecialProject(const String& specialProjectId) = 0;
    virtual void UnsubscribeToSpecialProject(const String& specialProjectId) = 0;
    virtual void SubscribeToOperations() = 0;
    virtual void UnsubscribeToOperations() = 0;
    virtual void SubscribeToSectorGovernanceSummary(const String& sectorId) = 0;
    virtual void UnsubscribeToSectorGovernanceSummary(const String& sectorId) = 0;
    // `onEstablished` runs once, when the server confirms the channel.
    virtual void SubscribeToErrorChannel(const String& playerId, Action onEstablished) = 0;
    virtual void SubscribeToConfirmationChannel(const String& playerId, Action onEstablished) = 0;
    /// For a space node, a fleet preview's commander, an alliance or a special project.
    virtual bool IsEntitySubscriptionReady(const EntityId& entityId) const = 0;
};

}  // namespace Brask
