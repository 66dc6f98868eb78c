/*
 * Checks the player model that screens show, with the faction, power, resource, buff and alliance
 * models around it and the shared cache that hands them out. The fixture connects real model
 * services to an entity manager and holds remote summary requests until a test answers them. A
 * player's data arrives by two routes, from its entity when the entity manager updates or from an
 * answered request, and several tests turn on which comes first. A proxy from the cache keeps its
 * model referenced, so each test holds the proxy while it uses the model.
 */
#include "screens/shared/profile/models/player_model.h"

#include "components/messages/alliances.h"
#include "components/messages/chat.h"
#include "components/messages/commanders.h"
#include "components/messages/governance.h"
#include "components/messages/players.h"
#include "components/messages/profiles.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "definitions/faction_config.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/binding/action_context.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/time_provider.h"
#include "screens/profile/default_ui_data_provider.h"
#include "screens/register_types.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/profile/models/player_buff_model.h"
#include "screens/shared/store/item_model.h"
#include "screens/shared/world/sector_model.h"
#include "screens/shared/world/space_node_model.h"
#include "services/account/remote_player_info_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/engine_fixture.h"
#include "support/game/alliance_requests_stand_in.h"
#include "support/game/definition_packages.h"
#include "support/game/starter_services.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

using PlayerSummaryComponent = Generated::DataComponents::PlayerSummaryData;

/// Keeps the summary requests until the test answers them.
class PendingRemotePlayers final : public IRemotePlayerInfoService {
public:
    void RequestSummary(const String& playerId, SummaryCallback callback) override {
        Pending.emplace_back(playerId, std::move(callback));
    }
    // These lookups drop their callbacks, so a caller waiting on one of them gets no answer in
    // these tests.
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String&, MetricsCallback) override {}
    void RequestPersonaIdFromPlayerId(const String&, Delegate<void(const String&)>) override {}

    // Gives the same summary to each waiting callback, together with the id it was asked for; null
    // plays a refusal. The list is swapped out before the loop, so a callback that sends a new
    // request appends to the fresh Pending and does not disturb the vector being walked.
    void AnswerAll(const Ref<PlayerSummaryContentsData>& summary) {
        for (const auto& [id, callback] : std::exchange(Pending, {})) callback(id, summary);
    }

    std::vector<std::pair<String, SummaryCallback>> Pending;
};

// Builds only the contents; AddPlayer wraps them in the component that an entity carries. Left at
// the defaults, the player is in no alliance and belongs to "Dominion". No avatar is set, so a
// test that needs a defined one sets it itself.
Ref<PlayerSummaryContentsData> Summary(String name, String allianceId = {}, String faction = "Dominion") {
    auto summary = Make<PlayerSummaryContentsData>();
    summary->DisplayName = std::move(name);
    summary->AllianceId = std::move(allianceId);
    summary->Faction = std::move(faction);
    summary->HomeSectorTemplate = "sec_aurelon";
    summary->HqLevel = 4;
    return summary;
}

// The leader's id decides much of what the tests read: the member it names has the rank "Leader"
// and the alliance's governorships, and when it is the local player, that player may kick the
// others.
Ref<AllianceSummaryData> Alliance(String id, String name, String leader) {
    auto alliance = Make<AllianceSummaryData>();
    alliance->Id = RuntimeEntityRef(EntityId(id));
    alliance->DisplayName = std::move(name);
    alliance->LeaderId = RuntimeEntityRef(EntityId(leader));
    return alliance;
}

// The entity is given by id and its meaning goes with the type: "sec_aurelon" for a sector,
// "Dominion" for a faction.
Ref<GovernorshipData> Governorship(GovernorshipTypeEnum type, String entity) {
    auto governorship = Make<GovernorshipData>();
    governorship->GovernorshipType = type;
    governorship->GovernedEntityId = RuntimeEntityRef(EntityId(entity));
    return governorship;
}

class PlayerModels : public EngineFixture {
protected:
    PlayerModels() {
        RegisterScreenTypes();
        const auto localization = RegisterStarterServices(*m_services, m_database);
        // The brackets make the parts recognizable in the expected texts: angle brackets for the
        // coalition, square ones for the alliance, none for the player. Coalition "Aegis",
        // alliance "Vanguard" and player "Bo" give "<Aegis> [Vanguard] Bo".
        localization->LocalizedTextTable().AddTable({{"txt_allianceprefix_plus_playername_format", "[{0}] {1}"},
                                                     {"txt_alliance_name_in_place", "[{0}]"},
                                                     {"txt_coalition_and_alliance_callsign_format", "<{0}> [{1}]"},
                                                     {"txt_coalition_name_in_place", "<{0}>"},
                                                     {"txt_coalition_alliance_player_name_format", "<{0}> [{1}] {2}"},
                                                     {"txt_coalition_player_name_format", "<{0}> {1}"}});
        m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
        m_services->Register<ICapacityService>(Make<CapacityService>());
        m_services->Register<ITimeProvider>(Make<LocalTimeProvider>());
        m_services->Register<IInventoryService>(Make<InventoryService>(*m_services));
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(m_me);
        m_services->Register<IRemotePlayerInfoService>(m_remote);
        m_services->Register<ISharedModelService>(m_shared);
        // Comes after the registrations, so the shared models start with the services above in
        // place.
        m_shared->Initialize();
    }
    // Members are destroyed only after this body, so the shared models are reset while the
    // services and the entity manager are still there.
    ~PlayerModels() override { m_shared->Reset(); }

