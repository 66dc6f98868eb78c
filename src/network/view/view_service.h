/*
 * Declares the service that opens and closes the server subscriptions behind the game's views and
 * answers whether each one is ready. Two records hold the state: one is asked by subscription id,
 * the other by entity id, and the inline queries read nothing else of the network. The inline
 * leave calls take one of three ways out: LeaveEntityView for a view of a single entity,
 * UnsubscribeAndSweep for the mailbox and the operations, and the record alone for the sector
 * overview. The socket, the sweep and the queue each have their own listeners, so one can stop
 * without the others.
 */
#pragma once

#include <deque>
#include <mutex>

#include "network/view/entity_subscriptions.h"
#include "network/view/i_view_service_basic.h"
#include "network/view/subscription_details.h"

namespace Brask {

class EntityUpdateParser;
class ErrorInfo;
class ITransitionCoordinatorService;
class IWebsocketService;
// Declared with its underlying type so that it can be passed by value without its definition. The
// type here must match the one in the definition.
enum class MessageTypes : int32_t;

/// See `IViewService`. Pushes are queued as they arrive, and applied once a frame while a socket is open.
class ViewService final : public IViewService, public IViewServiceBasic, public Disposable {
public:
    // Fixed keys into the subscription record, for channels that are not named by an id from the
    // game. A query and a leave must use the same constant as the subscription they refer to.
    static constexpr const char* GALAXY_SUBSCRIPTION_ID = "galaxy";
    static constexpr const char* MAILBOX_SUBSCRIPTION_ID = "mailbox";
    static constexpr const char* OPERATIONS_SUBSCRIPTION_ID = "operations";
    static constexpr const char* ERROR_SUBSCRIPTION_ID = "errors";
    static constexpr const char* OVERVIEW_SUBSCRIPTION_ID = "overview";
    static constexpr const char* CONFIRMATION_SUBSCRIPTION_ID = "confirmation";
    static constexpr const char* TIMEOUT_ERROR_TXT = "txt_timeout_error_val";

    // The bare sector id is already the key for IsSectorViewReady, so the governance summary of
    // the same sector needs a key of its own. It depends on the sector id alone, so it can be
    // worked out again when leaving.
    static String GetSectorGovernanceSummarySubscriptionId(const String& sectorId);

    ViewService(Ref<EntityUpdateParser> updateHandler, IServiceContext& services);

    void Init(Action callback) override;
    bool IsInitialized() const { return m_bInitialized; }
    // Reads the flag that arms the sweep, so it stays true for as long as the sweep is armed.
    bool IsClosingSubscriptions() const override { return m_bClearUnsubscribedData; }
    void UnsubscribeAll() override;
    void ExitAllViews() override;

    String SubscribedSectorId() const override { return m_sectorSubscription; }
    // Subscribed and ready are separate states in the record. A caller that needs the galaxy's
    // data must ask for ready, not for IsGalaxySubscribed.
    bool IsGalaxyViewReady() const override {
        return m_subscriptionDetails.IsSubscriptionReady(GALAXY_SUBSCRIPTION_ID);
    }
    bool IsGalaxySubscribed() const override { return m_subscriptionDetails.IsSubscribed(GALAXY_SUBSCRIPTION_ID); }
    bool IsSectorOverviewSubscribed() const { return m_subscriptionDetails.IsSubscribed(OVERVIEW_SUBSCRIPTION_ID); }
    // Sectors and players are looked up by their bare ids in the same record as the fixed ids
    // above, so ids of different kinds must not coincide.
    bool IsSectorViewReady(const String& sectorId) const override {
        return m_subscriptionDetails.IsSubscriptionReady(sectorId);
    }
    bool IsPlayerReady(const String& playerId) const override {
        return m_subscriptionDetails.IsSubscriptionReady(playerId);
    }
    // Asks the entity record, which is keyed by EntityId and apart from the record behind the
    // queries above.
    bool IsEntitySubscriptionReady(const EntityId& entityId) const override {
        return m_entitySubscriptions.IsSubscriptionReady(entityId);
    }

