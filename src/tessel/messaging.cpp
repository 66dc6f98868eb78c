// Chat, through the dev server. History comes newest first, and a subscriber hears its own messages too.

#include "tessel/entry_table.h"
#include "tessel/platform_client.h"
#include "tessel/settings.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

constexpr ErrorDomain ERRORS{"MessagingError", /*SOCKET_CONNECTION_ERROR*/ 107, /*SOCKET_SERVER_REQUEST_FAILURE*/ 110};

Failure NotConnected() {
    return Make<ErrorObject>(ERRORS.Name, /*MESSAGING_SERVICE_NOT_CONNECTED*/ 104, "Messaging is not connected.");
}

/// A chat room.
struct Channel final : Object {
    String Id = "";
    String Name = "";
    int32_t Type = 0;
};

/// A line of chat. Nothing is translated, so its text is also its original text.
struct Message final : Object {
    int32_t Type = 0;
    String Id = "";
    String AuthorId = "";
    String AuthorName = "";
    int64_t Timestamp = 0;
    String Text = "";
};

using ChannelsReply = Reply<HandleArray, Handle>;
using ErrorReply = Reply<Handle>;

Ref<Channel> ReadChannel(const Json& json) {
    const auto channel = Make<Channel>();
    json.at("id").get_to(channel->Id);
    json.at("name").get_to(channel->Name);
    json.at("type").get_to(channel->Type);
    return channel;
}

Ref<Message> ReadMessage(const Json& json) {
    const auto message = Make<Message>();
    message->Id = json.at("number").dump();
    json.at("author").get_to(message->AuthorId);
    json.at("authorName").get_to(message->AuthorName);
    json.at("time").get_to(message->Timestamp);
    json.at("text").get_to(message->Text);
    return message;
}

template <class Read>
HandleArray PublishList(const Json& answer, const char* key, Read read) {
    std::vector<Ref<Object>> objects;
    for (const Json& json : answer.value(key, Json::array())) objects.push_back(read(json));
    return PublishAll(objects);
}

Ref<Channel> ChannelOf(Handle handle) {
    const auto channel = Resolve(handle).As<Channel>();
    return channel ? channel : Make<Channel>();
}

/// The chat connection and its subscriptions, which end with it.
class Messaging {
public:
    explicit Messaging(Runtime& runtime)
        : m_runtime(runtime),
          m_client(runtime.Get<PlatformClient>()),
          m_invitationListeners(runtime),
          m_feed(
              runtime, "chat", [this](const Json& event) { OnEvent(event); },
              [this](Disconnection reason) { End(reason); }) {}

    Listeners<NativeChatInvitation>& InvitationListeners() { return m_invitationListeners; }

    /// Connecting again keeps the connection and replaces its listener.
    void Connect(const ChannelsReply& reply, const Reply<int32_t>& onDisconnected) {
        m_client.Call("chat/channels", {}, ERRORS,
                      [=, this, endings = m_endings](const Json& answer, const Failure& failure) {
                          if (failure || endings != m_endings)
                              return reply(nullptr, Publish(failure ? failure : NotConnected()));
                          m_onDisconnected = onDisconnected;
                          m_feed.Open(answer.at("position"));
                          reply(PublishList(answer, "channels", ReadChannel), nullptr);
                      });
    }

    void End(Disconnection reason) {
        ++m_endings;
        m_feed.Close();
        m_subscriptions.Clear();
        if (const auto listener = std::exchange(m_onDisconnected, {})) {
            m_runtime.Post([listener, reason] { listener(static_cast<int32_t>(reason)); });
        }
    }

    void FetchChannels(const ChannelsReply& reply) {
        Call("chat/channels", {}, [reply](const Json& answer, const Failure& failure) {
            reply(PublishList(answer, "channels", ReadChannel), Publish(failure));
        });
    }

    void JoinWorld(const String& name, const Reply<NativeWorldChatAssignResponse, Handle>& reply) {
        Call("chat/joinWorld", {{"name", name.Str()}}, [name, reply](const Json& answer, const Failure& failure) {
            const Handle channel = failure ? nullptr : Publish(ReadChannel(answer.at("channel")));
            reply({0, channel, 0, name.CStr()}, Publish(failure));
        });
    }

    void Invite(const std::vector<String>& personaIds, const ErrorReply& reply) {
        Call("chat/invite", {{"members", personaIds}},
             [reply](const Json&, const Failure& failure) { reply(Publish(failure)); });
    }

