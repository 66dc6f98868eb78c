/*
 * Fills the friends screen's lists of friends, invitations and blocked players, and runs the
 * actions of their rows. The provider registers with the friend service and connects; once
 * connected it asks for fresh data, and each success callback rebuilds a list from what the
 * service then holds. Invitation rows send their own accept and decline requests and keep
 * themselves alive until the answer comes. A rebuild carries over the rows that still wait, so an
 * answer reaches the row on screen.
 */
#include "screens/shared/social/friends_data_provider.h"

#include "components/messages/session.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/format.h"
#include "network/stomp/i_websocket_service.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/social/chat_data_provider.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {

// ---- SocialFriendModel

SocialFriendModel::SocialFriendModel(String name, const Ref<Friend>& friendRecord, IServiceContext& services)
    : ModelBase(std::move(name)), m_services(&services) {
    // Checked before any member is filled, as the player proxy and the chat both depend on this
    // id. Rebuild skips such records beforehand, so that one of them does not stop a whole list.
    if (!friendRecord || friendRecord->PlayerId.IsEmpty())
        throw ArgumentError("SocialFriendModel cannot be created for  player with null Id");
    m_personaId = friendRecord->PersonaId;
    m_playerId = friendRecord->PlayerId;
    m_galaxyId = friendRecord->GalaxyId;
    m_player = services.GetProvider<ISharedModelService>()->GetPlayerModelProxy("Player", m_playerId);
    if (!m_player)
        throw InvalidOperationError(("SocialFriendModel failed to get proxy for player:" + m_playerId.Id()).Str());
    AddModel(m_player);
    Add<BoolModel>("HasUnreadMessages", false);
    AddModel(StringModel::Create("UnreadMessagesCount"));
    Add<NamedModelCollection>("LastMessage")->Add<LongModel>("Time", 0);
    Add<BoolModel>("IsFactionChat", false);
    Add<BoolModel>("IsAllianceChat", false);
    Add<BoolModel>("IsCoalitionChat", false);
    // Friendship and galaxy are read once, here. A row does not follow later changes; the next
    // rebuild makes a new one with current values. Without a friend service, an auth service or a
    // session, the flag concerned is false.
    const auto friends = services.TryGetServiceProvider<IFriendService>();
    Add<BoolModel>("IsFriendChat", friends && friends->IsFriend(m_playerId));
    Add<BoolModel>("IsNewChatRoom", false);
    const auto auth = services.TryGetServiceProvider<IAuthService>();
    const auto session = auth ? auth->CurrentSession() : nullptr;
    m_isLocalPlayerGalaxy = Add<BoolModel>("IsLocalPlayerGalaxy", session && session->GalaxyId == m_galaxyId);
    AddModel(StringModel::Create("GalaxyId", m_galaxyId));
}

String SocialFriendModel::DisplayName() const {
    // The proxy may not refer to a loaded PlayerModel yet, and then the name is empty. It is read
    // on each call, so a later call can return the name.
    const auto player = m_player->TryCastReferencedModel<PlayerModel>();
    return player ? player->DisplayName() : String();
}

void SocialFriendModel::InitiateChat() {
    const auto services = m_services.Lock();
    if (const auto chat = services->GetProvider<IUIDataProvidingService>()->GetDataProvider<ChatDataProvider>())
        chat->Initiate1on1Chat(m_playerId);
}

// ---- SocialFriendRequestModel

void SocialFriendRequestModel::SetButtons(ActionContextValue value) {
    // IsWaiting follows the spinning state, and this is the one place that sets either. Changing a
    // button's state elsewhere would let Rebuild replace a row that waits, or keep one that does
    // not.
    m_waiting = value == ActionContextValue::Spinning;
    SetActionContextValue("FriendsAcceptInvite", value);
    SetActionContextValue("FriendsDeclineInvite", value);
}