    Ref<EntityManager> Entities() const { return m_services->EntityManager(); }
    // The summary is part of the entity from its creation, because a player model that is told of
    // an entity without one throws. Update then passes the new entity on to the models watching
    // its id. The entity is returned so that a test can add or change data later.
    Ref<RuntimeEntity> AddPlayer(const EntityId& id, const Ref<PlayerSummaryContentsData>& summary) {
        auto component = Make<PlayerSummaryComponent>();
        component->Contents = summary;
        auto entity = Entities()->CreateEntity(id, nullptr, {component});
        Entities()->Update();
        return entity;
    }
    // Swaps the whole contents object, so fields that the new summary leaves out fall back to
    // their defaults: Summary("Ada") takes the player out of its alliance and clears the avatar.
    // The models learn of it in Update.
    void ChangeSummary(const Ref<RuntimeEntity>& entity, const Ref<PlayerSummaryContentsData>& summary) {
        entity->Modify<PlayerSummaryComponent>()->Contents = summary;
        Entities()->Update();
    }
    // The key has to name a primitive model; the result is used without a check, so a misspelled
    // key does not read as false.
    static bool Flag(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsBool();
    }
    static String Text(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsString();
    }

    const EntityId m_me{"me"};
    // Declared before m_shared, whose initializer dereferences it. Members are destroyed in
    // reverse order, so m_shared also goes first.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<PendingRemotePlayers> m_remote = Make<PendingRemotePlayers>();
    Ref<SharedModelService> m_shared = Make<SharedModelService>(nullptr, *m_services);
    // Collects what is logged, so that the tests on late answers can require that no error was
    // written.
    LogCapture m_log;
};

TEST_F(PlayerModels, ALeaderFollowsTheEntityAndLosesRankAndTitleOnLeaving) {
    // The alliance's leader is also the local player, so the leader flags and the local-player
    // flags are expected together.
    auto alliance = Alliance("ally", "Vanguard", "me");
    alliance->Governorships = {Governorship(GovernorshipTypeEnum::Sector, "sec_aurelon"),
                               Governorship(GovernorshipTypeEnum::Faction, "Dominion")};
    // Puts the alliance's data into the shared cache before the player model exists, so the model
    // finds the name, leader and governorships under the id "ally" at once. Holding the proxy
    // keeps that alliance referenced through the test.
    const auto allianceProxy = m_shared->GetAllianceModelProxy("Alliance", alliance);
    auto summary = Summary("Ada", "ally");
    summary->Avatar = "avatar_dominion_1";
    const auto entity = AddPlayer(m_me, summary);
    Entities()->CreateEntity(EntityId("sec_aurelon"), m_database->TryGetDefinition("sec_aurelon"));

    const auto proxy = m_shared->GetPlayerModelProxy("Me", m_me);
    auto& player = *proxy->ReferencedModel().CastTo<PlayerModel>();
    int allianceChanges = 0;
    player.OnAllianceChanged.Add([&](const Ref<PlayerModel>&) { ++allianceChanges; });
    EXPECT_FALSE(player.IsLoading());
    // The entity was there before the model, so its summary is used and no remote request goes
    // out.
    EXPECT_TRUE(m_remote->Pending.empty());
    EXPECT_EQ(Text(player, "Name"), "Ada");
    EXPECT_EQ(Text(player, "AllianceAndPlayerName"), "[Vanguard] Ada");
    EXPECT_EQ(Text(player, "ChatTitleFaction"), "[Vanguard] Ada");
    // This title leaves the player's name out and shows the alliance alone, as there is no
    // coalition here.
    EXPECT_EQ(Text(player, "ChatTitleCoalition"), "[Vanguard]");
    EXPECT_EQ(Text(player, "Rank"), "Leader");
    EXPECT_TRUE(Flag(player, "IsAllianceLeader") && Flag(player, "IsLocalPlayer") && Flag(player, "IsInAlliance"));
    EXPECT_TRUE(Flag(player, "IsInLocalAlliance"));
    EXPECT_TRUE(Flag(player, "IsSectorGovernor") && Flag(player, "IsFactionLeader"));
    EXPECT_FALSE(Flag(player, "IsPlanetGovernor"));
    EXPECT_EQ(Text(player, "GovernedSectorName"), "txt_sec_aurelon_name");
    // The alliance holds both a sector and a faction governorship, yet the player shows a single
    // title.
    EXPECT_EQ(player.TryGetModel<PlayerTitleModel>("Title")->DisplayName(), "txt_title_regent");
    EXPECT_EQ(player.TryGetModel<FactionModel>("Faction")->ID(), "Dominion");
    EXPECT_EQ(player.TryGetModel<FactionModel>("OpposingFaction")->ID(), "Insurgency");
    EXPECT_EQ(player.TryGetModel<FactionModel>("NeutralFaction")->ID(), "None");
    EXPECT_NE(player.TryGetModel<UIDisplayDataModel>("HomeSector")->DisplayName(), "");
    EXPECT_EQ(player.TryGetModel<PrimitiveModel>("HqLevel")->AsInt(), 4);
    EXPECT_EQ(player.TryGetModel<UIDisplayDataModel>("Avatar")->DisplayName(), "txt_avatar_dominion_1_name");
    // Leading the alliance is not enough to kick: the model shows the local player, who cannot
    // kick itself.
    EXPECT_EQ(player.TryGetOwnActionContext(PlayerModel::KICK_ACTION)->Context(), ActionContextValue::Invalid);

    // The new summary names no alliance, which is how leaving looks to the model. Rank, title,
    // flags and the prefixed names all derive from the alliance, so each has to be cleared in this
    // one update, and listeners hear of one change.
    ChangeSummary(entity, Summary("Ada"));
    EXPECT_EQ(allianceChanges, 1);
    EXPECT_TRUE(player.TryGetModel<AllianceModel>("Alliance")->IsEmptyModel());
    for (auto key : {"IsInAlliance", "IsAllianceLeader", "IsCoalitionLeader", "IsSectorGovernor", "IsFactionLeader"})
        EXPECT_FALSE(Flag(player, key)) << key;
    EXPECT_EQ(Text(player, "Rank"), "");
    EXPECT_EQ(player.TryGetModel<PlayerTitleModel>("Title")->DisplayName(), "");
    EXPECT_EQ(Text(player, "AllianceAndPlayerName"), "Ada");
    // An avatar that is not defined shows the stand-in portrait.
    EXPECT_EQ(player.TryGetModel<UIDisplayDataModel>("Avatar")->DisplayName(), "txt_avatar_none_name");
}

