#include "devserver/game/relocation_orders.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/player_fixture.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

/// "Kestrel" of Dominion, at home on the capital sector's second planet, with one relocation item.
class RelocationOrdersTest : public DevServerPlayerTest {
protected:
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        m_game->Live().HoldClock();
        // The player's first order makes its content.
        Order("/player/removeRemoteDeployment");
    }
    const std::string& Me() const { return m_session->PlayerId.Str(); }
    Ref<FTUEPlayerContent> Content() { return m_game->Live().FindPlayer(Me()); }
    String Home() { return Content()->HomeSpaceNodeId; }
    /// Uses one item on a node; the answer's outcome and message, or the status of a refused request.
    std::pair<std::string, std::string> Use(const char* item, const std::string& nodeId) {
        const Json body{
            {"Consumable", item}, {"TargetEntityType", "SpaceNode"}, {"Quantity", 1}, {"TargetEntityId", nodeId}};
        const Response answer = Order("/player/useConsumable", body.dump());
        if (answer.Status != 200) return {std::to_string(answer.Status), ""};
        const Json result = ParseJson(answer.Body);
        const auto message = result.find("Message");
        return {result.at("UseConsumableOutcome").get<std::string>(),
                message != result.end() && message->is_string() ? message->get<std::string>() : ""};
    }
    /// The answer to a use that the rules refused, with the text that says why.
    static std::pair<std::string, std::string> Refused(const char* message) { return {"RequirementsNotMet", message}; }
    std::string NodeOf(const char* nodeTemplate) {
        return m_game->Live().Galaxy()->GetSpaceNodeByTemplate(nodeTemplate)->Id.Str();
    }
    void Grant(const char* item, int count) {
        MessageBuffers bytes;
        MessageTypeList types;
        Content()->Inventory->AddItem(item, count, bytes, types);
    }
};

TEST_F(RelocationOrdersTest, TheBaseMovesOnlyWithinItsFactionOutsideConflictsAndOnceACooldown) {
    const std::string home = Home().Str(), capital = NodeOf("pln_aurelon_prime");
    ASSERT_EQ(Count("con_relocate_base"), 1);
    Grant("con_relocate_base", 3);
    ConflictOrders conflicts(m_game->Live());
    conflicts.Start("sec_velmora", "conflict_velmora");

    struct Case {
        std::string node;
        const char* message;
    };
    for (const Case& refused : {Case{home, "txt_relocation_refused_same_planet"},
                                Case{NodeOf("pln_velmora"), "txt_relocation_refused_faction"},
                                Case{NodeOf("pln_tarnhollow"), "txt_relocation_refused_faction"}}) {
        EXPECT_EQ(Use("con_relocate_base", refused.node), Refused(refused.message)) << refused.node;
    }
    EXPECT_EQ(Use("con_relocate_base", "no_such_node").first, "RequirementsNotMet") << "answered with its reason";
    EXPECT_EQ(Count("con_relocate_base"), 4) << "refusals spend nothing";

    EXPECT_EQ(Use("con_relocate_base", capital).first, "Success");
    EXPECT_EQ(Home(), capital);
    EXPECT_EQ(Count("con_relocate_base"), 3);
    // Back again at once: the cooldown refuses, and it survives a restart.
    Restart();
    EXPECT_EQ(Use("con_relocate_base", home), Refused("txt_relocation_refused_cooldown"));
    m_game->Live().AdvanceClock(std::chrono::milliseconds(RelocationOrders::RelocateCooldownMillis));
    EXPECT_EQ(Use("con_relocate_base", home).first, "Success");
    EXPECT_EQ(Home(), home);
}

