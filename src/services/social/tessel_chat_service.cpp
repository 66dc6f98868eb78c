/*
 * Runs the live chat over the platform's messaging, with mutes and room upkeep going to the game
 * server. Connecting leads from Open through OnConnect and the language preferences to
 * UpdateChannels, and listeners hear of success after that. Channels are kept twice, as the
 * ordered m_channels handed to screens and as m_channelMap from id to platform channel, and the
 * two are filled and cleared together. Messages from history and from the live feed both pass
 * through ResolveAuthors, which fills in player ids and names before the channel's listeners are
 * told. Callbacks to the platform hold a strong reference to the service, while the service
 * context and the listeners are held weakly.
 */
#include "services/social/tessel_chat_service.h"

#include "components/messages/chat.h"
#include "components/messages/players.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "core/engine_log.h"
#include "foundation/entity/runtime_entity.h"
#include "network/http/i_http_request_service.h"
#include "server_api/endpoints/chat_endpoint.h"
#include "services/account/remote_player_info_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "services/social/i_friend_service.h"

namespace Brask {

namespace {
using Messaging = TesselBridge_MessagingService;
using ChannelRef = Ref<TesselBridge_MessagingChannel>;
using MessageRef = Ref<TesselBridge_MessagingMessage>;
using ErrorRef = Ref<TesselBridge_Error>;

// The platform may report success as a null reference or as an error object whose IsNull() is
// true. Both become null here, so a caller has one test for success.
Ref<ChatError> ErrorOrNull(const ErrorRef& error) {
    return error && !error->IsNull() ? Make<ChatError>(error) : nullptr;
}

// False for a null message too, so callers need no check of their own before asking for the type.
bool IsChatMessage(const MessageRef& message) {
    return message && message->GetMessageType() == TesselBridge_MessageType::CHAT_MESSAGE;
}
}  // namespace

TesselChatService::TesselChatService(IServiceContext& services)
    : m_services(&services), m_tesselWrapper(services.GetProvider<IAuthService>()->TesselWrapper()) {}

void TesselChatService::Dispose() {
    if (m_isConnected) Disconnect();
}

// A connect that the game asks for allows one automatic reconnect. Open alone does not, which is
// why OnDisconnect calls Open and not this method: otherwise each lost connection would allow the
// next attempt, without end.
void TesselChatService::Connect() {
    m_mayTakeUpAgain = true;
    Open();
}

void TesselChatService::Open() {
    m_tesselWrapper->ChatConnect(
        [self = Ref(this)](const auto& channels, const ErrorRef& error) { self->OnConnect(channels, error); },
        Ref<TesselBridge_MessagingNotificationListener>(this));
    // One invitation listener, however often the screens connect.
    if (!m_chatInvitationListener) {
        m_chatInvitationListener = m_tesselWrapper->AddChatInvitationReceivedListener(
            Bind(this, &TesselChatService::OnChatInvitationReceived));
    }
}

// An error ends the attempt with OnConnectionFailed and leaves the channels untouched. Otherwise
// the service counts as connected at once, though m_channels is filled only when the language
// request has been answered.
void TesselChatService::OnConnect(const RefList<TesselBridge_MessagingChannel>& channels, const ErrorRef& error) {
    if (error && !error->IsNull()) {
        for (const auto& listener : ServiceListeners()) listener->OnConnectionFailed(Make<ChatError>(error));
        return;
    }
    m_isConnected = true;
    // Listeners learn of the connection once the platform has taken the language preferences, whatever it said.
    const auto finish = [self = Ref(this), channels] {
        // The channels go in before the listeners are called, so a listener can look up or
        // subscribe to a channel from within OnConnectionSucceeded.
        self->UpdateChannels(channels);
        for (const auto& listener : self->ServiceListeners()) listener->OnConnectionSucceeded();
    };
    const auto preferences = m_services->GetProvider<IUserPreferenceService>();
    // SetChatLanguage calls one of its two callbacks per answer, and both lead to finish. A
    // refused language setting therefore does not hold up the connection.
    SetChatLanguage(preferences->ChatTranslationLanguage, preferences->AutoTranslateChat, finish,
                    [finish](const Ref<ChatError>&) { finish(); });
}

// The preferences are written only after the platform has accepted the setting, so after a failure
// they still hold the previous language and switch.
void TesselChatService::SetChatLanguage(Language language, bool autoTranslate, Action successCallback,
                                        ErrorCallback errorCallback) {
    const String locale = LocalizationHelpers::GetLocaleForLanguage(language);
    Messaging::SetAutoTranslate(
        autoTranslate, locale,
        [services = m_services, language, autoTranslate, successCallback, errorCallback](const ErrorRef& error) {
            if (TesselBridge_Error::IsFailure(error)) return errorCallback(Make<ChatError>(error));
            // The service context may be gone when the answer comes. The preferences are then left
            // alone, but the caller still hears of the success.
            if (const auto context = services.Lock()) {
                const auto preferences = context->GetProvider<IUserPreferenceService>();
                preferences->ChatTranslationLanguage = language;
                preferences->AutoTranslateChat = autoTranslate;
            }
            successCallback();
        });
}

// This only asks the platform to disconnect. m_isConnected and the channels change in
// OnDisconnect, when the platform reports it.
void TesselChatService::Disconnect() {
    // The exchange empties the field as well as removing the listener, so the next Open sees null
    // and adds a new one.
    if (const auto listener = std::exchange(m_chatInvitationListener, nullptr))
        m_tesselWrapper->RemoveChatInvitationReceivedListener(listener);
    m_tesselWrapper->ChatDisconnect();
}

// Example: Connect sets m_mayTakeUpAgain, and a CONNECTION_ERROR clears it and calls Open. If a
// second CONNECTION_ERROR comes before any message or invitation, the flag is still false and the
// chat stays offline. A successful OnConnect does not set the flag again. Disconnects for other
// reasons do not reopen and leave the flag as it is.
void TesselChatService::OnDisconnect(Messaging::DisconnectionReason reason) {
    m_isConnected = false;
    // Listeners are told before the channels are cleared, so they can still look up names and ids
    // here. m_chatMessages and the channel listeners are not cleared and outlast the connection.
    for (const auto& listener : ServiceListeners()) listener->OnDisconnected();
    m_channelMap.Clear();
    m_channels.clear();
    // A connection that the platform lost (its feed of events dropped) is taken up again, once until something is
    // heard on it, so that the chat comes back by itself, and one that the platform keeps refusing stays offline.
    if (reason == Messaging::DisconnectionReason::CONNECTION_ERROR && std::exchange(m_mayTakeUpAgain, false)) Open();
}

// Unlike OnDisconnect, this keeps the known channels and makes no attempt to reopen.
void TesselChatService::OnConnectionError(const ErrorRef& error) {
    m_isConnected = false;
    for (const auto& listener : ServiceListeners()) listener->OnConnectionFailed(Make<ChatError>(error));
}

// The callback runs on success only. A failure goes to the service listeners instead, and the
// channels known so far are kept.
void TesselChatService::FetchChannelList(Action callback) {
    m_tesselWrapper->FetchChatChannelList([self = Ref(this), callback](const auto& channels, const ErrorRef& error) {
        if (error && !error->IsNull()) {
            for (const auto& listener : self->ServiceListeners())
                listener->OnFetchChannelListFailed(Make<ChatError>(error));
            return;
        }
        self->UpdateChannels(channels);
        callback();
    });
}

// The new list replaces the old one, so a channel added by an invitation or by FindWorldChatRoom
// remains only if the platform lists it too. Each channel then carries the platform's name.
void TesselChatService::UpdateChannels(const RefList<TesselBridge_MessagingChannel>& channels) {
    m_channels.clear();
    m_channelMap.Clear();
    for (const auto& channel : channels) AddChannel(channel, channel->Name());
}

// Takes the name apart from the channel because FindWorldChatRoom stores a room under the name
// that was asked for. With rooms a, b, c known, adding b again overwrites the second entry and the
// order stays a, b, c.
ChatChannel TesselChatService::AddChannel(const ChannelRef& channel, const String& name) {
    ChatChannel added(channel->ChannelId(), name);
    m_channelMap.Set(added.Id, channel);
    // A channel that is known already keeps its place: the screens list each room once.
    const auto known = std::ranges::find(m_channels, added.Id, &ChatChannel::Id);
    if (known == m_channels.end()) {
        m_channels.push_back(added);
    } else {
        *known = added;
    }
    return added;
}

// For calls that need a known channel: an unknown id throws before anything is sent. Callbacks use
// m_channelMap.Find instead, since the channel may have been cleared while they waited. The
// reference points into the map, so do not keep it across a change to the map.
const ChannelRef& TesselChatService::ChannelOf(const String& channelId) const {
    const auto* channel = m_channelMap.Find(channelId);
    if (!channel) throw KeyNotFoundError(fmt::format("There is no chat channel {}.", channelId));
    return *channel;
}

// On a miss the output holds the name asked for and no id, so whatever the caller had in it is
// overwritten either way. If two channels share a name, the first in m_channels wins.
bool TesselChatService::FindChannelWithName(const String& name, ChatChannel& channel) const {
    channel = ChatChannel(String(), name);
    for (const ChatChannel& each : m_channels) {
        if (each.Name != name) continue;
        channel.Id = each.Id;
        return true;
    }
    return false;
}

// On a miss the output is still usable, with the given id and an empty name. OnMessagesUpdated
// relies on this.
bool TesselChatService::FindChannelWithId(const String& id, ChatChannel& channel) const {
    channel = ChatChannel(id, "");
    for (const ChatChannel& each : m_channels) {
        if (each.Id != id) continue;
        channel.Name = each.Name;
        return true;
    }
    return false;
}

void TesselChatService::FindWorldChatRoom(const String& roomName, ChannelCallback callback) {
    // A known room is answered at once, before this method returns, and the platform is not asked.
    if (ChatChannel known; FindChannelWithName(roomName, known)) return callback(known, nullptr);
    Messaging::AssignWorldChat({.worldChatName = roomName, .shardIndex = -1},
                               [self = Ref(this), roomName, callback](
                                   const Messaging::WorldChatAssignResponse& response, const ErrorRef& error) {
                                   // An answer without a channel counts as a failure even when no
                                   // error came with it, because AddChannel reads the channel's
                                   // id.
                                   if ((error && !error->IsNull()) || !response.channel)
                                       return callback(ChatChannel(), Make<ChatError>(error));
                                   // Stored under the requested name, so the next search for
                                   // roomName finds it in m_channels.
                                   callback(self->AddChannel(response.channel, roomName), nullptr);
                               });
}

void TesselChatService::SubscribeToChannel(const String& channelId, ErrorCallback callback) {
    const TesselBridge_MessagingChannel::ChannelCallback done = [self = Ref(this), channelId,
                                                                 callback](const ErrorRef& error) {
        // The channel's listeners hear of the subscription before the caller does.
        self->OnSubscribe(channelId, error);
        callback(ErrorOrNull(error));
    };
    ChannelOf(channelId)->Subscribe(done, Ref<TesselBridge_MessagingChannelListener>(this));
}

void TesselChatService::OnSubscribe(const String& channelId, const ErrorRef& error) {
    if (error && !error->IsNull()) return;
    // A disconnect may have emptied the map since the request went out. The listeners are then not
    // told.
    const auto* channel = m_channelMap.Find(channelId);
    if (!channel) return;
    const ChatChannel subscribed(channelId, (*channel)->Name());
    for (const auto& listener : ChannelListeners(channelId)) listener->OnSubscribed(subscribed);
}

void TesselChatService::UnsubscribeFromChannel(const String& channelId) {
    const auto* channel = m_channelMap.Find(channelId);
    // There is no platform channel to leave, so the listeners are told at once.
    if (!channel) return OnUnsubscribe(channelId);
    (*channel)->Unsubscribe([](const ErrorRef&) {});
}

void TesselChatService::UnsubscribeFromChannel(const String& channelId, ErrorCallback callback) {
    const auto* channel = m_channelMap.Find(channelId);
    if (!channel) return OnUnsubscribe(channelId);
    (*channel)->Unsubscribe([self = Ref(this), channelId, callback](const ErrorRef& error) {
        // The listeners are told whether or not the platform reported an error. The error itself
        // goes to the callback.
        self->OnUnsubscribe(channelId);
        callback(ErrorOrNull(error));
    });
}

// Must work for a channel that is no longer known: the listeners are found by id, and the name is
// then empty.
void TesselChatService::OnUnsubscribe(const String& channelId) {
    const auto* channel = m_channelMap.Find(channelId);
    const ChatChannel unsubscribed(channelId, channel ? (*channel)->Name() : String(""));
    for (const auto& listener : ChannelListeners(channelId)) listener->OnUnsubscribed(unsubscribed);
}

// The outcome goes to the service listeners, not to those of the channel. A failure carries the
// channel id and the text, where the platform gave them back, so a listener can tell which message
// was lost.
void TesselChatService::SendMessage(const String& channelId, const String& message) {
    const auto& channel = ChannelOf(channelId);
    channel->SendMessage(Make<TesselBridge_ChatMessage>(message),
                         [self = Ref(this)](const ChannelRef& sentOn, const MessageRef& sent, const ErrorRef& error) {
                             const auto chat = sent.As<TesselBridge_ChatMessage>();
                             const String text = chat ? chat->GetText() : String();
                             for (const auto& listener : self->ServiceListeners()) {
                                 if (error && !error->IsNull()) {
                                     listener->OnMessageSentFailed(sentOn ? sentOn->ChannelId() : String(), text,
                                                                   Make<ChatError>(error));
                                 } else {
                                     listener->OnMessageSent();
                                 }
                             }
                         });
}

void TesselChatService::FetchMessageHistory(const String& channelId, int count) {
    ChannelOf(channelId)->FetchMessageHistory(
        count, [self = Ref(this)](const ChannelRef& channel, const auto& messages, const ErrorRef& error) {
            self->OnHistory(channel, messages, error);
        });
}

void TesselChatService::OnHistory(const ChannelRef& channel, const std::vector<MessageRef>& messages,
                                  const ErrorRef& error) {
    // History that arrives after a disconnect is dropped.
    if (!m_isConnected || !channel) return;
    const String channelId = channel->ChannelId();
    if (error && !error->IsNull()) {
        // A page that did not come is no reason to forget the messages that are shown.
        EngineLog::Warning(fmt::format("Chat history of {} was not fetched: {}", channelId, error->ToString()));
        // The listeners are told even so, and a screen waiting for the page gets an answer.
        return OnMessagesUpdated(channelId);
    }

    const auto list = Make<ChatMessageList>();
    AuthorMessages authors;
    for (const auto& message : messages) {
        if (!IsChatMessage(message)) continue;
        const auto chat = message.As<TesselBridge_ChatMessage>();
        if (!chat) throw InvalidCastError("Message with CHAT_MESSAGE type should always be a TesselBridge_ChatMessage");
        const auto line = Make<ChatMessage>(*chat);
        // Inserting in front reverses the page: m3, m2, m1 is stored as m1, m2, m3. New messages
        // are appended at the end by OnMessageReceived, so the page has to arrive newest first for
        // the two to agree.
        list->Messages.insert(list->Messages.begin(), line);
        // The same line object sits in the list and in this group, so what ResolveAuthors writes
        // later shows in the list.
        authors.GetOrAdd(line->PersonaId).push_back(line);
    }
    // The stored list is replaced, not merged. A list obtained earlier from GetMessageList keeps
    // the old lines, so fetch it again on OnMessagesUpdated.
    m_chatMessages.Set(channelId, list);
    ResolveAuthors(channelId, std::move(authors));
}

void TesselChatService::OnMessageReceived(const ChannelRef& channel, const MessageRef& message) {
    // Set before the checks below, because anything heard shows that the connection works, even a
    // message that is not chat.
    m_mayTakeUpAgain = true;
    if (!channel || !IsChatMessage(message)) return;
    const auto chat = message.As<TesselBridge_ChatMessage>();
    if (!chat) return;
    const String channelId = channel->ChannelId();
    const auto line = Make<ChatMessage>(*chat);
    // The channel may have no list yet, when no history was fetched. The line is stored before its
    // author is looked up, so GetMessageList can return it without a name for a while.
    auto& list = m_chatMessages.GetOrAdd(channelId);
    if (!list) list = Make<ChatMessageList>();
    list->Messages.push_back(line);
    AuthorMessages author;
    author.Add(line->PersonaId, {line});
    ResolveAuthors(channelId, std::move(author));
}

// Works in two requests: persona ids to player ids, then player ids to names. Example: persona p1
// wrote lines a and b and is known as player 7. Both lines get PlayerId 7, personaOf records 7 to
// p1, and the summary for 7 finds its way back to a and b through it.
void TesselChatService::ResolveAuthors(const String& channelId, AuthorMessages authors) {
    // Reached when a history page held no chat messages. There is nobody to look up, but the
    // listeners still wait for their update.
    if (authors.IsEmpty()) return OnMessagesUpdated(channelId);
    const auto players = m_services->GetProvider<IRemotePlayerInfoService>();
    // Shared because both callbacks need the groups after this method has returned.
    const auto shared = std::make_shared<AuthorMessages>(std::move(authors));
    // Answers are matched to authors by their ids, never by position: an unknown author is simply not in them.
    players->GetBraskIdsByPersonaIds(
        shared->Keys(), [self = Ref(this), players, channelId, shared](const Map<String, RuntimeEntityRef>& known) {
            std::vector<String> playerIds;
            const auto personaOf = std::make_shared<Map<String, String>>();
            for (const auto& [persona, player] : known) {
                const String playerId = player.EntityId().Id();
                // Skips a persona without a player id, and one whose player id another persona has
                // already claimed, so each id is requested once.
                if (playerId.IsNullOrEmpty() || !personaOf->TryAdd(playerId, persona)) continue;
                playerIds.push_back(playerId);
                for (const auto& line : shared->At(persona)) line->PlayerId = playerId;
            }
            // Without any player id there are no names to request, so the lines are shown as they
            // are.
            if (playerIds.empty()) return self->OnMessagesUpdated(channelId);
            players->RequestSummaries(
                playerIds,
                IRemotePlayerInfoService::SummariesCallback(
                    [self, channelId, shared, personaOf](const std::vector<String>& ids,
                                                         const std::vector<Ref<PlayerSummaryContentsData>>& summaries) {
                        // Stops at the shorter of the two lists, and an id that was not asked for
                        // or has no summary leaves its lines unnamed.
                        for (size_t i = 0; i < ids.size() && i < summaries.size(); ++i) {
                            const String* persona = personaOf->Find(ids[i]);
                            if (!persona || !summaries[i]) continue;
                            for (const auto& line : shared->At(*persona))
                                line->UserDisplayName = summaries[i]->DisplayName;
                        }
                        self->OnMessagesUpdated(channelId);
                    }));
        });
}

// The result of the search is ignored on purpose: listeners are registered by id and are told even
// when the channel is not in m_channels, with an empty name.
void TesselChatService::OnMessagesUpdated(const String& channelId) {
    ChatChannel channel;
    FindChannelWithId(channelId, channel);
    for (const auto& listener : ChannelListeners(channelId)) listener->OnMessagesUpdated(channel);
}

void TesselChatService::TriggerMessagesUpdated() {
    // Goes by index and copies each channel, because a listener may change m_channels while it is
    // being told. An iterator or reference could then dangle.
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const ChatChannel channel = m_channels[i];
        for (const auto& listener : ChannelListeners(channel.Id)) listener->OnMessagesUpdated(channel);
    }
}

