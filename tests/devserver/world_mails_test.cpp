#include <gtest/gtest.h>

#include "components/definitions/objectives.h"
#include "components/messages/fleets.h"
#include "components/messages/jobs.h"
#include "components/messages/player_base.h"
#include "devserver/game/base_orders.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/debug_orders.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/task_orders.h"
#include "devserver/game/world_mails.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

#include "devserver/player_fixture.h"

namespace Brask::DevServer {
namespace {

/// The mail that the world's events leave the player, "Kestrel".
class WorldMailsTest : public DevServerPlayerTest {
protected:
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        m_game->Live().HoldClock();
        m_player = m_game->Live().FindPlayer(Me());
    }
    std::string Me() const { return m_session->PlayerId.Str(); }
    /// The player's mails of that type, oldest first.
    std::vector<Mail> MailsOf(const char* type) {
        std::vector<Mail> found;
        for (const Mail& mail : m_game->Mail().Of(Me())) {
            if (mail.Type == type) found.push_back(mail);
        }
        return found;
    }
    void StepFor(std::chrono::milliseconds time) {
        m_game->Live().AdvanceClock(time);
        m_game->Step();
    }

    Ref<FTUEPlayerContent> m_player;
};

// A building's level is reported once as it is reached, whether it was bought at once or its time ran out.
TEST_F(WorldMailsTest, ABuildingsNewLevelIsReportedOnceAtOnceOrWhenItsTimeIsUp) {
    DebugOrders(m_game->Live(), Me()).GrantItem("crystals", 5000);
    DebugOrders(m_game->Live(), Me()).GrantItem("credits", 5000);
    DebugOrders(m_game->Live(), Me()).GrantItem("ferralloy", 5000);
    Ref<FTUEBuilding> headquarters;
    for (const auto& building : m_player->Buildings) {
        if (building->IsHeadquarters) headquarters = building;
    }
    ASSERT_TRUE(headquarters);
    const int32_t level = headquarters->Level;
    auto upgrade = Make<UpgradeBuildingRequestData>();
    upgrade->BuildingId = RuntimeEntityRef(EntityId(headquarters->Id));
    upgrade->Instant = true;
    BaseOrders(m_game->Live(), Me()).Upgrade(*upgrade);
    auto mails = MailsOf(WorldMails::BuildingMailType);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].Content["BuildingMail"]["name"], headquarters->Template.Str());
    EXPECT_EQ(mails[0].Content["BuildingMail"]["level"], level + 1);

    // The shipyard's next level takes its time, and is reported when it is over.
    const auto shipyard = m_player->Buildings.at(1);
    upgrade->BuildingId = RuntimeEntityRef(EntityId(shipyard->Id));
    upgrade->Instant = false;
    BaseOrders(m_game->Live(), Me()).Upgrade(*upgrade);
    m_game->Step();
    EXPECT_EQ(MailsOf(WorldMails::BuildingMailType).size(), 1u) << "not while it upgrades";
    for (int hour = 0; hour < 48 && shipyard->PointProgress; ++hour) StepFor(std::chrono::hours(1));
    mails = MailsOf(WorldMails::BuildingMailType);
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1].Content["BuildingMail"]["name"], shipyard->Template.Str());
    EXPECT_EQ(mails[1].Content["BuildingMail"]["level"], shipyard->Level);
    StepFor(std::chrono::hours(1));
    EXPECT_EQ(MailsOf(WorldMails::BuildingMailType).size(), 2u);
}

