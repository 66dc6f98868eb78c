/*
 * Sends debug requests straight to the dev server's route table as the player Kestrel and checks
 * the status of the answer, the state of the live game objects afterwards and, for many
 * operations, the entity pushed to a subscribed client. The fixture switches the debug operations
 * on and opens the push client before a test body runs. A request has changed the world by the
 * time its answer returns, whereas pushes are awaited by pumping. Operations that only set
 * something going, such as a battle, are followed by steps of the game loop. The later tests cover
 * refusals: bad arguments, a foreign player, an unknown operation, no session and the switch
 * turned off.
 */
#include "devserver/game/debug_orders.h"

#include "components/definitions.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/relocation_orders.h"
#include "devserver/player_fixture.h"
#include "devserver/push_client.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

/// Kestrel of the dev server, with the push connection of a client in the game, on a server that serves the debug
/// operations unless a test turns them off.
class DebugOrdersTest : public DevServerPlayerTest {
protected:
    // The base fixture has to run first: the game, the server and the session used below come from
    // it.
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        // While this is false every debug request is answered with 403, so it is set before a test
        // sends one.
        m_game->ServesDebugOperations = true;
        m_client.emplace(*m_server, m_session->Id);
        // The first argument is the key under which the client files what arrives on this view;
        // PushedTo and the operation table look messages up by it.
        m_client->Subscribe("me", "/brask/player/" + m_session->PlayerId.Str());
    }
    Response Put(std::string target) { return Ask("PUT", std::move(target)); }
    // Sends the session id as authorization and an empty body. Tests that need a body, another
    // player or no session build their request by hand instead.
    Response Ask(std::string method, std::string target) {
        return m_server->Routes().Answer(
            {std::move(method), std::move(target), {{"Authorization", m_session->Id.Str()}}, "", {}});
    }
    /// Whether a push on the player's view names the entity, once what was pushed so far is read.
    bool PushedTo(const String& entityId) {
        // Messages pile up in Received, so an older push of the same entity satisfies this too. A
        // caller that wants to prove a new push clears the list before its request.
        return PumpUntil([&] {
            return std::ranges::any_of(m_client->Received["me"],
                                       [&](const auto& message) { return message->EntityUpdates.Contains(entityId); });
        });
    }
    // Dereferences the stack unchecked, so the item must have one. The case that takes the last
    // crystals therefore also relies on the stack staying in the inventory with a count of zero.
    String StackId(const char* item) { return Me()->Inventory->GetItemStack(item)->Id; }
    // Looks the player up anew on each call, so the lambdas that call it after a request read the
    // state of that moment.
    Ref<FTUEPlayerContent> Me() { return m_game->Live().FindPlayer(m_session->PlayerId.Str()); }
    // A building holds only its template, so the type is found through the template's definition.
    // Returns the first match, or null when the base has none; a caller that dereferences the
    // result must know that the building stands.
    Ref<FTUEBuilding> BuildingOfType(BuildingType type) {
        const auto& templates = TemplatesOf(m_game->Live().Services());
        for (const auto& building : Me()->Buildings) {
            // A template without building data is passed over rather than failing the search.
            const auto definition = templates.FindData<BuildingDefinitionData>(building->Template);
            if (definition && definition->BuildingType == type) return building;
        }
        return nullptr;
    }
    /// The faction that a node or sector does not belong to now.
    static String Other(const String& faction) { return faction == "Dominion" ? "Insurgency" : "Dominion"; }
    // The sector that these tests use as foreign ground. It is also the one in which
    // ConflictOrders starts a conflict, so its contribution requests succeed or fail by whether
    // the test has started one.
    Ref<FTUESectorContent> Frontier() { return m_game->Live().Galaxy()->GetSectorByTemplate("sec_aurelon"); }

    // Optional because it needs the running server and the session id, which exist only once the
    // base SetUp is through.
    std::optional<PushClient> m_client;
};