Ref<ChatMessageList> TesselChatService::GetMessageList(const ChatChannel& channel) {
    // A channel without an id, such as FindChannelWithName leaves on a miss, gets a list of its
    // own that is not stored, so no entry is made under a null key.
    if (channel.Id.IsNull()) return Make<ChatMessageList>();
    // The stored list itself is returned, not a copy. Messages that arrive later appear in it
    // until a history page replaces it.
    auto& list = m_chatMessages.GetOrAdd(channel.Id);
    if (!list) list = Make<ChatMessageList>();
    return list;
}

void TesselChatService::InitiateChat(const std::vector<String>& users) {
    m_tesselWrapper->InitiateChat(users, [](const ErrorRef&) {});
}

void TesselChatService::OnChatInvitationReceived(const Messaging::ChatInvitation& invitation) {
    m_mayTakeUpAgain = true;
    if (!invitation.channel) return;
    // The channel is entered before OnChatRoomAdded runs, so the handler can subscribe to it by id
    // straight away.
    const ChatChannel added = AddChannel(invitation.channel, invitation.channel->Name());
    OnChatRoomAdded(added);
}

// Registering does not keep the listener alive; its owner must hold it for as long as it wants to
// be told.
void TesselChatService::RegisterChatServiceListener(const Ref<IChatServiceListener>& listener) {
    m_listeners.Add(WeakRef<IChatServiceListener>(listener));
}