// Ends a failed accept or decline. The box appears even without an error object, with an empty
// message, and the buttons become valid again so that the player can retry.
void SocialFriendRequestModel::OnFailed(const Ref<FriendsError>& error) {
    const auto services = m_services.Lock();
    services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer,
         .Title = PopupText::Plain(services->GetProvider<ILocalizationService>()->Translate("txt_err_friends_title")),
         .Message = PopupText::Plain(error ? error->Description : String()),
         .Position = PopupPosition::NextInLine});
    SetButtons(ActionContextValue::Valid);
}

SocialFriendRequestModel::SocialFriendRequestModel(String name, const Ref<Friend>& friendRecord,
                                                   IServiceContext& services)
    : SocialFriendModel(std::move(name), friendRecord, services) {
    HandleAction("FriendsAcceptInvite", Bind(this, &SocialFriendRequestModel::Accept));
    HandleAction("FriendsDeclineInvite", Bind(this, &SocialFriendRequestModel::Decline));
}

void SocialFriendRequestModel::Accept() {
    const auto friends = m_services.Lock()->GetProvider<IFriendService>();
    // Set before the request goes out. If the service reported a failure at once, setting it
    // afterwards would overwrite the valid state from OnFailed and leave the row spinning.
    SetButtons(ActionContextValue::Spinning);
    // There is no success callback: the row keeps spinning until a rebuild no longer finds its
    // record among the invitations. The captured reference keeps the row alive until the service
    // answers.
    friends->AcceptInvitation(m_personaId, nullptr,
                              [self = Ref(this)](const Ref<FriendsError>& error) { self->OnFailed(error); });
}

void SocialFriendRequestModel::Decline() {
    auto& services = *m_services.Lock();
    const auto friends = services.GetProvider<IFriendService>();
    // The row counts as waiting from the question on, not just from the request. Cancelling makes
    // the buttons valid again, confirming sends the request, and a failed request ends in
    // OnFailed.
    SetButtons(ActionContextValue::Spinning);
    // The chat screen's decline asks with the same title and body.
    PopupUtils::ShowConfirmPopup(
        services,
        [self = Ref(this), friends] {
            friends->DeclineInvitation(self->m_personaId, nullptr,
                                       [self](const Ref<FriendsError>& error) { self->OnFailed(error); });
        },
        [self = Ref(this)] { self->SetButtons(ActionContextValue::Valid); }, SocialFriendModel::DeclineBody,
        SocialFriendModel::DeclineTitle, {Value(DisplayName())});
}

// ---- FriendsDataProvider

void FriendsDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    const auto root = Add<NamedModelCollection>("Friends");
    m_friendsList = root->Add<ListModelCollection>("FriendsList");
    m_invites = root->Add<ListModelCollection>("FriendsInvites");
    m_invitesCount = root->AddModel(StringModel::Create("FriendsInvitesCount"));
    m_blocked = root->Add<ListModelCollection>("FriendsBlocked");
    m_blockedCount = root->AddModel(StringModel::Create("FriendsBlockedCount"));
    m_isConnected = Add<BoolModel>("IsConnected", false);
    m_friends = services.GetProvider<IFriendService>();
    // Registered before Connect, so that the news of the connection is not missed. The lists and
    // the IsConnected model must exist by now, because OnConnectionChanged uses them.
    m_friends->RegisterFriendServiceListener(this);
    // A service that is already connected has no change left to report, so the handler is called
    // directly to load the first data.
    if (m_friends->IsConnected())
        OnConnectionChanged(true);
    else
        m_friends->Connect();
    if (const auto socket = services.TryGetServiceProvider<IWebsocketService>())
        m_subscriptions.Add(socket->OnAuthenticated, Bind(this, &FriendsDataProvider::OnAuthenticated));
}

String FriendsDataProvider::CountText(int count, int cap) {
    // The cap itself already gets the plus sign. With a cap of 99, a count of 98 gives "98", while
    // 99 and 150 both give "99+".
    return count < cap ? Format("{0}", count) : Format("{0}+", cap);
}

