/*
 * Keeps the client's views in step with a STOMP socket that may close and reopen. Requests become
 * records in SubscriptionDetails, whose actions go through ISubscriptionsService with their
 * parameters bound. Incoming frames, and sends made while offline, are queued and run on the
 * application's update, but just while the socket is open. Applied updates raise counts on
 * entities and closing a view lowers them; a sweep, once requested, waits until the recorded views
 * are ready or time runs out, then removes what no view delivers. A reopened socket closes and
 * reopens the recorded views, with that sweep clearing what they no longer bring.
 */
#include "network/view/view_service.h"

#include "contracts/processors/i_task_processors.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/logging/log.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/errors/i_error_handler_service.h"
#include "network/settings/brask_client_config.h"
#include "network/stomp/i_websocket_service.h"
#include "network/stomp/stomp_utils.h"
#include "network/view/entity_update_parser.h"
#include "network/view/i_subscriptions_service.h"
#include "network/view/subscription_count_data.h"

namespace Brask {

namespace {

using Views = ISubscriptionsService;

// The kinds of view that a reconnect drops, for their owners to subscribe again.
constexpr const char* SpaceNodeDescriptor = "SpaceNode";
constexpr const char* SpecialProjectDescriptor = "SpecialProject";

Ref<ErrorInfo> ServerErrorOf(const Ref<UpdateMessage>& update) {
    return Make<WebsocketErrorInfo>(update->ErrorType, update->ErrorOperationCode, update->ErrorDetails, update);
}

// Picks the error type by operation, so that failures to open and to close a view can be told
// apart; other operations become a general error message. `extraData` carries the cause, a frame
// or a caught exception.
Ref<ErrorInfo> OperationError(const String& operation, const String& subscription, Ref<Object> extraData) {
    if (operation == StompOperation::SUBSCRIBE) {
        return Make<WebsocketErrorInfo>(WebSocketErrorType::FailedToSubscribe,
                                        "Error while subscribing to " + subscription.Str(), extraData);
    }
    if (operation == StompOperation::UNSUBSCRIBE) {
        return Make<WebsocketErrorInfo>(WebSocketErrorType::FailedToUnsubscribe,
                                        "Error while unsubscribing from " + subscription.Str(), extraData);
    }
    return Make<WebsocketErrorInfo>(WebSocketErrorType::ErrorMessage,
                                    fmt::format("An error occured during {} for {}.", operation, subscription),
                                    extraData);
}

/// Destroys an entity that no view delivers, and otherwise removes the components that none does.
void SweepEntity(EntityManager& entities, RuntimeEntity& entity) {
    // With counts {3: 0, 5: 2}, type 3 alone is undelivered and is removed with its count. With
    // {3: 0}, all are undelivered and the entity goes; an entity with no counts at all compares 0
    // to 0 and goes too.
    const auto data = entity.Current<SubscriptionCountData>();
    std::vector<int> undelivered;
    for (const auto& [dataType, count] : data->SubscriptionCounts) {
        if (count <= 0) undelivered.push_back(dataType);
    }
    if (undelivered.size() == data->SubscriptionCounts.size()) {
        entities.QueueDestroy(entity.UniqueId());
    } else if (!undelivered.empty()) {
        entity.RemoveData(undelivered);
        for (const int dataType : undelivered) data->SubscriptionCounts.Remove(dataType);
    }
}

}  // namespace

// Sector "12" gives "sector_governance_12_". It must differ from the bare sector id, under which
// the sector's own view is recorded, or one of the two would be taken for a duplicate.
String ViewService::GetSectorGovernanceSummarySubscriptionId(const String& sectorId) {
    return fmt::format("sector_governance_{}_", sectorId);
}

ViewService::ViewService(Ref<EntityUpdateParser> updateHandler, IServiceContext& services)
    : m_services(&services),
      m_updateHandler(std::move(updateHandler)),
      m_entitySubscriptions(services),
      m_subscriptionDetails(services, OnWebsocketOperationFailed) {}

// The views are left first, while the socket can still be told; then the service stops listening
// to the socket and to the update loop.
void ViewService::OnDispose() {
    ExitAllViews();
    m_socketListeners.Clear();
    SetQueueRunning(false);
}

Ref<IWebsocketService> ViewService::Socket() const {
    return m_services->TryGetServiceProvider<IWebsocketService>();
}

bool ViewService::IsConnected() const {
    const auto socket = Socket();
    return socket && socket->HasWebsocketConnection();
}

Ref<ITransitionCoordinatorService> ViewService::Transitions() const {
    return m_services->GetProvider<ITransitionCoordinatorService>();
}

String ViewService::LocalPlayerId() const {
    return m_services->GetProvider<ILocalPlayerService>()->LocalPlayerId().Id();
}

// The session

void ViewService::Init(Action callback) {
    // Listeners are cleared before they are added, so a repeated start does not handle each frame
    // twice. On an open socket the callback runs at once; otherwise it is kept for
    // OnWebsocketOpened.
    SetQueueRunning(false);
    const auto socket = m_services->GetProvider<IWebsocketService>();
    m_socketListeners.Clear();
    m_socketListeners.Add(socket->OnStompWebsocketMessageReceived, Bind(this, &ViewService::ProcessOnMessageReceived));
    m_socketListeners.Add(socket->OnTextWebsocketMessageReceived, Bind(this, &ViewService::OnTextMessageReceived));
    m_socketListeners.Add(socket->OnWebsocketDisconnected, Bind(this, &ViewService::OnWebsocketClosed));
    m_socketListeners.Add(socket->OnWebsocketOpened, Bind(this, &ViewService::OnWebsocketOpened));

    m_bInitialized = socket->HasWebsocketConnection();
    if (m_bInitialized) {
        callback();
        SetQueueRunning(true);
    } else {
        m_initCallback = std::move(callback);
        socket->RequestConnection();
    }
}

void ViewService::OnWebsocketOpened() {
    SetQueueRunning(true);
    Transitions()->UnregisterLoadingScreenRequest(TransitionId::RECONNECT_WEBSOCKET);
    // The former value tells a first opening from a reopening. False means that Init is still
    // waiting, so its callback runs, once; true means that the views lost their socket and must be
    // opened again.
    if (std::exchange(m_bInitialized, true)) return Resubscribe();
    std::exchange(m_initCallback, nullptr)();
}

// Queued actions are kept, not cleared, and run after the next opening. A pending sweep is
// stopped, since no first messages can arrive to make its views ready. `m_bInitialized` stays
// true, which makes the next opening a resubscribe.
void ViewService::OnWebsocketClosed() {
    SetQueueRunning(false);
    StopClearUnsubscribedData();
}

void ViewService::Resubscribe() {
    Transitions()->RegisterLoadingScreenRequest(TransitionId::VIEW_SERVICE_LOADING);
    // The sweep is requested before the counts fall, but it runs on a later update, after
    // Reconnect has marked the views unready. So it waits for their first messages, or for the
    // timeout, and data that they deliver again survives.
    StartClearUnsubscribedData();
    // Closing without removal releases the old counts and keeps the records. Skipping it would
    // leave the counts of entities that the server no longer sends, and the sweep would pass them
    // over.
    m_subscriptionDetails.UnsubscribeAll(false);
    for (const char* descriptor : {SpaceNodeDescriptor, SpecialProjectDescriptor}) {
        // The holders are forgotten along with the records, so that none is left for a view that
        // is gone. Both must happen before Reconnect, which would otherwise open these views too.
        for (const String& id : m_subscriptionDetails.RemoveSubscriptionsOfType(descriptor))
            m_entitySubscriptions.Forget(EntityId::FromString(id));
    }
    if (const auto projects = m_services->EntityManager()->GetProcessor<ISpecialProjectsProcessor>()) {
        projects->ClearSpecialProjectSubscriptions();
    }
    m_subscriptionDetails.Reconnect();
}

void ViewService::UnsubscribeAll() {
    m_subscriptionDetails.UnsubscribeAll(true);
    ForgetHolders();
    StartClearUnsubscribedData();
}

void ViewService::ExitAllViews() {
    // Online, each view closes through its own actions. Offline those would report failures and
    // could raise a loading screen for views that are being abandoned, so the socket is given the
    // ids directly.
    if (IsConnected()) {
        m_subscriptionDetails.UnsubscribeAll(true);
    } else if (const auto socket = Socket()) {
        for (const String& id : m_subscriptionDetails.SubscriptionIds()) socket->StompUnsubscribe(id);
    }
    m_subscriptionDetails.ClearAll();
    ForgetHolders();
    // Sends held for a reconnect are dropped here as well. This may run from within a queued
    // action; RunQueuedActions allows for the batch being emptied under it.
    ClearQueuedActions();
    StopClearUnsubscribedData();
}

void ViewService::ForgetHolders() {
    m_entitySubscriptions.UnsubscribeAll();
    m_galaxySubscriptionsCount = 0;
    m_sectorGovernanceSummarySubscriptionsCount.Clear();
}

// The views

template <class SubscribeMethod, class UnsubscribeMethod, class... Parameters>
SubscriptionActions ViewService::ActionsFor(SubscribeMethod subscribe, UnsubscribeMethod unsubscribe,
                                            Parameters... parameters) {
    // The lambdas copy the parameters and this reference, so a reconnect repeats the call with the
    // values of the first request. `OnSubscriptionEstablished` stays null unless the caller sets
    // it.
    const auto views = m_services->GetProvider<Views>();
    return {
        .Subscribe = [=](const String& id) { (views.Get()->*subscribe)(id, parameters...); },
        .Unsubscribe = [=](const String& id) { (views.Get()->*unsubscribe)(id); },
        .OnSubscriptionOperationFailed = Bind(this, &ViewService::GenericBlockingSubscriptionFailed),
    };
}

void ViewService::EnterEntityView(const String& descriptor, const String& entityId, SubscriptionActions actions) {
    // A second holder of a view that is already there counts as well (a node selected on the map whose own view
    // opens): the first one's leaving must not take the view, or its data, from under the other.
    m_subscriptionDetails.Subscribe(descriptor, entityId, std::move(actions));
    // Counted whether or not the line above made a new record. If that line throws, no holder is
    // counted, and the caller has nothing to leave.
    m_entitySubscriptions.Subscribe(EntityId::FromString(entityId));
}

// Just the last holder's leaving closes the view. With `clearData` false the counts are still
// released, but the data stays until something else starts a sweep.
void ViewService::LeaveEntityView(const String& entityId, bool clearData) {
    if (!m_entitySubscriptions.Unsubscribe(EntityId::FromString(entityId))) return;
    m_subscriptionDetails.Unsubscribe(entityId);
    if (clearData) StartClearUnsubscribedData();
}

// Releasing comes first, yet the removal is not immediate: the sweep waits for the views that are
// still loading.
void ViewService::UnsubscribeAndSweep(const String& subscriptionId) {
    m_subscriptionDetails.Unsubscribe(subscriptionId);
    StartClearUnsubscribedData();
}

// An ArgumentError arrives after SubscriptionDetails has removed the record again, so nothing
// remains to undo and it is reported here. Other exceptions pass to the caller.
void ViewService::SubscribeOrReport(const String& descriptor, const String& id, SubscriptionActions actions,
                                    const char* destination) {
    try {
        m_subscriptionDetails.Subscribe(descriptor, id, std::move(actions));
    } catch (const ArgumentError& error) {
        HandleError(OperationError(StompOperation::SUBSCRIBE, destination, Make<CaughtException>(error)));
    }
}

void ViewService::SubscribeToGalaxy() {
    SubscribeOrReport("Galaxy", GALAXY_SUBSCRIPTION_ID,
                      ActionsFor(&Views::SubscribeToGalaxy, &Views::UnsubscribeFromGalaxy), "/brask/galaxy");
    // Counts requests, not records: the second of two requests makes no new record but must be
    // matched by its own unsubscribe.
    ++m_galaxySubscriptionsCount;
}

// Of two holders, the first to leave lowers the count from 2 to 1 and the second closes the view.
// At 0 a further call does nothing. No sweep is started here.
void ViewService::UnsubscribeToGalaxy() {
    if (m_galaxySubscriptionsCount > 0 && --m_galaxySubscriptionsCount == 0)
        m_subscriptionDetails.Unsubscribe(GALAXY_SUBSCRIPTION_ID);
}

// The faction itself is the subscription id, which the actions receive anyway, so no parameter is
// bound.
void ViewService::SubscribeToFaction(const String& faction) {
    SubscribeOrReport("Faction", faction, ActionsFor(&Views::SubscribeToFaction, &Views::UnsubscribeFromFaction),
                      "/brask/faction");
}

// One sector is held at a time. Closing the old one requests a sweep, but the new record is
// unready before the next update can run it, so entities that both sectors deliver are counted
// again before the sweep looks at them.
void ViewService::EnterSectorView(const String& sectorId) {
    if (m_subscriptionDetails.IsSubscribed(sectorId)) return;
    UnsubscribeSector();
    m_sectorSubscription = sectorId;
    SubscribeOrReport("Sector", sectorId,
                      ActionsFor(&Views::SubscribeToSector, &Views::UnsubscribeFromSector, sectorId), "/brask/sector");
}

void ViewService::UnsubscribeSector() {
    // Emptied before the call, so a second call does nothing, even if this one fails. The failure
    // is reported rather than thrown, which lets EnterSectorView go on to the new sector.
    const String sectorId = std::exchange(m_sectorSubscription, nullptr);
    if (sectorId.IsNull()) return;
    try {
        UnsubscribeAndSweep(sectorId);
    } catch (const std::exception& error) {
        HandleError(OperationError(StompOperation::UNSUBSCRIBE, sectorId, Make<CaughtException>(error)));
    }
}

// All sectors share one id here. While an overview is recorded, a request for another sector
// changes nothing; the recorded one must be closed first.
void ViewService::SubscribeToSectorOverview(const String& sectorId) {
    SubscribeOrReport("SectorOverview", OVERVIEW_SUBSCRIPTION_ID,
                      ActionsFor(&Views::SubscribeToSectorOverview, &Views::UnsubscribeFromSectorOverview, sectorId),
                      "/brask/sector");
}

void ViewService::SubscribeAsteroidField(const String& asteroidFieldId) {
    // A field is opened within the current sector, whose id is bound now and reused on a
    // reconnect.
    if (asteroidFieldId.IsNull() || m_sectorSubscription.IsNull()) return;
    auto actions = ActionsFor(&Views::SubscribeToAsteroidField, &Views::UnsubscribeFromAsteroidField,
                              m_sectorSubscription, asteroidFieldId);
    // Replaces the generic action, so that a field which cannot be opened does not bring up the
    // reconnect screen.
    actions.OnSubscriptionOperationFailed = Bind(this, &ViewService::OnAsteroidFieldSubscriptionFailed);
    m_subscriptionDetails.Subscribe("AsteroidField", asteroidFieldId, std::move(actions));
}

void ViewService::UnsubscribeAsteroidField(const String& asteroidFieldId) {
    // The check keeps an unknown id from starting a sweep for nothing.
    if (m_subscriptionDetails.IsSubscribed(asteroidFieldId)) UnsubscribeAndSweep(asteroidFieldId);
}

void ViewService::SubscribeToMailbox() {
    m_subscriptionDetails.Subscribe(
        "Mailbox", MAILBOX_SUBSCRIPTION_ID,
        ActionsFor(&Views::SubscribeToPlayerMail, &Views::UnsubscribeFromPlayerMail, LocalPlayerId()));
}

void ViewService::SubscribeToPlayer(const String& playerId) {
    auto actions = ActionsFor(&Views::SubscribeToPlayer, &Views::UnsubscribeFromPlayer, playerId);
    // With no failure action, ProcessMessage hands the server's errors on this view straight to
    // HandleError.
    actions.OnSubscriptionOperationFailed = nullptr;
    m_subscriptionDetails.Subscribe("Player", playerId, std::move(actions));
}

void ViewService::SubscribeToSpaceNode(const String& spaceNodeId) {
    EnterEntityView(
        SpaceNodeDescriptor, spaceNodeId,
        ActionsFor(&Views::SubscribeToSpaceNodeDetail, &Views::UnsubscribeFromSpaceNodeDetail, spaceNodeId));
}

// The commander is the id. A second request for the same commander with another destination
// therefore adds a holder but keeps the first destination.
void ViewService::SubscribeToFleetPreview(const String& commanderId, const String& destinationId) {
    EnterEntityView(
        "FleetPreview", commanderId,
        ActionsFor(&Views::SubscribeToFleetPreview, &Views::UnsubscribeFromFleetPreview, commanderId, destinationId));
}

void ViewService::SubscribeToAlliance(const String& allianceId) {
    EnterEntityView("AllianceV2", allianceId,
                    ActionsFor(&Views::SubscribeToAlliance, &Views::UnsubscribeFromAlliance, allianceId));
}

// Views of this kind do not survive a reconnect: Resubscribe drops their records and holders.
void ViewService::SubscribeToSpecialProject(const String& specialProjectId) {
    EnterEntityView(
        SpecialProjectDescriptor, specialProjectId,
        ActionsFor(&Views::SubscribeToSpecialProject, &Views::UnsubscribeFromSpecialProject, specialProjectId));
}

void ViewService::SubscribeToOperations() {
    m_subscriptionDetails.Subscribe(
        "Operations", OPERATIONS_SUBSCRIPTION_ID,
        ActionsFor(&Views::SubscribeToOperation, &Views::UnsubscribeFromOperation, LocalPlayerId()));
}

void ViewService::SubscribeToSectorGovernanceSummary(const String& sectorId) {
    SubscribeOrReport("Sector Governance Summary", GetSectorGovernanceSummarySubscriptionId(sectorId),
                      ActionsFor(&Views::SubscribeToSectorGovernanceSummary,
                                 &Views::UnsubscribeFromSectorGovernanceSummary, sectorId),
                      "sector governance summary");
    // Counted by the bare sector id, while the record goes by the derived one; both must be used
    // in the same way on leaving.
    ++m_sectorGovernanceSummarySubscriptionsCount.GetOrAdd(sectorId);
}

void ViewService::UnsubscribeToSectorGovernanceSummary(const String& sectorId) {
    int* count = m_sectorGovernanceSummarySubscriptionsCount.Find(sectorId);
    // A sector without a count is ignored. From 2 the count falls to 1 and the view stays; from 1
    // it falls to 0, and both the count and the view go.
    if (!count || --*count > 0) return;
    m_sectorGovernanceSummarySubscriptionsCount.Remove(sectorId);
    UnsubscribeAndSweep(GetSectorGovernanceSummarySubscriptionId(sectorId));
}

// The callback runs when the confirmation channel names this subscription, or at its first
// message, and is not repeated after a reconnect.
void ViewService::SubscribeToErrorChannel(const String& playerId, Action onEstablished) {
    auto actions = ActionsFor(&Views::SubscribeToErrorChannel, &Views::UnsubscribeFromErrorChannel, playerId);
    actions.OnSubscriptionEstablished = std::move(onEstablished);
    m_subscriptionDetails.Subscribe("Errors", ERROR_SUBSCRIPTION_ID, std::move(actions));
}

// The player id is not used: this channel is opened without parameters. It confirms the other
// views and also itself.
void ViewService::SubscribeToConfirmationChannel(const String&, Action onEstablished) {
    auto actions = ActionsFor(&Views::SubscribeToConfirmationChannel, &Views::UnsubscribeFromConfirmationChannel);
    actions.OnSubscriptionEstablished = std::move(onEstablished);
    m_subscriptionDetails.Subscribe("Confirmation", CONFIRMATION_SUBSCRIPTION_ID, std::move(actions));
}

// Outgoing frames

void ViewService::Subscribe(const String& subscriptionId, const String& path, const String& identifier) {
    // Called from within a view's action. Offline, that view's failure action is normally
    // listening and decides what to do; with no listener the failure is reported by `identifier`.
    // The record of the view is kept either way, for Reconnect to send again.
    if (IsConnected()) {
        Socket()->StompSubscribe(subscriptionId, path);
    } else if (OnWebsocketOperationFailed.HasListeners()) {
        OnWebsocketOperationFailed.Raise(StompOperation::SUBSCRIBE, subscriptionId, nullptr, nullptr);
    } else {
        ReportNotConnected(identifier, StompOperation::SUBSCRIBE);
    }
}

void ViewService::Unsubscribe(const String& subscriptionId, const String&) {
    // Also while the socket is down: a count that stayed would swallow the next SUBSCRIBE of this id.
    if (const auto socket = Socket()) socket->StompUnsubscribe(subscriptionId);
    if (!IsConnected()) OnWebsocketOperationFailed.Raise(StompOperation::UNSUBSCRIBE, subscriptionId, nullptr, nullptr);
}

void ViewService::StompSend(const String& path, const String& body, const String& identifier) {
    // Offline, the call queues itself with copies of its arguments. The queue rests until the
    // socket opens, then this method runs again from the start, so the session headers are those
    // of the moment of sending. Leaving all views discards it.
    if (!IsConnected()) {
        Transitions()->RegisterLoadingScreenRequest(TransitionId::RECONNECT_WEBSOCKET);
        return AddQueuedAction([=, self = WeakRef(this)] { self->StompSend(path, body, identifier); });
    }
    StompUtils::Headers headers;
    StompUtils::AddStdHeaders(headers, path, m_services->GetProvider<IAuthService>()->CurrentSession());
    Socket()->StompSend(std::move(headers), body);
}

// Incoming frames

void ViewService::ProcessOnMessageReceived(const Ref<StompMessage>& frame, const Ref<UpdateMessage>& update,
                                           MessageTypes) {
    // Handling is put off to the update loop, in order of arrival. The captured references keep
    // the frame and the update alive until then.
    AddQueuedAction([=, self = WeakRef(this)] { self->ProcessMessage(frame, update); });
}

void ViewService::OnTextMessageReceived(const String& text) {
    constexpr std::string_view Header = "subscription:";
    const size_t header = text.Find(Header);
    // For "MESSAGE\nsubscription:galaxy\n" the header is found at 8, the id starts at 8 + 13 = 21
    // and ends at 27, which gives "galaxy". A header at 0 is refused, as a STOMP frame begins with
    // its command, and so is an empty or unterminated id.
    if (header == String::npos || header == 0) return;
    const size_t start = header + Header.size();
    const size_t end = text.Find("\n", start);
    if (end != String::npos && end > start) m_subscriptionDetails.OnMessageReceived(text.Substring(start, end - start));
}

// An error goes to the failure action of the view that it names, as a MESSAGE operation. One for
// an unknown view, or a view without such an action, goes to the general handler.
void ViewService::ProcessMessage(const Ref<StompMessage>& frame, const Ref<UpdateMessage>& update) {
    if (!update->IsError()) return FindSubscriptionAndApplyUpdate(*frame, *update);
    const String id = frame->GetHeader(StompHeaders::SUBSCRIPTION);
    const auto entry = m_subscriptionDetails.GetEntry(id);
    if (entry && entry->Actions.OnSubscriptionOperationFailed) {
        entry->Actions.OnSubscriptionOperationFailed(StompOperation::MESSAGE, id, frame, update);
    } else {
        HandleError(ServerErrorOf(update));
    }
}

void ViewService::FindSubscriptionAndApplyUpdate(const StompMessage& frame, const UpdateMessage& update) {
    const String id = frame.GetHeader(StompHeaders::SUBSCRIPTION);
    if (id == CONFIRMATION_SUBSCRIPTION_ID) {
        // The two channels carry no data, so their confirmation is all that can make them ready.
        const String confirmed = frame.GetHeader(StompHeaders::SUBSCRIPTION_CONFIRMATION);
        if (confirmed == ERROR_SUBSCRIPTION_ID || confirmed == CONFIRMATION_SUBSCRIPTION_ID) {
            m_subscriptionDetails.OnMessageReceived(confirmed);
        } else {
            // A view with data is merely established by this. It becomes ready at its first data
            // frame, so a sweep cannot run on the strength of the confirmation and remove what is
            // still on its way.
            m_subscriptionDetails.OnConfirmationMessageReceived(confirmed);
        }
    } else if (const auto entry = m_subscriptionDetails.GetEntry(id)) {
        // A frame for an id without a record is dropped, so a view that was left gains no new
        // counts. Updates come before readiness: the established callback then finds the data in
        // place, and a view whose update throws is not marked ready.
        m_updateHandler->ApplyUpdates(*entry, update.EntityUpdates);
        m_subscriptionDetails.OnMessageReceived(id);
        m_entitySubscriptions.OnMessageReceived(id);
    }
}

// The queue

void ViewService::SetQueueRunning(bool isRunning) {
    // Cleared first in either case, so that starting twice leaves one listener and the queue is
    // drained once per update.
    m_queueRunner.Clear();
    if (isRunning)
        m_queueRunner.Add(m_services->GetProvider<IApplicationManager>()->OnUpdate,
                          Bind(this, &ViewService::RunQueuedActions));
}

void ViewService::AddQueuedAction(Action action) {
    std::scoped_lock lock(m_queueMutex);
    m_queuedActions.push_back(std::move(action));
}

void ViewService::ClearQueuedActions() {
    std::scoped_lock lock(m_queueMutex);
    m_queuedActions.clear();
    // The batch being run is emptied too, which stops RunQueuedActions after its current action.
    m_runnableActions.clear();
}

void ViewService::RunQueuedActions() {
    {
        std::scoped_lock lock(m_queueMutex);
        // The lock covers just the swap. Actions run without it, since they may queue others and
        // would otherwise block on the mutex. What they add waits for the next update, so a send
        // that finds the socket down again does not loop here.
        m_runnableActions.swap(m_queuedActions);
    }
    // An action may end the session, which empties the batch.
    while (!m_runnableActions.empty()) {
        // Taken out of the batch before it runs, because the action may clear the batch and would
        // destroy itself while running.
        const Action action = std::move(m_runnableActions.front());
        m_runnableActions.pop_front();
        try {
            // A failing action is logged and the rest of the batch still runs.
            action();
        } catch (const std::exception& error) {
            Log::Exception(LogGroups::Network, error, "A queued frame could not be handled");
        }
    }
}

// The sweep

void ViewService::StartClearUnsubscribedData() {
    // A request during a pending sweep joins it and keeps the first start time, so repeated
    // requests cannot push the timeout back. It also pairs each start event with one completion.
    if (std::exchange(m_bClearUnsubscribedData, true)) return;
    m_requestStartTimeMills = m_services->GetProvider<ITimeProvider>()->NowMillis();
    m_sweepRunner.Add(m_services->GetProvider<IApplicationManager>()->OnUpdate, Bind(this, &ViewService::OnUpdate));
    OnResubscribeStart.Raise();
}

// Does nothing when no sweep is pending. Completion is raised for a sweep cut short by a lost
// socket as well as for one about to run.
void ViewService::StopClearUnsubscribedData() {
    if (!std::exchange(m_bClearUnsubscribedData, false)) return;
    m_sweepRunner.Clear();
    OnResubscribeComplete.Raise();
}

// A start time of 0 or less counts as expired. With a timeout of 5000 ms and a start at 2000, the
// result turns true at 7000.
bool ViewService::HasTimedOut() const {
    if (m_requestStartTimeMills <= 0) return true;
    const int64_t waited = m_services->GetProvider<ITimeProvider>()->NowMillis() - m_requestStartTimeMills;
    return static_cast<double>(waited) >= BraskClientConfig::Instance().ViewServiceTimeout().TotalMilliseconds();
}

void ViewService::OnUpdate() {
    const bool hasTimedOut = HasTimedOut();
    // An empty record counts as ready, so after the last view is left the sweep runs on the next
    // update.
    if (!hasTimedOut && !m_subscriptionDetails.AllSubscriptionsReady()) return;
    // Stopped before sweeping, so this listener is gone and a sweep requested from here on starts
    // afresh with its own time.
    StopClearUnsubscribedData();
    Transitions()->UnregisterLoadingScreenRequest(TransitionId::VIEW_SERVICE_LOADING);

    const auto entities = m_services->EntityManager();
    for (const auto& entity : entities->GetEntitiesWithData<SubscriptionCountData>()) SweepEntity(*entities, *entity);
    // After a timeout the sweep has still been done: data of views that did not answer in time may
    // be gone, and the user is told.
    if (hasTimedOut) {
        const String description = m_services->GetProvider<ILocalizationService>()->Translate(TIMEOUT_ERROR_TXT);
        HandleError(Make<GenericErrorInfo>(ErrorPriority::ViewService, description, nullptr, true));
    }
}

// Failures

void ViewService::GenericBlockingSubscriptionFailed(const String& operation, const String& subscription,
                                                    const Ref<StompMessage>& frame, const Ref<UpdateMessage>& update) {
    // While connected, the server's own error is preferred; without an update the error is built
    // from the operation and the frame. Offline, a failed SUBSCRIBE shows the reconnect screen,
    // which OnWebsocketOpened takes down before the view is opened again.
    if (IsConnected())
        return HandleError(update ? ServerErrorOf(update) : OperationError(operation, subscription, frame));
    // An UNSUBSCRIBE needs no second try: the server's side of the view ended with the socket.
    if (operation == StompOperation::SUBSCRIBE) {
        Transitions()->RegisterLoadingScreenRequest(TransitionId::RECONNECT_WEBSOCKET);
    } else if (operation != StompOperation::UNSUBSCRIBE) {
        ReportNotConnected(subscription, operation);
    }
}

void ViewService::OnAsteroidFieldSubscriptionFailed(const String& operation, const String&, const Ref<StompMessage>&,
                                                    const Ref<UpdateMessage>&) {
    // A field that could not be opened or closed is passed over in silence; its record, if still
    // there, is opened again by Reconnect.
    if (operation == StompOperation::SUBSCRIBE || operation == StompOperation::UNSUBSCRIBE) return;
    ReportNotConnected("AsteroidField", StompOperation::SUBSCRIBE);
}

void ViewService::ReportNotConnected(const String& identifier, const String& operation) {
    m_services->GetProvider<IWebsocketErrorHandlerService>()->OnNotConnected(identifier, operation, nullptr);
}

void ViewService::HandleError(const Ref<ErrorInfo>& errorInfo) {
    // Without an error service the error is dropped, so reporting does not itself fail.
    if (const auto errors = m_services->TryGetServiceProvider<IErrorHandlerService>()) errors->HandleError(errorInfo);
}

}  // namespace Brask
