#pragma once

#include "core/delegate.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class ILocalizationManager;
class TesselBridge_Error;

/// A friend, an invitation or a blocked user, as the platform and the game server know them.
class Friend final : public Object {
public:
    Friend() = default;
    Friend(String personaId, String displayName, EntityId playerId = EntityId::Empty, String galaxyId = "")
        : PersonaId(std::move(personaId)),
          DisplayName(std::move(displayName)),
          PlayerId(std::move(playerId)),
          GalaxyId(std::move(galaxyId)) {}

    String PersonaId;
    String DisplayName;
    EntityId PlayerId = EntityId::Empty;  ///< Empty while unknown.
    String GalaxyId;                      ///< The galaxy the player is in; "" or null while unknown.
};

/// Why a friends operation failed, in words.
class FriendsError final : public Object {
public:
    /// With a localization service the text is the translated "txt_err_friends_description" with the error's code
    /// name; without one it is the platform error's text form.
    explicit FriendsError(const Ref<TesselBridge_Error>& error,
                          const Ref<ILocalizationManager>& localization = nullptr);

    String Description;
};

/// Hears the platform's friends notifications and the service's own changes.
class IFriendServiceListener : public virtual Object {
public:
    virtual void OnFriendInviteReceived() = 0;
    virtual void OnFriendInviteAccepted() = 0;
    virtual void OnFriendInviteDeclined() = 0;
    virtual void OnFriendDeleted() = 0;
    virtual void OnFriendsListUpdated() = 0;
    virtual void OnFriendsInvitesUpdated() = 0;
    virtual void OnConnectionChanged(bool isConnected) = 0;
};

/// The player's friends, invitations and blocked users, kept from the platform's lists with each player's game id and
/// galaxy. Main thread only. Every action may be absent; listeners are held weakly. The lists handed out are live.
class IFriendService : public virtual Object {
public:
    using ErrorCallback = Delegate<void(const Ref<FriendsError>& error)>;
    using FriendList = std::vector<Ref<Friend>>;

    /// Listeners hear `OnConnectionChanged` when the platform answers.
    virtual void Connect() = 0;
    virtual bool IsConnected() const = 0;
    /// Listeners are not told.
    virtual void Disconnect() = 0;
    virtual void RegisterFriendServiceListener(const Ref<IFriendServiceListener>& listener) = 0;
    virtual void UnregisterFriendServiceListener(const Ref<IFriendServiceListener>& listener) = 0;

    virtual void DeleteFriend(const String& personaId, Action success, ErrorCallback error) = 0;
    virtual void SendInvitation(const String& personaId, Action success, ErrorCallback error) = 0;
    virtual void CancelOutboundInvitation(const String& personaId, Action success, ErrorCallback error) = 0;
    virtual void AcceptInvitation(const String& personaId, Action success, ErrorCallback error) = 0;
    virtual void DeclineInvitation(const String& personaId, Action success, ErrorCallback error) = 0;
    virtual void BlockUser(const String& personaId, Action success, ErrorCallback error) = 0;
    virtual void UnblockUser(const String& personaId, Action success, ErrorCallback error) = 0;

    virtual void RefreshFriends(Action success, ErrorCallback error) = 0;
    /// The first page of each of these lists.
    virtual void RefreshInvites(Action success, ErrorCallback error) = 0;
    virtual void RefreshOutgoingInvites(Action success, ErrorCallback error) = 0;
    virtual void RefreshBlockedPlayers(Action success, ErrorCallback error) = 0;

    virtual const FriendList& GetFriends() const = 0;
    virtual const FriendList& GetFriendInvites() const = 0;
    virtual const FriendList& GetOutgoingFriendInvites() const = 0;
    virtual const FriendList& GetBlockedList() const = 0;

    /// By player id these know only the players whose id has been learned.
    virtual bool IsFriend(const EntityId& playerId) const = 0;
    virtual bool IsFriend(const String& personaId) const = 0;
    virtual bool IsPendingOutgoingInvite(const EntityId& playerId) const = 0;
    virtual bool IsPendingOutgoingInvite(const String& personaId) const = 0;
    virtual bool IsPendingIncomingInvite(const EntityId& playerId) const = 0;
    virtual bool IsPendingIncomingInvite(const String& personaId) const = 0;
};

}  // namespace Brask