TEST_F(DebugOrdersTest, ItemGrantsAndRemovalsChangeTheInventoryAndArePushedAsTheStack) {
    struct Case {
        const char* Target;
        const char* Item;
        int64_t Count;
    };
    // The cases build on one another and must keep their order. Crystals start at 250: granting
    // 750 makes 1000, removing 400 leaves 600, and removing 5000 takes those 600 and stops at 0.
    for (const Case& each : {
             Case{"/debug/item/con_rush_1m/grant/5", "con_rush_1m", 5},  // a new stack
             Case{"/debug/item/crystals/grant/750", "crystals", 1000},
             Case{"/debug/item/crystals/remove/400", "crystals", 600},
             Case{"/debug/item/crystals/remove/5000", "crystals", 0},  // takes what there is
         }) {
        // Three cases touch the same crystals stack, so without this the push of one case would
        // pass for that of the next.
        m_client->Received["me"].clear();
        const Response answer = Put(each.Target);
        ASSERT_EQ(answer.Status, 200) << each.Target << ": " << answer.Body;
        EXPECT_EQ(Count(each.Item), each.Count) << each.Target;
        EXPECT_TRUE(PushedTo(StackId(each.Item))) << each.Target;
    }
    // A known item that the player does not hold answers 200, whereas an unknown item name is
    // refused with 400.
    EXPECT_EQ(Put("/debug/item/con_rush_1h/remove/1").Status, 200) << "removing what is not held changes nothing";
    EXPECT_EQ(Count("con_rush_1h"), 0);
}

/// One debug operation of the table: what it asks, what it changed, and which entity it pushed on which view.
struct OperationCase {
    const char* Name;
    // A function, so that the address is built just before its request, from what the earlier
    // cases left behind.
    std::function<std::string()> Target;
    std::function<bool()> Changed;
    // Called after the request, because the entity may not exist before it: the filled base's last
    // building is one example. Left empty, it skips the push check.
    std::function<String()> Pushed;
    // Must be one of the names given to Subscribe, as the messages are looked up by it.
    const char* View = "me";
};