TEST_F(RelocationOrdersTest, ARemoteDeploymentGoesIntoAConflictAndIsWithdrawnOnce) {
    Grant("con_remote_deployment", 3);
    const std::string frontier = NodeOf("pln_velmora");
    EXPECT_EQ(Use("con_remote_deployment", frontier), Refused("txt_remote_deployment_refused_no_conflict"));
    ConflictOrders(m_game->Live()).Start("sec_velmora", "conflict_velmora");
    EXPECT_EQ(Use("con_remote_deployment", frontier).first, "Success");
    EXPECT_EQ(Use("con_remote_deployment", frontier), Refused("txt_remote_deployment_refused_already_there"));
    EXPECT_EQ(Count("con_remote_deployment"), 2);

    // The player's view starts with the deployment, also after a restart, and loses it once withdrawn.
    Restart();
    const auto snapshot = RelocationOrders::Snapshot(m_game->Live(), Me(), "/brask/player/" + Me());
    EXPECT_NE(std::string(snapshot.begin(), snapshot.end()).find(frontier), std::string::npos);
    EXPECT_EQ(Order("/player/removeRemoteDeployment").Status, 200);
    EXPECT_EQ(Order("/player/removeRemoteDeployment").Status, 400) << "nothing left to withdraw";
    const auto after = RelocationOrders::Snapshot(m_game->Live(), Me(), "/brask/player/" + Me());
    EXPECT_EQ(std::string(after.begin(), after.end()).find(frontier), std::string::npos);
}

// While the player's own sector is in conflict, no base moves into it, and a remote deployment into the conflict
// does not land on the player's own home: each is refused with the text that says why, and spends nothing.
TEST_F(RelocationOrdersTest, AConflictInTheHomeSectorRefusesAMoveThereAndADeploymentHome) {
    Grant("con_remote_deployment", 1);
    ConflictOrders(m_game->Live()).Start("sec_aurelon", "conflict_aurelon");
    const std::string home = Home().Str();
    const auto relocations = Count("con_relocate_base"), deployments = Count("con_remote_deployment");
    EXPECT_EQ(Use("con_relocate_base", NodeOf("pln_aurelon_prime")), Refused("txt_relocation_refused_conflict"));
    EXPECT_EQ(Use("con_remote_deployment", home), Refused("txt_remote_deployment_refused_home"));
    EXPECT_EQ(Home(), home);
    EXPECT_EQ(Count("con_relocate_base"), relocations);
    EXPECT_EQ(Count("con_remote_deployment"), deployments);
}

TEST_F(RelocationOrdersTest, AFactionSwitchNeedsNoAllianceNoFleetOutAndTheCooldownOver) {
    const Player me{.Id = Me(), .Faction = "Dominion"};
    const auto send = [&](const std::string& faction) {
        return m_game->OnSend(me, {"SEND", {{"destination", "/brask/player/switchFaction/" + faction}}, ""});
    };
    EXPECT_TRUE(send("Dominion")) << "already there";
    EXPECT_TRUE(send("Nobody"));

    // In an alliance: refused, until the player leaves it.
    auto create = Make<CreateAllianceRequestData>();
    create->DisplayName = "KEST";
    create->Description = "Ours";
    ASSERT_EQ(m_game->AlliancesOf(Me()).Create(*create)->AllianceCreationOutcome,
              AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
    EXPECT_TRUE(send("Insurgency"));
    m_game->AlliancesOf(Me()).Disband();

    // A fleet out in space: refused.
    auto fleet = Make<FTUEFleet>();
    fleet->Id = "out";
    fleet->OwnerId = Me();
    m_game->Live().Galaxy()->AddFleet(fleet);
    EXPECT_TRUE(send("Insurgency"));
    m_game->Live().Galaxy()->RemoveFleet(fleet);
    EXPECT_EQ(Content()->Faction, "Dominion");

    EXPECT_EQ(send("Insurgency"), std::nullopt);
    EXPECT_EQ(Content()->Faction, "Insurgency");
    EXPECT_EQ(Home(), m_game->Live().StartingHome("Insurgency")->Id);
    EXPECT_EQ(m_game->Accounts().Find(Me())->Faction, "Insurgency") << "the next session opens in the new faction";
    EXPECT_TRUE(send("Dominion")) << "a second switch waits for the cooldown";
}

}  // namespace
}  // namespace Brask::DevServer
