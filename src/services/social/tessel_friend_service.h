#pragma once

#include "core/containers.h"
#include "foundation/service_context.h"
#include "sdk_bridge/friends/tessel_bridge_friends_notification_service.h"
#include "sdk_bridge/friends/tessel_bridge_friends_service.h"
#include "services/social/i_friend_service.h"

namespace Brask {

class ILocalizationService;
class TesselWrapperBase;

/// The friends of the live game: the lists live in the platform's friends module; the game server tells each
/// friend's player and galaxy. What is learned of persona and player ids is kept for the service's life.
class TesselFriendService final : public IFriendService, public virtual IDisposable {
public:
    /// The page size of the invitation and blocked-user lists.
    static constexpr int s_numInvitesToFetch = 10;

    explicit TesselFriendService(IServiceContext& services);
    /// Disconnects when still connected.
    void Dispose() override;

    void Connect() override;
    bool IsConnected() const override { return m_isConnected; }
    void Disconnect() override;
    void RegisterFriendServiceListener(const Ref<IFriendServiceListener>& listener) override;
    void UnregisterFriendServiceListener(const Ref<IFriendServiceListener>& listener) override;

    void DeleteFriend(const String& personaId, Action success, ErrorCallback error) override;
    void SendInvitation(const String& personaId, Action success, ErrorCallback error) override;
    void CancelOutboundInvitation(const String& personaId, Action success, ErrorCallback error) override;
    void AcceptInvitation(const String& personaId, Action success, ErrorCallback error) override;
    void DeclineInvitation(const String& personaId, Action success, ErrorCallback error) override;
    void BlockUser(const String& personaId, Action success, ErrorCallback error) override;
    void UnblockUser(const String& personaId, Action success, ErrorCallback error) override;

    void RefreshFriends(Action success, ErrorCallback error) override;
    void RefreshInvites(Action success, ErrorCallback error) override;
    void RefreshOutgoingInvites(Action success, ErrorCallback error) override;
    void RefreshBlockedPlayers(Action success, ErrorCallback error) override;

    const FriendList& GetFriends() const override { return m_friendsList.Items; }
    const FriendList& GetFriendInvites() const override { return m_incomingInvites.Items; }
    const FriendList& GetOutgoingFriendInvites() const override { return m_outgoingInvites.Items; }
    const FriendList& GetBlockedList() const override { return m_blockedList; }

    bool IsFriend(const EntityId& playerId) const override;
    bool IsFriend(const String& personaId) const override;
    bool IsPendingOutgoingInvite(const EntityId& playerId) const override;
    bool IsPendingOutgoingInvite(const String& personaId) const override;
    bool IsPendingIncomingInvite(const EntityId& playerId) const override;
    bool IsPendingIncomingInvite(const String& personaId) const override;

    /// Learns the game players of those personas, and fills them in wherever the personas are listed. `callback`
    /// runs also when the server could not be asked.
    void GetPlayerIdsFromPersonaIds(const std::vector<String>& personaIds, Action callback);
    /// Learns the galaxies, and players, of those personas from the game server. `callback` runs also when the server
    /// refuses or does not answer.
    void GetGalaxyIdsFromPersonaIds(const std::vector<String>& personaIds, Action callback);
    /// The learned player id, or `EntityId::Empty`.
    EntityId GetPlayerId(const String& personaId) const;
    /// The learned galaxy id, or "".
    String GetGalaxyId(const String& personaId) const;

private:
    using Notifications = TesselBridge_FriendsNotificationService;
    using UserList = RefList<TesselBridge_FriendsUser>;

    /// A list of friends with the same friends by persona id, one for each.
    struct MappedList {
        /// Puts the friend at the end, in place of an entry for the same persona.
        void Put(const Ref<Friend>& entry);
        void Remove(const String& personaId);
        void Clear();
        Ref<Friend> Find(const String& personaId) const { return ByPersonaId.GetOrDefault(personaId); }
        bool Contains(const String& personaId) const;

        FriendList Items;
        Map<String, Ref<Friend>> ByPersonaId;
    };

    void Open();
    void OnConnect(const Ref<TesselBridge_Error>& error);
    void OnFriendsDisconnect(TesselBridge_MessagingService::DisconnectionReason reason);
    void OnFriendsNotification(const Notifications::FriendsNotification& notification);
    /// A refresh of the incoming or outgoing invitations; listeners hear only of the incoming ones.
    void RefreshInvitationList(MappedList TesselFriendService::* member, bool isIncoming, Action success,
                               ErrorCallback error);
    /// The action's completion: on success `onSuccess`, on failure the error action and then `onError`.
    GenericCallback Complete(ErrorCallback error, Action onSuccess, Action onError = nullptr);
    Ref<FriendsError> MakeError(const Ref<TesselBridge_Error>& error, bool isLocalized) const;
    void LearnPlayer(const String& personaId, const EntityId& playerId);
    bool IsPersonaOfPlayer(const EntityId& playerId, const MappedList& list) const;
    std::vector<Ref<IFriendServiceListener>> Listeners() const;
    void Notify(void (IFriendServiceListener::*method)());

    WeakRef<IServiceContext> m_services;
    bool m_isConnected = false;
    /// Whether a connection that the platform loses is taken up again: once after each connect that the game asks
    /// for, and after each notification heard.
    bool m_mayTakeUpAgain = false;
    Set<WeakRef<IFriendServiceListener>> m_listeners;
    Ref<TesselWrapperBase> m_tesselWrapper;
    Ref<Notifications::DisconnectedListener> m_disconnectListener;
    Ref<Notifications::NotificationListener> m_notificationListener;
    MappedList m_friendsList;
    MappedList m_incomingInvites;
    MappedList m_outgoingInvites;
    FriendList m_blockedList;
    Map<String, EntityId> m_playerIdsByPersonaId;
    Map<EntityId, String> m_personaIdsByPlayerId;
    Map<String, String> m_galaxyIdsByPersonaIds;
    Ref<ILocalizationService> m_localizationService;
};

}  // namespace Brask
