#include <gmock/gmock.h>

#include "components/definitions/items.h"
#include "components/instances/coalition_tree_node_data.h"
#include "components/messages/coalitions.h"
#include "components/messages/commanders.h"
#include "components/messages/inventory.h"
#include "components/messages/leaderboards.h"
#include "components/messages/players.h"
#include "components/messages/profiles.h"
#include "contracts/navigation/i_navigation_service.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "processors/player/item_processors.h"
#include "screens/events/contribution_models.h"
#include "screens/profile/avatar_change_data_provider.h"
#include "screens/profile/player_profile_data_provider.h"
#include "screens/register_types.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/profile/models/player_avatar_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/store/inventory_store_data.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "services/account/remote_player_info_service.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/engine_fixture.h"
#include "support/game/alliance_requests_stand_in.h"
#include "support/game/definition_packages.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "support/log_capture.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Friendship as the test sets it; requests succeed at once.
class StagedFriends final : public IFriendService {
public:
    void Connect() override {}
    bool IsConnected() const override { return true; }
    void Disconnect() override {}
    // Listeners are kept so that a test can play the service's news by calling them. Nothing
    // filters duplicates, so a second registration would show in the size of the list.
    void RegisterFriendServiceListener(const Ref<IFriendServiceListener>& listener) override {
        Listeners.push_back(listener);
    }
    void UnregisterFriendServiceListener(const Ref<IFriendServiceListener>& listener) override {
        std::erase(Listeners, listener);
    }
    // The log entry is the verb, a space and the id, for example "delete persona_corvid". The
    // error callback is dropped, so a request made this way cannot fail.
    void DeleteFriend(const String& id, Action success, ErrorCallback) override { Done("delete " + id, success); }
    void SendInvitation(const String& id, Action success, ErrorCallback) override { Done("invite " + id, success); }
    void CancelOutboundInvitation(const String& id, Action success, ErrorCallback) override {
        Done("cancel " + id, success);
    }
    void AcceptInvitation(const String& id, Action success, ErrorCallback) override { Done("accept " + id, success); }
    void DeclineInvitation(const String& id, Action success, ErrorCallback) override { Done("decline " + id, success); }
    // Neither callback runs here or in the refresh methods below, so a caller that waits for an
    // answer gets none.
    void BlockUser(const String&, Action, ErrorCallback) override {}
    void UnblockUser(const String&, Action, ErrorCallback) override {}
    void RefreshFriends(Action, ErrorCallback) override {}
    void RefreshInvites(Action, ErrorCallback) override {}
    void RefreshOutgoingInvites(Action, ErrorCallback) override {}
    void RefreshBlockedPlayers(Action, ErrorCallback) override {}
    const FriendList& GetFriends() const override { return m_none; }
    const FriendList& GetFriendInvites() const override { return m_none; }
    const FriendList& GetOutgoingFriendInvites() const override { return m_none; }
    const FriendList& GetBlockedList() const override { return m_none; }
    // The set holds ids as text, and both overloads look in the same set, so they agree for the
    // same player.
    bool IsFriend(const EntityId& id) const override { return Friends.Contains(id.ToString()); }
    bool IsFriend(const String& id) const override { return Friends.Contains(id); }
    // The service denies an outgoing invitation even after SendInvitation succeeded. An outgoing
    // flag that a test sees set therefore comes from the provider's own request, not from this
    // answer.
    bool IsPendingOutgoingInvite(const EntityId&) const override { return false; }
    bool IsPendingOutgoingInvite(const String&) const override { return false; }
    bool IsPendingIncomingInvite(const EntityId& id) const override { return Incoming.Contains(id.ToString()); }
    bool IsPendingIncomingInvite(const String& id) const override { return Incoming.Contains(id); }

    std::vector<Ref<IFriendServiceListener>> Listeners;
    std::vector<String> Calls;
    // Tests edit these two sets directly, and no listener hears of it until the test calls one.
    // Successful requests leave them alone too: after an accepted invitation the player is still
    // in Incoming and not in Friends.
    Set<String> Friends;
    Set<String> Incoming;

private:
    // Logs the call before reporting success, so the entry already exists when the callback runs.
    // The callback runs inside the request itself, which lets a test check the result on the next
    // line.
    void Done(String call, const Action& success) {
        Calls.push_back(std::move(call));
        success();
    }
    // Stays empty. The list getters return it by reference, so it has to live as long as the
    // service.
    FriendList m_none;
};