// An operation is reported once as it finishes, by its time or by a rush, naming the operation.
TEST_F(WorldMailsTest, AnOperationIsReportedOnceWhenItFinishesByItsTimeOrARush) {
    m_game->Step();
    StartOperationRequestData start;
    start.OperationId = String(Me() + "_operation_0");
    TaskOrders(m_game->Live(), Me()).StartOperation(start);
    m_game->Step();
    EXPECT_TRUE(MailsOf(WorldMails::OperationMailType).empty()) << "not while it runs";
    for (int hour = 0; hour < 48 && MailsOf(WorldMails::OperationMailType).empty(); ++hour)
        StepFor(std::chrono::hours(1));
    auto mails = MailsOf(WorldMails::OperationMailType);
    ASSERT_EQ(mails.size(), 1u);
    const std::string operation = mails[0].Content["OperationMail"]["name"];
    const auto definition = TemplatesOf(m_game->Live().Services()).FindData<OperationDefinitionData>(String(operation));
    ASSERT_TRUE(definition) << operation;
    EXPECT_EQ(definition->Faction, "Dominion");
    StepFor(std::chrono::hours(1));
    EXPECT_EQ(MailsOf(WorldMails::OperationMailType).size(), 1u);

    // Collected, it is offered again; started and rushed, it is reported again.
    CompleteOperationRequestData complete;
    complete.OperationId = start.OperationId;
    TaskOrders(m_game->Live(), Me()).CompleteOperation(complete);
    DebugOrders(m_game->Live(), Me()).GrantItem("crystals", 5000);
    for (int id = 1; id < 20; ++id) {
        start.OperationId = String(fmt::format("{}_operation_{}", Me(), id));
        try {
            TaskOrders(m_game->Live(), Me()).StartOperation(start);
            break;
        } catch (const RefusedOrder&) {
        }
    }
    RushOperationRequestData rush;
    rush.OperationId = start.OperationId;
    TaskOrders(m_game->Live(), Me()).RushOperation(rush);
    EXPECT_EQ(MailsOf(WorldMails::OperationMailType).size(), 2u);
}

// The other faction's taking the planet of the player's base moves the base off it, and the player hears from where
// to where; the player's own faction taking it moves nothing.
TEST_F(WorldMailsTest, ABaseOnAPlanetThatTheOtherFactionTakesMovesOffItAndThePlayerHearsWhere) {
    auto& world = m_game->Live();
    const auto from = m_player->HomeSpaceNode;
    const auto sector = from->Sector();
    world.AddPlayer("ally", "Dominion", "Ally", "");
    world.AddPlayer("raider", "Insurgency", "Raider", "");
    ConflictOrders conflicts(world);
    conflicts.Start(sector->Id.Str(), "conflict_aurelon");
    conflicts.Occupy("ally", sector->Id.Str(), from->Template.Str(), 10);
    EXPECT_EQ(m_player->HomeSpaceNode, from);
    EXPECT_TRUE(MailsOf(WorldMails::RelocationMailType).empty());

    conflicts.Occupy("raider", sector->Id.Str(), from->Template.Str(), 10);
    const auto to = m_player->HomeSpaceNode;
    ASSERT_NE(to, from);
    EXPECT_TRUE(to->IsPlanet);
    EXPECT_EQ(to->Sector()->Faction, "Dominion");
    const auto mails = MailsOf(WorldMails::RelocationMailType);
    ASSERT_EQ(mails.size(), 1u);
    const Json& moved = mails[0].Content["ForcedToRelocateMail"];
    EXPECT_EQ(moved["from_space_node_template"], from->Template.Str());
    EXPECT_EQ(moved["from_sector_template"], sector->Template.Str());
    EXPECT_EQ(moved["to_space_node_template"], to->Template.Str());
    EXPECT_EQ(moved["to_sector_template"], to->Sector()->Template.Str());
    EXPECT_TRUE(world.FindPlayer("raider")->HomeSpaceNode != from) << "the raider's own base stays where it was";
}