    /// Subscribing again replaces the listener, so no message is heard twice.
    void Subscribe(const Ref<Channel>& channel, const ErrorReply& reply, const Reply<Handle, Handle>& listener) {
        const Handle ticket = NewToken();
        Subscription& subscription = m_subscriptions.GetOrAdd(channel->Id);
        subscription.Room = channel;
        subscription.Listener = listener;
        if (!subscription.Ticket) subscription.Ticket = ticket;
        Call("chat/history", {{"channel", channel->Id}, {"count", 0}},
             [=, this](const Json& answer, const Failure& failure) {
                 if (Subscription* pending = m_subscriptions.Find(channel->Id); pending && pending->Ticket == ticket) {
                     pending->HeardThrough = answer.value("newest", int64_t{0});
                     if (failure) m_subscriptions.Remove(channel->Id);
                 }
                 reply(Publish(failure));
             });
    }

    void Unsubscribe(const Ref<Channel>& channel, const ErrorReply& reply) {
        if (const auto* subscription = m_subscriptions.Find(channel->Id))
            m_runtime.Retire(subscription->Listener.Data());
        m_subscriptions.Remove(channel->Id);
        Succeed(reply);
    }

    void FetchHistory(const Ref<Channel>& channel, int32_t count, const Reply<Handle, HandleArray, Handle>& reply) {
        Call("chat/history", {{"channel", channel->Id}, {"count", count}},
             [=, this](const Json& answer, const Failure& failure) {
                 // What this page holds must not also arrive live.
                 if (Subscription* subscription = m_subscriptions.Find(channel->Id);
                     subscription && !failure && count > 0) {
                     subscription->HeardThrough = answer.at("newest").get<int64_t>();
                 }
                 reply(Publish(channel), PublishList(answer, "messages", ReadMessage), Publish(failure));
             });
    }

    void Send(const Ref<Channel>& channel, const Ref<Message>& draft, const Reply<Handle, Handle, Handle>& reply) {
        const Ref<Message> message = draft ? draft : Make<Message>();
        Call("chat/send", {{"channel", channel->Id}, {"text", message->Text.Str()}},
             [=](const Json& answer, const Failure& failure) {
                 const Ref<Message> sent = failure ? message : ReadMessage(answer.at("message"));
                 reply(Publish(channel), Publish(sent), Publish(failure));
             });
    }

    void Succeed(const ErrorReply& reply) {
        m_runtime.Post([reply] { reply(nullptr); });
    }
    void Refuse(const ErrorReply& reply, Failure failure) {
        m_runtime.Post([reply, failure] { reply(Publish(failure)); });
    }

private:
    struct Subscription {
        Ref<Channel> Room;
        Reply<Handle, Handle> Listener;
        Handle Ticket = nullptr;  ///< Of the request that began it.
        /// The number of the newest message that the game has, or that came before it subscribed. Until the server has
        /// said which that is, none is delivered.
        int64_t HeardThrough = INT64_MAX;
    };

    void Call(std::string_view operation, Json arguments, PlatformClient::Completion done) {
        if (m_feed.IsOpen()) return m_client.Call(operation, std::move(arguments), ERRORS, std::move(done));
        m_runtime.Post([done = std::move(done)] { done(Json::object(), NotConnected()); });
    }

    void OnEvent(const Json& event) {
        if (event.contains("message")) {
            OnMessage(event.at("channel").get<String>(), event.at("message"));
            return;
        }
        const auto channel = ReadChannel(event.at("invitation"));
        const auto from = event.at("from").get<String>();
        const auto members = event.at("members").get<std::vector<String>>();
        for (const auto& listener : m_invitationListeners.All())
            listener({Publish(channel), from.CStr(), LendTexts(members)});
    }

    void OnMessage(const String& channelId, const Json& json) {
        Subscription* subscription = m_subscriptions.Find(channelId);
        const auto number = json.at("number").get<int64_t>();
        if (!subscription || number <= subscription->HeardThrough) return;
        const auto message = ReadMessage(json);
        subscription->HeardThrough = number;
        subscription->Listener(Publish(subscription->Room), Publish(message));
    }

    Runtime& m_runtime;
    PlatformClient& m_client;
    Listeners<NativeChatInvitation> m_invitationListeners;
    Reply<int32_t> m_onDisconnected;
    Map<String, Subscription> m_subscriptions;
    int m_endings = 0;  ///< Tells a connect that a disconnect overtook.
    EventFeed m_feed;
};

