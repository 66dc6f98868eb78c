#pragma once

#include "core/containers.h"
#include "foundation/service_context.h"
#include "sdk_bridge/messaging/tessel_bridge_messaging_service.h"
#include "services/social/i_chat_service.h"

namespace Brask {

class TesselWrapperBase;

/// The chat of the live game: the platform's messaging for the chat itself, and the game server for its rooms and
/// mutes. Authors are looked up by persona id through the remote player info service.
class TesselChatService final : public IChatService,
                                public TesselBridge_MessagingNotificationListener,
                                public TesselBridge_MessagingChannelListener,
                                public virtual IDisposable {
public:
    explicit TesselChatService(IServiceContext& services);
    /// Disconnects when still connected.
    void Dispose() override;

    void Connect() override;
    bool IsConnected() const override { return m_isConnected; }
    void Disconnect() override;
    void UnsubscribeFromChannel(const String& channelId) override;
    void SubscribeToChannel(const String& channelId, ErrorCallback callback) override;
    void UnsubscribeFromChannel(const String& channelId, ErrorCallback callback) override;
    void FindWorldChatRoom(const String& roomName, ChannelCallback callback) override;
    void SendMessage(const String& channelId, const String& message) override;
    void FetchMessageHistory(const String& channelId, int count) override;
    void InitiateChat(const std::vector<String>& users) override;

    void RegisterChatServiceListener(const Ref<IChatServiceListener>& listener) override;
    void UnregisterChatServiceListener(const Ref<IChatServiceListener>& listener) override;
    void RegisterChatChannelListener(const ChatChannel& channel, const Ref<IChatChannelListener>& listener) override;
    void UnregisterChatChannelListener(const ChatChannel& channel, const Ref<IChatChannelListener>& listener) override;

    bool FindChannelWithName(const String& name, ChatChannel& channel) const override;
    bool FindChannelWithId(const String& id, ChatChannel& channel) const override;
    Ref<ChatMessageList> GetMessageList(const ChatChannel& channel) override;
    const std::vector<ChatChannel>& Channels() const override { return m_channels; }
    void FetchChannelList(Action callback) override;

    void LeaveChatRoom(const String& roomId) override;
    void SawChatRoom(const String& roomId) override;
    void Create1on1ChatRoom(const String& playerId, Create1on1ChatCallback callback) override;

    void SetChatLanguage(Language language, bool autoTranslate, Action successCallback,
                         ErrorCallback errorCallback) override;
    void MutePlayer(const String& personaId, const RuntimeEntityRef& mutedPlayer) override;
    void UnmutePlayer(const RuntimeEntityRef& mutedPlayer) override;
    void AddMuteListChangedListener(const MuteListChangedCallback& callback) override;
    void RemoveMuteListChangedListener(const MuteListChangedCallback& callback) override;

    /// Told about a channel that arrived by invitation.
    Delegate<void(const ChatChannel&)> OnChatRoomAdded;
    Event<const EntityId&, const Ref<MuteListData>&> MuteListChangedEvent;

    // The platform's notifications.
    void OnConnectionError(const Ref<TesselBridge_Error>& error) override;
    void OnDisconnect(TesselBridge_MessagingService::DisconnectionReason reason) override;
    void OnMessageReceived(const Ref<TesselBridge_MessagingChannel>& channel,
                           const Ref<TesselBridge_MessagingMessage>& message) override;

private:
    using AuthorMessages = Map<String, std::vector<Ref<ChatMessage>>>;

    /// Connects, and listens for invitations once, however often the screens connect.
    void Open();
    void OnConnect(const RefList<TesselBridge_MessagingChannel>& channels, const Ref<TesselBridge_Error>& error);
    void OnChatInvitationReceived(const TesselBridge_MessagingService::ChatInvitation& invitation);
    void OnHistory(const Ref<TesselBridge_MessagingChannel>& channel,
                   const std::vector<Ref<TesselBridge_MessagingMessage>>& messages,
                   const Ref<TesselBridge_Error>& error);
    void UpdateChannels(const RefList<TesselBridge_MessagingChannel>& channels);
    ChatChannel AddChannel(const Ref<TesselBridge_MessagingChannel>& channel, const String& name);
    /// The platform channel of a known id; throws `KeyNotFoundError` for another.
    const Ref<TesselBridge_MessagingChannel>& ChannelOf(const String& channelId) const;
    void OnSubscribe(const String& channelId, const Ref<TesselBridge_Error>& error);
    void OnUnsubscribe(const String& channelId);
    /// Fills in the game player and name of each author, then tells the channel's listeners, whatever the server said.
    void ResolveAuthors(const String& channelId, AuthorMessages authors);
    void OnMessagesUpdated(const String& channelId);
    void TriggerMessagesUpdated();
    /// Adds the player to the local mute list or takes them off it, and tells everybody. False when the list already
    /// was so.
    bool ChangeMuteList(const RuntimeEntityRef& player, bool isMuted);
    /// What a refused or unanswered mute request runs: the local change is undone, if this request made one.
    void OnMuteRefused(const RuntimeEntityRef& player, bool wasMuted, const std::shared_ptr<bool>& isChanged);

    std::vector<Ref<IChatServiceListener>> ServiceListeners() const;
    std::vector<Ref<IChatChannelListener>> ChannelListeners(const String& channelId) const;

    WeakRef<IServiceContext> m_services;
    bool m_isConnected = false;
    /// Whether a connection that the platform loses is taken up again: once after each connect that the game asks
    /// for, and after each thing heard on the connection.
    bool m_mayTakeUpAgain = false;
    std::vector<ChatChannel> m_channels;
    Map<String, Ref<TesselBridge_MessagingChannel>> m_channelMap;
    Set<WeakRef<IChatServiceListener>> m_listeners;
    Map<String, Set<WeakRef<IChatChannelListener>>> m_channelListeners;
    Map<String, Ref<ChatMessageList>> m_chatMessages;
    Ref<TesselWrapperBase> m_tesselWrapper;
    Ref<TesselBridge_MessagingService::ChatInvitationReceivedListener> m_chatInvitationListener;
};

}  // namespace Brask
