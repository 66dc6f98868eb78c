/*
 * Feeds the chat screens: it builds the "Chat" model tree, points the faction, alliance, coalition
 * and custom rooms at the chat service's channels, and turns view actions into service calls.
 * Connection events and changes to watched entities lead to `FetchAndUpdateChatRooms`, which runs
 * one refresh at a time: channel list, world room, alliance and player rooms, then room list,
 * unread total and errors. The "CurrentChat" proxy says which room is shown; selecting, closing,
 * refreshing and error display all go through it. Models have to exist before listeners are
 * registered, because the callbacks write to them. Most answers arrive later, so callbacks test
 * for disposal before they touch anything.
 */
#include "screens/shared/social/chat_data_provider.h"

#include "components/messages/alliances.h"
#include "components/messages/chat.h"
#include "components/messages/players.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/engine_log.h"
#include "core/format.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "network/settings/brask_client_config.h"
#include "network/stomp/i_websocket_service.h"
#include "processors/player/player_processors.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/social/friends_data_provider.h"
#include "services/account/remote_player_info_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "services/game/ui/display_utils.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {

namespace {

using Status = TesselBridge_KeymarkService::StatusInfo::Status;

// The cap itself still reads as a plain number: with a cap of 99, a count of 99 gives "99" and 100
// gives "99+".
String UnreadText(int count) {
    return count < ChatDataProvider::BADGE_CAP + 1 ? Format("{0}", count) : Format("{0}+", ChatDataProvider::BADGE_CAP);
}

/// The last member who is not the local player.
EntityId OtherMemberOf(const CustomChatRoomInfoData& record, const EntityId& local) {
    // Stays empty when the local player is the only member or the list has none.
    // `UpdatePlayerChatRooms` relies on that to tell a deserted room from a live one.
    EntityId other;
    for (const auto& member : record.MembersList) {
        if (member.EntityId() != local) other = member.EntityId();
    }
    return other;
}

}  // namespace

// Gives localization keys, not texts: the message first, the button's label second. `ShowError`
// translates both. A value outside the enumerators yields two empty keys.
std::pair<String, String> ChatDataProvider::ErrorTexts(ChatErrors error) {
    switch (error) {
        case ChatErrors::CONNECTION_ERROR: return {"txt_err_chat_connection_text", "txt_err_chat_connection_button"};
        case ChatErrors::FETCH_CHANNEL_LIST_ERROR:
            return {"txt_err_chat_channellist_text", "txt_err_chat_channellist_button"};
        case ChatErrors::FACTION_CHAT_ERROR: return {"txt_err_chat_factiontab_text", "txt_err_chat_factiontab_button"};
        case ChatErrors::ALLIANCE_CHAT_ERROR:
            return {"txt_err_chat_alliancetab_text", "txt_err_chat_alliancetab_button"};
        case ChatErrors::COALITION_CHAT_ERROR:
            return {"txt_err_chat_coalitiontab_text", "txt_err_chat_coalitiontab_button"};
        case ChatErrors::CUSTOM_CHAT_ERROR: return {"txt_err_chat_custom_text", "txt_err_chat_custom_button"};
    }
    return {"", ""};
}

// `Initialize` registers from this table and `OnDispose` removes from it, so an action added here
// is covered at both ends.
std::vector<std::pair<const char*, UIActionDelegate>> ChatDataProvider::GlobalActions() {
    using Self = ChatDataProvider;
    return {{"OpenChatRoomList", Bind(this, &Self::OpenChatRoomList)},
            {"ChatRoomListNextPage", Bind(this, &Self::NextPage)},
            {"ChatRoomListPrevPage", Bind(this, &Self::PrevPage)},
            {"ChatRoomListFirstPage", Bind(this, &Self::FirstPage)},
            {"ChatRoomListLastPage", Bind(this, &Self::LastPage)}};
}

// Only raises the flag that shows the room picker; `SelectRoom` lowers it again.
void ChatDataProvider::OpenChatRoomList(std::string_view, const Values&) {
    m_selectRoom->SetValue(true);
}

void ChatDataProvider::NextPage(std::string_view, const Values&) {
    // Page numbers are zero-based here. No range test is needed in these four handlers, since
    // `ChangePage` refuses a page that does not exist.
    ChangePage(m_pageCounter + 1);
}

void ChatDataProvider::PrevPage(std::string_view, const Values&) {
    ChangePage(m_pageCounter - 1);
}

void ChatDataProvider::FirstPage(std::string_view, const Values&) {
    ChangePage(0);
}

void ChatDataProvider::LastPage(std::string_view, const Values&) {
    // `m_maxPage` is a count, so the last page is one less. With no pages this asks for -1, which
    // `ChangePage` refuses.
    ChangePage(m_maxPage - 1);
}

Ref<ChatChannelModel> ChatDataProvider::MakeRoom(String roomName, const char* type, Ref<ModelBase> greeting) {
    // Used for the three built-in rooms. They start without a channel and without a chat room id;
    // the channel comes later through `SetChannelId`, once a refresh has found it. The room stores
    // the provider as a weak reference, so passing a strong one here does not tie the two together
    // for good.
    return Make<ChatChannelModel>(ChatChannelModelParams{.Services = &Services(),
                                                         .RoomName = std::move(roomName),
                                                         .ChatType = type,
                                                         .ModelName = type,
                                                         .GreetingModel = std::move(greeting),
                                                         .ChatDataProvider = Ref(this)});
}

// The order matters. `BuildModels` reads `m_chatService`, `HandleActions` binds to `m_expanded`,
// and the connection handlers write to rooms and flags, so service, models, actions and listeners
// have to follow one another in this way.
void ChatDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_chatService = services.GetProvider<IChatService>();
    BuildModels();
    HandleActions();

    m_chatService->RegisterChatServiceListener(this);
    // When the service is already connected, the success handler is run by hand, so that the first
    // room refresh starts without waiting for a connection event.
    if (m_chatService->IsConnected())
        OnConnectionSucceeded();
    else
        m_chatService->Connect();

    if (const auto auth = services.TryGetServiceProvider<IAuthService>(); auth && auth->TesselWrapper()) {
        // The listener holds a weak reference, so it neither keeps the provider alive nor reaches
        // it after its end. The returned handle is kept because `OnDispose` needs it to remove the
        // listener.
        m_statusListener = auth->TesselWrapper()->AddStatusUpdateListener(
            [self = WeakRef<ChatDataProvider>(this)](const TesselBridge_KeymarkService::StatusInfo& info) {
                if (const auto provider = self.Lock()) provider->OnIdentityStatus(static_cast<int>(info.status));
            });
    }
    if (const auto socket = services.TryGetServiceProvider<IWebsocketService>()) {
        m_subscriptions.Add(socket->OnWebsocketOpened, Bind(this, &ChatDataProvider::OnWebsocketOpened));
        m_subscriptions.Add(socket->OnWebsocketDisconnected, Bind(this, &ChatDataProvider::OnWebsocketDisconnected));
    }
    const auto local = services.GetProvider<ILocalPlayerService>();
    services.EntityManager()->WatchEntity(local->LocalPlayerId(), WeakRef<IEntityListener>(this));
    // Run once by hand with the current state: this is what starts the watch on the player's
    // alliance, which otherwise would wait for the player entity's next change.
    if (const auto player = local->LocalPlayerEntity()) WatchedEntityModified(player);

    const auto report = Add<NamedModelCollection>("Report");
    m_reportTypes = report->AddModel(Make<SelectionListModel>("Options"));
    ModelList types;
    for (const auto& type : ReportContentUtil::ComplaintTypes()) types.push_back(type);
    m_reportTypes->SetRange(types);
    Add<BoolModel>("ReportPlayer", true);

    m_actionRegistry = services.TryGetServiceProvider<IUIActionRegistry>();
    if (m_actionRegistry) {
        for (auto& [name, handler] : GlobalActions()) m_actionRegistry->AddActionListener(name, handler);
    }
    m_friendService = services.TryGetServiceProvider<IFriendService>();
    if (m_friendService) m_friendService->RegisterFriendServiceListener(this);
    // Quitting and disposal both lead to `CleanUp`, which does its work only the first time.
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnQuit, Bind(this, &ChatDataProvider::CleanUp));
    if (const auto players = services.EntityManager()->GetProcessor<PlayerChangeProcessor>())
        m_subscriptions.Add(players->OnPlayerChanged, Bind(this, &ChatDataProvider::OnPlayerChanged));
}