/// Answers summaries and persona ids at once, and keeps the players it was asked about.
class KnownPlayers final : public IRemotePlayerInfoService {
public:
    // The id is echoed back but does not choose the answer: whichever player is asked about gets
    // the current Summary.
    void RequestSummary(const String& id, SummaryCallback callback) override {
        Asked.push_back("summary " + id);
        callback(id, Summary);
    }
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String& id, MetricsCallback callback) override {
        Asked.push_back("metrics " + id);
        // The question is logged before this check, so "metrics corvid" appears in Asked even when
        // no answer follows.
        if (Metrics) callback(id, Metrics);
    }
    void RequestPersonaIdFromPlayerId(const String& id, Delegate<void(const String&)> callback) override {
        // The prefix makes the translation visible: a friend request logged with "persona_corvid"
        // shows that the persona id was sent and not the player id "corvid".
        callback("persona_" + id);
    }

    // The same object is handed out for each request, so a test can change a field between two
    // openings and the next profile receives the new value.
    Ref<PlayerSummaryContentsData> Summary;
    /// None by default: the metrics are then never answered.
    Ref<PlayerMetricsSummaryData> Metrics;
    std::vector<String> Asked;
};

/// Answers coalition trees with a contribution of 70, and keeps the alliances asked about.
class CoalitionTrees final : public AllianceRequestsStandIn {
public:
    // The answer is 70 for whatever alliance is named, so the number alone cannot show that the
    // right one was asked for. Tests check Asked for that.
    void GetCoalitionDetailsSupportTree(const String& id, AnswerCallback<CoalitionTreeNodeData> callback, Action,
                                        bool) override {
        Asked.push_back(id);
        auto node = Make<CoalitionTreeNodeData>();
        node->ContributionSummary = Make<CoalitionContributionSummaryData>();
        node->ContributionSummary->AttributedContribution = 70;
        callback(node);
    }

    std::vector<String> Asked;
};

/// Keeps every use of an item, with its parameters, until the test answers it.
class HeldUses final : public IConsumableRequestsService {
public:
    // Permits every use and leaves the reason text untouched, so a use that does not happen was
    // not stopped here.
    bool CanUseConsumable(const Ref<ConsumableData>&, ConsumableTargetEntityType, const EntityId&,
                          const Map<String, String>&, String&) const override {
        return true;
    }
    // The three lists grow together, so index n in Uses, Succeed and Refuse refers to the same
    // use. Neither callback runs until a test calls it.
    void UseConsumable(const String& item, ConsumableTargetEntityType, const String&,
                       const Map<String, String>& parameters, int, Action success,
                       Delegate<void(const String&)> error) override {
        // Joins the item's name and the chosen avatar with a space. Without an "avatar" parameter
        // the entry ends in that space, so a missing parameter shows up in the comparison.
        Uses.push_back(item + " " + parameters.GetOrDefault("avatar", ""));
        Succeed.push_back(std::move(success));
        Refuse.push_back(std::move(error));
    }
    std::vector<String> Uses;
    std::vector<Action> Succeed;
    std::vector<Delegate<void(const String&)>> Refuse;
};

