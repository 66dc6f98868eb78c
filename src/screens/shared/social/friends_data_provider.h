#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "services/social/i_friend_service.h"
#include "ui/binding/binders/list_binder_utils.h"

namespace Brask {

/// A player row of the friends screen and of the chat room list. It publishes the keys of a room row, as they read for
/// a player without a room, so that one set of templates shows both.
class SocialFriendModel : public ModelBase, public IUITemplatedItem {
public:
    /// The question before an invitation is declined, wherever it is declined.
    static constexpr const char* DeclineTitle = "txt_ui_friends_confirm_decline";
    static constexpr const char* DeclineBody = "txt_ui_btn_friends_decline_invite";

    /// Throws for a friend without a player id.
    SocialFriendModel(String name, const Ref<Friend>& friendRecord, IServiceContext& services);

    const EntityId& PlayerId() const { return m_playerId; }
    const String& PersonaId() const { return m_personaId; }
    const String& GalaxyId() const { return m_galaxyId; }
    String DisplayName() const;
    bool IsSameGalaxyModel() const { return m_isLocalPlayerGalaxy->AsBool(); }
    /// Opens a one-on-one chat through the chat screen, when it is there.
    void InitiateChat();
    String UITemplateType() const override { return "Friends"; }
    /// Whether the row's buttons wait on a question or a request that it asked, whose answer comes back to this row.
    virtual bool IsWaiting() const { return false; }

protected:
    WeakRef<IServiceContext> m_services;
    String m_personaId;
    EntityId m_playerId;
    String m_galaxyId;
    Ref<ProxyModel> m_player;
    Ref<BoolModel> m_isLocalPlayerGalaxy;
};

/// An invitation: a friend row that accepts or declines.
class SocialFriendRequestModel final : public SocialFriendModel {
public:
    SocialFriendRequestModel(String name, const Ref<Friend>& friendRecord, IServiceContext& services);

    bool IsWaiting() const override { return m_waiting; }

private:
    void Accept();
    void Decline();
    void SetButtons(ActionContextValue value);
    void OnFailed(const Ref<FriendsError>& error);

    bool m_waiting = false;
};

/// The friends screen: friends, invitations and blocked players, as the friend service keeps them.
class FriendsDataProvider final : public BraskUIDataProviderBase, public IFriendServiceListener {
public:
    static constexpr int UI_FRIENDS_MAX_INVITES = 99;
    static constexpr int UI_FRIENDS_MAX_BLOCKED = 99;

    void Initialize(IServiceContext& services) override;

    void OnFriendInviteReceived() override { RefreshInvites(); }
    void OnFriendInviteAccepted() override;
    void OnFriendInviteDeclined() override { RefreshInvites(); }
    void OnFriendDeleted() override { RefreshFriends(); }
    void OnFriendsListUpdated() override { RebuildFriends(); }
    void OnFriendsInvitesUpdated() override { RebuildInvites(); }
    void OnConnectionChanged(bool isConnected) override;

    /// "{0}" below the cap, else the cap and "+".
    static String CountText(int count, int cap);

protected:
    void OnDispose() override;

private:
    void RefreshFriends();
    void RefreshInvites();
    void RebuildFriends();
    void RebuildInvites();
    void RebuildBlocked();
    template <class Row>
    void Rebuild(const Ref<ListModelCollection>& list, const IFriendService::FriendList& records);
    void OnAuthenticated();

    Ref<IFriendService> m_friends;
    Ref<ListModelCollection> m_friendsList;
    Ref<ListModelCollection> m_invites;
    Ref<StringModel> m_invitesCount;
    Ref<ListModelCollection> m_blocked;
    Ref<StringModel> m_blockedCount;
    Ref<BoolModel> m_isConnected;
};

}  // namespace Brask
