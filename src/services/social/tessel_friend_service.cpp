/*
 * Keeps local copies of the platform's friends, invitations and blocked users, so that questions
 * about them need no call. Actions and refreshes go through the platform wrapper, and the lists
 * change only when its answer arrives; after that the caller and, for some changes, the registered
 * listeners are told. Friend and invitation refreshes fill in ids from caches and ask the game
 * server for those not yet learned, so an entry may be gone by the time its ids come. The same
 * caches turn a player id into a persona id for the queries.
 */
#include "services/social/tessel_friend_service.h"

#include "components/messages/session.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/engine_log.h"
#include "network/http/i_http_request_service.h"
#include "server_api/endpoints/player_endpoint.h"
#include "services/account/remote_player_info_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {

namespace {
using ErrorRef = Ref<TesselBridge_Error>;

// The platform may hand over an error object on success too, so both a missing object and one that
// reports `IsNull` count as success.
bool IsError(const ErrorRef& error) {
    return error && !error->IsNull();
}

bool ContainsPersona(const IFriendService::FriendList& list, const String& personaId) {
    return std::ranges::any_of(list, [&](const Ref<Friend>& entry) { return entry->PersonaId == personaId; });
}
}  // namespace

FriendsError::FriendsError(const ErrorRef& error, const Ref<ILocalizationManager>& localization) {
    // Without a localization manager the platform's own error text is kept as it is; with one,
    // only the name of the error code goes into the translated sentence.
    if (!localization) {
        Description = error ? error->ToString() : String("TesselBridge_Error missing");
        return;
    }
    const String code = error ? EnumName(error->GetCode()) : String("TesselBridge_Error missing");
    Description = localization->Translate("txt_err_friends_description", {Value(code)});
}

// Removing first keeps one entry for each persona and moves a repeated one to the end: putting A,
// B and then a new A leaves B, A. List and map hold the same `Friend` object, so an id filled in
// through `Find` also shows in the lists handed out.
void TesselFriendService::MappedList::Put(const Ref<Friend>& entry) {
    Remove(entry->PersonaId);
    Items.push_back(entry);
    ByPersonaId.Set(entry->PersonaId, entry);
}

void TesselFriendService::MappedList::Remove(const String& personaId) {
    // The map decides whether there is anything to erase, so an unknown id costs no walk through
    // the list. This holds only while `Items` and `ByPersonaId` are changed together.
    if (!ByPersonaId.Remove(personaId)) return;
    std::erase_if(Items, [&](const Ref<Friend>& entry) { return entry->PersonaId == personaId; });
}

void TesselFriendService::MappedList::Clear() {
    Items.clear();
    ByPersonaId.Clear();
}

bool TesselFriendService::MappedList::Contains(const String& personaId) const {
    return ContainsPersona(Items, personaId);
}

// The auth service must be available by now, because the wrapper is fetched once and kept.
// Localization is looked up as optional.
TesselFriendService::TesselFriendService(IServiceContext& services)
    : m_services(&services),
      m_tesselWrapper(services.GetProvider<IAuthService>()->TesselWrapper()),
      m_localizationService(services.TryGetServiceProvider<ILocalizationService>()) {}

void TesselFriendService::Dispose() {
    if (m_isConnected) Disconnect();
}

void TesselFriendService::Connect() {
    // Only a connect that the game asks for renews the right to one reconnect here. If `Open` did
    // so, a connection that keeps failing would be taken up again without end.
    m_mayTakeUpAgain = true;
    Open();
}

void TesselFriendService::Open() {
    // The captured reference keeps the service alive until the platform answers.
    m_tesselWrapper->FriendsConnect([self = Ref(this)](const ErrorRef& error) { self->OnConnect(error); });
}

void TesselFriendService::OnConnect(const ErrorRef& error) {
    m_isConnected = !IsError(error);
    if (m_isConnected) {
        // After an automatic reconnect the listeners of the earlier connection are still held.
        // Without these two checks a second pair would be added and one notification could be
        // handled twice.
        if (!m_notificationListener) {
            m_notificationListener = m_tesselWrapper->AddFriendsNotificationListener(
                Bind(this, &TesselFriendService::OnFriendsNotification));
        }
        if (!m_disconnectListener) {
            m_disconnectListener =
                m_tesselWrapper->AddFriendsDisconnectListener(Bind(this, &TesselFriendService::OnFriendsDisconnect));
        }
    }
    // A refused connect is reported as well, with false, so listeners need not wait for a success
    // that does not come.
    for (const auto& listener : Listeners()) listener->OnConnectionChanged(m_isConnected);
}