// The table runs in order against one world, so a case starts from what those before it changed.
// What has to be compared with the earlier state, such as skill points, standing and factions, is
// read before the first request.
TEST_F(DebugOrdersTest, EachOperationChangesThePlayersWorldAndPushesWhatChanged) {
    const std::string me = m_session->PlayerId.Str();
    const auto home = Me()->HomeSpaceNode;
    const auto frontier = Frontier();
    m_client->Subscribe("home sector", "/brask/sector/" + home->Sector()->Id.Str());
    m_client->Subscribe("frontier", "/brask/sector/" + frontier->Id.Str());
    const auto planet = frontier->SpaceNodes.at(0);
    const auto commander = Me()->Commanders.at(0);
    const int32_t points = commander->AvailableSkillPoints;
    // Needed before standing is first called, since that dereferences the current phase's summary,
    // and before the contribution request, which is refused while no conflict runs.
    ConflictOrders(m_game->Live()).Start("sec_aurelon", "conflict_aurelon");
    // Reads the Dominion's points in the conflict. They are kept in different places by role:
    // among the faction scores, with 0 if absent, when the Dominion defends, and in the attacker's
    // score when it does not.
    const auto standing = [&] {
        const auto& summary = *frontier->Conflict->CurrentConflictPhaseSummary;
        return frontier->Conflict->Defender == "Dominion" ? summary.FactionScores.GetOrDefault("Dominion", 0)
                                                          : summary.AttackerScore->AsLong();
    };
    const int64_t standingBefore = standing();
    // Fixed before the requests, because Other follows the current owner. For a Dominion planet
    // the target is Insurgency; asked again after the change, Other would answer Dominion and the
    // check would fail.
    const String planetTo = Other(planet->Faction), sectorTo = Other(frontier->Faction);

    const std::vector<OperationCase> cases = {
        {"the base is filled, every slot opened", [] { return "/debug/base/fill"; },
         [&] {
             // Both halves count: a slot that is unlocked but empty, or occupied but still locked,
             // means the base is not filled.
             return std::ranges::all_of(Me()->BuildingSlots, [&](const auto& slot) {
                 return slot->SlotState == BuildingSlotLockState::Unlocked && Me()->IsSlotInUse(slot->SlotId);
             });
         },
         [&] { return Me()->Buildings.back()->Id; }},
        {"the headquarters is set to level 3", [] { return "/debug/base/building/headquarters/level/3"; },
         [&] { return BuildingOfType(BuildingType::Headquarters)->Level == 3; },
         [&] { return BuildingOfType(BuildingType::Headquarters)->Id; }},
        {"the relocation cooldown is lifted and the base sent again", [] { return "/debug/relocation/cooldown/0"; },
         [&] { return RelocationOrders(m_game->Live(), me).RelocateCooldown() == 0; }, nullptr},
        {"the base is sent", [] { return "/debug/base/update"; }, [] { return true; }, [&] { return Me()->Id; }},
        {"the commander gains skill points",
         [&] { return fmt::format("/debug/player/{}/commander/{}/skillPoints/3", me, commander->Id); },
         [&] { return commander->AvailableSkillPoints == points + 3; }, [&] { return commander->Id; }},
        {"a frontier planet goes to the other faction",
         [&] {
             // The name goes out in lower case but is compared with the capitalised one, so the
             // operation has to accept the former and store the latter. The next case does the
             // same with none and None.
             return fmt::format("/debug/spacenode/{}/faction/{}", planet->Id, ToLower(Other(planet->Faction).View()));
         },
         [&] { return planet->Faction == planetTo; }, [&] { return planet->Id; }, "frontier"},
        {"a frontier planet goes to no faction",
         [&] { return fmt::format("/debug/spacenode/{}/faction/none", planet->Id); },
         [&] { return planet->Faction == "None"; }, [&] { return planet->Id; }, "frontier"},
        {"the frontier sector goes to the other faction",
         [&] { return fmt::format("/debug/sector/{}/faction/{}", frontier->Id, sectorTo); },
         [&] { return frontier->Faction == sectorTo; }, [&] { return frontier->Id; }, "frontier"},
        {"the player contributes to the frontier's conflict",
         [&] { return fmt::format("/debug/sector/{}/conflictContribution/40", frontier->Id); },
         [&] {
             // The side's standing must have grown by at least 40, while the player's own
             // contribution must be exactly 40.
             return standing() >= standingBefore + 40 &&
                    DebugOrders::ContributionOf(m_game->Live(), me, frontier->Id.Str()) == 40;
         },
         [&] { return frontier->Id; }, "frontier"},
    };
    for (const OperationCase& each : cases) {
        // Empties the lists of all views but keeps their keys, so a push found below belongs to
        // this case.
        for (auto& [view, messages] : m_client->Received) messages.clear();
        // Evaluated once and kept, since the planet's address would name the opposite faction if
        // it were built again after the request.
        const std::string target = each.Target();
        const Response answer = Put(target);
        ASSERT_EQ(answer.Status, 200) << each.Name << ": " << target << ": " << answer.Body;
        EXPECT_TRUE(each.Changed()) << each.Name;
        // The relocation cooldown has no entity to look for, so its case ends with the state
        // check.
        if (!each.Pushed) continue;
        const String pushed = each.Pushed();
        EXPECT_TRUE(PumpUntil([&] {
            return std::ranges::any_of(m_client->Received[each.View],
                                       [&](const auto& message) { return message->EntityUpdates.Contains(pushed); });
        })) << each.Name;
    }
    // Reads the contribution back through the route that the game itself uses, so the debug points
    // must have landed where ordinary ones are read.
    const Response contribution =
        Ask("GET", fmt::format("/sector/{}/playerConflictContribution/Dominion", frontier->Id));
    EXPECT_EQ(ParseJson(contribution.Body).at("Contribution"), 40) << "as the conflict screens read it";
}

// The filling takes the player's own faction's buildings for each slot: an Insurgency player's base gets the
// Insurgency's.
TEST_F(DebugOrdersTest, AnInsurgentsBaseIsFilledWithTheInsurgencysBuildings) {
    // A second account is needed because the fixture's player belongs to the Dominion and would
    // not show that the choice of buildings follows the faction.
    const auto request = Make<CreateAccountRequestData>();
    request->DisplayName = "Wren";
    request->BraskSecret = "two";
    request->Faction = "Insurgency";
    request->TesselToken = std::string(64, 'c');
    // Creating an account needs no authorization; the answer carries the new session, whose id
    // authorizes the filling below.
    const Response created =
        m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
    const auto wren = Serializer::Deserialize<Ref<CreateSessionResultData>>(created.Body)->Session;
    const Response filled =
        m_server->Routes().Answer({"PUT", "/debug/base/fill", {{"Authorization", wren->Id.Str()}}, "", {}});
    ASSERT_EQ(filled.Status, 200) << filled.Body;
    const auto player = m_game->Live().FindPlayer(wren->PlayerId.Str());
    EXPECT_TRUE(std::ranges::all_of(player->BuildingSlots, [&](const auto& slot) {
        return slot->SlotState == BuildingSlotLockState::Unlocked && player->IsSlotInUse(slot->SlotId);
    }));
    // Goes through the whole base, including any buildings that stood before the filling.
    for (const auto& building : player->Buildings) {
        EXPECT_TRUE(building->Template.Str().starts_with("bld_insurgent_")) << building->Template;
    }
}

