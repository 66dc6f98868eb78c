/*
 * Shows one chat room as bindable rows. The chat service calls back on a subscribed channel:
 * OnSubscribed asks for the history, and OnMessagesUpdated runs Update, which filters muted
 * senders into m_source, turns that into m_entries with greeting and day headers, and then makes
 * the row list match entry by entry, reusing rows where the kind fits. m_source doubles as state:
 * while it has no value, the next update counts as history, afterwards as new messages. A channel
 * must be unsubscribed and unregistered before m_channel changes, since both calls need the old
 * one.
 */
#include "screens/shared/social/chat_channel_model.h"

#include <climits>

#include "components/messages/chat.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "core/clock.h"
#include "core/date_time.h"
#include "core/format.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/social/chat_data_provider.h"
#include "services/social/i_friend_service.h"

namespace Brask {

namespace {

constexpr int HISTORY_SIZE = 100;

DateTime LocalDayOf(int64_t millis) {
    return DateTime::FromUnixMilliseconds(millis).ToLocalTime().Date();
}

}  // namespace

// ---- ChatMessageModel

ChatMessageModel::ChatMessageModel(IServiceContext& services)
    : LazilyInitializedModelBase("Message"), m_services(&services) {}

ChatMessageModel::ChatMessageModel(IServiceContext& services, Ref<ChatMessage> message, String chatType,
                                   int messageIndex)
    : ChatMessageModel(services) {
    m_message = std::move(message);
    m_chatType = std::move(chatType);
    m_messageIndex = messageIndex;
}

void ChatMessageModel::LazyInitialize() {
    // Without a message no sub-model is made and m_player stays null, which SetData checks.
    if (!m_message) return;
    m_avatar = StringModel::Create("Avatar");
    m_displayName = StringModel::Create("DisplayName", m_message->UserDisplayName);
    m_isPlayer = Make<BoolModel>("IsPlayer",
                                 m_message->PersonaId == m_services->GetProvider<IAuthService>()->GetActivePersonaId());
    m_contents = StringModel::Create("Contents", m_message->Contents);
    m_time = Make<LongModel>("Time", m_message->TimeStamp);
    // Has to exist before PointPlayer, which points it at the sender's chat title.
    m_displayTitle = AddModel(ProxyModel::Create("DisplayTitle"));
    m_player = ProxyModel::Create("Player");
    PointPlayer();
    for (const Ref<ModelBase>& model :
         std::initializer_list<Ref<ModelBase>>{m_avatar, m_displayName, m_isPlayer, m_contents, m_time, m_player})
        AddModel(model);
    UpdateTemplateType();
}

void ChatMessageModel::SetData(Ref<ChatMessage> message, String chatRoomType, int messageIndex) {
    m_message = std::move(message);
    m_chatType = std::move(chatRoomType);
    m_messageIndex = messageIndex;
    // Before lazy initialization it is enough to store the message, as LazyInitialize reads it
    // from there.
    if (!HasBeenLazilyInitialized() || !m_player || !m_message) return;
    m_displayName->SetValue(m_message->UserDisplayName);
    m_isPlayer->SetValue(m_message->PersonaId == m_services->GetProvider<IAuthService>()->GetActivePersonaId());
    m_contents->SetValue(m_message->Contents);
    m_time->SetValue(m_message->TimeStamp);
    PointPlayer();
    UpdateTemplateType();
}

void ChatMessageModel::PointPlayer() {
    const auto shared = m_services->GetProvider<ISharedModelService>();
    const EntityId sender(m_message->PlayerId);
    // A message without a player id is pointed at the shared empty player model.
    if (sender.IsEmpty()) {
        shared->GetEmptyPlayerModelProxy("Player", m_player);
        return;
    }
    shared->GetPlayerModelProxy(sender, m_player);
    const auto player = m_player->TryCastReferencedModel<PlayerModel>();
    if (!player) return;
    const auto& title = player->ChatTitle(m_chatType.Str());
    if (m_displayTitle) m_displayTitle->ChangeReferencedModel(title);
    player->UpdatePersonaId(m_message->PersonaId);
}

void ChatMessageModel::UpdateTemplateType() {
    const String local = m_services->GetProvider<ILocalPlayerService>()->LocalPlayerId().Id();
    m_templateType = m_message && local == m_message->PlayerId ? "LocalPlayer" : "OtherPlayers";
}

String ChatMessageModel::UITemplateType() const {
    // The type is only known after lazy initialization, so this const getter triggers it; the cast
    // is needed for that.
    auto& self = const_cast<ChatMessageModel&>(*this);
    if (!self.HasBeenLazilyInitialized()) self.RequestLazyInitialization();
    return m_templateType;
}

// ---- Headers and greetings

TimeHeaderModel::TimeHeaderModel(int64_t timeStamp) : NamedModelCollection(String()) {
    AddModel(StringModel::Create("TemplateType", "Header"));
    Update(timeStamp);
}

void TimeHeaderModel::Update(int64_t millisecTimeStamp) {
    m_time->SetValue(millisecTimeStamp);
    // Judged against the clock at the moment of the call, so a header goes stale at midnight until
    // the next Update.
    m_sentToday->SetValue(LocalDayOf(millisecTimeStamp) == Clock::LocalNow().Date());
}

// Days are compared in local time, so two stamps ten minutes apart fall on different days if local
// midnight lies between them.
bool TimeHeaderModel::IsSameLocalDay(int64_t a, int64_t b) {
    return LocalDayOf(a) == LocalDayOf(b);
}

GreetingModel::GreetingModel(int64_t timeStamp)
    : NamedModelCollection(String()), m_time(Add<LongModel>("Time", timeStamp)) {}

AllianceChatGreetingModel::AllianceChatGreetingModel(int64_t timeStamp) : GreetingModel(timeStamp) {
    AddModel(StringModel::Create("TemplateType", "AllianceChatGreeting"));
}

CoalitionChatGreetingModel::CoalitionChatGreetingModel(int64_t timeStamp) : GreetingModel(timeStamp) {
    AddModel(StringModel::Create("TemplateType", "CoalitionChatGreeting"));
}

OneOnOneChatGreetingModel::OneOnOneChatGreetingModel(IServiceContext& services, const EntityId& otherPlayerId,
                                                     int64_t timeStamp)
    : GreetingModel(timeStamp) {
    AddModel(services.GetProvider<ISharedModelService>()->GetPlayerModelProxy("Player", otherPlayerId));
    AddModel(StringModel::Create("TemplateType", "CustomChatGreeting"));
}

// ---- ChatChannelModel

ChatChannelModel::ChatChannelModel(const ChatChannelModelParams& params)
    : ModelBase(params.ModelName),
      m_services(params.Services),
      m_provider(params.ChatDataProvider),
      m_chatType(params.ChatType),
      m_chatRoomId(params.ChatRoomId),
      m_otherPlayerId(params.OtherPlayerId),
      m_greeting(params.GreetingModel) {
    IServiceContext& services = *params.Services;
    m_unreadText = AddModel(StringModel::Create("UnreadMessagesCount"));
    m_hasUnread = Add<BoolModel>("HasUnreadMessages", false);
    m_messageList = Add<ListModelCollection>("MessageList");
    m_isLoading = Add<BoolModel>("IsLoading", true);
    AddModel(StringModel::Create("Type", params.ChatType));
    m_isNewChatRoom = Add<BoolModel>("IsNewChatRoom", false);
    m_lastMessage = AddModel(ProxyModel::Create("LastMessage"));
    AddModel(StringModel::Create("RoomName", params.RoomName));
    Add<BoolModel>("HasOppositeFactionMember", params.HasOppositeFactionMember);
    Add<LongModel>("Time", params.CreationTime);
    Add<IntModel>("MemberCount", params.MemberCount);
    Add<BoolModel>("IsLocalPlayerGalaxy", true);
    // A custom room counts as one-on-one only if the other player is known; just then it gets a
    // "Player" sub-model and can be a friend chat.
    const bool oneOnOne = !m_otherPlayerId.IsNull() && m_chatType == ChatType::Custom;
    if (oneOnOne) AddModel(services.GetProvider<ISharedModelService>()->GetPlayerModelProxy("Player", m_otherPlayerId));
    Add<BoolModel>("IsFactionChat", m_chatType == ChatType::Faction);
    Add<BoolModel>("IsAllianceChat", m_chatType == ChatType::Alliance);
    Add<BoolModel>("IsCoalitionChat", m_chatType == ChatType::Coalition);
    const auto friends = services.TryGetServiceProvider<IFriendService>();
    m_isFriendChat = Add<BoolModel>("IsFriendChat", oneOnOne && friends && friends->IsFriend(m_otherPlayerId));
    // Comes after the sub-models above, because SetChannelId can run Update, which writes to the
    // message list and the flags.
    SetChannelId(params.ChannelId);
    OnMessagesUpdated(m_channel);
    // The first update after subscribing counts as the history.
    m_source.reset();
}

void ChatChannelModel::SetChannelId(const String& channelId) {
    // A null id and an empty one count as different, so moving between them goes through the whole
    // change.
    if (channelId == m_channel.Id && channelId.IsNull() == m_channel.Id.IsNull()) return;
    const auto chat = m_services->TryGetServiceProvider<IChatService>();
    if (!m_channel.Id.IsNullOrEmpty() && chat) {
        // Unsubscribing is left out while disconnected, but the listener is removed either way, so
        // that the service stops calling this model.
        if (chat->IsConnected()) chat->UnsubscribeFromChannel(m_channel.Id);
        chat->UnregisterChatChannelListener(m_channel, this);
    }
    m_channel = ChatChannel(channelId, String());
    if (!channelId.IsNullOrEmpty() && Subscribe()) return;
    // No channel, or one that the chat service does not know yet: the room is empty, rather than showing the lines of
    // the channel before. An unknown id stays, so that setting another one tries again.
    const ChatChannel unknown = std::exchange(m_channel, ChatChannel());
    // Runs with an empty channel, so BuildEntryList yields no entries and every row, the greeting
    // included, is removed.
    Update();
    // The empty result must not pass for a history already seen, or the first real messages would
    // be raised as new.
    m_source.reset();
    m_channel = unknown;
}

void ChatChannelModel::LoseChannel() {
    if (m_channel.Id.IsNullOrEmpty()) return;
    if (const auto chat = m_services->TryGetServiceProvider<IChatService>()) {
        if (chat->IsConnected()) chat->UnsubscribeFromChannel(m_channel.Id);
        chat->UnregisterChatChannelListener(m_channel, this);
    }
    m_channel = ChatChannel();
}

bool ChatChannelModel::Subscribe() {
    const auto chat = m_services->GetProvider<IChatService>();
    if (!chat->FindChannelWithId(m_channel.Id, m_channel)) return false;
    // Registered before subscribing, so that a callback raised during the call already finds the
    // listener.
    chat->RegisterChatChannelListener(m_channel, this);
    // The callback holds a reference, which keeps the model alive until the service lets the
    // callback go.
    chat->SubscribeToChannel(m_channel.Id,
                             [self = Ref(this)](const Ref<ChatError>& error) { self->m_inError = error != nullptr; });
    return true;
}

void ChatChannelModel::OnSubscribed(const ChatChannel&) {
    m_isLoading->SetValue(true);
    m_services->GetProvider<IChatService>()->FetchMessageHistory(m_channel.Id, HISTORY_SIZE);
}

void ChatChannelModel::OnMessagesUpdated(const ChatChannel&) {
    Update();
}

ChatChannelModel::Messages ChatChannelModel::FilterMutedPlayers(const Messages& messages) const {
    const auto local = m_services->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto muteList = local ? local->Current<MuteListData>() : nullptr;
    Messages shown;
    for (const auto& message : messages) {
        // Lines without a sender id are dropped here, so the messages in m_source have one.
        if (!message || message->PlayerId.IsNullOrEmpty()) continue;
        const bool muted = muteList && std::ranges::any_of(muteList->MutedList, [&](const RuntimeEntityRef& player) {
                               return player.EntityId().Id() == message->PlayerId;
                           });
        if (!muted) shown.push_back(message);
    }
    return shown;
}

void ChatChannelModel::Update() {
    // This and the reference time describe the previous source and have to be read before m_source
    // is replaced.
    const bool hadSource = m_source.has_value();
    const int64_t reference = hadSource && !m_source->empty() ? m_source->back()->TimeStamp : INT64_MIN;
    Messages channelMessages;
    if (!m_channel.Id.IsNullOrEmpty()) {
        if (const auto chat = m_services->TryGetServiceProvider<IChatService>())
            channelMessages = chat->GetMessageList(m_channel)->Messages;
    }
    m_source = FilterMutedPlayers(channelMessages);
    // Fills m_entries, which the lambdas below index, so it has to precede the row loop.
    const int lastMessage = BuildEntryList();
    UpdateUnreadMessagesCount();

    // A row of another kind than its entry is replaced, so that a mute or a longer history cannot leave a line in
    // another line's place.
    auto& services = *m_services.Lock();
    const auto create = [&](int i) -> Ref<ModelBase> {
        const auto& entry = m_entries.at(i);
        switch (entry.Type) {
            case ChatMessageListEntryType::Greeting: return ProxyModel::Create(m_greeting->Name(), m_greeting);
            case ChatMessageListEntryType::Message:
                return Make<ChatMessageModel>(services, entry.Message, m_chatType, i);
            case ChatMessageListEntryType::TimeHeader: return Make<TimeHeaderModel>(entry.TimeStamp);
        }
        throw InvalidOperationError("Invalid message list entry type");
    };
    // Does more than test: a message or header row of the right kind is loaded with its entry's
    // data on the way, so true means the row is done.
    const auto fits = [&](const Ref<ModelBase>& row, int i) {
        const auto& entry = m_entries.at(i);
        switch (entry.Type) {
            case ChatMessageListEntryType::Greeting: {
                const auto proxy = row.As<ProxyModel>();
                return proxy && proxy->ReferencedModel() == m_greeting;
            }
            case ChatMessageListEntryType::Message:
                if (const auto message = row.As<ChatMessageModel>()) {
                    message->SetData(entry.Message, m_chatType, i);
                    return true;
                }
                return false;
            case ChatMessageListEntryType::TimeHeader:
                if (const auto header = row.As<TimeHeaderModel>()) {
                    header->Update(entry.TimeStamp);
                    return true;
                }
                return false;
        }
        throw InvalidOperationError("Invalid message list entry type");
    };
    const int size = CountOf(m_entries);
    // Surplus rows go first, so that the loop only updates, replaces or appends.
    if (m_messageList->Count() > size) m_messageList->RemoveRange(size, m_messageList->Count() - size);
    // Rows [header, A, B] meeting entries [header, B, header, C] keep the first two, with the
    // second now showing B, replace the third by a header and append C.
    for (int i = 0; i < size; ++i) {
        if (i >= m_messageList->Count()) {
            m_messageList->Add(create(i));
        } else if (!fits(m_messageList->Item(i), i)) {
            m_messageList->RemoveAt(i);
            m_messageList->Insert(i, create(i));
        }
    }
    m_isLoading->SetValue(false);
    if (m_source->empty()) return;
    // Rows and entries now match index for index, so the entry index from BuildEntryList addresses
    // the row.
    if (lastMessage >= 0) m_lastMessage->ChangeReferencedModel(m_messageList->Item(lastMessage));
    if (hadSource) {
        if (NewMessagesReceived.HasListeners()) {
            Messages arrived;
            for (const auto& message : *m_source) {
                // After a last stamp of 1000, messages at 900, 1000 and 1500 yield just the one at
                // 1500. The comparison is strict so that the last known line is not reported
                // twice.
                if (message->TimeStamp > reference) arrived.push_back(message);
            }
            NewMessagesReceived.Raise(arrived);
        }
    } else if (MessageHistoryReceived.HasListeners()) {
        MessageHistoryReceived.Raise(*m_source);
    }
}

int ChatChannelModel::BuildEntryList() {
    m_entries.clear();
    int lastMessage = -1;
    if (m_channel.Id.IsNullOrEmpty()) return lastMessage;
    if (m_greeting) m_entries.push_back({.Type = ChatMessageListEntryType::Greeting});
    if (!m_source || m_source->empty()) return lastMessage;
    int64_t dayOpenedAt = 0;
    const String local = m_services->GetProvider<ILocalPlayerService>()->LocalPlayerId().Id();
    Set<String> others;
    for (size_t i = 0; i < m_source->size(); ++i) {
        const auto& message = (*m_source)[i];
        // Opens each local day with a header; i == 0 forces the first, as dayOpenedAt starts at 0.
        // With a greeting, messages at Monday 23:50, Tuesday 00:10 and 00:20 give greeting,
        // header, message, header, message, message, and 5 is returned.
        if (i == 0 || !TimeHeaderModel::IsSameLocalDay(message->TimeStamp, dayOpenedAt)) {
            m_entries.push_back({.Type = ChatMessageListEntryType::TimeHeader, .TimeStamp = message->TimeStamp});
            dayOpenedAt = message->TimeStamp;
        }
        m_entries.push_back({.Type = ChatMessageListEntryType::Message, .Message = message});
        lastMessage = CountOf(m_entries) - 1;
        // The set keeps each other player once, however many lines they wrote.
        if (!message->PlayerId.IsNullOrEmpty() && message->PlayerId != local) others.Add(message->PlayerId);
    }
    m_otherPlayerIds = others.ToVector();
    return lastMessage;
}

void ChatChannelModel::UpdateUnreadMessagesCount() {
    // Faction rooms are not counted, and an open room is being read, so its count stays as
    // OnRoomSelected left it.
    if (m_chatType == ChatType::Faction || IsRoomOpen()) return;
    // A last read time of 0 means that no reading is recorded; then the count is left as it is.
    if (m_source && !m_source->empty() && m_lastReadTime > 0) {
        // Takes everything from the first newer line to the end, which relies on ascending time
        // stamps: read up to 1000, stamps 900, 1000, 1100 and 1200 give 2 unread.
        const auto first =
            std::ranges::find_if(*m_source, [&](const auto& m) { return m->TimeStamp > m_lastReadTime; });
        m_newMessagesCount = static_cast<int>(m_source->end() - first);
    }
    SetUnreadText(m_newMessagesCount);
    if (const auto provider = m_provider.Lock()) provider->UpdateUnreadMessages();
}

void ChatChannelModel::SetUnreadText(int count) {
    // A count equal to BADGE_CAP is still written out; one more turns into the cap with a plus
    // sign.
    m_unreadText->SetValue(count < BADGE_CAP + 1 ? Format("{0}", count) : Format("{0}+", BADGE_CAP));
    m_hasUnread->SetValue(count > 0);
}

void ChatChannelModel::GetMostRecentMessages(int maxMessages, Messages& extractionList) const {
    if (!m_source) return;
    // Clamped at both ends: asking for 5 of 3 messages appends 3, and a negative count none.
    const size_t take = std::min<size_t>(std::max(maxMessages, 0), m_source->size());
    extractionList.insert(extractionList.end(), m_source->end() - take, m_source->end());
}

void ChatChannelModel::Clear() {
    m_newMessagesCount = 0;
    m_lastReadTime = 0;
    m_unreadText->SetValue("");
    m_hasUnread->SetValue(false);
    m_isLoading->SetValue(false);
    m_lastMessage->ChangeReferencedModel(nullptr);
    m_entries.clear();
    // Emptied, not reset: the next Update then reports its messages as new and not as history.
    if (m_source) m_source->clear();
    m_messageList->Clear();
}

// Open means selected, with the selecting finished and the chat expanded; a provider that is gone
// means closed.
bool ChatChannelModel::IsRoomOpen() const {
    const auto provider = m_provider.Lock();
    return provider && !provider->IsSelectingRoom() &&
           provider->SelectedRoom() == Ref<ChatChannelModel>(const_cast<ChatChannelModel*>(this)) &&
           provider->IsChatExpanded();
}

// Marks everything shown as read. The count has to be zeroed here because
// UpdateUnreadMessagesCount returns early for the open room.
void ChatChannelModel::OnRoomSelected() {
    m_newMessagesCount = 0;
    SetUnreadText(0);
    if (m_source && !m_source->empty()) m_lastReadTime = m_source->back()->TimeStamp;
    if (const auto provider = m_provider.Lock()) provider->UpdateUnreadMessages();
    m_templateType = "Room";
}

bool ChatChannelModel::CheckFriendStatus(const Ref<IFriendService>& friendService) {
    const bool isFriend = m_chatType == ChatType::Custom && !m_otherPlayerId.IsNull() && friendService &&
                          friendService->IsFriend(m_otherPlayerId);
    m_isFriendChat->SetValue(isFriend);
    return isFriend;
}

String ChatChannelModel::GetChatMessageText(const ChatMessage& message) {
    return message.PersonaId + ":" + message.Contents;
}

// Covers from up to but not including to, and stops at the end of the list. Two lines become
// "p1:hi.p2:yo".
String ChatChannelModel::Transcript(const Messages& messages, size_t from, size_t to) {
    std::vector<String> texts;
    for (size_t i = from; i < to && i < messages.size(); ++i) texts.push_back(GetChatMessageText(*messages[i]));
    return Join(".", texts);
}

String ChatChannelModel::GetLastXMessagesTranscript(int count) const {
    if (!m_source) return "";
    const size_t take = std::min<size_t>(std::max(count, 0), m_source->size());
    return Transcript(*m_source, m_source->size() - take, m_source->size());
}

// Takes the count messages before index: with 10 messages, count 3 and index 5, those at 2, 3 and
// 4. An index past the end, such as 11, gives the last 3.
String ChatChannelModel::GetLastXMessagesTranscriptStartingFromY(int count, int index) const {
    if (!m_source) return "";
    if (index > CountOf(*m_source)) return GetLastXMessagesTranscript(count);
    const int from = std::max(index - std::max(count, 0), 0);
    return Transcript(*m_source, from, std::max(index, 0));
}

// Converts a row index to a position among messages alone: in greeting, header, message, header,
// message, row 4 is position 1, and row 3 gives -1.
int ChatChannelModel::MessagePosition(int listIndex) const {
    if (listIndex < 0 || listIndex >= CountOf(m_entries) ||
        m_entries[listIndex].Type != ChatMessageListEntryType::Message)
        return -1;
    int position = 0;
    for (int i = 0; i < listIndex; ++i) {
        if (m_entries[i].Type == ChatMessageListEntryType::Message) ++position;
    }
    return position;
}

void ChatChannelModel::OnDispose() {
    ModelBase::OnDispose();
    // A dropped room leaves its channel, so that nothing keeps it subscribed.
    const auto chat = m_services->TryGetServiceProvider<IChatService>();
    if (!m_channel.Id.IsNullOrEmpty() && chat) {
        if (chat->IsConnected()) chat->UnsubscribeFromChannel(m_channel.Id);
        chat->UnregisterChatChannelListener(m_channel, this);
    }
    // Cleared so that a later SetChannelId or LoseChannel finds nothing to leave a second time.
    m_channel = ChatChannel();
}

}  // namespace Brask