TEST_F(PlayerModels, AMemberOfTheLocalLeadersAllianceCanBeKickedButHasNoGovernorships) {
    auto alliance = Alliance("ally", "Vanguard", "me");
    alliance->Governorships = {Governorship(GovernorshipTypeEnum::Sector, "sec_aurelon")};
    const auto allianceProxy = m_shared->GetAllianceModelProxy("Alliance", alliance);
    AddPlayer(m_me, Summary("Ada", "ally"));
    AddPlayer(EntityId("bo"), Summary("Bo", "ally", "Nobody"));

    const auto proxy = m_shared->GetPlayerModelProxy("Bo", EntityId("bo"));
    auto& member = *proxy->ReferencedModel().CastTo<PlayerModel>();
    EXPECT_EQ(Text(member, "Rank"), "Member");
    // The alliance governs a sector, but this player is not its leader, so the governorship does
    // not count for it.
    EXPECT_FALSE(Flag(member, "IsAllianceLeader") || Flag(member, "IsSectorGovernor") || Flag(member, "IsLocalPlayer"));
    EXPECT_TRUE(Flag(member, "IsInLocalAlliance"));
    EXPECT_EQ(member.TryGetOwnActionContext(PlayerModel::KICK_ACTION)->Context(), ActionContextValue::Valid);
    // Pointed at an alliance that another player leads, the member is not the local player's to kick; pointed back
    // at the local leader's, it is again.
    const auto rivals = m_shared->GetAllianceModelProxy("Rivals", Alliance("rivals", "Rivals", "zed"));
    // The call returns the alliance model that the member now points at. The kick action has to be
    // worked out anew each time, since it depends on who leads that alliance.
    EXPECT_EQ(member.UpdateAllianceModel("rivals")->AllianceName(), "Rivals");
    EXPECT_EQ(member.TryGetOwnActionContext(PlayerModel::KICK_ACTION)->Context(), ActionContextValue::Invalid);
    const auto again = member.UpdateAllianceModel("ally");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->AllianceName(), "Vanguard");
    EXPECT_EQ(member.TryGetOwnActionContext(PlayerModel::KICK_ACTION)->Context(), ActionContextValue::Valid);
    // Pointed at no alliance, it answers with the empty one (and, its summary naming an alliance, goes back to it).
    const auto none = member.UpdateAllianceModel("");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->IsEmptyModel());
    // A faction that the configuration does not know shows as none.
    EXPECT_EQ(member.TryGetModel<FactionModel>("Faction")->ID(), "None");
    EXPECT_EQ(member.TryGetModel<FactionModel>("OpposingFaction")->ID(), "None");
}

TEST_F(PlayerModels, RemoteDeploymentAndMutingFollowThePlayersData) {
    const auto me = AddPlayer(m_me, Summary("Ada"));
    // Muting is stored with the local player, not with the muted one: Bo's model reads the list on
    // "me". The list is in place before Bo's model is made.
    me->AddData<MuteListData>()->MutedList = {RuntimeEntityRef(EntityId("bo"))};
    const auto bo = AddPlayer(EntityId("bo"), Summary("Bo"));
    const auto proxy = m_shared->GetPlayerModelProxy("Bo", EntityId("bo"));
    auto& player = *proxy->ReferencedModel().CastTo<PlayerModel>();
    EXPECT_TRUE(Flag(player, "IsMuted"));
    EXPECT_FALSE(Flag(player, "IsRemoteDeploymentStationed"));

    auto deployment = Make<RemoteDeploymentData>();
    deployment->Sector = RuntimeEntityRef(EntityId("sec_aurelon"));
    deployment->SpaceNode = RuntimeEntityRef(EntityId("node"));
    // Adding the component changes nothing in the model until Update reports it.
    bo->AddData<RemoteDeploymentUpdateData>()->RemoteDeployment = deployment;
    Entities()->Update();
    EXPECT_TRUE(Flag(player, "IsRemoteDeploymentStationed"));
    // Asks for the same sector under another proxy name and expects the very same model, so the
    // player's model takes its sector from the shared cache and does not build its own.
    EXPECT_EQ(player.TryGetModel<SectorModel>("RemoteDeploymentSector"),
              m_shared->GetEntityModelProxy<SectorModel>("Same", EntityId("sec_aurelon"))->ReferencedModel());
    EXPECT_EQ(player.TryGetModel<SpaceNodeModel>("RemoteDeploymentSpaceNode"),
              m_shared->GetEntityModelProxy<SpaceNodeModel>("Same", EntityId("node"))->ReferencedModel());

    bo->Modify<RemoteDeploymentUpdateData>()->RemoteDeployment = nullptr;
    Entities()->Update();
    EXPECT_FALSE(Flag(player, "IsRemoteDeploymentStationed"));
    // Ending the deployment leaves models in place for both keys, the shared empty one for the
    // sector and one without an entity for the node, so whoever reads the keys does not meet null.
    EXPECT_EQ(player.TryGetModel<SectorModel>("RemoteDeploymentSector")->Name(), "Shared_EmptySectorModel");
    EXPECT_FALSE(player.TryGetModel<SpaceNodeModel>("RemoteDeploymentSpaceNode")->Entity()) << "no node";
    // Null means that no list is known and leaves the flag as it was. An empty list is an answer,
    // namely that nobody is muted, and clears it.
    player.UpdateIsMuted(nullptr);
    EXPECT_TRUE(Flag(player, "IsMuted"));
    const std::vector<RuntimeEntityRef> nobody;
    player.UpdateIsMuted(&nobody);
    EXPECT_FALSE(Flag(player, "IsMuted"));
}