// Later models refer to earlier ones: the faction room has to exist before the "CurrentChat" and
// "PreviousChat" proxies and the preview point at it, and "Expanded" before the preview reads it.
void ChatDataProvider::BuildModels() {
    auto& services = Services();
    const auto localization = services.GetProvider<ILocalizationService>();
    const auto local = services.GetProvider<ILocalPlayerService>();
    m_chat = Add<NamedModelCollection>("Chat");
    m_roomList = m_chat->Add<ListModelCollection>("RoomList");
    // The number shown to the player counts from 1, while `m_pageCounter` counts from 0;
    // `ChangePage` converts between them.
    m_paging = m_chat->Add<IntModel>("Paging", 1);
    m_pagingMax = m_chat->Add<IntModel>("PagingMax", 1);
    m_isFirstPage = m_chat->Add<BoolModel>("ChatRoomListIsFirstPage", true);
    m_isLastPage = m_chat->Add<BoolModel>("ChatRoomListIsLastPage", true);
    m_unreadCount = m_chat->AddModel(StringModel::Create("UnreadMessagesCount"));
    // Whether the count's dot shows: its text reads "0" once the rooms have been counted.
    m_hasUnread = m_chat->Add<BoolModel>("HasUnreadMessages", false);
    m_selectRoom = m_chat->Add<BoolModel>("SelectRoom", false);
    const auto preferences = services.TryGetServiceProvider<IUserPreferenceService>();
    m_chat->Add<BoolModel>("AutoTranslateChat", preferences && preferences->AutoTranslateChat);
    // Every faction other than "Dominion" gets the second name.
    const bool dominion = local->PlayerFaction() == "Dominion";
    m_factionRoom =
        m_chat->AddModel(MakeRoom(localization->Translate(dominion ? "txt_galactic_dominion" : "txt_new_commonwealth"),
                                  ChatType::Faction, nullptr));
    m_allianceRoom = m_chat->AddModel(MakeRoom("Alliance chat room", ChatType::Alliance, m_allianceGreeting));
    m_coalitionRoom = m_chat->AddModel(MakeRoom("Coalition chat room", ChatType::Coalition, m_coalitionGreeting));
    m_messageField = m_chat->AddModel(StringModel::Create("MessageField"));
    m_isConnected = m_chat->Add<BoolModel>("IsConnected", m_chatService->IsConnected());
    m_isConnecting = m_chat->Add<BoolModel>("IsConnecting", false);
    // Both proxies start at the faction room and fall back to it whenever their room closes, so
    // that a room is selected from the beginning.
    m_currentChat = m_chat->AddModel(ProxyModel::Create("CurrentChat", m_factionRoom));
    m_previousChat = m_chat->AddModel(ProxyModel::Create("PreviousChat", m_factionRoom));
    m_isError = m_chat->Add<BoolModel>("IsError", false);
    m_expanded = m_chat->Add<BoolModel>("Expanded", false);
    m_errorMessage = m_chat->AddModel(StringModel::Create("ErrorMessage"));
    m_errorButton = m_chat->AddModel(StringModel::Create("ErrorButton"));
    // The preview is enabled exactly when the chat is not expanded, the same rule that
    // `SetExpanded` applies.
    m_preview = m_chat->AddModel(Make<ChatPreviewModel>("Preview", services, !m_expanded->AsBool()));
    m_preview->SetActiveChannelModel(m_factionRoom);
    m_mutedPlayers = m_chat->AddModel(Make<MutedPlayersModel>(services));
}

// The null test makes this answer false before the models are built; `IsChatExpanded` does the
// same.
bool ChatDataProvider::IsSelectingRoom() const {
    return m_selectRoom && m_selectRoom->AsBool();
}

// Null before the models are built, or when the proxy refers to something other than a room.
// Callers have to test for it.
Ref<ChatChannelModel> ChatDataProvider::SelectedRoom() const {
    return m_currentChat ? m_currentChat->TryCastReferencedModel<ChatChannelModel>() : nullptr;
}

bool ChatDataProvider::IsChatExpanded() const {
    return m_expanded && m_expanded->AsBool();
}

int ChatDataProvider::SelectedCategoryIndex() const {
    return m_reportTypes ? m_reportTypes->SelectedIndex() : 0;
}

// ---- Room refresh

void ChatDataProvider::FetchAndUpdateChatRooms(bool updateAllianceRooms, bool updatePlayerRooms) {
    // While a refresh runs, further requests are merged into a single queued one. If (true, false)
    // and then (false, true) arrive during a run, the queue holds (true, true), and
    // `EndRoomUpdate` starts one refresh for both instead of two.
    if (m_currentUpdate) {
        if (m_queuedUpdate) {
            m_queuedUpdate->UpdateAllianceRooms |= updateAllianceRooms;
            m_queuedUpdate->UpdatePlayerRooms |= updatePlayerRooms;
        } else {
            m_queuedUpdate = ChatRoomUpdate{updateAllianceRooms, updatePlayerRooms};
        }
        return;
    }
    m_queuedUpdate.reset();
    RunRoomUpdate({updateAllianceRooms, updatePlayerRooms});
}