// Holds one service context per test, with "me" as the local player and "Corvid" as the remote
// one. The two have different names, factions and alliances, so data taken from the wrong player
// makes an expectation fail.
class Profile : public EngineFixture {
protected:
    Profile() {
        RegisterScreenTypes();
        // Packed once per process and reused by later tests, while each test loads the bytes into
        // a database of its own. Definitions that one test adds do not reach another.
        static const Bytes package = PackStarterDefinitions();
        LoadPackage(*m_database, package);
        m_services->Register<IDefinitionDatabase>(m_database);
        m_services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_database));
        m_services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(m_database)));
        m_services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*m_services, m_database))
            ->Initialize();
        m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
        m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
        // The id has to be that of the entity created below, since the own profile is read through
        // it.
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(m_me);
        m_services->Register<IRemotePlayerInfoService>(m_players);
        m_services->Register<IAllianceRequestsService>(m_coalitions);
        m_services->Register<IFriendService>(m_friends);
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<ISharedModelService>(m_shared);
        m_services->Register<IInventoryService>(Make<InventoryService>(*m_services));
        // Comes after the registrations above, and the destructor undoes it with Reset.
        m_shared->Initialize();
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->DisplayName = "Kestrel";
        summary->Contents->AllianceId = "my_alliance";
        summary->Contents->Faction = "Dominion";
        summary->Contents->Avatar = "avatar_dominion_1";
        m_services->EntityManager()->CreateEntity(m_me, nullptr, {summary});
        // Entity changes are followed by Update before a provider opens, here and in the tests
        // that change the player later.
        m_services->EntityManager()->Update();
        m_players->Summary = Make<PlayerSummaryContentsData>();
        m_players->Summary->DisplayName = "Corvid";
        m_players->Summary->AllianceId = "their_alliance";
        m_players->Summary->Faction = "Insurgency";
    }
    ~Profile() override {
        // Some tests dispose of the profile themselves, and others never open one, so both cases
        // are checked. The profile goes before the shared models are reset, while the services
        // still exist.
        if (m_profile && !m_profile->IsDisposed()) m_profile->Dispose();
        m_shared->Reset();
    }

    // An empty id opens the own profile. The previous provider is replaced without being disposed
    // of, so a test that opens a second profile must dispose of the first one itself.
    Ref<PlayerProfileDataProvider> Open(String selectedPlayer = {}) {
        m_navigation->PropertyBlock()->SetProperty("SelectedPlayer", selectedPlayer);
        m_profile = Make<PlayerProfileDataProvider>();
        // The player is set both here and in the navigation property before Initialize runs. The
        // string is moved only at this last use, after the property has taken its value.
        m_profile->SelectedPlayerEntityId = std::move(selectedPlayer);
        m_profile->Initialize(*m_services);
        return m_profile;
    }
    // Reads a bool model of the open profile, so Open must have run and the name must be one the
    // profile offers. "IsFriend" becomes the key "PlayerProfile.IsFriend".
    bool Flag(std::string_view name) {
        return m_profile->TryGetModel<BoolModel>(*UIDataKey::CreateDataKey("PlayerProfile." + std::string(name)))
            ->AsBool();
    }
    String Name() {
        return m_profile->TryGetModel<StringModel>(*UIDataKey::CreateDataKey("PlayerProfile.Name"))->AsString();
    }
    int64_t Coalition() {
        return m_profile->TryGetModel<LongModel>(*UIDataKey::CreateDataKey("PlayerProfile.CoalitionContribution"))
            ->Get();
    }
    // Returns whether the provider took the action, not whether anything came of it: ViewAlliance
    // returns true for a player without an alliance.
    bool Act(std::string_view action) { return m_profile->HandleDataAction(UIDataKey("PlayerProfile"), action); }

    const EntityId m_me{"me"};
    // Must be declared before m_shared, whose initializer dereferences it, because members are
    // initialized in the order of their declaration.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<KnownPlayers> m_players = Make<KnownPlayers>();
    Ref<CoalitionTrees> m_coalitions = Make<CoalitionTrees>();
    Ref<StagedFriends> m_friends = Make<StagedFriends>();
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>(Make<Brask::PropertyBlock>());
    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    Ref<SharedModelService> m_shared = Make<SharedModelService>(nullptr, *m_services);
    // Null until Open is called. The helpers above read whichever profile was opened last.
    Ref<PlayerProfileDataProvider> m_profile;
    LogCapture m_log;
};

TEST_F(Profile, TheOwnProfileShowsThePlayerAndOffersNoFriendship) {
    Open();
    EXPECT_TRUE(Flag("IsPlayer"));
    EXPECT_EQ(Name(), "Kestrel");
    EXPECT_FALSE(Flag("IsFriend") || Flag("HasIncomingFriendInvite") || Flag("HasOutgoingFriendInvite"));
    // The flag stays true on the own profile as well. What keeps a request from going out is that
    // the action below is not handled.
    EXPECT_TRUE(Flag("CanAddFriend"));
    EXPECT_FALSE(Flag("CanEditProfile")) << "no store here offers the name change";
    EXPECT_EQ(Coalition(), 70);
    // Matches the whole list, so a second request for the tree would fail here too.
    EXPECT_THAT(m_coalitions->Asked, ElementsAre("my_alliance"));
    EXPECT_FALSE(Act("FriendsSendInvite")) << "friend actions are not the own profile's";
    EXPECT_THAT(m_friends->Calls, IsEmpty());
}