void TesselChatService::UnregisterChatServiceListener(const Ref<IChatServiceListener>& listener) {
    m_listeners.Remove(WeakRef<IChatServiceListener>(listener));
}

void TesselChatService::RegisterChatChannelListener(const ChatChannel& channel,
                                                    const Ref<IChatChannelListener>& listener) {
    // Keyed by id alone, so a listener may register before the channel is known and stays
    // registered through a reconnect.
    m_channelListeners.GetOrAdd(channel.Id).Add(WeakRef<IChatChannelListener>(listener));
}

void TesselChatService::UnregisterChatChannelListener(const ChatChannel& channel,
                                                      const Ref<IChatChannelListener>& listener) {
    // Looks up without adding, so that unregistering from an unknown channel leaves no empty set
    // behind.
    if (auto* listeners = m_channelListeners.Find(channel.Id))
        listeners->Remove(WeakRef<IChatChannelListener>(listener));
}

// Returns strong references in a list of its own. A listener can therefore register, unregister or
// drop its last owner while being told, without disturbing the caller's loop. Listeners that are
// gone are skipped but stay in m_listeners.
std::vector<Ref<IChatServiceListener>> TesselChatService::ServiceListeners() const {
    std::vector<Ref<IChatServiceListener>> alive;
    for (const auto& listener : m_listeners) {
        if (auto held = listener.Lock()) alive.push_back(std::move(held));
    }
    return alive;
}