// `m_currentUpdate` is set before anything else and stays set until `EndRoomUpdate` or
// `DropRoomUpdates` clears it. As long as it is set, new requests go no further than the queue, so
// a new early exit from this chain has to call one of the two.
void ChatDataProvider::RunRoomUpdate(ChatRoomUpdate update) {
    m_currentUpdate = update;
    if (!m_chatService->IsConnected()) return DropRoomUpdates();
    const auto player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    // Without the player's room data the faction room name found earlier stays in use.
    if (const auto rooms = player ? player->Current<PlayerChatRoomsData>() : nullptr)
        m_factionRoomName = rooms->FactionChatRoomName;
    // The callbacks hold a strong reference, so the object still exists when they run, though it
    // may have been disposed by then: hence the test at each step. The connection is tested again
    // too, because it may have gone while the channel list was on its way.
    m_chatService->FetchChannelList([self = Ref(this)] {
        if (self->IsDisposed()) return;
        if (!self->m_chatService->IsConnected()) return self->DropRoomUpdates();
        self->m_chatService->FindWorldChatRoom(self->m_factionRoomName,
                                               [self](const ChatChannel& channel, const Ref<ChatError>& error) {
                                                   if (!self->IsDisposed()) self->OnWorldRoom(channel, error);
                                               });
    });
}

// Second half of a refresh. A lost connection, a missing player entity or no selected room gives
// up the queued request along with the running one; so does a failed lookup, after its error has
// been stored. The next connection or entity change starts over.
void ChatDataProvider::OnWorldRoom(const ChatChannel& channel, const Ref<ChatError>& error) {
    const auto player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    if (!m_chatService->IsConnected() || !player || !SelectedRoom()) return DropRoomUpdates();
    if (error) {
        AddError(ChatErrors::FACTION_CHAT_ERROR);
        EngineLog::Error("Error while trying to find world chat room: " + error->Description.Str());
        return DropRoomUpdates();
    }
    m_factionRoom->SetChannelId(channel.Id);
    // The current update is tested before each part because a disconnect clears it through
    // `DropRoomUpdates`. In that case neither part runs, though the faction room has already been
    // given its channel.
    if (m_currentUpdate && m_currentUpdate->UpdateAllianceRooms) UpdateAllianceChatRooms();
    if (m_currentUpdate && m_currentUpdate->UpdatePlayerRooms) UpdatePlayerChatRooms();
    CheckRoomError(SelectedRoom());
    m_isConnected->SetValue(m_chatService->IsConnected());
    // The list is rebuilt only after the rooms have their channels, since a built-in room without
    // one gets no row.
    UpdateRoomList();
    UpdateErrors();
    EndRoomUpdate();
}

void ChatDataProvider::EndRoomUpdate() {
    // Has to be cleared first: otherwise `FetchAndUpdateChatRooms` would take the finished refresh
    // for a running one and put the request back into the queue, where nothing would start it.
    m_currentUpdate.reset();
    if (const auto queued = std::exchange(m_queuedUpdate, std::nullopt))
        FetchAndUpdateChatRooms(queued->UpdateAllianceRooms, queued->UpdatePlayerRooms);
}

void ChatDataProvider::DropRoomUpdates() {
    m_currentUpdate.reset();
    m_queuedUpdate.reset();
}

// Empty when the player entity, its summary or the summary's contents are missing. Callers read
// that as "in no alliance", so data that has not loaded yet looks the same as having none.
EntityId ChatDataProvider::PlayerAllianceId() const {
    const auto player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
    return summary && summary->Contents ? EntityId(summary->Contents->AllianceId) : EntityId();
}

void ChatDataProvider::UpdateAllianceChatRooms() {
    const EntityId allianceId = PlayerAllianceId();
    const auto alliance = allianceId.IsEmpty() ? nullptr : Services().EntityManager()->GetEntity(allianceId);
    const auto rooms = alliance ? alliance->Current<AllianceChatRoomsData>() : nullptr;
    // Without an alliance, or before its room data is there, both rooms lose their channels, which
    // also takes them off the room list at its next rebuild.
    if (!rooms || !rooms->ChatRooms) {
        m_allianceRoom->SetChannelId(String());
        m_coalitionRoom->SetChannelId(String());
        return;
    }
    RemoveErrors({ChatErrors::FACTION_CHAT_ERROR, ChatErrors::ALLIANCE_CHAT_ERROR, ChatErrors::COALITION_CHAT_ERROR});
    const auto& ids = *rooms->ChatRooms;
    // Worked out before `SetChannelId` overwrites the old id. The coalition room counts as closed
    // only if it had a channel until now and the new data names none; a room that never had one is
    // no closure.
    const bool coalitionClosed =
        ids.CoalitionChatRoomId.IsNullOrEmpty() && !m_coalitionRoom->ChannelId().IsNullOrEmpty();
    m_allianceRoom->SetChannelId(ids.AllianceChatRoomId);
    m_coalitionRoom->SetChannelId(ids.CoalitionChatRoomId);
    // An outage keeps a room's lines, through `LoseChannel`. Here the alliance data itself names
    // no room, so the lines are removed.
    for (const auto& room : {m_allianceRoom, m_coalitionRoom}) {
        if (room->ChannelId().IsNullOrEmpty()) room->Clear();
    }
    // Only the coalition room is handled here. `WatchedEntityModified` does the same for the
    // alliance room when the player changes or leaves the alliance.
    if (coalitionClosed) HandleClosedRoom(m_coalitionRoom);
    m_allianceGreeting->SetCreationTime(ids.AllianceChatRoomCreationTime);
    m_coalitionGreeting->SetCreationTime(ids.CoalitionChatRoomCreationTime);
}