TEST_F(PlayerModels, ARemotePlayerLoadsItsSummaryUntilTheEntityArrives) {
    const EntityId stranger("stranger");
    const auto proxy = m_shared->GetPlayerModelProxy("Stranger", stranger);
    auto& player = *proxy->ReferencedModel().CastTo<PlayerModel>();
    EXPECT_TRUE(player.IsLoading());
    ASSERT_EQ(m_remote->Pending.size(), 1u);
    m_remote->AnswerAll(nullptr);  // refused: it goes on loading
    EXPECT_TRUE(player.IsLoading());

    // Changing the id away and back sends one request for each step. Exactly two are pending, so
    // the refusal above did not cause a retry.
    player.SetPlayerId(EntityId("other"));
    player.SetPlayerId(stranger);
    ASSERT_EQ(m_remote->Pending.size(), 2u);
    // Removes the second request, the one for "stranger", and leaves the one for "other". Its
    // answer arrives while the model shows "stranger" again, so the id passed to the callback no
    // longer matches and the summary must not be shown.
    m_remote->Pending.erase(m_remote->Pending.begin() + 1);
    m_remote->AnswerAll(Summary("Old"));  // for the id it showed before
    EXPECT_TRUE(player.IsLoading());

    // The entity alone ends the loading; no request has been answered for this id with a summary.
    AddPlayer(stranger, Summary("Cy"));
    EXPECT_FALSE(player.IsLoading());
    EXPECT_EQ(Text(player, "Name"), "Cy");
}

// The entity's summary is newer than an answer asked for before it came: the late answer is dropped.
TEST_F(PlayerModels, AnAnswerThatComesAfterThePlayersEntityIsDropped) {
    const EntityId stranger("stranger");
    const auto proxy = m_shared->GetPlayerModelProxy("Stranger", stranger);
    auto& player = *proxy->ReferencedModel().CastTo<PlayerModel>();
    ASSERT_EQ(m_remote->Pending.size(), 1u);
    AddPlayer(stranger, Summary("Cy"));
    // The id in this answer does match the shown player, so comparing ids would not stop it. The
    // model has to notice that the entity has already supplied a summary.
    m_remote->AnswerAll(Summary("Old"));
    EXPECT_EQ(Text(player, "Name"), "Cy");
}

TEST_F(PlayerModels, AModelThatIsGoneIgnoresItsAnswerAndItsEntity) {
    const EntityId stranger("stranger");
    const auto proxy = m_shared->GetPlayerModelProxy("Stranger", stranger);
    const auto buffs = m_shared->GetEntityModelProxy<PlayerBuffModel>("Buffs", stranger);
    // Player and buffs share one entity id but take two entries, so the cache tells models apart
    // by class as well as by id.
    ASSERT_EQ(m_shared->NumCachedEntries(), 2);
    EXPECT_TRUE(Entities()->IsWatched(stranger));
    proxy->Dispose();
    buffs->Dispose();
    // Disposing the proxies gives up the references, and the clean-up is what empties the cache.
    // The frame count is an argument, so the test can pass one far ahead of the current frame
    // without running any frames.
    m_shared->CleanUpUnreferencedModels(m_shared->GetFrameCount() + 1801);
    EXPECT_EQ(m_shared->NumCachedEntries(), 0);
    // The request was sent while the model existed, and its callback is still held here. Running
    // it now must neither reach the removed model nor put an entry back.
    m_remote->AnswerAll(Summary("Late"));

    EXPECT_FALSE(Entities()->IsWatched(stranger));
    EXPECT_TRUE(m_log.Errors().empty());
}

/// Keeps the alliance summaries asked for until the test answers them.
class PendingAllianceSummaries final : public AllianceRequestsStandIn {
public:
    // Keeps only the callback. The id asked for is not recorded, so a test has to know which
    // alliance its answers are for.
    void GetAllianceSummary(const String&, AnswerCallback<AllianceSummaryData> callback) override {
        Pending.push_back(std::move(callback));
    }
    std::vector<AnswerCallback<AllianceSummaryData>> Pending;
};

TEST_F(PlayerModels, TheNamesWithTheAlliancesTagFollowItsNameWhenTheAllianceIsKnownOnlyAfterThePlayer) {
    const auto alliances = Make<PendingAllianceSummaries>();
    // Registered before the player model is made, so that the model's request for the alliance
    // goes to this object.
    m_services->Register<IAllianceRequestsService>(alliances);
    const auto proxy = m_shared->GetPlayerModelProxy("Bo", EntityId("bo"));
    auto& player = *proxy->ReferencedModel().CastTo<PlayerModel>();
    m_remote->AnswerAll(Summary("Bo", "ally"));
    // The summary gave only the alliance's id, so the model has to ask for the rest. Until that is
    // answered, the names go without a tag.
    ASSERT_FALSE(alliances->Pending.empty());
    EXPECT_EQ(Text(player, "ChatTitleFaction"), "Bo") << "before the alliance's name is known";

    // There may be more than one request for the alliance, so each is answered. The list is
    // swapped out first, as an answer may lead to a new request. The names were already built
    // without the tag and have to be built again; "zed" leads, so Bo stays a member.
    for (const auto& answer : std::exchange(alliances->Pending, {})) answer(Alliance("ally", "Vanguard", "zed"));
    EXPECT_EQ(Text(player, "PlayersAllianceName"), "Vanguard");
    EXPECT_EQ(Text(player, "AllianceAndPlayerName"), "[Vanguard] Bo");
    EXPECT_EQ(Text(player, "ChatTitleFaction"), "[Vanguard] Bo");
    EXPECT_EQ(Text(player, "ChatTitleCustom"), "[Vanguard] Bo");
    EXPECT_EQ(Text(player, "ChatTitleCoalition"), "[Vanguard]");
    EXPECT_EQ(Text(player, "Rank"), "Member");
}