void TesselFriendService::Disconnect() {
    // Both listeners go before the platform disconnects, so a disconnect that the game asks for
    // does not return through `OnFriendsDisconnect`. Emptying the members lets a later connect
    // register new ones.
    if (const auto listener = std::exchange(m_notificationListener, nullptr))
        m_tesselWrapper->RemoveFriendsNotificationListener(listener);
    if (const auto listener = std::exchange(m_disconnectListener, nullptr))
        m_tesselWrapper->RemoveFriendsDisconnectListener(listener);
    m_tesselWrapper->FriendsDisconnect();
    m_isConnected = false;
}

void TesselFriendService::OnFriendsDisconnect(TesselBridge_MessagingService::DisconnectionReason reason) {
    m_isConnected = false;
    for (const auto& listener : Listeners()) listener->OnConnectionChanged(false);
    // A connection that the platform lost (its feed of notifications dropped) is taken up again, once until a
    // notification is heard, so that the lists come back by themselves, and one that the platform keeps refusing stays
    // offline.
    using enum TesselBridge_MessagingService::DisconnectionReason;
    // After `Connect` the flag is true: the first connection error sets it to false and opens
    // again, and a second one with no notification in between stays offline. The reason is tested
    // first, so that other reasons do not use up the flag.
    if (reason == CONNECTION_ERROR && std::exchange(m_mayTakeUpAgain, false)) Open();
}

void TesselFriendService::OnFriendsNotification(const Notifications::FriendsNotification& notification) {
    // Even a notification of a type that is ignored below shows that the feed works, so it renews
    // the right to reconnect.
    m_mayTakeUpAgain = true;
    using enum Notifications::NotificationType;
    // The news is only passed on; the cached lists stay as they are. A listener that wants the new
    // contents has to ask for a refresh.
    switch (notification.type) {
        case FRIEND_INVITE: return Notify(&IFriendServiceListener::OnFriendInviteReceived);
        case ACCEPT_FRIEND_INVITE: return Notify(&IFriendServiceListener::OnFriendInviteAccepted);
        case REJECT_FRIEND_INVITE: return Notify(&IFriendServiceListener::OnFriendInviteDeclined);
        case REMOVE_FRIEND: return Notify(&IFriendServiceListener::OnFriendDeleted);
        default: return;
    }
}

// Turns the platform's single result into the two paths of an action. On failure the caller hears
// the localized error before `onError` starts any follow-up.
GenericCallback TesselFriendService::Complete(ErrorCallback error, Action onSuccess, Action onError) {
    return [self = Ref(this), error, onSuccess, onError](const ErrorRef& result) {
        if (!IsError(result)) return onSuccess();
        error(self->MakeError(result, true));
        onError();
    };
}

Ref<FriendsError> TesselFriendService::MakeError(const ErrorRef& error, bool isLocalized) const {
    return Make<FriendsError>(error, isLocalized ? Ref<ILocalizationManager>(m_localizationService) : nullptr);
}

void TesselFriendService::DeleteFriend(const String& personaId, Action success, ErrorCallback error) {
    m_tesselWrapper->DeleteFriend(personaId, Complete(error, [self = Ref(this), personaId, success] {
                                      // The entry goes first, so that the caller and the listeners
                                      // both find the friend already gone from the list.
                                      self->m_friendsList.Remove(personaId);
                                      success();
                                      self->Notify(&IFriendServiceListener::OnFriendDeleted);
                                  }));
}

void TesselFriendService::SendInvitation(const String& personaId, Action success, ErrorCallback error) {
    m_tesselWrapper->SendInvitation(personaId, Complete(error, [self = Ref(this), personaId, success] {
                                        // The platform's answer brings no user data, so the entry
                                        // has an empty name until the outgoing invitations are
                                        // refreshed.
                                        self->m_outgoingInvites.Put(Make<Friend>(personaId, ""));
                                        const EntityId* known = self->m_playerIdsByPersonaId.Find(personaId);
                                        const String* back =
                                            known ? self->m_personaIdsByPlayerId.Find(*known) : nullptr;
                                        // The query by player id uses the reverse map, so both
                                        // directions must agree. If P1 and P2 were both learned
                                        // for player E, E points to the later one, P2; an
                                        // invitation to P1 then asks the server again, and its
                                        // answer points E back to P1.
                                        if (back && *back == personaId) {
                                            self->m_outgoingInvites.Find(personaId)->PlayerId = *known;
                                            return success();
                                        }
                                        self->GetPlayerIdsFromPersonaIds({personaId}, success);
                                    }));
}