// Brings the custom rooms in line with the player's records. Every known room starts in `toDrop`
// and is taken out when a live record names it; what remains is dropped. With rooms A and B known
// and records for B and C, B keeps its model, C is created once its player's summary has arrived,
// and A is disposed.
void ChatDataProvider::UpdatePlayerChatRooms() {
    auto& services = Services();
    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    const auto player = localPlayer->LocalPlayerEntity();
    const auto rooms = player ? player->Current<PlayerChatRoomsData>() : nullptr;
    if (!rooms) return;
    const EntityId local = localPlayer->LocalPlayerId();
    Map<String, Ref<ChatChannelModel>> toDrop = m_customRooms;
    std::vector<String> toRequest;
    Map<String, Ref<CustomChatRoomInfoData>> newRecords;
    for (const auto& record : rooms->CustomChatRoomList) {
        if (!record) continue;
        const EntityId other = OtherMemberOf(*record, local);
        const auto known = m_customRooms.GetOrDefault(record->RoomId);
        // Three cases matter: a known room with another member is updated in place, an unknown one
        // is prepared for creation, and a known one with nobody else in it is left. An unknown
        // room without another member is ignored.
        if (!other.IsEmpty() && known) {
            toDrop.Remove(record->RoomId);
            known->SetChannelId(record->ChannelId);
            auto& others = known->OtherPlayerIds();
            // Filled anew each time, because members may have come or gone. `OnPlayerChanged` uses
            // these ids to decide whether a player concerns the chat.
            others.clear();
            for (const auto& member : record->MembersList) {
                if (member.EntityId() != local) others.push_back(member.EntityId().Id());
            }
        } else if (!other.IsEmpty()) {
            // One record for each player: a second room with the same player waits for the next refresh.
            if (!newRecords.Contains(other.Id())) {
                // The list and the map are filled together: the answer comes back by player id,
                // and the map leads from that id to the record the room is built from.
                toRequest.push_back(other.Id());
                newRecords.Set(other.Id(), record);
            }
        } else if (known) {
            // The room also stays in `toDrop`, so the loop at the end moves the current and
            // previous chat off it.
            m_chatService->LeaveChatRoom(record->RoomId);
            m_customRooms.Remove(record->RoomId);
            m_customRoomInfo.Remove(record->RoomId);
            known->Dispose();
        }
    }
    // Runs when the summaries arrive, after this method has returned, so it carries its own copy
    // of `newRecords` and a strong reference to the provider.
    const auto create = [self = Ref(this), newRecords](
                            const std::vector<String>& ids,
                            const std::vector<IRemotePlayerInfoService::Summary>& summaries) {
        if (self->IsDisposed()) return;
        // Ids and summaries are matched by position, and the loop ends with the shorter of the two
        // lists, so an incomplete answer creates fewer rooms rather than reading past the end.
        for (size_t i = 0; i < ids.size() && i < summaries.size(); ++i) {
            if (const auto record = newRecords.GetOrDefault(ids[i]))
                self->CreateCustomChatRoom(EntityId(ids[i]), summaries[i], record);
        }
        self->UpdateRoomList();
    };
    // With nothing to ask for, the callback is run at once with empty lists; all that is left of
    // it then is the rebuild of the room list.
    if (toRequest.empty()) {
        create({}, {});
    } else {
        services.GetProvider<IRemotePlayerInfoService>()->RequestSummaries(
            toRequest, IRemotePlayerInfoService::SummariesCallback(create));
    }
    // `toDrop` is a copy, so removing entries from `m_customRooms` does not disturb this loop.
    // Both proxies and the preview are moved to the faction room before the dropped room is
    // disposed, so that none of them is left showing a disposed model.
    for (const auto& [id, room] : toDrop) {
        if (SelectedRoom() == room) {
            m_currentChat->ChangeReferencedModel(m_factionRoom);
            m_preview->SetActiveChannelModel(m_factionRoom);
        }
        if (m_previousChat->ReferencedModel() == room) m_previousChat->ChangeReferencedModel(m_factionRoom);
        m_customRooms.Remove(id);
        m_customRoomInfo.Remove(id);
        // A dropped room leaves its channel.
        room->Dispose();
    }
    UpdateUnreadMessages();
}

// Called only once the other player's summary request has been answered, since the room takes its
// name from it. A null summary gives the room an empty name rather than no room.
void ChatDataProvider::CreateCustomChatRoom(const EntityId& otherPlayerId,
                                            const Ref<PlayerSummaryContentsData>& summary,
                                            const Ref<CustomChatRoomInfoData>& record) {
    auto& services = Services();
    auto greeting = Make<OneOnOneChatGreetingModel>(services, otherPlayerId, record->CreationTime);
    auto room =
        Make<ChatChannelModel>(ChatChannelModelParams{.Services = &services,
                                                      .RoomName = summary ? summary->DisplayName : String(),
                                                      .ChatType = ChatType::Custom,
                                                      .ChannelId = record->ChannelId,
                                                      .ModelName = ChatType::Custom,
                                                      .GreetingModel = greeting,
                                                      .CreationTime = record->CreationTime,
                                                      .ChatRoomId = record->RoomId,
                                                      .ChatDataProvider = Ref(this),
                                                      .OtherPlayerId = otherPlayerId,
                                                      .HasOppositeFactionMember = record->HasOppositeFactionMember,
                                                      .MemberCount = CountOf(record->MembersList)});
    for (const auto& member : record->MembersList) {
        if (member.EntityId() != services.GetProvider<ILocalPlayerService>()->LocalPlayerId())
            room->OtherPlayerIds().push_back(member.EntityId().Id());
    }
    // Two refreshes can each ask for the same new room before either is answered. The later one
    // wins: the selection moves to the new model first, and then the old one is disposed.
    if (const auto replaced = m_customRooms.GetOrDefault(record->RoomId); replaced && replaced != room) {
        if (SelectedRoom() == replaced) m_currentChat->ChangeReferencedModel(room);
        replaced->Dispose();
    }
    m_customRooms.Set(record->RoomId, room);
    m_customRoomInfo.Set(record->RoomId, record);
    // Completes `Initiate1on1Chat`: the room the player asked for has arrived, so it is opened,
    // and the next request is allowed. Such a room is not marked as new, since the player is
    // already looking at it.
    if (m_oneOnOnePending && m_initiatedChatPlayer == otherPlayerId) {
        m_oneOnOnePending = false;
        SelectRoom(room);
    } else if (record->Unseen) {
        room->SetAsNewRoom();
    }
}

// ---- Room list

void ChatDataProvider::UpdateRoomList() {
    // Rebuilds the rows from scratch. Built-in rooms with a channel come first, on every page and
    // outside the paging; below them comes one page cut from a single sequence of custom rooms
    // followed by the friends who have no room.
    if (IsDisposed()) return;
    m_roomList->Clear();
    for (const auto& room : {m_factionRoom, m_allianceRoom, m_coalitionRoom}) {
        if (!room->ChannelId().IsNullOrEmpty()) m_roomList->Add(ProxyModel::Create(room->Name(), room));
    }
    if (!m_friendService) return;
    auto friends = m_friendService->GetFriends();
    const Culture& culture = Services().GetProvider<ILocalizationService>()->CurrentCultureInfo();
    // The list may hold null entries, which sort as empty names here and are skipped further down.
    std::sort(friends.begin(), friends.end(), [&](const Ref<Friend>& a, const Ref<Friend>& b) {
        return culture.Compare((a ? a->DisplayName : String()).Str(), (b ? b->DisplayName : String()).Str()) < 0;
    });
    // `number` counts every entry, `listed` those shown. With a page size of 10, 7 custom rooms
    // and 8 friends without a room, the rooms are entries 0 to 6 and the friends 7 to 14. Page 1
    // starts at 10 and so shows the last five friends.
    const int pageStart = m_pageSize * m_pageCounter;
    int number = 0;
    int listed = 0;
    // Every room with a friend counts as that friend's entry, on whichever page it falls, so that the friend does
    // not come back as a row of its own on a later page.
    m_playersWithOpenChatRooms.clear();
    for (const auto& [id, room] : m_customRooms) {
        const bool isFriend = room->CheckFriendStatus(m_friendService);
        if (isFriend) m_playersWithOpenChatRooms.push_back(room->OtherPlayerId());
        // The increment has to stay on the left of the `&&`, where it runs for every entry,
        // including those outside the page.
        if (number++ >= pageStart && listed < m_pageSize) {
            m_roomList->Add(ProxyModel::Create(room->Name(), room));
            ++listed;
        }
    }
    int friendEntries = 0;
    for (const auto& record : friends) {
        if (!record || record->PlayerId.IsEmpty() || Contains(m_playersWithOpenChatRooms, record->PlayerId)) continue;
        // Counted whether or not the friend is shown, because the number of pages depends on all
        // entries.
        ++friendEntries;
        if (number++ >= pageStart && listed < m_pageSize) {
            m_roomList->Add(Make<SocialFriendModel>(record->DisplayName, record, Services()));
            ++listed;
        }
    }
    const int total = CountOf(m_customRooms) + friendEntries;
    // Division rounded up: 15 entries with a page size of 10 give (15 + 9) / 10 = 2 pages, 10
    // entries give 1, and none give 0.
    m_maxPage = (total + m_pageSize - 1) / m_pageSize;
    m_pagingMax->SetValue(m_maxPage);
    const bool first = m_pageCounter < 1;
    // With 0 pages the comparison is against -1, so page 0 is first and last at once and all four
    // paging actions become invalid.
    const bool last = m_pageCounter >= m_maxPage - 1;
    m_isFirstPage->SetValue(first);
    m_isLastPage->SetValue(last);
    const auto state = [](bool edge) { return edge ? ActionContextValue::Invalid : ActionContextValue::Valid; };
    m_chat->SetActionContextValue("ChatRoomListFirstPage", state(first));
    m_chat->SetActionContextValue("ChatRoomListPrevPage", state(first));
    m_chat->SetActionContextValue("ChatRoomListLastPage", state(last));
    m_chat->SetActionContextValue("ChatRoomListNextPage", state(last));
    // Has to come after the rows are in place, since the total is read from them.
    UpdateUnreadMessages();
}