void AddMessageEntries(EntryTable& table) {
    table.Add(TesselBridge_ChatMessage_ChatMessage, [](Text text) {
        const auto message = Make<Message>();
        message->Text = text;
        return message;
    });
    table.AddGetter<&Message::Text>(TesselBridge_ChatMessage_getText);
    table.AddGetter<&Message::Text>(TesselBridge_ChatMessage_getOriginalText);
    table.AddGetter<&Message::Type>(TesselBridge_MessagingMessage_getType);
    table.AddGetter<&Message::Id>(TesselBridge_MessagingMessage_getMessageId);
    table.AddGetter<&Message::AuthorId>(TesselBridge_MessagingMessage_getAuthorUserId);
    table.AddGetter<&Message::AuthorName>(TesselBridge_MessagingMessage_getAuthorDisplayName);
    table.AddGetter<&Message::Timestamp>(TesselBridge_MessagingMessage_getTimestamp);
    table.AddDispose(TesselBridge_MessagingMessage_Dispose);
}

void AddChannelEntries(EntryTable& table) {
    table.AddGetter<&Channel::Id>(TesselBridge_MessagingChannel_getId);
    table.AddGetter<&Channel::Name>(TesselBridge_MessagingChannel_getName);
    table.AddGetter<&Channel::Type>(TesselBridge_MessagingChannel_getType);
    table.AddDispose(TesselBridge_MessagingChannel_dispose);
    table.AddFor<Messaging>(
        TesselBridge_MessagingChannel_subscribe,
        [](Messaging& chat, Handle channel, ErrorFn done, CallbackData data, BridgeChannelListener listener) {
            chat.Subscribe(ChannelOf(channel), {done, data}, {listener.onMessageReceived, listener.data});
        });
    table.AddFor<Messaging>(TesselBridge_MessagingChannel_unsubscribe,
                            [](Messaging& chat, Handle channel, ErrorFn done, CallbackData data) {
                                chat.Unsubscribe(ChannelOf(channel), {done, data});
                            });
    table.AddFor<Messaging>(TesselBridge_MessagingChannel_fetchMessageHistory,
                            [](Messaging& chat, Handle channel, int32_t count, MessagesFn done, CallbackData data) {
                                chat.FetchHistory(ChannelOf(channel), count, {done, data});
                            });
    table.AddFor<Messaging>(TesselBridge_MessagingChannel_sendMessage,
                            [](Messaging& chat, Handle channel, Handle message, SentMessageFn done, CallbackData data) {
                                chat.Send(ChannelOf(channel), Resolve(message).As<Message>(), {done, data});
                            });
}

}  // namespace

void AddMessagingEntries(EntryTable& table) {
    table.AddFor<Messaging>(
        TesselBridge_MessagingService_connect,
        [](Messaging& chat, ChannelListFn done, CallbackData data, BridgeMessagingNotificationListener listener) {
            chat.Connect({done, data}, {listener.onDisconnected, listener.data});
        });
    table.AddEnding<Messaging>(TesselBridge_MessagingService_disconnect,
                               [](Messaging& chat) { chat.End(Disconnection::Explicit); });
    table.AddFor<Messaging>(
        TesselBridge_MessagingService_fetchChannelList,
        [](Messaging& chat, ChannelListFn done, CallbackData data) { chat.FetchChannels({done, data}); });
    table.AddFor<Messaging>(TesselBridge_MessagingService_assignWorldChat,
                            [](Messaging& chat, NativeWorldChatAssignRequest request, auto done, CallbackData data) {
                                chat.JoinWorld(request.worldChatName, {done, data});
                            });
    table.AddFor<Messaging>(TesselBridge_MessagingService_initiateChat,
                            [](Messaging& chat, TextArray personaIds, ErrorFn done, CallbackData data) {
                                chat.Invite(TakeTexts(personaIds), {done, data});
                            });
    table.AddFor<Messaging>(TesselBridge_MessagingService_addChatInvitationReceivedListener,
                            [](Messaging& chat, auto listener, CallbackData data) {
                                return chat.InvitationListeners().Add({listener, data});
                            });
    table.AddEnding<Messaging>(TesselBridge_MessagingService_removeChatInvitationReceivedListener,
                               [](Messaging& chat, Handle listener) { chat.InvitationListeners().Remove(listener); });
    // There is no translator. The preference is accepted all the same, since the game only keeps one that was, unless
    // the settings say that this device has none.
    table.AddFor<Messaging>(TesselBridge_MessagingService_setAutoTranslate,
                            [](Messaging& chat, Bool32, Text, ErrorFn done, CallbackData data) {
                                if (!Settings::Current().RefuseAutoTranslate) return chat.Succeed({done, data});
                                chat.Refuse({done, data}, Fail(SdkError::NotAvailable, "Chat translation is off."));
                            });
    AddChannelEntries(table);
    AddMessageEntries(table);
}

}  // namespace Brask::Tessel