std::vector<Ref<IChatChannelListener>> TesselChatService::ChannelListeners(const String& channelId) const {
    std::vector<Ref<IChatChannelListener>> alive;
    if (const auto* listeners = m_channelListeners.Find(channelId)) {
        for (const auto& listener : *listeners) {
            if (auto held = listener.Lock()) alive.push_back(std::move(held));
        }
    }
    return alive;
}

// Tells the server only. The room is not taken out of m_channels here.
void TesselChatService::LeaveChatRoom(const String& roomId) {
    ChatEndpoint::LeaveChatRoom(*m_services.Lock(), roomId);
}

void TesselChatService::SawChatRoom(const String& roomId) {
    ChatEndpoint::SawChatRoom(*m_services.Lock(), roomId);
}

void TesselChatService::Create1on1ChatRoom(const String& playerId, Create1on1ChatCallback callback) {
    // A refusal or a lost request still answers, with null, so that the caller can ask again.
    const auto failed = [callback](const Ref<Engine::HttpRequest>&) {
        if (callback) callback(nullptr);
    };
    ChatEndpoint::Create1on1ChatRoom(
        *m_services.Lock(), playerId, callback, failed,
        [services = m_services, failed](const Ref<Engine::HttpRequest>& request) {
            // The general handling of failed requests comes first if the context still exists. The
            // caller gets its null in either case.
            if (const auto context = services.Lock())
                context->GetProvider<IHTTPRequestService>()->DefaultRequestFailedHandler(request);
            failed(request);
        });
}

