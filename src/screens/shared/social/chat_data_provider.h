/*
 * Holds the state of the chat screen: the rooms, the paged room list, the line being sent and the
 * errors waiting to be shown. News comes in through three listener interfaces, for the chat
 * service, watched entities and the friend service, and four of the friend events lead straight to
 * UpdateRoomList. A room refresh is described by a ChatRoomUpdate, with one slot for the current
 * one and one for a queued one. The accessors expose rooms and models by const reference, and
 * ChatPreviewModel serves the collapsed strip. Friend rows enter through Initiate1on1Chat.
 */
#pragma once

#include <optional>

#include "components/forward.h"

#include "contracts/services/i_auth_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/entity/i_entity_manager.h"
#include "screens/shared/social/chat_channel_model.h"
#include "screens/shared/social/chat_preview_model.h"
#include "services/social/i_friend_service.h"

namespace Brask {

class IUIActionRegistry;
class SelectionListModel;
// A declaration is enough, because this header names the type only in Ref parameters. The full
// class is in friends_data_provider.h, and the source file beside that header includes this one.
class SocialFriendModel;

// A new value also needs its texts in ErrorTexts, which returns empty ids for a value it does not
// know.
BRASK_ENUM(ChatErrors, CONNECTION_ERROR, FETCH_CHANNEL_LIST_ERROR, FACTION_CHAT_ERROR, ALLIANCE_CHAT_ERROR,
           COALITION_CHAT_ERROR, CUSTOM_CHAT_ERROR);

/// The chat screen and the collapsed strip: the faction, alliance and coalition rooms and the one-on-one rooms, the
/// paged room list with friends who have no room yet, sending with a bounded retry, one error at a time, and the
/// friend actions of the list.
class ChatDataProvider final : public BraskUIDataProviderBase,
                               public IChatServiceListener,
                               public IEntityListener,
                               public IFriendServiceListener {
public:
    static constexpr int MAX_CHAT_FRIENDS_ENTRIES_PER_PAGE_DEFAULT = 30;
    static constexpr int DEFAULT_MAX_CHAT_MESSAGE_SEND_RETRIES = 1;
    static constexpr int BADGE_CAP = 99;
    static constexpr const char* CHAT_BLOCKED_TXT = "txt_err_chat_blocked";

    // The two flags are independent, so one update can cover both kinds of room. With both left at
    // false it asks for neither, which is still different from an empty optional in
    // m_currentUpdate or m_queuedUpdate.
    struct ChatRoomUpdate {
        bool UpdateAllianceRooms = false;
        bool UpdatePlayerRooms = false;
    };

    /// The text id and the button id of an error; empty for a value it does not know.
    static std::pair<String, String> ErrorTexts(ChatErrors error);

    void Initialize(IServiceContext& services) override;

    bool IsSelectingRoom() const;
    Ref<ChatChannelModel> SelectedRoom() const;
    bool IsChatExpanded() const;
    /// Opens or collapses the chat as "Toggle" does: the preview runs only while collapsed, and the current room
    /// hears that it is shown again.
    void SetExpanded(bool expanded);
    int SelectedCategoryIndex() const;
    // SocialFriendModel::InitiateChat calls this with its row's player id, after looking this
    // provider up by type. If the lookup finds no provider, the row does nothing.
    void Initiate1on1Chat(const EntityId& otherPlayer);
    void UpdateUnreadMessages();
    void SelectRoom(const Ref<ChatChannelModel>& room);
    // Takes the same two flags as ChatRoomUpdate, in the same order: alliance first, then player.
    // Both are plain bools, so the compiler does not notice when a caller swaps them.
    void FetchAndUpdateChatRooms(bool updateAllianceRooms, bool updatePlayerRooms);

    // These accessors return references to the members themselves, so a caller that keeps the
    // reference sees a later replacement of the room. Copy the Ref to hold on to one particular
    // room.
    const Ref<ChatChannelModel>& FactionRoom() const { return m_factionRoom; }
    const Ref<ChatChannelModel>& AllianceRoom() const { return m_allianceRoom; }
    const Ref<ChatChannelModel>& CoalitionRoom() const { return m_coalitionRoom; }
    const Map<String, Ref<ChatChannelModel>>& CustomRooms() const { return m_customRooms; }
    const Ref<ChatPreviewModel>& Preview() const { return m_preview; }
    const Ref<NamedModelCollection>& Chat() const { return m_chat; }
    // The live list, not a copy: adding or removing an error can invalidate iterators that a
    // caller took from it.
    const std::vector<ChatErrors>& Errors() const { return m_errors; }

    // The chat service's news.
    void OnConnectionSucceeded() override;
    void OnConnectionFailed(const Ref<ChatError>& error) override;
    void OnFetchChannelListFailed(const Ref<ChatError>& error) override;
    void OnDisconnected() override;
    // Success names neither room nor line, while a failure below brings the channel id and the
    // text back. What is being sent must therefore be known from this provider's own state.
    void OnMessageSent() override;
    void OnMessageSentFailed(const String& channelId, const String& message, const Ref<ChatError>& error) override;

    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;

    // The friend service's news.
    void OnFriendInviteReceived() override {}
    // The room list also holds friends who have no room yet, so a change among friends alters it
    // even when no room changed. An invitation received or declined does nothing by itself; the
    // list follows once OnFriendsInvitesUpdated arrives.
    void OnFriendInviteAccepted() override { UpdateRoomList(); }
    void OnFriendInviteDeclined() override {}
    void OnFriendDeleted() override { UpdateRoomList(); }
    void OnFriendsListUpdated() override { UpdateRoomList(); }
    void OnFriendsInvitesUpdated() override { UpdateRoomList(); }
    // This is the friend service's connection. The chat service reports its own through
    // OnConnectionSucceeded, OnConnectionFailed and OnDisconnected.
    void OnConnectionChanged(bool isConnected) override;

protected:
    void OnDispose() override;

private:
    void BuildModels();
    void HandleActions();
    ActionResult OnSendMessage(const DataAction& action);
    void SetMessageText(const Values& params);
    ActionResult OnSelectRoom(const DataAction& action);
    ActionResult OnCloseRoom(const DataAction& action);
    ActionResult OnUnmute(const DataAction& action);
    ActionResult OnAcceptInvite(const DataAction& action);
    ActionResult OnDeclineInvite(const DataAction& action);
    ActionResult OnDeleteFriend(const DataAction& action);
    Ref<ChatChannelModel> MakeRoom(String roomName, const char* type, Ref<ModelBase> greeting);
    void RunRoomUpdate(ChatRoomUpdate update);
    void OnWorldRoom(const ChatChannel& channel, const Ref<ChatError>& error);
    void EndRoomUpdate();
    void DropRoomUpdates();
    void UpdateAllianceChatRooms();
    void UpdatePlayerChatRooms();
    void CreateCustomChatRoom(const EntityId& otherPlayerId, const Ref<PlayerSummaryContentsData>& summary,
                              const Ref<CustomChatRoomInfoData>& record);
    void UpdateRoomList();
    void HandleClosedRoom(const Ref<ChatChannelModel>& room);
    void PointAtFactionRoom(bool current, bool previous);
    // Takes the base type because the list mixes room rows with SocialFriendModel rows for players
    // without a room.
    bool SelectRoomOrInitiateChat(const Ref<ModelBase>& model);
    void CloseRoom(const Ref<ChatChannelModel>& room);
    void SendMessage(const Ref<ModelBase>& model);
    void ClearMessageSendingState();
    /// Ends a send without touching the field: the spinner goes and the retries start again.
    void EndMessageSending();
    /// The box that says the line in the field did not go.
    void ShowMessageNotSent();
    void AddError(ChatErrors error);
    void RemoveErrors(std::initializer_list<ChatErrors> errors);
    void UpdateErrors();
    void ResetErrorState();
    void ShowError(ChatErrors error);
    void CheckRoomError(const Ref<ChatChannelModel>& room);
    bool IsInAlliance() const;
    bool IsInCoalition() const;
    EntityId PlayerAllianceId() const;
    void ResetChannels();
    void Connect();
    void OnIdentityStatus(int status);
    void OnWebsocketOpened();
    void OnWebsocketDisconnected();
    void OnPlayerChanged(const EntityId& playerId);
    void ToggleExpanded();
    void ChangePage(int page);
    void AcceptInvite(const Ref<SocialFriendModel>& row);
    // Asks with SocialFriendModel's DeclineTitle and DeclineBody, as the friends screen does, so a
    // change to those constants shows in both places.
    void DeclineInvite(const Ref<SocialFriendModel>& row);
    void DeleteFriend(const Ref<ModelBase>& model);
    void CleanUp();
    std::vector<std::pair<const char*, UIActionDelegate>> GlobalActions();
    void OpenChatRoomList(std::string_view, const Values&);
    void NextPage(std::string_view, const Values&);
    void PrevPage(std::string_view, const Values&);
    void FirstPage(std::string_view, const Values&);
    void LastPage(std::string_view, const Values&);

    Ref<IChatService> m_chatService;
    Ref<IFriendService> m_friendService;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<NamedModelCollection> m_chat;
    Ref<ChatChannelModel> m_factionRoom;
    Ref<ChatChannelModel> m_allianceRoom;
    Ref<ChatChannelModel> m_coalitionRoom;
    Ref<ChatPreviewModel> m_preview;
    // Its CleanUpEvents detaches it from the chat service and has to run when this screen goes and
    // when the game quits.
    Ref<MutedPlayersModel> m_mutedPlayers;
    Map<String, Ref<ChatChannelModel>> m_customRooms;
    Map<String, Ref<CustomChatRoomInfoData>> m_customRoomInfo;
    std::vector<EntityId> m_playersWithOpenChatRooms;
    // Starts at the default of 30 but is an ordinary member, so paging code should read this and
    // not the constant.
    int m_pageSize = MAX_CHAT_FRIENDS_ENTRIES_PER_PAGE_DEFAULT;
    int m_pageCounter = 0;
    int m_maxPage = 0;
    String m_factionRoomName;
    std::vector<ChatErrors> m_errors;
    Ref<IAuthService::StatusUpdateListener> m_statusListener;
    // Optional, so that having no alliance recorded stays distinct from holding an empty id.
    std::optional<EntityId> m_listeningAlliance;
    bool m_oneOnOnePending = false;
    EntityId m_initiatedChatPlayer;
    Ref<SelectionListModel> m_reportTypes;
    // The two greetings are created together with the provider. The other model members have no
    // initializer here, so they must be set before their accessors are of use.
    Ref<AllianceChatGreetingModel> m_allianceGreeting = Make<AllianceChatGreetingModel>(0);
    Ref<CoalitionChatGreetingModel> m_coalitionGreeting = Make<CoalitionChatGreetingModel>(0);
    std::optional<ChatRoomUpdate> m_currentUpdate;
    // One slot and not a list: at most one update is held here, however many are requested. A
    // single value can still stand for an alliance and a player request, with both flags true.
    std::optional<ChatRoomUpdate> m_queuedUpdate;
    // Lives across the service's callbacks, since a retry follows from a failure reported later.
    // EndMessageSending starts it again, so that one line's retries do not count against the next.
    int m_messageRetries = 0;
    bool m_cleanedUp = false;

    Ref<ListModelCollection> m_roomList;
    Ref<IntModel> m_paging;
    Ref<IntModel> m_pagingMax;
    Ref<BoolModel> m_isFirstPage;
    Ref<BoolModel> m_isLastPage;
    Ref<StringModel> m_unreadCount;
    Ref<BoolModel> m_hasUnread;
    Ref<BoolModel> m_selectRoom;
    Ref<StringModel> m_messageField;
    Ref<BoolModel> m_isConnected;
    Ref<BoolModel> m_isConnecting;
    Ref<ProxyModel> m_currentChat;
    Ref<ProxyModel> m_previousChat;
    Ref<BoolModel> m_isError;
    Ref<BoolModel> m_expanded;
    Ref<StringModel> m_errorMessage;
    Ref<StringModel> m_errorButton;
};

}  // namespace Brask
