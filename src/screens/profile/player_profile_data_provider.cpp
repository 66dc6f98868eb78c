/*
 * Fills the model tree of a profile screen and answers its buttons. For the own profile, name,
 * buffs and solo contributions are read from services during Initialize; for another player a
 * chain of requests brings them later, the summary first, then metrics and coalition tree, and
 * those answers are dropped once the screen is disposed. The friend flags are recomputed from the
 * friend service, and the answers to this screen's own requests then overwrite some of them. A
 * friend button first has the shown player's persona looked up and then runs its step with it.
 */
#include "screens/profile/player_profile_data_provider.h"

#include <cmath>

#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "processors/player/player_processors.h"
#include "screens/events/contribution_models.h"

#include "components/instances/coalition_tree_node_data.h"
#include "components/messages/coalitions.h"
#include "components/messages/players.h"
#include "components/messages/profiles.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/property_block.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/profile/models/player_buff_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "server_api/requests/consumable_requests_service.h"
#include "server_api/requests/i_alliance_requests_service.h"
#include "services/account/remote_player_info_service.h"
#include "services/commerce/store_service.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {
namespace {

/// A friend request that fails changes nothing on the profile.
constexpr auto IgnoreFriendError = [](const Ref<FriendsError>&) {};

}  // namespace

// Initialize already branches on SelectedPlayerEntityId, so these values have to be injected
// before it runs. The same two keys are cleared from the navigation property block later, one in
// Initialize and one in OnDispose.
void PlayerProfileDataProvider::Describe(Fields<PlayerProfileDataProvider>& fields) {
    fields.Inject("SelectedPlayer", &PlayerProfileDataProvider::SelectedPlayerEntityId)
        .Inject("StoreTransactionData", &PlayerProfileDataProvider::TransactionData);
}

// The order matters here: the models are added before either branch fills them, and the friend
// service is fetched before RefreshFriendStatus, which uses it without a null check.
void PlayerProfileDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("ViewAlliance", Bind(this, &PlayerProfileDataProvider::ViewAlliance));
    HandleAction("ViewCoalition", Bind(this, &PlayerProfileDataProvider::ViewCoalition));
    HandleAction("FriendsSendInvite", FriendAction(&PlayerProfileDataProvider::SendFriendInvite));
    HandleAction("FriendsAcceptInvite", FriendAction(&PlayerProfileDataProvider::AcceptFriendInvite));
    HandleAction("FriendsCancelInvite", FriendAction(&PlayerProfileDataProvider::CancelFriendInvite));
    HandleAction("FriendsDeclineInvite", FriendAction(&PlayerProfileDataProvider::DeclineFriendInvite));
    HandleAction("DeleteFriend", FriendAction(&PlayerProfileDataProvider::DeleteFriend));
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_navigationService = services.GetProvider<INavigationService>();
    const auto localPlayer = services.GetProvider<ILocalPlayerService>();

    m_profile = AddModel(Make<NamedModelCollection>("PlayerProfile"));
    m_soloFLEContribution = m_profile->AddModel(Make<ContributionEntryModel>("SoloContribution", services));
    m_soloContributionEntries = m_profile->Add<ListModelCollection>("PlayerProfileContributionEntries", true);
    m_coalitionContribution = m_profile->Add<LongModel>("CoalitionContribution", 0);
    m_buffSetModel =
        m_profile->AddModel(Make<BuffSetModel>("PlayerProfileBuffSet", BuffSetModel::BuffList(), services));
    m_displayName = m_profile->Add<StringModel>("Name");
    m_canEditProfile = m_profile->Add<BoolModel>("CanEditProfile", false);
    m_canAddFriend = m_profile->Add<BoolModel>("CanAddFriend", false);
    // Set once and not kept in a member: whether the profile is the local player's cannot change
    // while the screen is open.
    m_profile->Add<BoolModel>("IsPlayer", !IsRemote());
    m_isFriend = m_profile->Add<BoolModel>("IsFriend", false);
    m_hasIncomingFriendInvite = m_profile->Add<BoolModel>("HasIncomingFriendInvite", false);
    m_hasOutgoingFriendInvite = m_profile->Add<BoolModel>("HasOutgoingFriendInvite", false);

    if (!IsRemote()) {
        const EntityId me = localPlayer->LocalPlayerId();
        m_playerModel = m_profile->AddModel(m_sharedModelService->GetPlayerModelProxy("Player", me));
        const auto buffs = m_sharedModelService->GetEntityModelProxy<PlayerBuffModel>("PlayerBuffs", me);
        if (const auto model = buffs->ReferencedModel().As<PlayerBuffModel>()) {
            m_buffSetModel->SetValues(model->BuffSet()->Buffs());
        }
        // This proxy was not added to m_profile, unlike the "Player" one above, so it is released
        // here by hand once the buffs have been handed on.
        buffs->Dispose();
        m_displayName->SetValue(localPlayer->PlayerName());
        if (const auto contributions = services.EntityManager()->GetProcessor<PlayerSoloContributionProcessor>()) {
            ClearContributions();
            // The key is a pair of the entity and the contribution type, the same two values that
            // OnMetrics passes for another player.
            for (const auto& [key, value] : contributions->ContributionData()) {
                ProcessContribution(key.first, key.second, value);
            }
        }
        FetchPlayerCoalitionData(localPlayer->PlayerAllianceId());
        const auto nameChange =
            ConsumableRequestsService::GetConsumableByFunction(services, FunctionalConsumableType::NameChange);
        // The store decides whether the item is offered; without one it is not.
        const auto store = services.TryGetServiceProvider<StoreService>();
        // CanEditProfile was added as false, so a missing item, a missing store or a failed check
        // leaves the profile read-only.
        if (nameChange && store && store->MeetsVisibilityRequirements(*nameChange)) {
            m_canEditProfile->SetValue(true);
        }
    } else {
        // The proxy is attached before any data has been requested; OnSummary and OnMetrics later
        // write into the player model behind it.
        m_playerModel =
            m_profile->AddModel(m_sharedModelService->GetPlayerModelProxy("Player", EntityId(SelectedPlayerEntityId)));
        FetchRemotePlayerData();
    }

    // The id has already been copied into SelectedPlayerEntityId, which IsRemote keeps using. Left
    // in the block, the property would be injected again at the next opening and turn the own
    // profile into this player's.
    m_navigationService->PropertyBlock()->ClearProperty("SelectedPlayer");

    m_friendService = services.GetProvider<IFriendService>();
    // The listener reports only later events, so the flags are given their first values by hand.
    RefreshFriendStatus();
    m_friendService->RegisterFriendServiceListener(this);
    m_isRegistered = true;
}