// The local list changes right away, without waiting for the server, and is put back if the
// request is refused or fails. isChanged is shared with the callbacks and records whether this
// call really altered the list. Muting somebody already muted leaves it false, so a refusal does
// not unmute them.
void TesselChatService::MutePlayer(const String& personaId, const RuntimeEntityRef& mutedPlayer) {
    const auto isChanged = std::make_shared<bool>(false);
    const auto refused = [self = Ref(this), mutedPlayer, isChanged] {
        self->OnMuteRefused(mutedPlayer, true, isChanged);
    };
    const auto onAnswer = [services = m_services, personaId, refused](const Ref<MutePlayerResultData>& result) {
        if (!result || result->MutePlayerResultStatus != MutePlayerResultData::MutePlayerResultStatusEnum::Success)
            return refused();
        // The platform block follows only once the server has accepted the mute. Nobody waits for
        // its outcome, hence the null callbacks.
        if (const auto context = services.Lock())
            context->GetProvider<IFriendService>()->BlockUser(personaId, nullptr, nullptr);
    };
    ChatEndpoint::MutePlayer(
        *m_services.Lock(), mutedPlayer.EntityId().Id(), onAnswer, [refused](const auto&) { refused(); },
        [services = m_services, refused](const Ref<Engine::HttpRequest>& request) {
            if (const auto context = services.Lock())
                context->GetProvider<IHTTPRequestService>()->DefaultRequestFailedHandler(request);
            refused();
        });
    *isChanged = ChangeMuteList(mutedPlayer, true);
}