    void EnterSectorView(const String& sectorId) override;
    void UnsubscribeSector() override;
    void SubscribeAsteroidField(const String& asteroidFieldId) override;
    void UnsubscribeAsteroidField(const String& asteroidFieldId) override;
    void SubscribeToMailbox() override;
    void UnsubscribeToMailbox() override { UnsubscribeAndSweep(MAILBOX_SUBSCRIPTION_ID); }
    void SubscribeToPlayer(const String& playerId) override;
    void SubscribeToSectorOverview(const String& sectorId) override;
    // Goes straight to the record, and not through UnsubscribeAndSweep as the mailbox and the
    // operations do.
    void UnsubscribeSectorOverview() override { m_subscriptionDetails.Unsubscribe(OVERVIEW_SUBSCRIPTION_ID); }
    void SubscribeToGalaxy() override;
    void UnsubscribeToGalaxy() override;
    void SubscribeToFaction(const String& faction) override;
    void SubscribeToSpaceNode(const String& spaceNodeId) override;
    // Here the caller chooses whether the data is cleared. Fleet previews, alliances and special
    // projects leave with the default of LeaveEntityView, which is true.
    void UnsubscribeToSpaceNode(const String& spaceNodeId, bool clearData) override {
        LeaveEntityView(spaceNodeId, clearData);
    }
    void SubscribeToFleetPreview(const String& commanderId, const String& destinationId) override;
    // The commander's id is enough to leave, so the destination is not part of what identifies a
    // preview.
    void UnsubscribeToFleetPreview(const String& commanderId) override { LeaveEntityView(commanderId); }
    void SubscribeToAlliance(const String& allianceId) override;
    void UnsubscribeToAlliance(const String& allianceId) override { LeaveEntityView(allianceId); }
    void SubscribeToSpecialProject(const String& specialProjectId) override;
    void UnsubscribeToSpecialProject(const String& specialProjectId) override { LeaveEntityView(specialProjectId); }
    void SubscribeToOperations() override;
    void UnsubscribeToOperations() override { UnsubscribeAndSweep(OPERATIONS_SUBSCRIPTION_ID); }
    void SubscribeToSectorGovernanceSummary(const String& sectorId) override;
    void UnsubscribeToSectorGovernanceSummary(const String& sectorId) override;
    void SubscribeToErrorChannel(const String& playerId, Action onEstablished) override;
    void SubscribeToConfirmationChannel(const String& playerId, Action onEstablished) override;

    void Subscribe(const String& subscriptionId, const String& path, const String& identifier) override;
    void Unsubscribe(const String& subscriptionId, const String& identifier) override;
    void StompSend(const String& path, const String& body, const String& identifier) override;

private:
    void OnDispose() override;

    /// Null between game sessions.
    Ref<IWebsocketService> Socket() const;
    bool IsConnected() const;
    Ref<ITransitionCoordinatorService> Transitions() const;
    String LocalPlayerId() const;

    /// A view over two operations of the present subscriptions service, with the generic failure action.
    template <class SubscribeMethod, class UnsubscribeMethod, class... Parameters>
    SubscriptionActions ActionsFor(SubscribeMethod subscribe, UnsubscribeMethod unsubscribe, Parameters... parameters);
    // `actions` brings the subscribe and unsubscribe operations together with their parameters, so
    // this one method can serve views whose calls differ.
    void EnterEntityView(const String& descriptor, const String& entityId, SubscriptionActions actions);
    /// Records and subscribes a view. An id that no frame can carry is reported under `destination`, not thrown.
    void SubscribeOrReport(const String& descriptor, const String& id, SubscriptionActions actions,
                           const char* destination);
    void LeaveEntityView(const String& entityId, bool clearData = true);
    void UnsubscribeAndSweep(const String& subscriptionId);

    void OnWebsocketOpened();
    void OnWebsocketClosed();
    void Resubscribe();
    void ForgetHolders();

    void ProcessOnMessageReceived(const Ref<StompMessage>& frame, const Ref<UpdateMessage>& update, MessageTypes type);
    void OnTextMessageReceived(const String& text);
    void ProcessMessage(const Ref<StompMessage>& frame, const Ref<UpdateMessage>& update);
    void FindSubscriptionAndApplyUpdate(const StompMessage& frame, const UpdateMessage& update);

    void SetQueueRunning(bool isRunning);
    void AddQueuedAction(Action action);
    void ClearQueuedActions();
    void RunQueuedActions();

    void StartClearUnsubscribedData();
    void StopClearUnsubscribedData();
    bool HasTimedOut() const;
    void OnUpdate();

    void GenericBlockingSubscriptionFailed(const String& operation, const String& subscription,
                                           const Ref<StompMessage>& frame, const Ref<UpdateMessage>& update);
    void OnAsteroidFieldSubscriptionFailed(const String& operation, const String& subscription,
                                           const Ref<StompMessage>& frame, const Ref<UpdateMessage>& update);
    void ReportNotConnected(const String& identifier, const String& operation);
    void HandleError(const Ref<ErrorInfo>& errorInfo);

    // Weak, so that the service does not keep its context alive. It has to be locked for each use,
    // and may then turn out to be gone.
    WeakRef<IServiceContext> m_services;
    Ref<EntityUpdateParser> m_updateHandler;
    EntitySubscriptions m_entitySubscriptions;
    SubscriptionDetails m_subscriptionDetails;
    String m_sectorSubscription;
    // A count and not a flag, so that several holders can share the one galaxy subscription.
    int m_galaxySubscriptionsCount = 0;
    // The same kind of count, but kept per sector, since summaries of several sectors can be held
    // at once.
    Map<String, int> m_sectorGovernanceSummarySubscriptionsCount;

    Action m_initCallback;
    /// A socket has opened since `Init`, so the next to open is a reconnect.
    bool m_bInitialized = false;
    Subscriptions m_socketListeners;

    /// A sweep is armed, since that time on the game's clock.
    bool m_bClearUnsubscribedData = false;
    int64_t m_requestStartTimeMills = 0;
    Subscriptions m_sweepRunner;

    // The mutex is not recursive, so an action that may queue another must not run while it is
    // held. The second deque gives a batch a place to run from once it has been taken out of the
    // first.
    std::mutex m_queueMutex;
    std::deque<Action> m_queuedActions;
    std::deque<Action> m_runnableActions;
    Subscriptions m_queueRunner;
};

}  // namespace Brask