// Initialize fetches the friend service near its end, so m_isRegistered also protects
// m_friendService from being used when the screen is disposed before that point. The base class is
// disposed last, after the members have done their work.
void PlayerProfileDataProvider::OnDispose() {
    m_navigationService->PropertyBlock()->ClearProperty("StoreTransactionData");
    if (m_isRegistered) m_friendService->UnregisterFriendServiceListener(this);
    m_isRegistered = false;
    BraskUIDataProviderBase::OnDispose();
}

// Remote data

void PlayerProfileDataProvider::FetchRemotePlayerData() {
    // The callback holds a strong reference, so the object outlives a late answer, but the screen
    // may have closed by then. The IsDisposed check keeps such an answer away from the models.
    Services().GetProvider<IRemotePlayerInfoService>()->RequestSummary(
        SelectedPlayerEntityId, [self = Ref(this)](const String&, const Ref<PlayerSummaryContentsData>& summary) {
            if (!self->IsDisposed()) self->OnSummary(summary);
        });
}

// Second step of the remote chain: stores the summary in the shared player model, shows the name,
// then starts the metrics and coalition requests, which run independently of each other.
void PlayerProfileDataProvider::OnSummary(const Ref<PlayerSummaryContentsData>& summary) {
    const EntityId id(SelectedPlayerEntityId);
    const auto proxy = m_sharedModelService->GetPlayerModelProxy("Player", id);
    const auto player = proxy->ReferencedModel().As<PlayerModel>();
    // The temporary proxy served only to reach the model. `player` is a reference of its own, so
    // it stays usable after this.
    proxy->Dispose();
    // Without a summary the chain ends here: the name, buffs and contributions stay as they are,
    // and no further request is sent.
    if (!player || !summary) return;
    // Stored before the metrics are requested, so OnMetrics finds a player model that already has
    // its summary when it updates the power score.
    player->SetPlayerSummaryData(id, summary);
    m_displayName->SetValue(summary->DisplayName);
    Services().GetProvider<IRemotePlayerInfoService>()->RequestMetricsSummary(
        SelectedPlayerEntityId, [self = Ref(this)](const String&, const Ref<PlayerMetricsSummaryData>& metrics) {
            if (!self->IsDisposed()) self->OnMetrics(metrics);
        });
    // The shown player's coalition, not the local player's.
    FetchPlayerCoalitionData(summary->AllianceId.IsNullOrEmpty() ? EntityId::Empty : EntityId(summary->AllianceId));
}