TEST_F(DebugOrdersTest, ABattleStartsInPlaceWhenComputerFleetsOfBothSidesHaveCome) {
    const auto node = Frontier()->SpaceNodes.at(1);
    // The answer only says that the battle was ordered. It begins once the fleets have arrived,
    // which takes game time.
    ASSERT_EQ(Put(fmt::format("/debug/spacenode/{}/battle", node->Id)).Status, 200);
    // Gives the fleets up to two minutes of game time, a second per round. The clock is moved by
    // hand and Step then lets the game act on it, so the test does not wait in real time.
    for (int i = 0; i < 120 && !node->BattleActive(); ++i) {
        m_game->Live().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    EXPECT_TRUE(node->BattleActive());
    EXPECT_EQ(Put(fmt::format("/debug/spacenode/{}/battle", node->Id)).Status, 200) << "one runs already";
}

TEST_F(DebugOrdersTest, AFleetUnderWayIsRushed) {
    const auto frontier = Frontier()->SpaceNodes.at(0);
    auto params = Make<FleetCreateParamsData>();
    params->CommanderId = RuntimeEntityRef(EntityId(Me()->Commanders.at(0)->Id));
    params->Units.Add("ship_dominion_starfighter", 4);
    // Launches through the game's own orders rather than a debug request, so that the fleet to be
    // rushed is an ordinary one.
    const auto launched = FleetOrders(m_game->Live(), m_session->PlayerId.Str()).Launch(frontier->Id.Str(), *params);
    const String fleet = launched->FleetId.EntityId().Id();
    // Returns 0 when the fleet is not among the active ones or has no travel info. The loop below
    // takes that as not yet under way.
    const auto arrival = [&] {
        const auto found =
            std::ranges::find_if(Me()->ActiveFleets, [&](const auto& each) { return each->Id == fleet; });
        return found == Me()->ActiveFleets.end() || !(*found)->TravelInfo ? int64_t{0}
                                                                          : (*found)->TravelInfo->GetArrivalTime();
    };
    for (int i = 0; i < 10 && arrival() == 0; ++i) m_game->Step();  // the fleet leaves home
    // Makes sure that there is something to rush: a fleet already within 1000 of its arrival would
    // pass the last check without the operation doing anything.
    ASSERT_GT(arrival(), m_game->Live().CurrentTime() + 1000);
    ASSERT_EQ(Put("/debug/rushFleet/" + fleet.Str()).Status, 200);
    // An arrival of 0 passes as well, so a fleet that no longer has travel info counts as arrived.
    EXPECT_LE(arrival(), m_game->Live().CurrentTime() + 1000);
}

// Tells the refusals apart by status: 400 for an argument that cannot be used, 403 for another
// player's commander, 501 for an operation that does not exist and 401 for a request without a
// session.
TEST_F(DebugOrdersTest, BadArgumentsAreRefused) {
    for (const char* refused : {
             "/debug/item/crystals/grant/0",
             "/debug/item/crystals/grant/-3",
             "/debug/item/crystals/remove/-3",
             "/debug/item/crystals/grant/1.5",
             "/debug/item/crystals/grant/many",
             "/debug/item/crystals/grant/9007199254740992",  // past the highest count
             "/debug/item/no_such_item/grant/1",
             "/debug/item/no_such_item/remove/1",
         }) {
        EXPECT_EQ(Put(refused).Status, 400) << refused;
    }
    // Still the starting amount, so none of the refused requests changed the stack before it was
    // turned down.
    EXPECT_EQ(Count("crystals"), 250);
    const std::string me = m_session->PlayerId.Str();
    const auto frontier = Frontier();
    // None is refused for a sector, although a planet may be given to no faction. The contribution
    // is refused only because this test starts no conflict.
    for (const std::string& refused : {
             std::string("/debug/base/building/castle/level/2"),
             std::string("/debug/base/building/headquarters/level/0"),
             std::string("/debug/base/building/headquarters/level/99"), std::string("/debug/relocation/cooldown/-1"),
             fmt::format("/debug/player/{}/commander/nobody/skillPoints/3", me),
             fmt::format("/debug/player/{}/commander/{}/skillPoints/0", me, Me()->Commanders.at(0)->Id),
             std::string("/debug/rushFleet/nothing"), std::string("/debug/spacenode/nowhere/battle"),
             fmt::format("/debug/spacenode/{}/faction/pirates", frontier->SpaceNodes.at(0)->Id),
             fmt::format("/debug/sector/{}/faction/None", frontier->Id),
             std::string("/debug/sector/nowhere/faction/Dominion"),
             fmt::format("/debug/sector/{}/conflictContribution/10", frontier->Id),  // no conflict runs
         }) {
        EXPECT_EQ(Put(refused).Status, 400) << refused;
    }
    // The commander exists and is Kestrel's, so it is the foreign player id in the address that is
    // refused. An unknown commander under the player's own id gets 400 instead.
    EXPECT_EQ(
        Put(fmt::format("/debug/player/someone_else/commander/{}/skillPoints/3", Me()->Commanders.at(0)->Id)).Status,
        403)
        << "a player's own commanders only";
    EXPECT_EQ(Put("/debug/no/such/operation").Status, 501);
    // Built by hand because Put always sends the session's authorization.
    const Response anonymous = m_server->Routes().Answer({"PUT", "/debug/item/crystals/grant/1", {}, "", {}});
    EXPECT_EQ(anonymous.Status, 401) << "a debug operation acts for the session's player";
}

// A debug operation that cannot be carried out says why, as the debug panel shows it.
TEST_F(DebugOrdersTest, ARefusedDebugOperationSaysWhy) {
    const std::string sector = Frontier()->Id.Str();
    // With a conflict running, a contribution of 0 is refused for its amount and not for the lack
    // of a conflict, which would give other words.
    ConflictOrders(m_game->Live()).Start("sec_aurelon", "conflict_aurelon");
    // Words is compared with the whole body of the answer, so rewording a reason in the server
    // means changing it here too. The level 2147483648 is one more than a signed 32-bit integer
    // holds.
    const struct {
        std::string Target, Body, Words;
    } cases[] = {
        {"/debug/sector/" + sector + "/conflict", "[]", "The conflict's order needs a JSON object"},
        {"/debug/sector/" + sector + "/conflict", R"({"urlParameters": []})",
         "\"urlParameters\" must be an object of texts"},
        {"/debug/sector/" + sector + "/conflict", R"({"urlParameters": {"days": 3}})", "\"days\" must be a text"},
        {"/debug/base/building/headquarters/level/2147483648", "", "The level is out of range"},
        {"/debug/base/building/researchlab/level/2", "", "The base has no building of the type ResearchLab"},
        {"/debug/spacenode/nowhere/faction/Dominion", "", "There is no space node \"nowhere\""},
        {"/debug/sector/" + sector + "/conflictContribution/0", "", "A contribution is of one point at least"},
    };
    for (const auto& each : cases) {
        // Several cases share one address and differ only in the body, so a failure is labelled
        // with both.
        SCOPED_TRACE(each.Target + " " + each.Body);
        const Response refused =
            m_server->Routes().Answer({"PUT", each.Target, {{"Authorization", m_session->Id.Str()}}, each.Body, {}});
        EXPECT_EQ(refused.Status, 400);
        EXPECT_EQ(refused.Body, each.Words);
    }
}

TEST_F(DebugOrdersTest, WithoutTheDebugSwitchEveryDebugOperationIsRefusedSayingWhy) {
    // Takes back what SetUp switched on; the flag is read at each request, so no restart is
    // needed.
    m_game->ServesDebugOperations = false;
    // The unknown operation is in the list on purpose: it gets 403 here but 501 with the switch
    // on, so the switch has to be checked before the operation is looked up.
    for (const char* target : {"/debug/item/crystals/grant/10", "/debug/item/crystals/remove/10", "/debug/base/fill",
                               "/debug/relocation/cooldown/0", "/debug/no/such/operation"}) {
        const Response answer = Put(target);
        EXPECT_EQ(answer.Status, 403) << target;
        EXPECT_EQ(answer.Body, DebugOperationsOffReason) << target;
    }
    EXPECT_EQ(Count("crystals"), 250);
    // The full cooldown is still running, so the refused request to lift it had no effect.
    EXPECT_EQ(RelocationOrders(m_game->Live(), m_session->PlayerId.Str()).RelocateCooldown(),
              RelocationOrders::RelocateCooldownMillis);
}

}  // namespace
}  // namespace Brask::DevServer