/// Answers the alliance's summary at once, and its coalition's tree, which "ally" heads as "Aegis".
class AnsweringCoalitions final : public AllianceRequestsStandIn {
public:
    // The callback runs before this call returns, so a model asking here has its alliance by the
    // time it goes on. Leader is read on each call and must therefore be set before the first
    // model asks.
    void GetAllianceSummary(const String&, AnswerCallback<AllianceSummaryData> callback) override {
        ++Summaries;
        auto alliance = Alliance("ally", "Vanguard", Leader);
        alliance->Governorships = {Governorship(GovernorshipTypeEnum::Sector, "sec_aurelon")};
        callback(alliance);
    }
    // Returns a tree of one node. Its root is "ally" itself, which makes the alliance the head of
    // its coalition and lets the alliance's leader count as the coalition's leader too.
    void GetCoalitionSupportTree(const String&, AnswerCallback<CoalitionTreeNodeData> callback, Action, bool) override {
        auto root = Make<CoalitionTreeNodeData>();
        root->AllianceId = "ally";
        root->AllianceDisplayName = "Aegis";
        callback(root);
    }
    String Leader = "zed";
    // Counts the summary requests, so that a test can show that reading a name again does not
    // fetch again.
    int Summaries = 0;
};

TEST_F(PlayerModels, ACoalitionNamesThePlayerWithAndWithoutTheAllianceAndTheAllianceRoomsTitleStaysEmpty) {
    m_services->Register<IAllianceRequestsService>(Make<AnsweringCoalitions>());
    auto summary = Summary("Bo", "ally");
    summary->IsUnderage = true;
    const auto entity = AddPlayer(EntityId("bo"), summary);
    const auto proxy = m_shared->GetPlayerModelProxy("Bo", EntityId("bo"));
    auto& player = *proxy->ReferencedModel().CastTo<PlayerModel>();
    EXPECT_TRUE(Flag(player, "IsUnderage"));

    // Asking for the coalition's names fetches the coalition.
    ASSERT_TRUE(player.TryGetModel<PrimitiveModel>("CoalitionAndPlayerName"));
    EXPECT_EQ(Text(player, "CoalitionAndPlayerName"), "<Aegis> [Vanguard] Bo");
    // Unlike the name above, this one leaves the alliance out and keeps the coalition and the
    // player.
    EXPECT_EQ(Text(player, "CoalitionAndPlayerNameOnly"), "<Aegis> Bo");
    EXPECT_EQ(Text(player, "CoalitionDisplayName"), "<Aegis>");
    EXPECT_EQ(Text(player, "ChatTitleFaction"), "<Aegis> [Vanguard] Bo");
    EXPECT_EQ(Text(player, "ChatTitleAlliance"), "") << "no room kind of the alliance gets a title of its own";
    // A player that is not the local one keeps the applications flag it started with.
    EXPECT_TRUE(Flag(player, "IsAtMaxAllianceApplications"));

    // This summary does not set the underage flag, so the flag has to go back to false and not
    // stay at its first value.
    summary = Summary("Bo", "ally");
    ChangeSummary(entity, summary);
    EXPECT_FALSE(Flag(player, "IsUnderage"));
    EXPECT_EQ(Text(player, "ChatTitleAlliance"), "");
}

// The leader of the coalition's head alliance goes by the coalition's name in every room; the governed sector's name,
// once found, is asked for again without a fetch.
TEST_F(PlayerModels, ACoalitionsLeaderGoesByTheCoalitionsNameAndAFoundGovernedNameFetchesNothingMore) {
    const auto alliances = m_services->Register<IAllianceRequestsService>(Make<AnsweringCoalitions>());
    // Set before the player model is made, as the alliance's summary is answered during that step.
    alliances->Leader = "bo";
    Entities()->CreateEntity(EntityId("sec_aurelon"), m_database->TryGetDefinition("sec_aurelon"));
    AddPlayer(EntityId("bo"), Summary("Bo", "ally"));
    const auto proxy = m_shared->GetPlayerModelProxy("Bo", EntityId("bo"));
    auto& player = *proxy->ReferencedModel().CastTo<PlayerModel>();
    // Taken after the model is made, so that only requests caused by the two reads below would
    // raise the count.
    const int fetched = alliances->Summaries;
    EXPECT_EQ(Text(player, "GovernedSectorName"), "txt_sec_aurelon_name");
    EXPECT_EQ(Text(player, "GovernedSectorName"), "txt_sec_aurelon_name");
    EXPECT_EQ(alliances->Summaries, fetched);

    // This read brings in the coalition, on which the flags and titles below depend, so it has to
    // come first.
    ASSERT_TRUE(player.TryGetModel<PrimitiveModel>("CoalitionAndPlayerName"));
    EXPECT_TRUE(Flag(player, "IsCoalitionLeader") && Flag(player, "IsSectorGovernor"));
    for (auto key : {"ChatTitleFaction", "ChatTitleCoalition", "ChatTitleCustom", "CoalitionDisplayName"})
        EXPECT_EQ(Text(player, key), "<Aegis>") << key;
    // The names made from all parts still carry the leader's own name; only the titles checked
    // above are reduced to the coalition.
    EXPECT_EQ(Text(player, "CoalitionAndPlayerName"), "<Aegis> [Vanguard] Bo");
}

TEST_F(PlayerModels, TheLocalPlayerIsAtItsMostApplicationsUntilItsOwnDataSaysOtherwise) {
    const auto me = AddPlayer(m_me, Summary("Ada"));
    const auto proxy = m_shared->GetPlayerModelProxy("Me", m_me);
    auto& player = *proxy->ReferencedModel().CastTo<PlayerModel>();
    EXPECT_TRUE(Flag(player, "IsAtMaxAllianceApplications")) << "without its own data the player may not apply";

    me->AddData<PlayerInternalUpdateData>();
    // The new summary changes the entity and runs Update, after which the model reads the flag
    // from the player's own data. That data lists no applications, so the player is below the
    // limit.
    ChangeSummary(me, Summary("Ada"));
    EXPECT_FALSE(Flag(player, "IsAtMaxAllianceApplications")) << "no application is out";
}