void PlayerProfileDataProvider::OnMetrics(const Ref<PlayerMetricsSummaryData>& metrics) {
    if (!metrics) return;
    if (const auto player = m_playerModel->ReferencedModel().As<PlayerModel>()) {
        player->UpdatePowerScoreDetails(metrics->PowerScore);
    }
    m_buffSetModel->SetValues(metrics->Buffs);
    // Entries are appended, not matched by entity, so without this a second answer would list each
    // contribution twice.
    ClearContributions();
    for (const auto& contribution : metrics->ContributionScores) {
        if (contribution) {
            ProcessContribution(contribution->EntityId, contribution->EventContributionType,
                                contribution->CurrentValue);
        }
    }
}

// Only the list is emptied. The separate "SoloContribution" model keeps its value until another
// FLE contribution replaces it.
void PlayerProfileDataProvider::ClearContributions() {
    m_soloContributionEntries->Clear();
}

void PlayerProfileDataProvider::ProcessContribution(const RuntimeEntityRef& entity, EventContributionType type,
                                                    double value) {
    // Fractions are cut off toward zero, not rounded: 12.9 becomes 12 and -12.9 becomes -12.
    const int64_t amount = ToLong(std::trunc(value));
    // There is a single FLE model, so when several FLE contributions arrive the last one wins.
    // Every other type gets a new entry in the list.
    if (type == EventContributionType::FLE) return m_soloFLEContribution->InitializeData(entity, type, amount);
    auto entry = Make<ContributionEntryModel>("", Services());
    entry->InitializeData(entity, type, amount);
    m_soloContributionEntries->Add(entry);
}

// An empty id means the player has no alliance. Nothing is requested then, and the contribution
// keeps the 0 it was created with.
void PlayerProfileDataProvider::FetchPlayerCoalitionData(const EntityId& allianceId) {
    if (allianceId.IsEmpty()) return;
    Services().GetProvider<IAllianceRequestsService>()->GetCoalitionDetailsSupportTree(
        allianceId.ToString(),
        [self = Ref(this)](const Ref<CoalitionTreeNodeData>& node) {
            // A node without a contribution summary leaves the shown number alone instead of
            // resetting it.
            if (self->IsDisposed() || !node || !node->ContributionSummary) return;
            self->m_coalitionContribution->SetValue(node->ContributionSummary->AttributedContribution);
        },
        [] {}, false);
}

// Friends

void PlayerProfileDataProvider::RefreshFriendStatus() {
    // On the own profile the friend service is asked about the empty id, since there is no other
    // player to compare with.
    const EntityId id = IsRemote() ? EntityId(SelectedPlayerEntityId) : EntityId::Empty;
    const bool friends = m_friendService->IsFriend(id);
    const bool outgoing = m_friendService->IsPendingOutgoingInvite(id);
    m_isFriend->SetValue(friends);
    // An incoming invitation does not block adding: with only an incoming one, both CanAddFriend
    // and HasIncomingFriendInvite are true. A friendship or an outgoing invitation makes
    // CanAddFriend false.
    m_canAddFriend->SetValue(!friends && !outgoing);
    m_hasIncomingFriendInvite->SetValue(m_friendService->IsPendingIncomingInvite(id));
    m_hasOutgoingFriendInvite->SetValue(outgoing);
}

// The friend service's events carry no player, so they only refresh: an invitation between other players must not
// change the flags of the profile shown. The answers to this screen's own requests concern its player, and force them.
void PlayerProfileDataProvider::OnFriendInviteReceived() {
    RefreshFriendStatus();
}
void PlayerProfileDataProvider::OnFriendInviteAccepted() {
    RefreshFriendStatus();
}
void PlayerProfileDataProvider::OnFriendInviteDeclined() {
    RefreshFriendStatus();
}
void PlayerProfileDataProvider::OnFriendDeleted() {
    RefreshFriendStatus();
}

// While disconnected the last known flags stay on screen; they are read again once the connection
// is back.
void PlayerProfileDataProvider::OnConnectionChanged(bool isConnected) {
    if (isConnected) RefreshFriendStatus();
}

// Runs as the answer to SendFriendInvite, not as a listener event. The refresh has to come first,
// because it writes the same flags from the friend service's lists and would undo the two values
// forced after it.
void PlayerProfileDataProvider::OnFriendInviteSent() {
    RefreshFriendStatus();
    m_canAddFriend->SetValue(false);
    m_hasOutgoingFriendInvite->SetValue(true);
}

// The counterpart for a withdrawn invitation, with the same order of refresh and forced values.
// The incoming flag is left to what the refresh found.
void PlayerProfileDataProvider::OnFriendInviteCanceled() {
    RefreshFriendStatus();
    m_isFriend->SetValue(false);
    m_canAddFriend->SetValue(true);
    m_hasOutgoingFriendInvite->SetValue(false);
}