void ChatDataProvider::ChangePage(int page) {
    // Refusing the current page saves a rebuild that would change nothing. The upper bound comes
    // from the last `UpdateRoomList`.
    if (page < 0 || page > m_maxPage - 1 || page == m_pageCounter) return;
    m_pageCounter = page;
    m_paging->SetValue(m_pageCounter + 1);
    UpdateRoomList();
}

void ChatDataProvider::UpdateUnreadMessages() {
    if (!m_roomList || !m_unreadCount || !m_hasUnread) return;
    int total = 0;
    // The total is summed from the rows, so it reflects what `UpdateRoomList` last put there.
    // Friend rows refer to no room and add nothing.
    for (const auto& row : m_roomList->GetIndexedModels()) {
        const auto proxy = row.As<ProxyModel>();
        if (const auto room = proxy ? proxy->TryCastReferencedModel<ChatChannelModel>() : nullptr)
            total += room->NewMessagesCount();
    }
    m_unreadCount->SetValue(UnreadText(total));
    m_hasUnread->SetValue(total > 0);
}

// ---- Selection

void ChatDataProvider::SelectRoom(const Ref<ChatChannelModel>& room) {
    // Picking the room that is already current still closes the picker and runs `OnRoomSelected`,
    // but then returns, leaving the previous chat, the preview and the expanded flag as they are.
    if (!room) return;
    m_selectRoom->SetValue(false);
    room->OnRoomSelected();
    const auto current = SelectedRoom();
    if (current == room) return;
    // The alliance room never becomes the previous chat.
    if (current && current->ChatChannelType() != ChatType::Alliance) m_previousChat->ChangeReferencedModel(current);
    m_currentChat->ChangeReferencedModel(room);
    m_preview->SetActiveChannelModel(room);
    // Only custom rooms carry a chat room id, so the service is not told about the built-in ones.
    if (!room->ChatRoomId().IsNullOrEmpty()) m_chatService->SawChatRoom(room->ChatRoomId());
    CheckRoomError(room);
    m_expanded->SetValue(true);
}

bool ChatDataProvider::SelectRoomOrInitiateChat(const Ref<ModelBase>& model) {
    // A row may be a proxy to a room, the room itself or a friend. False means that the model was
    // none of these, and `OnSelectRoom` then passes the action on. A friend in another galaxy
    // counts as handled: the player gets a message instead of a chat.
    const auto proxy = model.As<ProxyModel>();
    if (const auto room = proxy ? proxy->TryCastReferencedModel<ChatChannelModel>() : model.As<ChatChannelModel>()) {
        SelectRoom(room);
        return true;
    }
    const auto row = model.As<SocialFriendModel>();
    if (!row) return false;
    if (row->IsSameGalaxyModel()) {
        row->InitiateChat();
    } else {
        ErrorPopup::ShowErrorPopup(Services().GetProvider<ILocalizationService>()->Translate(
                                       "txt_ui_friend_not_in_same_galaxy_message", {Value(row->GalaxyId())}),
                                   false, Services());
    }
    return true;
}

// Moves only the proxies that still refer to the closed room; a player reading another room stays
// there.
void ChatDataProvider::HandleClosedRoom(const Ref<ChatChannelModel>& room) {
    PointAtFactionRoom(SelectedRoom() == room, m_previousChat->ReferencedModel() == room);
}

void ChatDataProvider::PointAtFactionRoom(bool current, bool previous) {
    if (current) {
        m_currentChat->ChangeReferencedModel(m_factionRoom);
        m_preview->SetActiveChannelModel(m_factionRoom);
    }
    if (previous) m_previousChat->ChangeReferencedModel(m_factionRoom);
}

// Expects a custom room, which `OnCloseRoom` has checked. The room leaves the maps, both proxies
// and the list before it is disposed, so that nothing on screen still refers to it. Both proxies
// go to the faction room whatever they showed before, and the picker opens for the next choice.
void ChatDataProvider::CloseRoom(const Ref<ChatChannelModel>& room) {
    m_chatService->LeaveChatRoom(room->ChatRoomId());
    m_customRooms.Remove(room->ChatRoomId());
    m_customRoomInfo.Remove(room->ChatRoomId());
    PointAtFactionRoom(true, true);
    UpdateRoomList();
    room->Dispose();
    m_selectRoom->SetValue(true);
}

void ChatDataProvider::Initiate1on1Chat(const EntityId& otherPlayer) {
    // One request at a time: while an answer or the new room is awaited, further calls are
    // ignored.
    if (m_oneOnOnePending || otherPlayer.IsEmpty()) return;
    // An existing room that has the player as a member is reused. A record whose room model is
    // missing does not end the search.
    for (const auto& [id, record] : m_customRoomInfo) {
        const bool member =
            std::ranges::any_of(record->MembersList, [&](const auto& m) { return m.EntityId() == otherPlayer; });
        if (!member) continue;
        if (const auto room = m_customRooms.GetOrDefault(id)) return SelectRoom(room);
    }
    m_oneOnOnePending = true;
    m_initiatedChatPlayer = otherPlayer;
    // A request that fails sends no answer: the pending mark is cleared by whatever answer comes, so that a failed
    // request does not block every later one.
    m_chatService->Create1on1ChatRoom(otherPlayer.Id(), [self = Ref(this),
                                                         otherPlayer](const Ref<Create1on1ChatResultData>& result) {
        using Result = Create1on1ChatResultData::Create1on1ChatResultStatusEnum;
        // Success leaves the pending mark set on purpose: the room itself comes with a later
        // refresh, where `CreateCustomChatRoom` clears the mark and selects it.
        if (result && result->Create1on1ChatResultStatus == Result::Success) return;
        self->m_oneOnOnePending = false;
        if (!result || self->IsDisposed()) return;
        auto& services = self->Services();
        const auto proxy = services.GetProvider<ISharedModelService>()->GetPlayerModelProxy("Player", otherPlayer);
        const auto player = proxy->TryCastReferencedModel<PlayerModel>();
        // Copied out before the proxy is disposed. Without a loaded player model the message
        // carries an empty name.
        const String name = player ? player->DisplayName() : String();
        proxy->Dispose();
        ErrorPopup::ShowErrorPopup(
            services.GetProvider<ILocalizationService>()->Translate(CHAT_BLOCKED_TXT, {Value(name)}), false, services);
    });
}