TEST_F(Profile, ARemoteProfileShowsThatPlayerAndTheirCoalition) {
    Open("corvid");
    EXPECT_FALSE(Flag("IsPlayer"));
    EXPECT_EQ(Name(), "Corvid");
    // Looks for one entry among others, since summary requests are logged in the same list.
    EXPECT_THAT(m_players->Asked, testing::Contains("metrics corvid"));
    EXPECT_THAT(m_coalitions->Asked, ElementsAre("their_alliance")) << "not the local player's alliance";
    EXPECT_EQ(Coalition(), 70);
    // Open put "corvid" into this property, so finding it gone shows that opening the profile used
    // it up.
    EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("SelectedPlayer"), nullptr)
        << "the next opening without a player shows the own profile";
}

TEST_F(Profile, OnlyThisScreensOwnRequestsForceTheFriendFlags) {
    Open("corvid");
    // The lines below call Listeners[0], so the test stops here unless exactly one listener has
    // registered.
    ASSERT_EQ(m_friends->Listeners.size(), 1u);
    // Incoming is still empty, so the flag may only follow what the service says about Corvid, not
    // the mere arrival of the news.
    m_friends->Listeners[0]->OnFriendInviteReceived();
    EXPECT_FALSE(Flag("HasIncomingFriendInvite")) << "a stranger's invitation is not this player's";
    m_friends->Incoming.Add("corvid");
    m_friends->Listeners[0]->OnFriendInviteReceived();
    EXPECT_TRUE(Flag("HasIncomingFriendInvite"));

    EXPECT_TRUE(Act("FriendsSendInvite"));
    EXPECT_FALSE(Flag("CanAddFriend"));
    EXPECT_TRUE(Flag("HasOutgoingFriendInvite"));
    // Friends still lacks Corvid and Incoming still holds them. The next two flags contradict the
    // service and so must come from the accepted request.
    EXPECT_TRUE(Act("FriendsAcceptInvite"));
    EXPECT_TRUE(Flag("IsFriend"));
    EXPECT_FALSE(Flag("HasIncomingFriendInvite"));
    EXPECT_THAT(m_friends->Calls, ElementsAre("invite persona_corvid", "accept persona_corvid"));

    // The service's own news names no player: each refreshes the flags from what the service knows, a lost
    // connection excepted.
    const std::pair<const char*, void (*)(IFriendServiceListener&)> news[] = {
        {"list updated", [](IFriendServiceListener& l) { l.OnFriendsListUpdated(); }},
        {"accepted", [](IFriendServiceListener& l) { l.OnFriendInviteAccepted(); }},
        {"declined", [](IFriendServiceListener& l) { l.OnFriendInviteDeclined(); }},
        {"deleted", [](IFriendServiceListener& l) { l.OnFriendDeleted(); }},
        {"connected", [](IFriendServiceListener& l) { l.OnConnectionChanged(true); }},
    };
    // Starts at true because the accepted invitation left IsFriend set. Flipping before each piece
    // of news makes the expected values false, true, false, true, false, so each one has to change
    // the flag and a skipped refresh is caught.
    bool known = true;
    for (const auto& [what, tell] : news) {
        known = !known;
        known ? m_friends->Friends.Add("corvid") : m_friends->Friends.Remove("corvid");
        tell(*m_friends->Listeners[0]);
        EXPECT_EQ(Flag("IsFriend"), known) << what;
    }
    // Puts the set at odds with the flag: known is false after five flips, so Corvid is added. The
    // lost connection must leave the flag at false, whereas a refresh would turn it to true.
    known ? m_friends->Friends.Remove("corvid") : m_friends->Friends.Add("corvid");
    m_friends->Listeners[0]->OnConnectionChanged(false);
    EXPECT_EQ(Flag("IsFriend"), known) << "disconnected";

    m_profile->Dispose();
    // Disposing must also unregister the listener, or the service would go on calling a closed
    // profile.
    EXPECT_THAT(m_friends->Listeners, IsEmpty());
}