void FriendsDataProvider::OnConnectionChanged(bool isConnected) {
    m_isConnected->SetValue(isConnected);
    // A lost connection changes just the flag; the rows stay as they were until the next refresh.
    if (!isConnected) return;
    RefreshFriends();
    RefreshInvites();
}

void FriendsDataProvider::OnFriendInviteAccepted() {
    // An accepted invitation leaves one list and joins the other, so both are fetched again.
    RefreshFriends();
    RefreshInvites();
}

void FriendsDataProvider::RefreshFriends() {
    // The callbacks hold a reference to the provider, so it can outlive its screen until they have
    // run. Rebuild therefore checks for disposal first.
    const Ref self(this);
    m_friends->RefreshFriends([self] { self->RebuildFriends(); }, nullptr);
    m_friends->RefreshBlockedPlayers([self] { self->RebuildBlocked(); }, nullptr);
}

void FriendsDataProvider::RefreshInvites() {
    const Ref self(this);
    m_friends->RefreshInvites([self] { self->RebuildInvites(); }, nullptr);
    m_friends->RefreshOutgoingInvites(nullptr, nullptr);
}

template <class Row>
void FriendsDataProvider::Rebuild(const Ref<ListModelCollection>& list, const IFriendService::FriendList& records) {
    // A late answer must not fill the lists of a disposed screen.
    if (IsDisposed()) return;
    // A row that waits on its question or its request stays the row shown, so that the answer, which comes back to
    // it, offers its buttons again; a new row for the same player would offer them while the question is still up.
    std::vector<Ref<Row>> waiting;
    // Collected before Clear, while the rows can still be found in the list. Plain friend rows
    // never wait, so the friends and blocked lists are always made anew.
    for (int i = 0; i < list->Count(); ++i) {
        if (const auto row = list->Item(i).As<Row>(); row && row->IsWaiting()) waiting.push_back(row);
    }
    list->Clear();
    for (const auto& record : records) {
        if (!record || record->PlayerId.IsEmpty()) continue;
        // Matched by persona id, so a waiting row finds its place even if the records changed
        // order. If A waits and the records are now B, A, the list becomes a new row for B and
        // then the old row for A. A waiting row without a record is not put back.
        const auto kept =
            std::ranges::find_if(waiting, [&](const auto& row) { return row->PersonaId() == record->PersonaId; });
        // The cast gives both branches one type, as a kept row and a new row are otherwise
        // different Ref types.
        list->Add(kept != waiting.end() ? Ref<ModelBase>(*kept) : Make<Row>(record->DisplayName, record, Services()));
    }
}

void FriendsDataProvider::RebuildFriends() {
    Rebuild<SocialFriendModel>(m_friendsList, m_friends->GetFriends());
}

void FriendsDataProvider::RebuildInvites() {
    Rebuild<SocialFriendRequestModel>(m_invites, m_friends->GetFriendInvites());
    m_invitesCount->SetValue(CountText(CountOf(m_friends->GetFriendInvites()), UI_FRIENDS_MAX_INVITES));
}

void FriendsDataProvider::RebuildBlocked() {
    Rebuild<SocialFriendModel>(m_blocked, m_friends->GetBlockedList());
    m_blockedCount->SetValue(CountText(CountOf(m_friends->GetBlockedList()), UI_FRIENDS_MAX_BLOCKED));
}

void FriendsDataProvider::OnAuthenticated() {
    // Authentication can come again on a working connection, so Connect is called only when there
    // is none.
    if (m_friends && !m_friends->IsConnected()) m_friends->Connect();
}

void FriendsDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    // Null when the provider is disposed without having been initialized. The service was given
    // this object as a listener, so it must be taken off the service's list before the object
    // goes.
    if (m_friends) {
        m_friends->Disconnect();
        m_friends->UnregisterFriendServiceListener(this);
    }
}

}  // namespace Brask