// ---- Sending

void ChatDataProvider::SendMessage(const Ref<ModelBase>& model) {
    const auto room = SelectedRoom();
    // A room without its channel is on its way back, as after the game's connection was lost: the line waits in the
    // field, and the player is told that it did not go.
    if (!room || room->ChannelId().IsNullOrEmpty()) return ShowMessageNotSent();
    // The field is not emptied here. `OnMessageSent` does that once the service reports success,
    // so a line that fails is still there.
    m_chatService->SendMessage(room->ChannelId(), m_messageField->AsString());
    if (model) model->SetActionContextValue("SendMessage", ActionContextValue::Spinning);
}

void ChatDataProvider::OnMessageSent() {
    ClearMessageSendingState();
}

// Resends the same text until the allowed number of retries is used up. With 3 allowed, the first
// three failures each send again and the fourth shows the message, which makes four attempts in
// all. Without a connection it gives up at once and shows no popup.
void ChatDataProvider::OnMessageSentFailed(const String& channelId, const String& message, const Ref<ChatError>&) {
    if (IsDisposed()) return;
    const int allowed = BraskClientConfig::Instance().GetFeatureConfigInt("ChatMessageSendRetryAttempts",
                                                                          DEFAULT_MAX_CHAT_MESSAGE_SEND_RETRIES);
    if (m_chatService->IsConnected() && m_messageRetries < allowed) {
        ++m_messageRetries;
        m_chatService->SendMessage(channelId, message);
        return;
    }
    if (m_chatService->IsConnected()) ShowMessageNotSent();
    // The text that did not go stays in the field, for the player to send again.
    EndMessageSending();
}

void ChatDataProvider::ShowMessageNotSent() {
    const auto localization = Services().GetProvider<ILocalizationService>();
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer,
         .Title = PopupText::Plain(localization->Translate("txt_err_chat_message_send_title")),
         .Message = PopupText::Plain(localization->Translate("txt_err_chat_message_send_description")),
         .Position = PopupPosition::NextInLine});
}

// Ends an attempt whatever its outcome, and leaves the text field alone.
// `ClearMessageSendingState` empties the field as well and is meant for success only.
void ChatDataProvider::EndMessageSending() {
    m_messageRetries = 0;
    m_chat->SetActionContextValue("SendMessage", ActionContextValue::Valid);
}

void ChatDataProvider::ClearMessageSendingState() {
    m_messageField->SetValue("");
    EndMessageSending();
}

// ---- Errors

void ChatDataProvider::AddError(ChatErrors error) {
    // Each error is stored at most once, so a single removal is enough to be rid of it.
    if (!Contains(m_errors, error)) m_errors.push_back(error);
    UpdateErrors();
}

void ChatDataProvider::RemoveErrors(std::initializer_list<ChatErrors> errors) {
    // Afterwards the display is blanked and worked out again, so an error that was hidden behind a
    // removed one can come forward.
    std::erase_if(m_errors, [&](ChatErrors e) { return std::ranges::find(errors, e) != errors.end(); });
    ResetErrorState();
}

// Shows one error by rank: connection first, then the channel list, then the selected room's own.
// An error of a room that is not selected stays stored but unseen. This method never hides an
// error; `ResetErrorState` does that.
void ChatDataProvider::UpdateErrors() {
    const auto has = [&](ChatErrors e) { return Contains(m_errors, e); };
    if (has(ChatErrors::CONNECTION_ERROR)) return ShowError(ChatErrors::CONNECTION_ERROR);
    if (has(ChatErrors::FETCH_CHANNEL_LIST_ERROR)) return ShowError(ChatErrors::FETCH_CHANNEL_LIST_ERROR);
    const auto room = SelectedRoom();
    if (!room) return;
    const String& type = room->ChatChannelType();
    for (const auto& [kind, error] : {std::pair{ChatType::Faction, ChatErrors::FACTION_CHAT_ERROR},
                                      {ChatType::Alliance, ChatErrors::ALLIANCE_CHAT_ERROR},
                                      {ChatType::Coalition, ChatErrors::COALITION_CHAT_ERROR},
                                      {ChatType::Custom, ChatErrors::CUSTOM_CHAT_ERROR}}) {
        if (type == kind && has(error)) return ShowError(error);
    }
}

void ChatDataProvider::ShowError(ChatErrors error) {
    const auto localization = Services().GetProvider<ILocalizationService>();
    const auto [text, button] = ErrorTexts(error);
    m_isError->SetValue(true);
    m_errorMessage->SetValue(localization->Translate(text.Str()));
    m_errorButton->SetValue(localization->Translate(button.Str()));
}

// The blanking has to come before `UpdateErrors`, which writes only when there is something to
// show.
void ChatDataProvider::ResetErrorState() {
    m_isError->SetValue(false);
    m_errorMessage->SetValue("");
    m_errorButton->SetValue("");
    UpdateErrors();
}

// Drops the stored errors of all three built-in rooms and puts back at most the given room's. The
// alliance and coalition rooms exist as models even for a player who belongs to neither, so their
// errors count only for members.
void ChatDataProvider::CheckRoomError(const Ref<ChatChannelModel>& room) {
    RemoveErrors({ChatErrors::FACTION_CHAT_ERROR, ChatErrors::ALLIANCE_CHAT_ERROR, ChatErrors::COALITION_CHAT_ERROR});
    if (!room || !room->InError()) return;
    if (room == m_factionRoom) AddError(ChatErrors::FACTION_CHAT_ERROR);
    if (room == m_allianceRoom && IsInAlliance()) AddError(ChatErrors::ALLIANCE_CHAT_ERROR);
    if (room == m_coalitionRoom && IsInCoalition()) AddError(ChatErrors::COALITION_CHAT_ERROR);
}

bool ChatDataProvider::IsInAlliance() const {
    return !PlayerAllianceId().IsEmpty();
}

// False as well when the alliance entity or its subscription data has not been loaded.
bool ChatDataProvider::IsInCoalition() const {
    if (!IsInAlliance()) return false;
    const auto alliance = Services().EntityManager()->GetEntity(PlayerAllianceId());
    const auto subscription = alliance ? alliance->Current<AllianceSubscriptionData>() : nullptr;
    return subscription && subscription->Summary && !subscription->Summary->CoalitionId.EntityId().IsEmpty();
}

// ---- Connection