// Withdrawing goes at once; removing a friend asks first, naming them.
TEST_F(Profile, AnInvitationIsWithdrawnAtOnceAndAFriendRemovedOnlyAfterTheQuestion) {
    // Registered before the profile opens, as are the texts. The RecordingPopups object keeps the
    // question open until the test presses a button.
    const auto popups = m_services->Register<IUIPopupService>(Make<RecordingPopups>());
    // The placeholder takes the shown player's display name, so "Remove {0}?" becomes "Remove
    // Corvid?".
    AddTexts(*m_services,
             {{"txt_ui_friends_confirm_remove", "Remove {0}?"}, {"txt_ui_btn_friends_remove", "Remove friend"}});
    m_friends->Friends.Add("corvid");
    Open("corvid");
    EXPECT_TRUE(Act("FriendsCancelInvite"));
    EXPECT_TRUE(Flag("CanAddFriend"));
    EXPECT_FALSE(Flag("HasOutgoingFriendInvite"));

    EXPECT_TRUE(Act("DeleteFriend"));
    // Stops the test if no question is open, since Front below needs one.
    ASSERT_EQ(popups->Open.Count(), 1);
    EXPECT_EQ(popups->Front().Message.Text, "Remove Corvid?");
    EXPECT_EQ(popups->Front().Title.Text, "Remove friend");
    EXPECT_THAT(m_friends->Calls, ElementsAre("cancel persona_corvid")) << "nothing is removed before the answer";
    // Button 0 is the confirming one: the delete request appears only after it is pressed.
    popups->Press(0);
    EXPECT_THAT(m_friends->Calls, ElementsAre("cancel persona_corvid", "delete persona_corvid"));
    EXPECT_FALSE(Flag("IsFriend"));
    EXPECT_TRUE(Flag("CanAddFriend"));
}

// Declining a player's invitation asks first, naming the player.
TEST_F(Profile, DecliningAnInvitationAsksFirstNamingThePlayer) {
    const auto popups = m_services->Register<IUIPopupService>(Make<RecordingPopups>());
    // The first text becomes the message and the second the title. In the removal question it is
    // the "confirm" key that gives the message, so the keys of one cannot be inferred from the
    // other.
    AddTexts(*m_services, {{"txt_ui_btn_friends_decline_invite", "Decline the invitation of {0}?"},
                           {"txt_ui_friends_confirm_decline", "Decline invitation"}});
    m_friends->Incoming.Add("corvid");
    Open("corvid");
    EXPECT_TRUE(Act("FriendsDeclineInvite"));
    ASSERT_EQ(popups->Open.Count(), 1);
    EXPECT_EQ(popups->Front().Message.Text, "Decline the invitation of Corvid?");
    EXPECT_EQ(popups->Front().Title.Text, "Decline invitation");
    EXPECT_THAT(m_friends->Calls, IsEmpty()) << "nothing is declined before the answer";
    popups->Press(0);
    EXPECT_THAT(m_friends->Calls, ElementsAre("decline persona_corvid"));
}

// The profile lists the shown player's buffs: the own player's from their entity, another's from their metrics.
TEST_F(Profile, TheBuffSetListsTheShownPlayersBuffs) {
    const auto buff = [](const char* name) {
        auto status = Make<BuffStatusData>();
        status->Buff = name;
        status->IsActive = true;
        return status;
    };
    // Looks the model up again on each call, so the same lambda serves the own profile and then
    // the remote one.
    const auto listed = [&] {
        std::vector<std::string> names;
        const auto set =
            m_profile->TryGetModel<BuffSetModel>(*UIDataKey::CreateDataKey("PlayerProfile.PlayerProfileBuffSet"));
        for (const auto& each : set->Buffs()) names.push_back(each->Buff.Str());
        return names;
    };
    m_services->EntityManager()->GetEntity(m_me)->AddOrModify<PlayerBuffsData>()->Buffs = {buff("buff_shield")};
    m_services->EntityManager()->Update();
    Open();
    EXPECT_THAT(listed(), ElementsAre("buff_shield"));
    // Open only replaces the pointer and the fixture's destructor disposes of the last profile
    // alone, so the first has to be disposed of here.
    m_profile->Dispose();

    m_players->Metrics = Make<PlayerMetricsSummaryData>();
    m_players->Metrics->Buffs = {buff("buff_speed")};
    Open("corvid");
    EXPECT_THAT(listed(), ElementsAre("buff_speed"));
}