// Fills the parts of a faction's configuration that its model shows: the appointment word, the
// sector governor's title and one portrait for each given name, in order. The texts are
// localization keys, and the vector is taken by value so that its strings can be moved out.
Ref<EntityTemplate> FactionTemplate(String appointed, String governor, std::vector<String> portraits) {
    auto data = Make<FactionConfigurationData>();
    data->LeaderAppointedString = std::move(appointed);
    auto title = Make<PlayerTitleData>();
    title->UIDisplayFields = Make<UIDisplayFieldsData>();
    title->UIDisplayFields->DisplayName = std::move(governor);
    data->Titles.Add(PlayerTitleType::SectorGovernor, title);
    for (auto& portrait : portraits) {
        auto fields = Make<UIDisplayFieldsData>();
        fields->DisplayName = std::move(portrait);
        data->ToastPortraits.push_back(fields);
    }
    auto faction = Make<EntityTemplate>("faction_test");
    faction->AddData(data);
    return faction;
}

TEST_F(PlayerModels,
       AFactionsModelTakesItsTitlesAndPortraitsFromItsConfigurationAndKeepsTheAppointmentWordItStartedWith) {
    auto config = Make<FactionConfig>(m_database, *m_services);
    config->Initialize(*FactionTemplate("txt_appointed", "txt_title_prefect", {"txt_adviser_a", "txt_adviser_b"}),
                       "None", "None");
    const auto model = config->Model();
    ASSERT_TRUE(model);
    // Looks up the portrait list on each call, so the same lambda can be used after each SetData
    // to see what the model shows then.
    auto names = [&] {
        std::vector<String> shown;
        const auto avatars = model->TryGetModel<ListModelCollection>("ToastAvatars");
        for (int i = 0; i < avatars->Count(); ++i)
            shown.push_back(avatars->Item(i).CastTo<UIDisplayDataModel>()->DisplayName());
        return shown;
    };
    EXPECT_EQ(Text(*model, "LeaderAppointedWord"), "txt_appointed");
    // The model holds the key, not the translated text, so it has to mark the string as still
    // needing localization.
    EXPECT_TRUE(model->TryGetModel<StringModel>("LeaderAppointedWord")->DoesStringRequireLocalization());
    EXPECT_EQ(Text(*model, "SectorGovernorTitle"), "txt_title_prefect");
    EXPECT_TRUE(model->TryGetModel<StringModel>("SectorGovernorTitle")->DoesStringRequireLocalization());
    EXPECT_EQ(names(), (std::vector<String>{"txt_adviser_a", "txt_adviser_b"}));

    auto other = Make<FactionConfig>(m_database, *m_services);
    other->Initialize(*FactionTemplate("txt_other_appointed", "txt_title_steward", {"txt_adviser_c"}), "None", "None");
    // Title and portraits follow the new configuration, and the two old portraits are replaced by
    // one, not added to. The appointment word is the exception: it stays "txt_appointed" although
    // the new configuration has another.
    model->SetData("None", other, true);
    EXPECT_EQ(Text(*model, "SectorGovernorTitle"), "txt_title_steward");
    EXPECT_EQ(names(), (std::vector<String>{"txt_adviser_c"}));
    EXPECT_EQ(Text(*model, "LeaderAppointedWord"), "txt_appointed");

    // This configuration was never given a template, so it has no titles and no portraits. The
    // model must clear what it showed before.
    model->SetData("None", Make<FactionConfig>(m_database, *m_services), true);
    EXPECT_EQ(Text(*model, "SectorGovernorTitle"), "") << "a configuration without the title";
    EXPECT_TRUE(names().empty());
}

TEST_F(PlayerModels, AnEntityWithoutSummaryIsAnError) {
    const auto proxy = m_shared->GetPlayerModelProxy("Stranger", EntityId("stranger"));
    const auto entity = Make<RuntimeEntity>(EntityId("stranger"));
    // Calls the handler directly with an entity that carries no data at all, so the exception
    // reaches the test without passing through the entity manager.
    EXPECT_THROW(proxy->ReferencedModel().CastTo<PlayerModel>()->WatchedEntityModified(entity), InvalidOperationError);
}

TEST_F(PlayerModels, NamesAreFormattedWithAllianceAndCoalition) {
    const auto& loc = *m_services->GetProvider<ILocalizationService>();
    struct Case {
        String Player, Alliance, Lead;
        bool AddAlliance;
        const char* PlayerName;
        const char* AllianceName;
    };
    // The flag affects only the player's name: in the third row "[Van]" is missing there but stays
    // in the alliance's name. An empty alliance or coalition drops out together with its brackets,
    // as the first and last rows show.
    for (const auto& c : std::vector<Case>{{"Ada", "", "", true, "Ada", ""},
                                           {"Ada", "Van", "", true, "[Van] Ada", "[Van]"},
                                           {"Ada", "Van", "", false, "Ada", "[Van]"},
                                           {"Ada", "Van", "Core", true, "<Core> [Van] Ada", "<Core> [Van]"},
                                           {"Ada", "", "Core", false, "<Core> Ada", "<Core>"}}) {
        EXPECT_EQ(PlayerModel::CreateCoalitionAndPlayerName(loc, c.Player, c.Alliance, c.Lead, c.AddAlliance),
                  c.PlayerName);
        EXPECT_EQ(PlayerModel::CreateCoalitionAndAllianceName(loc, c.Alliance, c.Lead), c.AllianceName);
    }
    EXPECT_EQ(PlayerModel::CreateAllianceAndPlayerName(loc, "Ada", ""), "Ada");
}