void ChatDataProvider::OnConnectionSucceeded() {
    // Custom rooms are cut from their old channels here and get them again from
    // `UpdatePlayerChatRooms` during the refresh below. The built-in rooms let go of theirs in
    // `ResetChannels`. "IsConnected" is not raised yet: `OnWorldRoom` does so once the rooms have
    // been updated.
    for (const auto& [id, room] : m_customRooms) room->SetChannelId(String());
    m_isConnecting->SetValue(false);
    FetchAndUpdateChatRooms(true, true);
    UpdateErrors();
}

void ChatDataProvider::OnConnectionFailed(const Ref<ChatError>&) {
    AddError(ChatErrors::CONNECTION_ERROR);
    m_isConnected->SetValue(false);
    m_isConnecting->SetValue(false);
}

void ChatDataProvider::OnFetchChannelListFailed(const Ref<ChatError>&) {
    AddError(ChatErrors::FETCH_CHANNEL_LIST_ERROR);
}

void ChatDataProvider::OnDisconnected() {
    ResetChannels();
    m_isConnected->SetValue(false);
    m_isConnecting->SetValue(false);
}

// The built-in rooms keep their lines on screen during the outage. A refresh under way is given
// up, since it was working with the lost connection; `OnConnectionSucceeded` asks for a complete
// one.
void ChatDataProvider::ResetChannels() {
    for (const auto& room : {m_factionRoom, m_allianceRoom, m_coalitionRoom}) room->LoseChannel();
    DropRoomUpdates();
}

void ChatDataProvider::Connect() {
    // Old connection errors go before the new attempt, so that one shown afterwards belongs to
    // that attempt. Errors of single rooms stay stored.
    RemoveErrors({ChatErrors::CONNECTION_ERROR, ChatErrors::FETCH_CHANNEL_LIST_ERROR});
    m_chatService->RegisterChatServiceListener(this);
    m_chatService->Connect();
}

void ChatDataProvider::OnIdentityStatus(int status) {
    // Only `READY` leads to a connection attempt. `AUTHENTICATING` shows as connecting, and any
    // other status as not connecting.
    if (status != static_cast<int>(Status::READY)) {
        m_isConnecting->SetValue(status == static_cast<int>(Status::AUTHENTICATING));
        return;
    }
    m_isConnecting->SetValue(!m_chatService->IsConnected());
    if (!m_chatService->IsConnected()) m_chatService->Connect();
}

void ChatDataProvider::OnWebsocketOpened() {
    // A chat that is still connected is left alone. Otherwise the channels are released and the
    // flags set before `Connect`, so that whatever its outcome writes to them comes last.
    if (m_chatService->IsConnected()) return;
    ResetChannels();
    m_isConnected->SetValue(false);
    m_isConnecting->SetValue(true);
    RemoveErrors({ChatErrors::CONNECTION_ERROR, ChatErrors::FETCH_CHANNEL_LIST_ERROR});
    m_chatService->Connect();
    // Whatever the player wrote meanwhile is theirs to send once the room is back.
    EndMessageSending();
}

void ChatDataProvider::OnWebsocketDisconnected() {
    // The chat goes down together with the game's socket. The flags are written after `Disconnect`
    // because `OnDisconnected` turns "IsConnecting" off, whereas this outage is to show as
    // reconnecting, without an error.
    if (m_chatService->IsConnected()) {
        m_chatService->Disconnect();
        EndMessageSending();
    }
    RemoveErrors({ChatErrors::CONNECTION_ERROR, ChatErrors::FETCH_CHANNEL_LIST_ERROR});
    m_isConnecting->SetValue(true);
    m_isConnected->SetValue(false);
}

void ChatDataProvider::OnConnectionChanged(bool isConnected) {
    // On a loss nothing happens, so the rows stay as they were.
    if (isConnected) UpdateRoomList();
}

// ---- Entities and players

void ChatDataProvider::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    if (!entity || IsDisposed()) return;
    const auto summary = entity->Current<PlayerSummaryData>();
    if (summary) {
        const EntityId alliance = summary->Contents ? EntityId(summary->Contents->AllianceId) : EntityId();
        const auto manager = Services().EntityManager();
        if (m_listeningAlliance && *m_listeningAlliance != alliance) {
            manager->UnwatchEntity(*m_listeningAlliance, WeakRef<IEntityListener>(this));
            m_listeningAlliance.reset();
            m_allianceRoom->Clear();
            m_allianceRoom->SetChannelId(String());
            HandleClosedRoom(m_allianceRoom);
        }
        if (!alliance.IsEmpty() && (!m_listeningAlliance || *m_listeningAlliance != alliance)) {
            manager->WatchEntity(alliance, WeakRef<IEntityListener>(this));
            m_listeningAlliance = alliance;
        }
    }
    // Nothing is lost by returning here: `OnConnectionSucceeded` refreshes both kinds of room.
    if (!m_chatService->IsConnected()) return;
    if (summary)
        FetchAndUpdateChatRooms(false, true);
    else
        FetchAndUpdateChatRooms(true, false);
}

// Fetches a fresh summary only for players listed in one of the rooms, so that changes to
// strangers cost no request.
void ChatDataProvider::OnPlayerChanged(const EntityId& playerId) {
    const String id = playerId.Id();
    bool known = false;
    for (const auto& room : {m_factionRoom, m_allianceRoom, m_coalitionRoom})
        known |= Contains(room->OtherPlayerIds(), id);
    for (const auto& [roomId, room] : m_customRooms) known |= Contains(room->OtherPlayerIds(), id);
    if (!known || id.IsNullOrEmpty()) return;
    Services().GetProvider<IRemotePlayerInfoService>()->RequestSummary(
        id, [self = Ref(this)](const String& playerId, const IRemotePlayerInfoService::Summary& summary) {
            if (self->IsDisposed() || playerId.IsNullOrEmpty()) return;
            // The proxy is taken just to reach the player's model and is disposed again in either
            // case, also when it holds no such model.
            const auto proxy =
                self->Services().GetProvider<ISharedModelService>()->GetPlayerModelProxy("Player", EntityId(playerId));
            if (const auto player = proxy->TryCastReferencedModel<PlayerModel>())
                player->SetPlayerSummaryData(EntityId(playerId), summary);
            proxy->Dispose();
        });
}

// ---- Actions

void ChatDataProvider::ToggleExpanded() {
    SetExpanded(!m_expanded->AsBool());
}

// Keeps the preview in step with the chat: one is on when the other is off. The selected room is
// told on collapsing as well as on expanding.
void ChatDataProvider::SetExpanded(bool expanded) {
    if (IsDisposed()) return;
    m_expanded->SetValue(expanded);
    m_preview->SetPreviewEnabled(!expanded);
    if (const auto room = SelectedRoom()) room->OnRoomSelected();
}

void ChatDataProvider::AcceptInvite(const Ref<SocialFriendModel>& row) {
    // Needs the friend service, which `OnAcceptInvite` tests beforehand. The callback may run
    // after disposal; `UpdateRoomList` returns by itself in that case.
    m_friendService->AcceptInvitation(row->PersonaId(), [self = Ref(this)] { self->UpdateRoomList(); }, nullptr);
}