// A remote profile's contributions come with the player's metrics: the leadership event's own row takes the last
// value of its kind, the others are listed, and each value is cut to a whole number toward zero.
TEST_F(Profile, TheMetricsGiveTheContributionsCutTowardZeroAndTheLastOfTheLeadershipEvent) {
    const auto contribution = [](EventContributionType type, double value) {
        auto score = Make<EventSoloContributionData>();
        score->EventContributionType = type;
        // The entity is the same for each score, so the rows differ only in type and value.
        score->EntityId = RuntimeEntityRef(EntityId("sec_aurelon"));
        score->CurrentValue = value;
        return score;
    };
    using enum EventContributionType;
    m_players->Metrics = Make<PlayerMetricsSummaryData>();
    // Of the two FLE values the later 2.9 replaces 7.5 and is cut to 2. Then -2.9 becomes -2,
    // where rounding down would give -3, and 40.99 becomes 40, where rounding to nearest would
    // give 41.
    m_players->Metrics->ContributionScores = {contribution(FLE, 7.5), contribution(SLE, -2.9), contribution(FLE, 2.9),
                                              contribution(SCETotal, 40.99)};
    Open("corvid");
    const auto solo = [&] {
        return m_profile->TryGetModel<ContributionEntryModel>(
            *UIDataKey::CreateDataKey("PlayerProfile.SoloContribution"));
    };
    const auto entries = [&] {
        const auto list = m_profile->TryGetModel<ListModelCollection>(
            *UIDataKey::CreateDataKey("PlayerProfile.PlayerProfileContributionEntries"));
        std::vector<int64_t> shown;
        for (int i = 0; i < list->Count(); ++i)
            shown.push_back(list->Item(i).CastTo<ContributionEntryModel>()->Contribution());
        return shown;
    };
    EXPECT_EQ(solo()->Contribution(), 2);
    // The listed rows keep the order of the scores, and neither FLE value appears among them.
    EXPECT_THAT(entries(), ElementsAre(-2, 40));
}

// Opens one profile with an alliance and one without, to show that the actions are handled in both
// cases but navigate only in the first.
TEST_F(Profile, AllianceScreensOpenOnTheShownPlayersAllianceAndNeedOne) {
    Open("corvid");
    EXPECT_TRUE(Act("ViewAlliance"));
    EXPECT_TRUE(Act("ViewCoalition"));
    EXPECT_THAT(m_navigation->Requests, ElementsAre("open_alliances_info", "open_coalition_menu"));
    // The request itself carries no alliance. The target is passed through this navigation
    // property, which must name the shown player's alliance and not the local player's.
    EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("CurrentAlliance")->AsString(), "their_alliance");

    m_profile->Dispose();
    // Drops the two requests of the first profile, so that the emptiness check below speaks only
    // for the second.
    m_navigation->Requests.clear();
    m_players->Summary->AllianceId = "";
    Open("loner");
    EXPECT_TRUE(Act("ViewAlliance")) << "handled, although there is nowhere to go";
    EXPECT_THAT(m_navigation->Requests, IsEmpty());
    EXPECT_EQ(Coalition(), 0);
}

