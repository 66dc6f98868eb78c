#pragma once

#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/localization/language.h"
#include "services/social/chat_records.h"

namespace Brask {

/// Hears how the chat connection, the channel list and sending go.
class IChatServiceListener : public virtual Object {
public:
    virtual void OnConnectionSucceeded() = 0;
    virtual void OnConnectionFailed(const Ref<ChatError>& error) = 0;
    virtual void OnFetchChannelListFailed(const Ref<ChatError>& error) = 0;
    virtual void OnDisconnected() = 0;
    virtual void OnMessageSent() = 0;
    virtual void OnMessageSentFailed(const String& channelId, const String& message, const Ref<ChatError>& error) = 0;
};

/// Hears what happens in one channel.
class IChatChannelListener : public virtual Object {
public:
    virtual void OnSubscribed(const ChatChannel& chatChannel) = 0;
    virtual void OnUnsubscribed(const ChatChannel& chatChannel) = 0;
    virtual void OnMessagesUpdated(const ChatChannel& chatChannel) = 0;
};

/// The game's chat: the platform's channels and messages, with each author's game player filled in, and the game
/// server's own rooms and mutes. It keeps no timers and retries nothing: connecting, choosing rooms and resending are
/// its callers' decisions. Main thread only; outcomes arrive through the listeners and callbacks, which may be absent.
/// Listeners are held weakly.
class IChatService : public virtual Object {
public:
    using ErrorCallback = Delegate<void(const Ref<ChatError>& error)>;
    using ChannelCallback = Delegate<void(const ChatChannel& channel, const Ref<ChatError>& error)>;
    using Create1on1ChatCallback = Delegate<void(const Ref<Create1on1ChatResultData>& result)>;

    /// Starts a platform connect; the service listeners hear how it went.
    virtual void Connect() = 0;
    virtual bool IsConnected() const = 0;
    /// The state changes when the platform reports the disconnection.
    virtual void Disconnect() = 0;
    /// Leaves a known channel without telling its listeners; an unknown one is reported unsubscribed at once.
    virtual void UnsubscribeFromChannel(const String& channelId) = 0;
    /// The channel must be known (see `FindChannelWithId`); the callback gets null on success.
    virtual void SubscribeToChannel(const String& channelId, ErrorCallback callback) = 0;
    virtual void UnsubscribeFromChannel(const String& channelId, ErrorCallback callback) = 0;
    /// A known channel of that name at once, or else the world room that the platform assigns.
    virtual void FindWorldChatRoom(const String& roomName, ChannelCallback callback) = 0;
    /// The channel must be known. What is sent reaches the list only when the platform delivers it back.
    virtual void SendMessage(const String& channelId, const String& message) = 0;
    /// The channel must be known. The answer replaces the channel's message list.
    virtual void FetchMessageHistory(const String& channelId, int count) = 0;
    virtual void InitiateChat(const std::vector<String>& users) = 0;

    virtual void RegisterChatServiceListener(const Ref<IChatServiceListener>& listener) = 0;
    virtual void UnregisterChatServiceListener(const Ref<IChatServiceListener>& listener) = 0;
    /// Channel listeners are kept by the channel's id.
    virtual void RegisterChatChannelListener(const ChatChannel& channel, const Ref<IChatChannelListener>& listener) = 0;
    virtual void UnregisterChatChannelListener(const ChatChannel& channel,
                                               const Ref<IChatChannelListener>& listener) = 0;

    /// The first channel of that name; `channel` keeps the name and gets the id.
    virtual bool FindChannelWithName(const String& name, ChatChannel& channel) const = 0;
    /// The first channel of that id; `channel` keeps the id and gets the name.
    virtual bool FindChannelWithId(const String& id, ChatChannel& channel) const = 0;
    /// The channel's live list, oldest first; a new, unkept one for a channel without an id.
    virtual Ref<ChatMessageList> GetMessageList(const ChatChannel& channel) = 0;
    /// The known channels, in the order they became known. The list is live.
    virtual const std::vector<ChatChannel>& Channels() const = 0;
    virtual void FetchChannelList(Action callback) = 0;

    // The game server's rooms, by the game's own room id.
    virtual void LeaveChatRoom(const String& roomId) = 0;
    virtual void SawChatRoom(const String& roomId) = 0;
    /// The callback gets null when the request is refused or lost.
    virtual void Create1on1ChatRoom(const String& playerId, Create1on1ChatCallback callback) = 0;

    /// Stores the choice in the preferences once the platform has taken it.
    virtual void SetChatLanguage(Language language, bool autoTranslate, Action successCallback,
                                 ErrorCallback errorCallback) = 0;
    /// Changes the local player's mute list at once; a refusal of the server undoes it.
    virtual void MutePlayer(const String& personaId, const RuntimeEntityRef& mutedPlayer) = 0;
    virtual void UnmutePlayer(const RuntimeEntityRef& mutedPlayer) = 0;
    virtual void AddMuteListChangedListener(const MuteListChangedCallback& callback) = 0;
    virtual void RemoveMuteListChangedListener(const MuteListChangedCallback& callback) = 0;
};

}  // namespace Brask