TEST_F(PlayerModels, PowerScoresAddUpByCategory) {
    PlayerPowerScoreModel power("PowerScore", *m_services);
    auto stat = [](PlayerPowerSpecializationType type, int64_t score) {
        auto data = Make<PlayerPowerSpecializationData>();
        data->Type = type;
        data->Score = score;
        return data;
    };
    using enum PlayerPowerSpecializationType;
    auto full = Make<PlayerPowerStatsData>();
    // The total is not the sum of the entries: 300 + 150 make 450, while the total is taken as
    // given, 500.
    full->PowerScore = 500;
    full->Stats = {stat(Buildings, 300), stat(Ships, 150)};
    power.UpdatePowerModels(full);
    // A full list sets the scores and does not add to them, so applying it twice leaves two
    // entries with the same values.
    power.UpdatePowerModels(full);
    EXPECT_EQ(power.ScoreEntries()->Count(), 2);
    auto increments = Make<PlayerPowerStatsUpdateData>();
    // Increments are added to the entries and to the total: Ships go from 150 to 170, Mods start
    // at 5, and the total becomes 500 + 20 + 5 = 525.
    increments->PowerStats = {stat(Ships, 20), stat(Mods, 5)};
    power.UpdatePowerModels(increments);
    // A null update is accepted and changes nothing.
    power.UpdatePowerModels(Ref<PlayerPowerStatsUpdateData>());

    EXPECT_EQ(power.TotalPower(), 525);
    EXPECT_EQ(power.ScoreEntries()->Count(), 3);
    EXPECT_EQ(power.Entry(Ships)->Score(), 170);
    // New entries go to the end, so Mods come third, after Buildings and Ships.
    EXPECT_EQ(power.ScoreEntries()->Item(2)->Name(), "Mods");

    // Two increases of one specialization both count, the first of them making its entry; a full list that leaves a
    // specialization out leaves its score and still sets the total.
    increments->PowerStats = {stat(Research, 7), stat(Research, 3), stat(Ships, 1), stat(Ships, 2)};
    power.UpdatePowerModels(increments);
    EXPECT_EQ(power.Entry(Research)->Score(), 10);
    EXPECT_EQ(power.Entry(Ships)->Score(), 173);
    EXPECT_EQ(power.TotalPower(), 538);
    full->PowerScore = 900;
    // Ships are missing from this list and keep their 173. The total is again taken from
    // PowerScore, 900, although the entries add up to 700 + 173 + 5 + 10 = 888.
    full->Stats = {stat(Buildings, 700)};
    power.UpdatePowerModels(full);
    EXPECT_EQ(power.Entry(Buildings)->Score(), 700);
    EXPECT_EQ(power.Entry(Ships)->Score(), 173);
    EXPECT_EQ(power.TotalPower(), 900);
    power.Clear();
    EXPECT_EQ(power.TotalPower(), 0);
    EXPECT_EQ(power.ScoreEntries()->Count(), 0);
}

TEST_F(PlayerModels, ResourcesMakeOneItemModelPerNameForThePlayersInventory) {
    const auto player = AddPlayer(m_me, Summary("Ada"));
    PlayerResourcesModel resources("Resources", m_me, *m_services);
    // Item models are made on request, and this one needs the player's inventory id. Without it
    // the request gives nothing, and a later request has to succeed once the id is there.
    EXPECT_FALSE(resources.TryGetModel<ItemModel>("credits"));  // no inventory yet

    // No Update follows, so the model has to read the inventory id from the entity at the moment
    // it is asked.
    player->AddData<PlayerInternalUpdateData>()->Inventory = RuntimeEntityRef(EntityId("bag"));
    const auto credits = resources.TryGetModel<ItemModel>("credits");
    ASSERT_TRUE(credits);
    EXPECT_EQ(credits->InventoryId(), EntityId("bag"));
    // The second request returns the same model, so the count below stays at one.
    EXPECT_EQ(resources.TryGetModel<ItemModel>("credits"), credits);
    EXPECT_EQ(resources.Count(), 1);

    AddPlayer(EntityId("other"), Summary("Bo"))->AddData<PlayerInternalUpdateData>()->Inventory =
        RuntimeEntityRef(EntityId("chest"));
    // The item models belong to the former player's inventory, so changing the player disposes
    // them and empties the collection. The reference in credits keeps the object alive, which is
    // why its state can still be read afterwards.
    resources.SetPlayerId(EntityId("other"));
    EXPECT_TRUE(credits->IsDisposed());
    EXPECT_EQ(resources.Count(), 0);
    EXPECT_EQ(resources.TryGetModel<ItemModel>("credits")->InventoryId(), EntityId("chest")) << "the new player's";
}

TEST_F(PlayerModels, BuffsFollowThePlayerOnceBoundById) {
    PlayerBuffModel byId(*m_services, "Buffs");
    // Setting the id on this model does not make it follow the entity: after the updates below it
    // still has no entity and no buffs. The shared model, obtained for the same id, does follow
    // it.
    byId.SetPlayerId(m_me);
    const auto shared = m_shared->GetEntityModelProxy<PlayerBuffModel>("PlayerBuffs", m_me);
    auto buffs = Make<PlayerBuffsData>();
    buffs->Buffs = {Make<BuffStatusData>()};
    AddPlayer(m_me, Summary("Ada"))->AddData(buffs);
    // AddPlayer has already run Update, and the buffs were added after that, so a second one is
    // needed to report them.
    Entities()->Update();
    EXPECT_TRUE(byId.EntityRef().IsEmpty());
    EXPECT_TRUE(byId.BuffSet()->Buffs().empty());
    EXPECT_EQ(shared->ReferencedModel().CastTo<PlayerBuffModel>()->BuffSet()->Buffs().size(), 1u);
    // This model is a local object outside the shared cache, so the test disposes it itself.
    byId.Dispose();

    // Given a player's summary, the model follows that player even before the player's entity is there.
    PlayerBuffModel bySummary(*m_services, "Buffs");
    // The summary may be null; the id is enough for the model to start watching, and the entity
    // created afterwards brings in its two buffs.
    bySummary.SetPlayerSummaryData(EntityId("later"), nullptr);
    auto laterBuffs = Make<PlayerBuffsData>();
    laterBuffs->Buffs = {Make<BuffStatusData>(), Make<BuffStatusData>()};
    AddPlayer(EntityId("later"), Summary("Bo"))->AddData(laterBuffs);
    Entities()->Update();
    EXPECT_EQ(bySummary.PlayerId(), EntityId("later"));
    EXPECT_EQ(bySummary.BuffSet()->Buffs().size(), 2u);
    bySummary.Dispose();
}