// Covers the avatar screen without an avatar-change item: portraits can be browsed and picked, but
// Confirm stays invalid. The provider is not m_profile, so the test disposes of it itself.
TEST_F(Profile, TheAvatarScreenListsTheSidesAvatarsAndKeepsTheChoiceMarked) {
    // Its faction is read from the player's summary component.
    m_services->EntityManager()->GetEntity(m_me)->Modify<PlayerSummaryData>()->Faction = "Dominion";
    m_services->EntityManager()->Update();
    const auto screen = Make<PlayerProfileChangeAvatarDataProvider>();
    screen->Initialize(*m_services);
    const auto list =
        screen->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("ChangeAvatar.PlayerAvatarList"));
    ASSERT_TRUE(list);
    // A second portrait is needed for the pick below, which reads index 1.
    ASSERT_GT(list->Count(), 1);
    std::vector<String> names;
    std::vector<bool> marks;
    for (const auto& each : list->GetAllModels(false)) {
        const auto avatar = each.As<PlayerAvatarModel>();
        names.push_back(avatar->Template()->Name());
        marks.push_back(avatar->Selected());
    }
    EXPECT_TRUE(
        std::ranges::all_of(names, [](const String& name) { return name.View().starts_with("avatar_dominion"); }));
    // The fixture gave the player "avatar_dominion_1", and the portrait already worn comes first.
    // Together with the count below, this shows that it is the only one marked.
    EXPECT_EQ(marks.front(), true);
    EXPECT_EQ(std::ranges::count(marks, true), 1);

    const auto second = list->GetAllModels(false)[1];
    const auto shown = [&] {
        return screen->TryGetModel<PlayerAvatarModel>(*UIDataKey::CreateDataKey("ChangeAvatar.SelectedAvatar"))
            ->Template();
    };
    EXPECT_EQ(shown(), list->GetAllModels(false)[0].As<PlayerAvatarModel>()->Template()) << "the player's own";
    // The action carries the name of the list and the picked model, and reaches the screen through
    // the registry. The mark and the large portrait must both move to the new pick, and the old
    // mark must go.
    m_registry->TriggerAction("PickAvatar", {Value("PlayerAvatarList"), Value(second)});
    EXPECT_TRUE(second.As<PlayerAvatarModel>()->Selected());
    EXPECT_EQ(shown(), second.As<PlayerAvatarModel>()->Template()) << "the large portrait shows the one picked";
    EXPECT_FALSE(list->GetAllModels(false)[0].As<PlayerAvatarModel>()->Selected());
    EXPECT_EQ(screen->TryGetActionContext(UIDataKey("ChangeAvatar"), "Confirm")->Context(), ActionContextValue::Invalid)
        << "the starter definitions have no avatar-change item";

    m_registry->TriggerAction("Close");
    EXPECT_THAT(m_navigation->Requests, ElementsAre("global_menu_back"));
    screen->Dispose();
    // The registry outlives the screen, so disposing must withdraw its handlers. Otherwise this
    // would log a second "global_menu_back".
    m_registry->TriggerAction("Close");
    EXPECT_EQ(m_navigation->Requests.size(), 1u) << "a closed screen hears no more actions";
}

