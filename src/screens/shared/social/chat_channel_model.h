#pragma once

#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "services/social/i_chat_service.h"
#include "ui/binding/binders/list_binder_utils.h"

namespace Brask {

class ChatDataProvider;
class IFriendService;
class IServiceContext;
class PlayerModel;

/// The kinds of room, as the chat screens name them.
namespace ChatType {
inline constexpr const char* Faction = "Faction";
inline constexpr const char* Alliance = "Alliance";
inline constexpr const char* Coalition = "Coalition";
inline constexpr const char* Custom = "Custom";
}  // namespace ChatType

/// One line of a room. Its models are built when first asked for; the preview re-points pooled ones at other lines.
/// "Contents" and "DisplayName" are what players wrote: views show them as plain text.
class ChatMessageModel final : public LazilyInitializedModelBase, public IUITemplatedItem {
public:
    explicit ChatMessageModel(IServiceContext& services);
    ChatMessageModel(IServiceContext& services, Ref<ChatMessage> message, String chatType, int messageIndex);

    void SetData(Ref<ChatMessage> message, String chatRoomType, int messageIndex);
    String UITemplateType() const override;
    /// The position of the line in its room's list, greeting and day headers included.
    int MessageIndex() const { return m_messageIndex; }
    const Ref<ChatMessage>& Message() const { return m_message; }

protected:
    void LazyInitialize() override;

private:
    void PointPlayer();
    void UpdateTemplateType();

    WeakRef<IServiceContext> m_services;
    Ref<ChatMessage> m_message;
    String m_chatType;
    int m_messageIndex = 0;
    String m_templateType;
    Ref<ProxyModel> m_displayTitle;
    Ref<StringModel> m_avatar;
    Ref<StringModel> m_displayName;
    Ref<BoolModel> m_isPlayer;
    Ref<StringModel> m_contents;
    Ref<LongModel> m_time;
    Ref<ProxyModel> m_player;
};

/// The day header above a day's lines.
class TimeHeaderModel final : public NamedModelCollection {
public:
    explicit TimeHeaderModel(int64_t timeStamp);
    void Update(int64_t millisecTimeStamp);
    /// Whether both times fall on one calendar day of the device's time zone.
    static bool IsSameLocalDay(int64_t a, int64_t b);

private:
    Ref<BoolModel> m_sentToday = Add<BoolModel>("MessageSentToday");
    Ref<LongModel> m_time = Add<LongModel>("Time");
};

/// The greeting at the top of a room.
class GreetingModel : public NamedModelCollection {
public:
    explicit GreetingModel(int64_t timeStamp);
    void SetCreationTime(int64_t timeStamp) { m_time->SetValue(timeStamp); }

private:
    Ref<LongModel> m_time;
};

class AllianceChatGreetingModel final : public GreetingModel {
public:
    explicit AllianceChatGreetingModel(int64_t timeStamp);
};

class CoalitionChatGreetingModel final : public GreetingModel {
public:
    explicit CoalitionChatGreetingModel(int64_t timeStamp);
};

class OneOnOneChatGreetingModel final : public GreetingModel {
public:
    OneOnOneChatGreetingModel(IServiceContext& services, const EntityId& otherPlayerId, int64_t timeStamp);
};

struct ChatChannelModelParams {
    IServiceContext* Services = nullptr;
    String RoomName;
    String ChatType;
    String ChannelId;
    String ModelName;
    Ref<ModelBase> GreetingModel;
    int64_t CreationTime = 0;
    String ChatRoomId;
    Ref<ChatDataProvider> ChatDataProvider;
    EntityId OtherPlayerId;
    bool HasOppositeFactionMember = false;
    int MemberCount = 0;
};

enum class ChatMessageListEntryType { Greeting, Message, TimeHeader };

struct ChatMessageListEntry {
    ChatMessageListEntryType Type = ChatMessageListEntryType::Message;
    Ref<ChatMessage> Message;
    int64_t TimeStamp = 0;
};

/// One room: its channel's lines without muted senders, as a list of greeting, day headers and lines, with its unread
/// count and the transcripts that reports quote.
class ChatChannelModel final : public ModelBase, public IChatChannelListener, public IUITemplatedItem {
public:
    static constexpr int BADGE_CAP = 99;
    using Messages = std::vector<Ref<ChatMessage>>;

    explicit ChatChannelModel(const ChatChannelModelParams& params);

    const String& ChannelId() const { return m_channel.Id; }
    void SetChannelId(const String& channelId);
    /// The chat's connection went: the room lets go of its channel and keeps showing the lines it had, so that an
    /// outage empties no room, until `SetChannelId` gives it its channel again and its history is read afresh.
    void LoseChannel();
    const String& ChatChannelType() const { return m_chatType; }
    const String& ChatRoomId() const { return m_chatRoomId; }
    const EntityId& OtherPlayerId() const { return m_otherPlayerId; }
    std::vector<String>& OtherPlayerIds() { return m_otherPlayerIds; }
    int NewMessagesCount() const { return m_newMessagesCount; }
    bool InError() const { return m_inError; }
    const std::vector<ChatMessageListEntry>& Entries() const { return m_entries; }
    const Ref<ListModelCollection>& MessageList() const { return m_messageList; }

    void OnSubscribed(const ChatChannel& channel) override;
    void OnUnsubscribed(const ChatChannel&) override {}
    void OnMessagesUpdated(const ChatChannel& channel) override;

    void GetMostRecentMessages(int maxMessages, Messages& extractionList) const;
    void Clear();
    bool IsRoomOpen() const;
    void OnRoomSelected();
    void SetAsNewRoom() { m_isNewChatRoom->SetValue(true); }
    bool CheckFriendStatus(const Ref<IFriendService>& friendService);
    String GetLastXMessagesTranscript(int count) const;
    /// The `count` lines before the line at `index` of the room's messages (not of its list).
    String GetLastXMessagesTranscriptStartingFromY(int count, int index) const;
    /// The index among the room's messages of the entry at `listIndex` of its list; -1 for a greeting or a header.
    int MessagePosition(int listIndex) const;

    String UITemplateType() const override { return m_templateType; }

    Event<const Messages&> NewMessagesReceived;
    Event<const Messages&> MessageHistoryReceived;

protected:
    void OnDispose() override;

private:
    /// False when the chat service does not know the channel.
    bool Subscribe();
    void Update();
    Messages FilterMutedPlayers(const Messages& messages) const;
    int BuildEntryList();
    void UpdateUnreadMessagesCount();
    void SetUnreadText(int count);
    static String GetChatMessageText(const ChatMessage& message);
    static String Transcript(const Messages& messages, size_t from, size_t to);

    WeakRef<IServiceContext> m_services;
    WeakRef<ChatDataProvider> m_provider;
    ChatChannel m_channel;
    std::optional<Messages> m_source;
    std::vector<String> m_otherPlayerIds;
    bool m_inError = false;
    String m_chatType;
    String m_chatRoomId;
    int m_newMessagesCount = 0;
    EntityId m_otherPlayerId;
    int64_t m_lastReadTime = 0;
    std::vector<ChatMessageListEntry> m_entries;
    Ref<ModelBase> m_greeting;
    String m_templateType = "Room";

    Ref<StringModel> m_unreadText;
    Ref<BoolModel> m_hasUnread;
    Ref<ListModelCollection> m_messageList;
    Ref<BoolModel> m_isLoading;
    Ref<BoolModel> m_isNewChatRoom;
    Ref<ProxyModel> m_lastMessage;
    Ref<BoolModel> m_isFriendChat;
};

}  // namespace Brask