void ChatDataProvider::DeclineInvite(const Ref<SocialFriendModel>& row) {
    // The same question as the friends screen's, whose texts read as title and body this way round.
    PopupUtils::ShowConfirmPopup(Services(),
                                 [friends = m_friendService, persona = row->PersonaId()] {
                                     friends->DeclineInvitation(persona, nullptr, nullptr);
                                 },
                                 SocialFriendModel::DeclineBody, SocialFriendModel::DeclineTitle, {Value(row->Name())});
}

// Works in two steps, because the friend service identifies people by persona id and the model
// only offers a player id: first the lookup, then the question, and the deletion once the player
// confirms. Id and name are copied first, so the answer does not depend on the model still being
// there.
void ChatDataProvider::DeleteFriend(const Ref<ModelBase>& model) {
    const auto proxy = model.As<ProxyModel>();
    const auto player = proxy ? proxy->TryCastReferencedModel<PlayerModel>() : model.As<PlayerModel>();
    if (!player) return;
    const String playerId = player->PlayerId().Id();
    const String name = player->DisplayName();
    Services().GetProvider<IRemotePlayerInfoService>()->RequestPersonaIdFromPlayerId(
        playerId, [self = Ref(this), name](const String& personaId) {
            if (self->IsDisposed()) return;
            PopupUtils::ShowConfirmPopup(self->Services(),
                                         [self, personaId] {
                                             self->m_friendService->DeleteFriend(
                                                 personaId, [self] { self->UpdateRoomList(); }, nullptr);
                                         },
                                         "txt_ui_friends_confirm_remove", "txt_ui_btn_friends_remove", {Value(name)});
        });
}

// Has to run after `BuildModels`, since "Toggle" is tied to the `m_expanded` model. Handlers that
// return `PassOn` decline the action when the model is not of a kind they know or the friend
// service is absent.
void ChatDataProvider::HandleActions() {
    HandleAction("SendMessage", Bind(this, &ChatDataProvider::OnSendMessage));
    HandleAction("SetMessageText", Bind(this, &ChatDataProvider::SetMessageText));
    HandleAction("Connect", Bind(this, &ChatDataProvider::Connect));
    HandleAction("SelectRoom", Bind(this, &ChatDataProvider::OnSelectRoom));
    HandleAction("Close", Bind(this, &ChatDataProvider::OnCloseRoom));
    HandleAction("Toggle", m_expanded, Bind(this, &ChatDataProvider::ToggleExpanded));
    HandleAction("Unmute", Bind(this, &ChatDataProvider::OnUnmute));
    HandleAction("FriendsAcceptInvite", Bind(this, &ChatDataProvider::OnAcceptInvite));
    HandleAction("FriendsDeclineInvite", Bind(this, &ChatDataProvider::OnDeclineInvite));
    HandleAction("DeleteFriend", Bind(this, &ChatDataProvider::OnDeleteFriend));
}

ActionResult ChatDataProvider::OnSendMessage(const DataAction& action) {
    SendMessage(action.Model);
    return ActionResult::Handled;
}

void ChatDataProvider::SetMessageText(const Values& params) {
    // Only the first parameter counts; a call without parameters empties the field.
    m_messageField->SetValue(params.empty() ? String() : params.front().ToString());
}

ActionResult ChatDataProvider::OnSelectRoom(const DataAction& action) {
    return SelectRoomOrInitiateChat(action.Model) ? ActionResult::Handled : ActionResult::PassOn;
}

// Only custom rooms close; the others leave the action to the model.
ActionResult ChatDataProvider::OnCloseRoom(const DataAction& action) {
    const auto proxy = action.Model.As<ProxyModel>();
    const auto room = proxy ? proxy->TryCastReferencedModel<ChatChannelModel>() : action.Model.As<ChatChannelModel>();
    if (!room || room->ChatChannelType() != ChatType::Custom) return ActionResult::PassOn;
    CloseRoom(room);
    return ActionResult::Handled;
}

ActionResult ChatDataProvider::OnUnmute(const DataAction& action) {
    const auto proxy = action.Model.As<ProxyModel>();
    const auto player = proxy ? proxy->TryCastReferencedModel<PlayerModel>() : action.Model.As<PlayerModel>();
    if (!player) return ActionResult::PassOn;
    m_chatService->UnmutePlayer(RuntimeEntityRef(player->PlayerId()));
    return ActionResult::Handled;
}

ActionResult ChatDataProvider::OnAcceptInvite(const DataAction& action) {
    const auto row = action.Model.As<SocialFriendModel>();
    if (!row || !m_friendService) return ActionResult::PassOn;
    AcceptInvite(row);
    return ActionResult::Handled;
}

ActionResult ChatDataProvider::OnDeclineInvite(const DataAction& action) {
    const auto row = action.Model.As<SocialFriendModel>();
    if (!row || !m_friendService) return ActionResult::PassOn;
    DeclineInvite(row);
    return ActionResult::Handled;
}

ActionResult ChatDataProvider::OnDeleteFriend(const DataAction& action) {
    if (!action.Model || !m_friendService) return ActionResult::PassOn;
    DeleteFriend(action.Model);
    return ActionResult::Handled;
}

void ChatDataProvider::CleanUp() {
    // Reached from the application's quit event and from `OnDispose`, in either order or both; the
    // exchange lets only the first call through.
    if (std::exchange(m_cleanedUp, true)) return;
    if (m_friendService) m_friendService->UnregisterFriendServiceListener(this);
    if (m_mutedPlayers) m_mutedPlayers->CleanUpEvents();
}

// Undoes what `Initialize` set up: chat listener, identity status, entity watches and global
// actions. Anything newly registered there needs its counterpart here. The chat connection itself
// is closed too, not merely this provider's interest in it.
void ChatDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    auto& services = Services();
    if (const auto chat = services.TryGetServiceProvider<IChatService>()) {
        chat->Disconnect();
        chat->UnregisterChatServiceListener(this);
    }
    if (const auto auth = services.TryGetServiceProvider<IAuthService>();
        auth && auth->TesselWrapper() && m_statusListener)
        auth->TesselWrapper()->RemoveStatusUpdateListener(m_statusListener);
    const auto manager = services.EntityManager();
    manager->UnwatchEntity(services.GetProvider<ILocalPlayerService>()->LocalPlayerId(),
                           WeakRef<IEntityListener>(this));
    // Set only while an alliance is being watched, so a player without one has nothing to undo.
    if (m_listeningAlliance) manager->UnwatchEntity(*m_listeningAlliance, WeakRef<IEntityListener>(this));
    if (m_actionRegistry) {
        for (auto& [name, handler] : GlobalActions()) m_actionRegistry->RemoveActionListener(name, handler);
    }
    CleanUp();
    // Unlike the built-in rooms, custom ones were never added to the "Chat" tree, so they are
    // disposed one by one here.
    for (const auto& [id, room] : m_customRooms) room->Dispose();
}

}  // namespace Brask