// Mirrors MutePlayer, but the caller gives no persona id, so it is looked up from the player id
// before the platform block is lifted.
void TesselChatService::UnmutePlayer(const RuntimeEntityRef& mutedPlayer) {
    const auto isChanged = std::make_shared<bool>(false);
    const auto refused = [self = Ref(this), mutedPlayer, isChanged] {
        self->OnMuteRefused(mutedPlayer, false, isChanged);
    };
    const String playerId = mutedPlayer.EntityId().Id();
    const auto onAnswer = [services = m_services, playerId, refused](const Ref<MutePlayerResultData>& result) {
        if (!result || result->MutePlayerResultStatus != MutePlayerResultData::MutePlayerResultStatusEnum::Success)
            return refused();
        const auto context = services.Lock();
        if (!context) return;
        context->GetProvider<IRemotePlayerInfoService>()->RequestPersonaIdFromPlayerId(
            playerId, [services](const String& personaId) {
                const auto context = services.Lock();
                // Without a persona id the platform cannot be asked to unblock. The unmute on the
                // server stands all the same.
                if (context && !personaId.IsNullOrEmpty())
                    context->GetProvider<IFriendService>()->UnblockUser(personaId, nullptr, nullptr);
            });
    };
    ChatEndpoint::UnmutePlayer(
        *m_services.Lock(), playerId, onAnswer, [refused](const auto&) { refused(); },
        [services = m_services, refused](const Ref<Engine::HttpRequest>& request) {
            if (const auto context = services.Lock())
                context->GetProvider<IHTTPRequestService>()->DefaultRequestFailedHandler(request);
            refused();
        });
    *isChanged = ChangeMuteList(mutedPlayer, false);
}