// A base moved off a taken planet goes where the faction's new players settle while that sector is at peace, and
// otherwise to the first planet of the faction in a sector at peace. The frontier sector of Velmora is made the
// Dominion's for it.
TEST_F(WorldMailsTest, ABaseMovedOffATakenPlanetGoesToTheSettlersPlanetOnlyWhileItsSectorIsAtPeace) {
    auto& world = m_game->Live();
    world.AddPlayer("raider", "Insurgency", "Raider", "");
    const auto aurelon = world.Galaxy()->GetSectorByTemplate("sec_aurelon");
    const auto velmora = world.Galaxy()->GetSectorByTemplate("sec_velmora");
    velmora->Faction = "Dominion";
    const struct {
        const char* Name;
        Ref<FTUESectorContent> Sector;  // in conflict, where the base stands
        const char* Planet;             // the base's planet, which the raider takes
        const char* To;
    } cases[] = {
        {"the settlers' sector at peace", velmora, "pln_ossel", "pln_castellan"},
        {"the settlers' sector in conflict", aurelon, "pln_drossmere", "pln_velmora"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        m_player->Relocate(each.Sector->GetSpaceNodeByTemplate(each.Planet));
        ConflictOrders conflicts(world);
        conflicts.Start(each.Sector->Id.Str(), "conflict_aurelon");
        conflicts.Occupy("raider", each.Sector->Id.Str(), each.Planet, 10);
        EXPECT_EQ(m_player->HomeSpaceNode->Template, each.To);
        const auto mails = MailsOf(WorldMails::RelocationMailType);
        ASSERT_FALSE(mails.empty());
        EXPECT_EQ(mails.back().Content["ForcedToRelocateMail"]["to_space_node_template"], each.To);
        conflicts.End(each.Sector->Id.Str());
    }
}

// A fleet that stops mining reports what it mined, with its hold and its commander; one that mined nothing, none.
TEST_F(WorldMailsTest, AFleetThatStopsMiningReportsItsHaulItsHoldAndItsCommander) {
    auto& world = m_game->Live();
    const auto asteroid = m_player->HomeSpaceNode->Sector()->SpaceNodes.back();
    FleetCreateParamsData params;
    params.CommanderId = RuntimeEntityRef(EntityId(m_player->Commanders.front()->Id));
    params.Units.Set("ship_dominion_starfighter", 2);
    const int64_t xpBefore = m_player->Commanders.front()->Xp;
    const auto launched = FleetOrders(world, Me()).Launch(asteroid->Id.Str(), params);
    const auto fleet = world.Galaxy()->GetFleet(launched->FleetId.ToString());
    ASSERT_TRUE(fleet);
    for (int step = 0; step < 360 && fleet->Activity != FleetActivity::Mining; ++step)
        StepFor(std::chrono::seconds(10));
    ASSERT_EQ(fleet->Activity, FleetActivity::Mining);
    const String resource = fleet->Mining->ResourceType;
    StepFor(std::chrono::minutes(10));
    EXPECT_TRUE(MailsOf(WorldMails::MiningMailType).empty()) << "not while it mines";
    FleetOrders(world, Me()).Recall(fleet->Id.Str());
    const auto mails = MailsOf(WorldMails::MiningMailType);
    ASSERT_EQ(mails.size(), 1u);
    const Json& content = mails[0].Content;
    EXPECT_EQ(content["MiningMail"]["resource_type"], resource.Str());
    EXPECT_EQ(content["MiningMail"]["amount_mined"], fleet->Cargo->GetCurrentAmount());
    EXPECT_GT(content["MiningMail"]["amount_mined"].get<int64_t>(), 0);
    EXPECT_EQ(content["MiningMail"]["xp_gained"], m_player->Commanders.front()->Xp - xpBefore)
        << "the experience that its mining paid the commander";
    EXPECT_GT(content["MiningMail"]["xp_gained"].get<int64_t>(), 0);
    EXPECT_EQ(content["FleetMail"]["cargo_capacity"], fleet->Cargo->Capacity);
    EXPECT_EQ(content["FleetMail"]["stacks"].size(), fleet->Units.size());
    EXPECT_EQ(content["CommanderMail"]["commander_properties"]["name"], m_player->Commanders.front()->Name.Str());
    EXPECT_EQ(content["SpaceNodeMail"]["space_node_template"], asteroid->Template.Str());
}

}  // namespace
}  // namespace Brask::DevServer