void TesselFriendService::CancelOutboundInvitation(const String& personaId, Action success, ErrorCallback error) {
    m_tesselWrapper->CancelOutboundInvitation(personaId, Complete(error, [self = Ref(this), personaId, success] {
                                                  self->m_outgoingInvites.Remove(personaId);
                                                  success();
                                              }));
}

void TesselFriendService::AcceptInvitation(const String& personaId, Action success, ErrorCallback error) {
    const auto onSuccess = [self = Ref(this), personaId, success, error] {
        if (self->m_friendsList.ByPersonaId.Contains(personaId)) {
            self->Notify(&IFriendServiceListener::OnFriendsListUpdated);
            success();
        } else {
            // Once accepted, an invitation is settled in either direction, so the persona leaves
            // both lists.
            self->m_incomingInvites.Remove(personaId);
            self->m_outgoingInvites.Remove(personaId);
            // `success` waits for the fetched friends list, while the invitation news below does
            // not. If that fetch fails, the caller gets `error` although the invitation was
            // accepted.
            self->RefreshFriends(success, error);
        }
        self->Notify(&IFriendServiceListener::OnFriendsInvitesUpdated);
    };
    // After a failure the cached invitation may be out of date, so the incoming list is fetched
    // anew and listeners hear of it in the usual way.
    const auto onError = [self = Ref(this)] { self->RefreshInvites(nullptr, nullptr); };
    m_tesselWrapper->AcceptInvitation(personaId, Complete(error, onSuccess, onError));
}

void TesselFriendService::DeclineInvitation(const String& personaId, Action success, ErrorCallback error) {
    const auto onSuccess = [self = Ref(this), personaId, success] {
        self->m_incomingInvites.Remove(personaId);
        success();
        self->Notify(&IFriendServiceListener::OnFriendsInvitesUpdated);
    };
    const auto onError = [self = Ref(this)] { self->RefreshInvites(nullptr, nullptr); };
    m_tesselWrapper->DeclineInvitation(personaId, Complete(error, onSuccess, onError));
}

// Neither blocking nor unblocking edits the cached blocked list; `GetBlockedList` shows the change
// after `RefreshBlockedPlayers`.
void TesselFriendService::BlockUser(const String& personaId, Action success, ErrorCallback error) {
    m_tesselWrapper->BlockUser(personaId, Complete(error, success));
}

void TesselFriendService::UnblockUser(const String& personaId, Action success, ErrorCallback error) {
    m_tesselWrapper->UnblockUser(personaId, Complete(error, success));
}

void TesselFriendService::RefreshFriends(Action success, ErrorCallback error) {
    m_tesselWrapper->FetchFriendList(
        0, 0,
        [self = Ref(this), success, error](int32_t, int32_t, int32_t, const UserList& users, const ErrorRef& result) {
            // Returning before the clear leaves the last known list in place when the fetch fails.
            if (IsError(result)) return error(self->MakeError(result, true));
            self->m_friendsList.Clear();
            std::vector<String> withoutPlayer, withoutGalaxy;
            for (const auto& user : users) {
                const String personaId = user->UserId();
                // Ids learned earlier go in at once, so only the gaps lead to a server request.
                const auto entry = Make<Friend>(personaId, user->DisplayName(), self->GetPlayerId(personaId),
                                                self->GetGalaxyId(personaId));
                self->m_friendsList.Put(entry);
                if (entry->PlayerId.IsEmpty()) withoutPlayer.push_back(personaId);
                if (entry->GalaxyId.IsNullOrEmpty()) withoutGalaxy.push_back(personaId);
            }
            // The look-ups run this even when the server refuses, so friends may be reported with
            // empty ids. Those are asked for again at the next refresh.
            const auto done = [self, success] {
                success();
                self->Notify(&IFriendServiceListener::OnFriendsListUpdated);
            };
            if (!withoutGalaxy.empty()) {
                // The galaxy look-up tells the players too.
                for (const String& personaId : withoutPlayer) {
                    // If A lacks both ids and B only the player, the lists are [A, B] and [A]; B
                    // is added, A is not repeated, and one request for [A, B] serves both.
                    if (!Contains(withoutGalaxy, personaId)) withoutGalaxy.push_back(personaId);
                }
                return self->GetGalaxyIdsFromPersonaIds(withoutGalaxy, done);
            }
            if (!withoutPlayer.empty()) return self->GetPlayerIdsFromPersonaIds(withoutPlayer, done);
            done();
        });
}

