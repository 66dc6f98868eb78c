#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "services/social/i_friend_service.h"

namespace Brask {

class BuffSetModel;
class ContributionEntryModel;
class INavigationService;
class ISharedModelService;

/// The profile screen, of the local player or, with the navigation property "SelectedPlayer", of another player: the
/// shared player model, the name, the buffs, the coalition's contribution, and the friendship between the two players.
class PlayerProfileDataProvider final : public BraskUIDataProviderBase, public IFriendServiceListener {
public:
    static void Describe(Fields<PlayerProfileDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    void OnFriendInviteReceived() override;
    void OnFriendInviteAccepted() override;
    void OnFriendInviteDeclined() override;
    void OnFriendDeleted() override;
    void OnFriendsListUpdated() override { RefreshFriendStatus(); }
    void OnFriendsInvitesUpdated() override { RefreshFriendStatus(); }
    void OnConnectionChanged(bool isConnected) override;
    void OnFriendInviteSent();
    void OnFriendInviteCanceled();

    /// From "SelectedPlayer"; empty for the own profile.
    String SelectedPlayerEntityId;
    /// From "StoreTransactionData"; only cleared when the screen closes.
    Ref<Object> TransactionData;

private:
    void OnDispose() override;
    void ViewAlliance() { NavigateToStateWithAlliance("open_alliances_info"); }
    void ViewCoalition() { NavigateToStateWithAlliance("open_coalition_menu"); }
    /// What a friend button does with the persona of the player shown, once it is known.
    using FriendStep = void (PlayerProfileDataProvider::*)(const String& personaId);
    /// The handler of a friend button: only on another player's profile.
    DataActionHandler FriendAction(FriendStep step);
    void SendFriendInvite(const String& personaId);
    void AcceptFriendInvite(const String& personaId);
    void CancelFriendInvite(const String& personaId);
    void DeclineFriendInvite(const String& personaId);
    void DeleteFriend(const String& personaId);
    /// Runs `then` unless the screen has closed meanwhile.
    Action WhileOpen(void (PlayerProfileDataProvider::*then)());
    bool IsRemote() const { return !SelectedPlayerEntityId.IsNullOrEmpty(); }
    void FetchRemotePlayerData();
    void OnSummary(const Ref<PlayerSummaryContentsData>& summary);
    void OnMetrics(const Ref<PlayerMetricsSummaryData>& metrics);
    void FetchPlayerCoalitionData(const EntityId& allianceId);
    void RefreshFriendStatus();
    void ClearContributions();
    /// The faction leadership event's contribution goes to "SoloContribution", any other joins the list.
    void ProcessContribution(const RuntimeEntityRef& entity, EventContributionType type, double value);
    void NavigateToStateWithAlliance(const char* transition);

    Ref<ISharedModelService> m_sharedModelService;
    Ref<INavigationService> m_navigationService;
    Ref<IFriendService> m_friendService;
    Ref<NamedModelCollection> m_profile;
    Ref<LongModel> m_coalitionContribution;
    Ref<ContributionEntryModel> m_soloFLEContribution;
    Ref<ListModelCollection> m_soloContributionEntries;
    Ref<BuffSetModel> m_buffSetModel;
    Ref<StringModel> m_displayName;
    Ref<BoolModel> m_canEditProfile;
    Ref<BoolModel> m_canAddFriend;
    Ref<BoolModel> m_isFriend;
    Ref<BoolModel> m_hasIncomingFriendInvite;
    Ref<BoolModel> m_hasOutgoingFriendInvite;
    Ref<ProxyModel> m_playerModel;
    /// Set while one of this screen's own friend requests is out, so that only its answer forces the flags.
    bool m_isRegistered = false;
};

}  // namespace Brask