TEST_F(PlayerModels, TheDefaultProviderPublishesTheLocalPlayerAndLetsGoOfIt) {
    AddPlayer(m_me, Summary("Ada"));
    {
        // The block ends the provider's life before the clean-up, so nothing in the test still
        // holds its models.
        const auto provider = Make<DefaultUIDataProvider>();
        provider->Initialize(*m_services);
        EXPECT_EQ(Text(*provider->TryGetModel<PlayerModel>("LocalPlayer"), "Name"), "Ada");
        EXPECT_EQ(provider->TryGetModel<PlayerBuffModel>("PlayerBuffs")->PlayerId(), m_me);
        // One entry for the local player and one for its buffs; both must be gone after the
        // clean-up.
        EXPECT_EQ(m_shared->NumCachedEntries(), 2);
        provider->Dispose();
    }
    m_shared->CleanUpUnreferencedModels(m_shared->GetFrameCount() + 1801);
    EXPECT_EQ(m_shared->NumCachedEntries(), 0);
    EXPECT_FALSE(Entities()->IsWatched(m_me));

    // Before the local player is known, it shows nobody.
    m_services->GetProvider<ILocalPlayerService>()->SetLocalPlayerId(EntityId::Empty);
    const auto provider = Make<DefaultUIDataProvider>();
    provider->Initialize(*m_services);
    // With an empty local id the provider still publishes a model, the shared empty player, so
    // whoever reads "LocalPlayer" does not have to deal with null.
    EXPECT_TRUE(provider->TryGetModel<PlayerModel>("LocalPlayer")->IsEmptyModel());
    EXPECT_EQ(provider->TryGetModel<PlayerModel>("LocalPlayer")->Name(), "Shared_EmptyPlayerModel");
    provider->Dispose();
}

TEST_F(PlayerModels, EverySharedModelClassHasItsFactory) {
    const EntityId id("thing");
    for (const char* modelClass :
         {"FleetModel", "FleetGroupModel", "CommanderModel", "SectorModel", "RallyModel", "PlayerBuffModel",
          "SpaceNodeModel", "PlanetSpaceNodeModel", "AsteroidSpaceNodeModel", "ConflictSpaceNodeModel"}) {
        const auto proxy = m_shared->GetEntityModelProxy(modelClass, id, ProxyModel::Create("Shown"));
        // Bound to a reference because typeid on a polymorphic object gives its actual class, here
        // the one that the factory made. The reference is not used after the proxy is pointed
        // elsewhere below.
        const ModelBase& model = *proxy->ReferencedModel();
        EXPECT_EQ(TypeName(typeid(model)), modelClass);
        if (String(modelClass) != "PlayerBuffModel" && String(modelClass) != "AsteroidSpaceNodeModel" &&
            String(modelClass) != "ConflictSpaceNodeModel") {
            // Points the same proxy at the empty id, which must give the class's shared empty
            // model, for example "Shared_EmptyFleetModel". The three classes excluded above are
            // checked only for their factory.
            m_shared->GetEntityModelProxy(modelClass, EntityId::Empty, proxy);
            EXPECT_EQ(proxy->ReferencedModel()->Name(), fmt::format("Shared_Empty{}", modelClass));
        }
        proxy->Dispose();
    }
    const auto byName = m_shared->GetAllianceModelProxy("Alliance", EntityId("ally"), "Vanguard");
    EXPECT_EQ(byName->ReferencedModel().CastTo<AllianceModel>()->AllianceName(), "Vanguard");
    // The first request knew only an id and a name, this one brings a full summary. Both must lead
    // to one model, since the cache goes by the alliance's id and not by the form of the request.
    const auto bySummary = m_shared->GetAllianceModelProxy("Same", Alliance("ally", "Vanguard", "me"));
    EXPECT_EQ(bySummary->ReferencedModel(), byName->ReferencedModel());
    EXPECT_TRUE(
        m_shared->GetEmptyAllianceModelProxy("None")->ReferencedModel().CastTo<AllianceModel>()->IsEmptyModel());
}

TEST_F(PlayerModels, ARemoteProviderClosedWithItsRequestOutIsSafe) {
    // No entity exists under this id, so the provider's player model has to ask for a remote
    // summary and stays loading.
    m_services->GetProvider<ILocalPlayerService>()->SetLocalPlayerId(EntityId("remote"));
    {
        const auto provider = Make<DefaultUIDataProvider>();
        provider->Initialize(*m_services);
        EXPECT_TRUE(provider->TryGetModel<PlayerModel>("LocalPlayer")->IsLoading());
        provider->Dispose();
    }
    // Disposing the provider does not withdraw the request; its callback outlives the provider
    // and, after the clean-up, the model too.
    ASSERT_EQ(m_remote->Pending.size(), 1u);
    m_shared->CleanUpUnreferencedModels(m_shared->GetFrameCount() + 1801);
    EXPECT_EQ(m_shared->NumCachedEntries(), 0);
    m_remote->AnswerAll(Summary("Late"));
    // The late answer must not create the model again, so the cache has to be as empty after it as
    // before.
    EXPECT_EQ(m_shared->NumCachedEntries(), 0);

    EXPECT_FALSE(Entities()->IsWatched(EntityId("remote")));
    EXPECT_TRUE(m_log.Errors().empty());
}

}  // namespace
}  // namespace Brask