void TesselFriendService::RefreshInvites(Action success, ErrorCallback error) {
    RefreshInvitationList(&TesselFriendService::m_incomingInvites, true, std::move(success), std::move(error));
}

void TesselFriendService::RefreshOutgoingInvites(Action success, ErrorCallback error) {
    RefreshInvitationList(&TesselFriendService::m_outgoingInvites, false, std::move(success), std::move(error));
}

// The member pointer lets one body serve both directions; the list is looked up on the service
// only when the answer arrives.
void TesselFriendService::RefreshInvitationList(MappedList TesselFriendService::* member, bool isIncoming,
                                                Action success, ErrorCallback error) {
    const auto answer = [self = Ref(this), member, isIncoming, success, error](
                            int32_t, int32_t, int32_t, const UserList& users, const ErrorRef& result) {
        if (IsError(result)) return error(self->MakeError(result, false));
        MappedList& list = self.Get()->*member;
        list.Clear();
        std::vector<String> withoutPlayer;
        for (const auto& user : users) {
            const String personaId = user->UserId();
            const auto entry = Make<Friend>(personaId, user->DisplayName(), self->GetPlayerId(personaId));
            list.Put(entry);
            if (entry->PlayerId.IsEmpty()) withoutPlayer.push_back(personaId);
        }
        const auto done = [self, isIncoming, success] {
            success();
            if (isIncoming) self->Notify(&IFriendServiceListener::OnFriendsInvitesUpdated);
        };
        if (withoutPlayer.empty()) return done();
        self->GetPlayerIdsFromPersonaIds(withoutPlayer, done);
    };
    if (isIncoming) {
        // One page is fetched from the start, so the pending-invite queries know nothing of
        // invitations beyond it.
        m_tesselWrapper->FetchInboundInvitations(0, s_numInvitesToFetch, answer);
    } else {
        m_tesselWrapper->FetchOutboundInvitations(0, s_numInvitesToFetch, answer);
    }
}

void TesselFriendService::RefreshBlockedPlayers(Action success, ErrorCallback error) {
    m_tesselWrapper->FetchBlockedList(
        0, s_numInvitesToFetch,
        [self = Ref(this), success, error](int32_t, int32_t, int32_t, const UserList& users, const ErrorRef& result) {
            if (IsError(result)) return error(self->MakeError(result, false));
            self->m_blockedList.clear();
            // Blocked entries get no player or galaxy look-up, and no listener is told; the
            // caller's `success` is the only signal.
            for (const auto& user : users)
                self->m_blockedList.push_back(Make<Friend>(user->UserId(), user->DisplayName()));
            success();
        });
}

void TesselFriendService::GetPlayerIdsFromPersonaIds(const std::vector<String>& personaIds, Action callback) {
    // Answers are matched to personas by their ids, never by position: personas without a player are not in them.
    m_services->GetProvider<IRemotePlayerInfoService>()->GetBraskIdsByPersonaIds(
        personaIds, [self = Ref(this), callback](const Map<String, RuntimeEntityRef>& players) {
            for (const auto& [personaId, player] : players) {
                // Skipping empty ids protects an id learned earlier and keeps `EntityId::Empty`
                // from becoming a key of the reverse map.
                if (player.EntityId().IsEmpty()) continue;
                self->LearnPlayer(personaId, player.EntityId());
                // A persona can stand in several lists with a separate `Friend` in each, so all
                // three are searched.
                for (const MappedList* list :
                     {&self->m_friendsList, &self->m_incomingInvites, &self->m_outgoingInvites}) {
                    if (const auto entry = list->Find(personaId)) entry->PlayerId = player.EntityId();
                }
            }
            callback();
        });
}