// Wraps a step into an action handler. The handler holds only a weak reference, so its
// registration does not keep a closed screen alive.
DataActionHandler PlayerProfileDataProvider::FriendAction(FriendStep step) {
    return [self = WeakRef(this), step](const DataAction&) {
        const auto provider = self.Lock();
        // Covers both a provider that is gone and the own profile, where there is nobody to
        // befriend. No persona is requested in either case.
        if (!provider || !provider->IsRemote()) return ActionResult::PassOn;
        // The friend service knows players by their persona, which is asked for first.
        provider->Services().GetProvider<IRemotePlayerInfoService>()->RequestPersonaIdFromPlayerId(
            provider->SelectedPlayerEntityId, [provider, step](const String& personaId) {
                // The lambda owns a strong reference while the lookup runs, and `step` is called
                // through the member pointer only if the screen is still open.
                if (!provider->IsDisposed()) (provider.Get()->*step)(personaId);
            });
        // Returned at once, before the persona is known: the action counts as handled even if the
        // lookup or the request after it fails.
        return ActionResult::Handled;
    };
}

// The captured strong reference keeps the object valid until the callback runs, and the check
// stops it from touching a disposed screen.
Action PlayerProfileDataProvider::WhileOpen(void (PlayerProfileDataProvider::*then)()) {
    return [self = Ref(this), then] {
        if (!self->IsDisposed()) (self.Get()->*then)();
    };
}

void PlayerProfileDataProvider::SendFriendInvite(const String& personaId) {
    m_friendService->SendInvitation(personaId, WhileOpen(&PlayerProfileDataProvider::OnFriendInviteSent),
                                    IgnoreFriendError);
}

void PlayerProfileDataProvider::AcceptFriendInvite(const String& personaId) {
    // Refresh first, then force, as in OnFriendInviteSent. The outgoing flag is not forced and
    // keeps the refreshed value.
    const auto accepted = [self = Ref(this)] {
        self->RefreshFriendStatus();
        self->m_isFriend->SetValue(true);
        self->m_canAddFriend->SetValue(false);
        self->m_hasIncomingFriendInvite->SetValue(false);
    };
    m_friendService->AcceptInvitation(personaId, accepted, IgnoreFriendError);
}

void PlayerProfileDataProvider::CancelFriendInvite(const String& personaId) {
    m_friendService->CancelOutboundInvitation(personaId, WhileOpen(&PlayerProfileDataProvider::OnFriendInviteCanceled),
                                              IgnoreFriendError);
}

void PlayerProfileDataProvider::DeclineFriendInvite(const String& personaId) {
    // Prepared here but run only after the player confirms the popup and the request succeeds;
    // until then the flags do not move.
    const auto declined = [self = Ref(this)] {
        self->RefreshFriendStatus();
        self->m_isFriend->SetValue(false);
        self->m_canAddFriend->SetValue(true);
        self->m_hasIncomingFriendInvite->SetValue(false);
    };
    PopupUtils::ShowConfirmPopup(Services(),
                                 [friends = m_friendService, personaId, declined] {
                                     friends->DeclineInvitation(personaId, declined, IgnoreFriendError);
                                 },
                                 "txt_ui_btn_friends_decline_invite", "txt_ui_friends_confirm_decline",
                                 {m_displayName->AsString()});
}

void PlayerProfileDataProvider::DeleteFriend(const String& personaId) {
    // Ending a friendship forces all four flags, both invitation flags included, so that the only
    // option left is to add the player anew.
    const auto deleted = [self = Ref(this)] {
        self->RefreshFriendStatus();
        self->m_isFriend->SetValue(false);
        self->m_canAddFriend->SetValue(true);
        self->m_hasIncomingFriendInvite->SetValue(false);
        self->m_hasOutgoingFriendInvite->SetValue(false);
    };
    PopupUtils::ShowConfirmPopup(Services(),
                                 [friends = m_friendService, personaId, deleted] {
                                     friends->DeleteFriend(personaId, deleted, IgnoreFriendError);
                                 },
                                 "txt_ui_friends_confirm_remove", "txt_ui_btn_friends_remove",
                                 {m_displayName->AsString()});
}

// Actions

void PlayerProfileDataProvider::NavigateToStateWithAlliance(const char* transition) {
    // Shared by ViewAlliance and ViewCoalition, which differ only in the transition. The alliance
    // comes from the shared player model, so on another player's profile the buttons do nothing
    // until that model has one.
    const auto player = m_playerModel->ReferencedModel().As<PlayerModel>();
    const auto alliance = player ? player->Alliance() : nullptr;
    // The empty alliance model stands in for none.
    if (!alliance || alliance->AllianceId().IsEmpty()) return;
    // Set before the request, so that the property is already in place when the transition starts.
    m_navigationService->PropertyBlock()->SetProperty("CurrentAlliance", alliance->AllianceId().ToString());
    m_navigationService->HandleNavigationRequest(transition);
}

}  // namespace Brask