// Confirming spends the portrait item only on another portrait than the player's own; the screen closes either way,
// and a refusal that comes later still reaches the player.
TEST_F(Profile, TheAvatarScreenSpendsItsItemOnlyOnAnotherPortraitAndClosesEitherWay) {
    m_services->EntityManager()->GetEntity(m_me)->Modify<PlayerSummaryData>()->Faction = "Dominion";
    m_services->EntityManager()->Update();
    // Both services are registered before the first screen opens; the test above runs without
    // them.
    const auto uses = m_services->Register<IConsumableRequestsService>(Make<HeldUses>());
    const auto popups = m_services->Register<IUIPopupService>(Make<RecordingPopups>());
    // Adds the avatar-change item that the starter definitions lack. It has to be in the database
    // before a screen opens.
    auto item = Make<EntityTemplate>("con_avatar_change");
    auto definition = item->AddOrModify<ItemDefinitionData>();
    definition->Consumable = Make<ConsumableData>();
    definition->Consumable->Type = ConsumableType::Functional;
    definition->Consumable->Function = Make<FunctionalConsumableData>();
    definition->Consumable->Function->Type = FunctionalConsumableType::AvatarChange;
    m_database->AddDefinition(item->Name(), item);
    // The player holds one of it.
    const auto entities = m_services->EntityManager();
    // The id "bag" ties the stack to the player: the stack below names the same inventory, and
    // with differing ids the player would hold nothing.
    entities->GetEntity(m_me)->AddData<PlayerInternalUpdateData>()->Inventory = RuntimeEntityRef(EntityId("bag"));
    const auto inventory = Make<ItemInventoryProcessor>(*m_services);
    inventory->Initialize();
    // The processor is in place before the stack is created, so the Update below already runs with
    // it.
    entities->AddProcessor(inventory);
    auto stack = Make<ItemStackData>();
    stack->InventoryId = RuntimeEntityRef(EntityId("bag"));
    // With a single item, one successful use takes the count from 1 to 0 and makes Confirm invalid
    // again.
    stack->Count = 1;
    entities->CreateEntity(EntityId("stack"), item, {stack});
    entities->Update();
    const auto open = [&] {
        auto screen = Make<PlayerProfileChangeAvatarDataProvider>();
        screen->Initialize(*m_services);
        return screen;
    };
    const auto confirm = [](const Ref<PlayerProfileChangeAvatarDataProvider>& screen) {
        return screen->HandleDataAction(UIDataKey("ChangeAvatar"), "Confirm");
    };

    auto screen = open();
    ASSERT_TRUE(screen->TryGetModel<LongModel>(*UIDataKey::CreateDataKey("ChangeAvatar.ConsumableCount")));
    // Nothing was picked, so the choice is still the player's own portrait. The action is handled
    // and the screen closes, but no item is used.
    EXPECT_TRUE(confirm(screen));
    EXPECT_THAT(uses->Uses, IsEmpty()) << "the portrait the player has already";
    EXPECT_THAT(m_navigation->Requests, ElementsAre("global_menu_back"));
    // Disposed of before the next screen opens, so the pick triggered through the registry reaches
    // only the new one.
    screen->Dispose();

    screen = open();
    const auto list =
        screen->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("ChangeAvatar.PlayerAvatarList"));
    const auto second = list->GetAllModels(false)[1];
    m_registry->TriggerAction("PickAvatar", {Value("PlayerAvatarList"), Value(second)});
    EXPECT_TRUE(confirm(screen));
    // The use names the item and passes the picked template's name as the "avatar" parameter.
    EXPECT_THAT(uses->Uses, ElementsAre("con_avatar_change " + second.As<PlayerAvatarModel>()->Template()->Name()));
    // One request comes from each confirmation. The second is already there although neither
    // callback of the use has run, so closing does not wait for the answer.
    EXPECT_THAT(m_navigation->Requests, ElementsAre("global_menu_back", "global_menu_back")) << "without the answer";
    const auto count = screen->TryGetModel<LongModel>(*UIDataKey::CreateDataKey("ChangeAvatar.ConsumableCount"));
    // Sending the request does not lower the count. While the answer is outstanding it stays at 1
    // and Confirm remains valid.
    EXPECT_EQ(count->Get(), 1);
    EXPECT_EQ(screen->TryGetActionContext(UIDataKey("ChangeAvatar"), "Confirm")->Context(), ActionContextValue::Valid);
    // The test changes no stack here, so the drop to 0 comes from the success callback. The model
    // fetched before it shows the new value.
    uses->Succeed.at(0)();
    EXPECT_EQ(count->Get(), 0) << "the item spent";
    EXPECT_EQ(screen->TryGetActionContext(UIDataKey("ChangeAvatar"), "Confirm")->Context(),
              ActionContextValue::Invalid);
    screen->Dispose();
    // Runs after the screen was disposed of, so the refusal must not depend on the screen still
    // being there to show its popup.
    uses->Refuse.at(0)("txt_consumable_not_owned_body");
    ASSERT_EQ(popups->Open.Count(), 1);
    // No texts were added in this test, so the popup shows the keys themselves. The title is fixed
    // by the screen, and the message is the text passed with the refusal.
    EXPECT_EQ(popups->Front().Title.Text, "txt_err_invalid_avatar_title");
    EXPECT_EQ(popups->Front().Message.Text, "txt_consumable_not_owned_body");

    // Its items button opens the inventory on the offers of the portrait change.
    screen = open();
    m_registry->TriggerAction("OpenInventory");
    EXPECT_EQ(m_navigation->Requests.back(), "open_inventory");
    // The inventory learns what to show through this property, which holds an object that must
    // convert back to InventoryStoreData.
    const auto store =
        m_navigation->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Category, "category_misc");
    EXPECT_THAT(store->Providers, ElementsAre("player_avatar_change"));
    screen->Dispose();
}

}  // namespace
}  // namespace Brask