void TesselFriendService::GetGalaxyIdsFromPersonaIds(const std::vector<String>& personaIds, Action callback) {
    const auto request = Make<GetPlayersFromPersonaIdsRequestData>();
    request->PersonaIds = personaIds;
    const auto onAnswer = [self = Ref(this), callback](const Ref<GetPlayersFromPersonaIdsResultData>& answer) {
        // A missing answer is treated as one without players, so `callback` still runs.
        for (const auto& player : answer ? answer->Players : decltype(answer->Players)()) {
            if (!player || player->PersonaId.IsNullOrEmpty()) continue;
            const String galaxyId = player->GalaxyId.EntityId().Id();
            self->m_galaxyIdsByPersonaIds.Set(player->PersonaId, galaxyId);
            // Somebody who left the list while the server was asked stays gone.
            const auto entry = self->m_friendsList.Find(player->PersonaId);
            if (!entry) continue;
            entry->GalaxyId = galaxyId;
            // A galaxy may come without a player; the entry then keeps the player id it had.
            if (player->PlayerId.EntityId().IsEmpty()) continue;
            entry->PlayerId = player->PlayerId.EntityId();
            self->LearnPlayer(player->PersonaId, entry->PlayerId);
        }
        callback();
    };
    const auto onRefused = [callback](const Ref<Engine::HttpRequest>&) {
        EngineLog::Error("Error getting players from persona ids");
        callback();
    };
    // The context is held weakly, as it may be gone before the request fails. `callback` runs in
    // either case.
    const auto onUnanswered = [services = m_services, callback](const Ref<Engine::HttpRequest>& request) {
        if (const auto context = services.Lock())
            context->GetProvider<IHTTPRequestService>()->DefaultRequestFailedHandler(request);
        callback();
    };
    PlayerEndpoint::GetPlayersFromPersonaIds(*m_services.Lock(), request, onAnswer, onRefused, onUnanswered);
}

void TesselFriendService::LearnPlayer(const String& personaId, const EntityId& playerId) {
    m_playerIdsByPersonaId.Set(personaId, playerId);
    m_personaIdsByPlayerId.Set(playerId, personaId);
}

EntityId TesselFriendService::GetPlayerId(const String& personaId) const {
    return m_playerIdsByPersonaId.GetOrDefault(personaId, EntityId::Empty);
}

String TesselFriendService::GetGalaxyId(const String& personaId) const {
    return m_galaxyIdsByPersonaIds.GetOrDefault(personaId, "");
}

// False can also mean that the player's persona has not been learned yet, even if that persona is
// in the list.
bool TesselFriendService::IsPersonaOfPlayer(const EntityId& playerId, const MappedList& list) const {
    const String* personaId = m_personaIdsByPlayerId.Find(playerId);
    return personaId && list.Contains(*personaId);
}

bool TesselFriendService::IsFriend(const EntityId& playerId) const {
    return IsPersonaOfPlayer(playerId, m_friendsList);
}
bool TesselFriendService::IsFriend(const String& personaId) const {
    return m_friendsList.Contains(personaId);
}
bool TesselFriendService::IsPendingOutgoingInvite(const EntityId& playerId) const {
    return IsPersonaOfPlayer(playerId, m_outgoingInvites);
}
bool TesselFriendService::IsPendingOutgoingInvite(const String& personaId) const {
    return m_outgoingInvites.Contains(personaId);
}
bool TesselFriendService::IsPendingIncomingInvite(const EntityId& playerId) const {
    return IsPersonaOfPlayer(playerId, m_incomingInvites);
}
bool TesselFriendService::IsPendingIncomingInvite(const String& personaId) const {
    return m_incomingInvites.Contains(personaId);
}

void TesselFriendService::RegisterFriendServiceListener(const Ref<IFriendServiceListener>& listener) {
    m_listeners.Add(WeakRef<IFriendServiceListener>(listener));
}

void TesselFriendService::UnregisterFriendServiceListener(const Ref<IFriendServiceListener>& listener) {
    m_listeners.Remove(WeakRef<IFriendServiceListener>(listener));
}

// Returns strong references in a separate vector, so a listener may register or unregister during
// a round without upsetting the loop. Listeners that no longer exist are skipped but not removed
// from the set.
std::vector<Ref<IFriendServiceListener>> TesselFriendService::Listeners() const {
    std::vector<Ref<IFriendServiceListener>> alive;
    for (const auto& listener : m_listeners) {
        if (auto held = listener.Lock()) alive.push_back(std::move(held));
    }
    return alive;
}

void TesselFriendService::Notify(void (IFriendServiceListener::*method)()) {
    for (const auto& listener : Listeners()) (listener.Get()->*method)();
}

}  // namespace Brask