void TesselChatService::OnMuteRefused(const RuntimeEntityRef& player, bool wasMuted,
                                      const std::shared_ptr<bool>& isChanged) {
    // Clearing the flag makes the undo happen at most once per request, however many failure
    // callbacks run.
    if (!std::exchange(*isChanged, false)) return;
    EngineLog::Warning(fmt::format("The server refused to {} {}", wasMuted ? "mute" : "unmute", player.ToString()));
    // By the time of the answer there may be no local player, for which ChangeMuteList would
    // throw, or no mute list to correct. Either way there is nothing to undo.
    const auto localPlayer = m_services->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    if (localPlayer && localPlayer->ContainsData<MuteListData>()) ChangeMuteList(player, !wasMuted);
}

bool TesselChatService::ChangeMuteList(const RuntimeEntityRef& player, bool isMuted) {
    const auto localPlayer = m_services->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    if (!localPlayer) throw InvalidOperationError("The local player is not known yet.");
    const auto muteList = localPlayer->Modify<MuteListData>();
    auto& muted = muteList->MutedList;
    const auto found = std::ranges::find(muted, player);
    // With A and B muted, muting A finds it and gives false, while muting C gives true. Unmuting C
    // finds nothing and gives false.
    const bool isChanged = isMuted ? found == muted.end() : found != muted.end();
    // push_back may invalidate found, but the erase below runs only when isMuted is false, so the
    // iterator is not used again.
    if (isMuted && isChanged) muted.push_back(player);
    if (!isMuted && isChanged) muted.erase(found);
    // Raised even when the list was already as wanted; only the return value tells the difference.
    MuteListChangedEvent.Raise(player.EntityId(), muteList);
    // A mute is not tied to one room, so the listeners of every channel in m_channels are told.
    TriggerMessagesUpdated();
    return isChanged;
}

// The callback also hears the undo after a refused request, as an ordinary change.
void TesselChatService::AddMuteListChangedListener(const MuteListChangedCallback& callback) {
    MuteListChangedEvent.Add(callback);
}

void TesselChatService::RemoveMuteListChangedListener(const MuteListChangedCallback& callback) {
    MuteListChangedEvent.Remove(callback);
}

}  // namespace Brask
