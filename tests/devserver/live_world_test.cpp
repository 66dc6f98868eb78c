#include "devserver/game/live_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <ranges>
#include <thread>

#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/messages.h"
#include "devserver/game/base_orders.h"
#include "devserver/game/battle_reports.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/flagship_orders.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/power_scores.h"
#include "devserver/game/project_orders.h"
#include "devserver/game/research_orders.h"
#include "devserver/game/summaries.h"
#include "devserver/game/task_orders.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "devserver/push_client.h"
#include "devserver/raw_connection.h"
#include "engine/net/web_socket.h"
#include "foundation/persistence/serializer.h"
#include "network/messages/message_parser.h"
#include "support/game/definition_packages.h"
#include "support/pump.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_combat.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_mining_activity.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask::DevServer {
namespace {

const std::string Token(64, 'a');

class LiveWorldTest : public testing::Test {
protected:
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        Restart();
    }
    void Restart() {
        if (m_game) m_game->Save();
        m_server.reset();
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_server.emplace();
        m_game->Mount(m_server->Routes());
        m_server->Start();
    }
    Ref<SessionData> Create(const char* name, const char* secret, const char* faction) {
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = name;
        request->BraskSecret = secret;
        request->Faction = faction;
        request->TesselToken = Token;
        const Response response =
            m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
        return Serializer::Deserialize<Ref<CreateSessionResultData>>(response.Body)->Session;
    }
    Response Order(const Ref<SessionData>& session, std::string method, std::string target, std::string body = {}) {
        return m_server->Routes().Answer(
            {std::move(method), std::move(target), {{"Authorization", session->Id.Str()}}, std::move(body), {}});
    }
    /// Steps of a second until the condition holds, for at most `seconds`.
    bool StepUntil(const std::function<bool()>& condition, int seconds = 900) {
        for (int i = 0; i < seconds && !condition(); ++i) {
            m_game->Live().AdvanceClock(std::chrono::seconds(1));
            m_game->Step();
        }
        return condition();
    }
    static std::string LaunchBody(const FTUEPlayerContent& player, int64_t fighters) {
        return fmt::format(
            R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{"ship_dominion_starfighter": {}}}}})",
            player.Commanders.at(0)->Id, fighters);
    }
    Ref<FTUEPlayerContent> PlayerOf(const Ref<SessionData>& session) {
        return m_game->Live().FindPlayer(session->PlayerId.Str());
    }

    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    std::optional<HttpServer> m_server;
};

TEST_F(LiveWorldTest, PlayersOfBothFactionsShareOneGalaxyAndSeeOnlyTheirOwnPlayerView) {
    const auto dominion = Create("Kestrel", "one", "Dominion");
    const auto insurgent = Create("Corsair", "two", "Insurgency");
    const auto home = PlayerOf(dominion)->HomeSpaceNode;
    ASSERT_TRUE(home);
    ASSERT_TRUE(PlayerOf(insurgent)->HomeSpaceNode);
    EXPECT_NE(home->Sector(), PlayerOf(insurgent)->HomeSpaceNode->Sector()) << "each faction lives in its capital";
    EXPECT_EQ(m_game->Live().Galaxy()->Sectors.size(), 5u) << "both factions' sectors and the frontier";

    PushClient a(*m_server, dominion->Id), b(*m_server, insurgent->Id);
    const std::string sector = "/brask/sector/" + home->Sector()->Id.Str();
    const std::string node = "/brask/spacenode/" + home->Id.Str();
    for (PushClient* client : {&a, &b}) {
        EXPECT_EQ(client->Subscribe("galaxy", "/brask/galaxy").EntityUpdates.Count(), 6);
        EXPECT_TRUE(client->Subscribe("sector", sector).EntityUpdates.Contains(home->Sector()->Id));
        EXPECT_FALSE(client->Subscribe("node", node).IsError());
    }
    const auto& own = a.Subscribe("me", "/brask/player/" + dominion->PlayerId.Str());
    EXPECT_TRUE(own.EntityUpdates.Contains(dominion->PlayerId));
    EXPECT_TRUE(own.EntityUpdates.Contains(PlayerOf(dominion)->Inventory->Id));
    const auto& theirs = b.Subscribe("spy", "/brask/player/" + dominion->PlayerId.Str());
    EXPECT_TRUE(theirs.EntityUpdates.IsEmpty()) << "another player's own view stays closed";
    EXPECT_TRUE(b.Subscribe("none", "/brask/sector/no_such_sector").EntityUpdates.IsEmpty());
}

TEST_F(LiveWorldTest, AFleetIsLaunchedTravelsAndArrivesAndOnlyItsOwnerOrdersIt) {
    const auto owner = Create("Kestrel", "one", "Dominion");
    const auto other = Create("Meridian", "two", "Dominion");
    const auto player = PlayerOf(owner);
    const auto sector = player->HomeSpaceNode->Sector();
    const auto target = sector->SpaceNodes.back();  // An asteroid: they come after the planets.
    ASSERT_TRUE(target);
    PushClient pushes(*m_server, owner->Id);
    pushes.Subscribe("me", "/brask/player/" + owner->PlayerId.Str());
    pushes.Subscribe("sector", "/brask/sector/" + sector->Id.Str());
    // Whether the sector last heard that fleets mine at the target.
    const auto shownMining = [&] {
        std::optional<bool> shown;
        for (const auto& frame : pushes.Received["sector"]) {
            const auto found = frame->EntityUpdates.Find(target->Id.Str());
            if (!found) continue;
            for (const auto& data : (*found)->UpdatedData) {
                if (const auto* summary = dynamic_cast<const SpaceNodeSummaryData*>(data.Get())) {
                    shown = summary->MiningActive;
                }
            }
        }
        return shown;
    };
    const std::string launch = "/fleet/v2/launch/" + target->Id.Str();

    // Bad input is refused and changes nothing.
    const auto fighters = [&] { return player->Inventory->GetItemStack("ship_dominion_starfighter")->Count; };
    const int64_t before = fighters();
    const std::tuple<std::string, std::string, int> refused[] = {
        {"/fleet/v2/launch/no_such_node", LaunchBody(*player, 2), 400},
        {launch, LaunchBody(*player, before + 1), 400},
        {launch, LaunchBody(*player, -1), 400},
        {launch, R"({"CommanderId": "nobody", "Units": {}})", 400},
        {launch, "not json", 400},
    };
    for (const auto& [target, body, status] : refused) {
        EXPECT_EQ(Order(owner, "PUT", target, body).Status, status) << target << " " << body;
    }
    const Json unknownUnit{{"CommanderId", player->Commanders.at(0)->Id.Str()}, {"Units", {{"ship_nothing", 1}}}};
    EXPECT_EQ(Order(owner, "PUT", launch, unknownUnit.dump()).Body, "There is no unit \"ship_nothing\"");
    EXPECT_EQ(fighters(), before);
    EXPECT_TRUE(player->ActiveFleets.empty());
    EXPECT_FALSE(target->MiningActive()) << "an asteroid shows no mining while nobody mines it";

    const Response launched = Order(owner, "PUT", launch, LaunchBody(*player, 2));
    ASSERT_EQ(launched.Status, 200) << launched.Body;
    const auto result = Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body);
    EXPECT_EQ(result->Outcome, FleetOperationsResultStatus::Success);
    const String fleetId = result->FleetId.ToString();
    const auto fleet = m_game->Live().Galaxy()->GetFleet(fleetId);
    ASSERT_TRUE(fleet);
    EXPECT_EQ(fighters(), before - 2);
    EXPECT_EQ(Order(owner, "PUT", launch, LaunchBody(*player, 2)).Status, 400) << "the commander leads a fleet";

    // Another player's fleet takes no orders from this one.
    const std::string home = player->HomeSpaceNode->Id.Str();
    for (const auto& [method, path] :
         std::vector<std::pair<std::string, std::string>>{{"POST", "/fleet/v2/send/" + fleetId.Str() + "/" + home},
                                                          {"POST", "/fleet/v2/redirect/" + fleetId.Str() + "/" + home},
                                                          {"PUT", "/fleet/recall/" + fleetId.Str()},
                                                          {"PUT", "/fleet/rush/" + fleetId.Str()}}) {
        EXPECT_EQ(Order(other, method, path).Status, 403) << path;
    }
    EXPECT_TRUE(StepUntil([&] { return fleet->Activity == FleetActivity::Moving; }, 5)) << "it leaves on a step";
    EXPECT_TRUE(PumpUntil([&] {
        for (const auto& update : pushes.Received["me"]) {
            if (update->EntityUpdates.Contains(fleetId)) return true;
        }
        return false;
    })) << "the new fleet is pushed to its owner";
    // With its ships, which its size, hull and health are counted from: the two fighters and the flagship.
    EXPECT_TRUE(PumpUntil([&] {
        for (const auto& update : pushes.Received["me"]) {
            const auto found = update->EntityUpdates.Find(fleetId.Str());
            if (!found) continue;
            for (const auto& data : (*found)->UpdatedData) {
                const auto* units = dynamic_cast<const FleetUnitStacksData*>(data.Get());
                if (!units) continue;
                std::map<std::string, int64_t> counts;
                for (const auto& stack : units->Stacks) counts[stack->Type.Str()] += stack->ActiveCount;
                return counts ==
                       std::map<std::string, int64_t>{{"ship_dominion_starfighter", 2},
                                                      {player->Commanders.at(0)->Flagship->UnitTemplate.Str(), 1}};
            }
        }
        return false;
    })) << "the new fleet's ships are pushed with it";

    EXPECT_TRUE(StepUntil([&] { return fleet->StationedLocation() == target; }));
    EXPECT_EQ(fleet->Activity, FleetActivity::Mining) << "a fleet that arrives at an asteroid mines it";
    EXPECT_TRUE(target->MiningActive()) << "the node's summary shows mining while a fleet mines";
    EXPECT_TRUE(PumpUntil([&] { return shownMining() == true; })) << "the sector hears that it is mined";
    EXPECT_EQ(Order(owner, "PUT", "/fleet/recall/" + fleetId.Str()).Status, 200);
    EXPECT_TRUE(StepUntil([&] { return fleet->Activity == FleetActivity::Moving; }, 5));
    EXPECT_EQ(Order(owner, "PUT", "/fleet/rush/" + fleetId.Str()).Status, 200);
    EXPECT_TRUE(StepUntil([&] { return !m_game->Live().Galaxy()->GetFleet(fleetId); }, 5)) << "rushed home";
    EXPECT_TRUE(PumpUntil([&] { return shownMining() == false; })) << "and that the mining stopped";
    EXPECT_EQ(fighters(), before) << "the units are back in the inventory";
}

TEST_F(LiveWorldTest, AnUpgradeStartedBeforeARestartFinishesAtItsTimeAndOnlyTheOwnerOrdersIt) {
    const auto owner = Create("Kestrel", "one", "Dominion");
    const auto other = Create("Meridian", "two", "Dominion");
    PushClient mine(*m_server, owner->Id), theirs(*m_server, other->Id);
    mine.Subscribe("me", "/brask/player/" + owner->PlayerId.Str());
    theirs.Send("SUBSCRIBE", "errors", "/user/queue/errors");
    mine.Send("SUBSCRIBE", "errors", "/user/queue/errors");
    const auto building = PlayerOf(owner)->Buildings.at(0);
    const String id = building->Id;
    const int32_t level = building->Level;
    const auto send = [&](PushClient& client, const std::string& destination, const std::string& body) {
        const size_t before = client.Received["errors"].size() + client.Received["me"].size();
        client.SendBody(destination, body);
        EXPECT_TRUE(PumpUntil([&] { return client.Received["errors"].size() + client.Received["me"].size() > before; }))
            << destination << " " << body;
    };
    const std::string body = fmt::format(R"({{"BuildingId": "{}", "Instant": false}})", id);

    send(theirs, "/brask/player/building/upgrade", body);
    EXPECT_TRUE(theirs.Received["errors"].back()->IsError()) << "another player's building";
    EXPECT_FALSE(building->PointProgress);
    const size_t errorsBefore = mine.Received["errors"].size();
    for (const char* bad : {"", "not json", R"({"BuildingId": "nothing"})"}) {
        send(mine, "/brask/player/building/upgrade", bad);
    }
    EXPECT_EQ(mine.Received["errors"].size(), errorsBefore + 3);
    EXPECT_FALSE(building->PointProgress) << "bad input changes nothing";

    send(mine, "/brask/player/building/upgrade", body);
    EXPECT_EQ(mine.Received["errors"].size(), errorsBefore + 3) << "the upgrade is carried out";
    ASSERT_TRUE(building->PointProgress);
    EXPECT_TRUE(mine.Received["me"].back()->EntityUpdates.Contains(id)) << "the started upgrade is pushed";
    const int64_t end = building->PointProgress->Timeline.back()->UniverseTime;

    Restart();
    // Held, so that no time of a loaded machine passes between reading the clock and the step two seconds short.
    m_game->Live().HoldClock();
    const auto restored = PlayerOf(owner)->GetBuilding(id);
    ASSERT_TRUE(restored && restored->PointProgress);
    m_game->Live().AdvanceClock(std::chrono::milliseconds(end - m_game->Live().CurrentTime() - 2000));
    m_game->Step();
    EXPECT_EQ(restored->Level, level) << "not before its time";
    EXPECT_TRUE(StepUntil([&] { return restored->Level == level + 1; }, 5));
    EXPECT_FALSE(restored->PointProgress);
}

// A base saved before the headquarters' levels opened plots of their own gains those plots at the next start, in the
// configuration's order and locked as a new base has them, and the headquarters' level then opens them.
TEST_F(LiveWorldTest, ABaseSavedWithFewerPlotsGainsTheNewOnesLockedUntilItsHeadquartersOpensThem) {
    const auto session = Create("Kestrel", "one", "Dominion");
    auto& slots = PlayerOf(session)->BuildingSlots;
    ASSERT_EQ(slots.size(), 19u);
    slots.resize(16);
    Restart();
    const auto player = PlayerOf(session);
    ASSERT_EQ(player->BuildingSlots.size(), 19u);
    for (int32_t id = 0; id < 19; ++id) EXPECT_EQ(player->BuildingSlots[id]->SlotId, id);
    for (int32_t id : {16, 17, 18}) EXPECT_FALSE(player->IsSlotUnlocked(id)) << id;
    EXPECT_TRUE(player->IsSlotUnlocked(15));

    const auto headquarters =
        std::ranges::find_if(player->Buildings, [](const auto& each) { return each->IsHeadquarters; });
    ASSERT_NE(headquarters, player->Buildings.end());
    (*headquarters)->Level = 2;
    m_game->Live().SetCheckRequirements();
    EXPECT_TRUE(StepUntil([&] { return player->IsSlotUnlocked(16); }, 5)) << "the second level's plot";
    EXPECT_FALSE(player->IsSlotUnlocked(17));
}

TEST_F(LiveWorldTest, TrainingFillsTheInventoryAtItsTimeAndRefusesWhatCannotBeTrained) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    Ref<FTUEBuilding> shipyard;
    for (const auto& building : player->Buildings) {
        if (building->UnitTrainer) shipyard = building;
    }
    ASSERT_TRUE(shipyard);
    const auto train = [&](const std::string& unit, int64_t count) {
        const auto request = Make<TrainUnitRequestData>();
        request->BuildingId = RuntimeEntityRef(EntityId(shipyard->Id));
        request->Unit = unit;
        request->Count = count;
        return m_game->OnSend(
            Player{.Id = session->PlayerId.Str(), .Faction = "Dominion"},
            {"SEND", {{"destination", "/brask/player/unit/train"}}, Serializer::Serialize(request).Str()});
    };
    const auto fighters = [&] { return player->Inventory->GetItemStack("ship_dominion_starfighter")->Count; };
    const int64_t before = fighters();
    EXPECT_TRUE(train("ship_dominion_starfighter", 0));
    EXPECT_TRUE(train("ship_dominion_starfighter", BaseOrders::MaxUnitsPerOrder + 1));
    EXPECT_TRUE(train("no_such_unit", 1));
    EXPECT_TRUE(train("ship_insurgent_starfighter", 1)) << "another faction's unit";
    EXPECT_FALSE(shipyard->UnitTrainer->UnitBeingTrained);

    EXPECT_EQ(train("ship_dominion_starfighter", 2), std::nullopt);
    EXPECT_TRUE(train("ship_dominion_starfighter", 1)) << "one order at a time";
    EXPECT_EQ(fighters(), before);
    EXPECT_TRUE(StepUntil([&] { return fighters() == before + 2; }, 3600));
    EXPECT_FALSE(shipyard->UnitTrainer->UnitBeingTrained);
}

TEST_F(LiveWorldTest, PlayersInOneSectorSeeEachOthersFleets) {
    const auto first = Create("Kestrel", "one", "Dominion");
    const auto second = Create("Meridian", "two", "Dominion");
    const auto sector = PlayerOf(first)->HomeSpaceNode->Sector();
    ASSERT_EQ(PlayerOf(second)->HomeSpaceNode->Sector(), sector);
    PushClient watcher(*m_server, second->Id);
    watcher.Subscribe("sector", "/brask/sector/" + sector->Id.Str());

    const Response launched =
        Order(first, "PUT", "/fleet/v2/launch/" + sector->SpaceNodes.back()->Id.Str(), LaunchBody(*PlayerOf(first), 2));
    ASSERT_EQ(launched.Status, 200) << launched.Body;
    const String fleetId = Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
    // A sector shows the fleets flying to each of its nodes as one group a faction.
    const auto group = [&]() -> Ref<FTUEFleetGroup> {
        for (const auto& entry : sector->SpaceNodes.back()->FleetsByFaction) {
            if (entry->InboundFleetGroup && Contains(entry->InboundFleetGroup->FleetIds, fleetId)) {
                return entry->InboundFleetGroup;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(StepUntil([&] { return group() != nullptr; }, 5));
    const String groupId = group()->Id;
    EXPECT_TRUE(group()->PlayerIds.Contains(first->PlayerId));
    const auto seen = [&] {
        for (const auto& update : watcher.Received["sector"]) {
            if (update->EntityUpdates.Contains(groupId)) return true;
        }
        return false;
    };
    // The group shows once it comes within sight of the node.
    EXPECT_TRUE(StepUntil([&] { return PumpUntil(seen, std::chrono::milliseconds(50)); }, 120))
        << "the other player's sector view shows the fleet's group";
    const auto& opened = watcher.Subscribe("again", "/brask/sector/" + sector->Id.Str());
    EXPECT_TRUE(opened.EntityUpdates.Contains(groupId)) << "a new view of the sector starts with the group";
    EXPECT_TRUE(opened.EntityUpdates.Contains(first->PlayerId)) << "and with its owner";
    EXPECT_TRUE(sector->FleetGroups.empty()) << "the view is not kept in the saved world";
}

/// Takes the repair dock that a new base starts with out of it, so that every ship that lands goes to the hangar.
void WithoutRepairDock(FTUEPlayerContent& player) {
    std::erase_if(player.Buildings,
                  [](const Ref<FTUEBuilding>& each) { return each->Template == "bld_dominion_repair"; });
}

/// The node that a computer fleet of the faction opposing `faction` holds.
Ref<FTUESpaceNodeContent> HostileNode(LiveWorld& world, const std::string& faction) {
    const String foe = Faction::GetOpposingFaction(faction);
    for (const auto& [id, held] : world.HeldNodes()) {
        if (held.Faction == foe.Str()) return world.Galaxy()->GetSpaceNode(String(id));
    }
    return nullptr;
}

/// Whether any of the frames carries a component of type `T`, or deletes the entity `deleted`.
template <class T>
bool AnyUpdate(const std::vector<Ref<UpdateMessage>>& frames, const String& deleted = {}) {
    for (const auto& frame : frames) {
        for (const auto& [id, update] : frame->EntityUpdates) {
            if (!deleted.IsNullOrEmpty()) {
                if (update->MarkForDelete && update->EntityId == EntityId(deleted)) return true;
                continue;
            }
            for (const auto& data : update->UpdatedData) {
                if (dynamic_cast<const T*>(data.Get())) return true;
            }
        }
    }
    return false;
}

TEST_F(LiveWorldTest, AFleetThatArrivesAtAHostileNodeFightsAndTheWeakerSideIsDestroyed) {
    struct Case {
        int64_t fighters;
        bool wins;
    };
    for (const auto& [fighters, wins] : {Case{12, true}, Case{1, false}}) {
        SCOPED_TRACE(fighters);
        const auto session = Create(wins ? "Kestrel" : "Meridian", wins ? "one" : "two", "Dominion");
        const auto player = PlayerOf(session);
        WithoutRepairDock(*player);
        const auto node = HostileNode(m_game->Live(), "Dominion");
        ASSERT_TRUE(node);
        const auto enemies = node->GetFactionFleets("Insurgency");
        ASSERT_TRUE(StepUntil([&] { return enemies->StationedFleets.size() == 1; }, 5)) << "a computer fleet holds it";
        const String enemy = enemies->StationedFleets.front()->Id;
        PushClient pushes(*m_server, session->Id);
        pushes.Subscribe("me", "/brask/player/" + session->PlayerId.Str());
        pushes.Subscribe("node", "/brask/spacenode/" + node->Id.Str());
        const auto stock = [&] { return player->Inventory->GetItemStack("ship_dominion_starfighter")->Count; };
        const int64_t before = stock();

        const Response launched =
            Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), LaunchBody(*player, fighters));
        ASSERT_EQ(launched.Status, 200) << launched.Body;
        const String fleetId =
            Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
        ASSERT_TRUE(StepUntil([&] { return node->Combat != nullptr; })) << "the arrival starts a battle";
        EXPECT_EQ(m_game->Live().Galaxy()->GetFleet(fleetId)->Activity, FleetActivity::Combat);
        EXPECT_TRUE(PumpUntil([&] { return AnyUpdate<CombatRoundSummaryData>(pushes.Received["node"]); }))
            << "the round's summary is pushed on the node";

        ASSERT_TRUE(StepUntil([&] { return node->Combat == nullptr; }, 60)) << "the round ends at its time";
        EXPECT_EQ(m_game->Live().Galaxy()->GetFleet(enemy) == nullptr, wins) << "the computer fleet";
        EXPECT_EQ(m_game->Live().Galaxy()->GetFleet(fleetId) != nullptr, wins) << "the player's fleet";
        if (wins) {
            EXPECT_EQ(m_game->Live().Galaxy()->GetFleet(fleetId)->Activity, FleetActivity::Idle);
            Order(session, "PUT", "/fleet/recall/" + fleetId.Str());
            EXPECT_TRUE(StepUntil([&] { return player->ActiveFleets.empty(); }));
            EXPECT_EQ(stock(), before) << "the winners come home";
            // Another computer fleet takes the node after the sector's delay.
            EXPECT_TRUE(StepUntil([&] { return !enemies->StationedFleets.empty(); }, 700));
        } else {
            EXPECT_TRUE(player->ActiveFleets.empty());
            EXPECT_TRUE(player->Commanders.at(0)->FleetId.IsNullOrEmpty()) << "the commander is free again";
            const auto& repair = player->Commanders.at(0)->Flagship->RepairProgress;
            ASSERT_TRUE(repair) << "the destroyed flagship is repaired at home";
            EXPECT_EQ(repair->Timeline.back()->CompletedValue, 1500) << "from nothing";
            EXPECT_EQ(stock(), before - fighters) << "the destroyed fleet's units are lost";
            EXPECT_TRUE(PumpUntil([&] { return AnyUpdate<FleetSummaryData>(pushes.Received["me"], fleetId); }))
                << "the destroyed fleet's entity ends";
        }
    }
}

TEST_F(LiveWorldTest, ABattleLeavesAReportInEachFightersMailboxWhoseLootIsClaimedOnce) {
    const auto winner = Create("Kestrel", "one", "Dominion");
    const auto loser = Create("Meridian", "two", "Dominion");
    const auto node = HostileNode(m_game->Live(), "Dominion");
    ASSERT_TRUE(node);
    const auto enemies = node->GetFactionFleets("Insurgency");
    PushClient mine(*m_server, winner->Id), theirs(*m_server, loser->Id);
    const std::string mailbox = "/brask/mailbox/" + winner->PlayerId.Str();
    EXPECT_TRUE(mine.Subscribe("mail", mailbox).EntityUpdates.IsEmpty());
    EXPECT_TRUE(theirs.Subscribe("spy", mailbox).EntityUpdates.IsEmpty());
    theirs.Send("SUBSCRIBE", "errors", "/user/queue/errors");
    mine.Send("SUBSCRIBE", "errors", "/user/queue/errors");

    // The weaker fleet fights first and loses; the stronger one wins the next battle there.
    for (const auto& [session, fighters] : {std::pair{loser, int64_t{1}}, std::pair{winner, int64_t{12}}}) {
        ASSERT_TRUE(StepUntil([&] { return !enemies->StationedFleets.empty() && !node->Combat; }, 700));
        const Response launched =
            Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), LaunchBody(*PlayerOf(session), fighters));
        ASSERT_EQ(launched.Status, 200) << launched.Body;
        ASSERT_TRUE(StepUntil([&] { return node->Combat != nullptr; }));
        ASSERT_TRUE(StepUntil([&] { return node->Combat == nullptr; }, 60));
    }
    auto& mail = m_game->Mail();
    ASSERT_EQ(mail.Of(loser->PlayerId.Str()).size(), 1u);
    ASSERT_EQ(mail.Of(winner->PlayerId.Str()).size(), 1u);
    const Mail lost = mail.Of(loser->PlayerId.Str()).front(), won = mail.Of(winner->PlayerId.Str()).front();
    EXPECT_EQ(won.Type, BattleReports::ComputerBattleMailType);
    EXPECT_TRUE(won.Content.at("PVEBattleResultMail").at("won").get<bool>());
    EXPECT_FALSE(lost.Content.at("PVEBattleResultMail").at("won").get<bool>());
    EXPECT_EQ(lost.Content.at("PVEBattleResultMail").at("player_losses").at(0).at("amount"), 1);
    // Both reports say what the enemy was: the computer fleet's faction and level.
    for (const Mail* report : {&lost, &won}) {
        const Json& spawn = report->Content.at("PVEBattleResultMail").at("pve_fleet_spawn_details");
        EXPECT_FALSE(spawn.at("npc_faction_template").get<std::string>().empty());
        EXPECT_GT(spawn.at("level").get<int>(), 0);
    }
    EXPECT_TRUE(lost.Gifts.empty()) << "only winners get the loot";
    ASSERT_FALSE(won.Gifts.empty());
    EXPECT_TRUE(PumpUntil([&] { return AnyUpdate<PVEBattleResultMailData>(mine.Received["mail"]); }))
        << "the report is pushed on the mailbox";
    EXPECT_FALSE(AnyUpdate<MailData>(theirs.Received["spy"])) << "another player's mailbox shows nothing";

    // Claiming: only the owner, only once, into the inventory.
    const auto [item, amount] = *won.Gifts.begin();
    const auto inventory = PlayerOf(winner)->Inventory;
    const int64_t before = inventory->GetItemStack(String(item))->Count;
    const std::string claim = "/mailbox/claimGifts/" + won.Id;
    EXPECT_EQ(Order(loser, "POST", claim).Status, 403);
    EXPECT_EQ(Order(winner, "POST", "/mailbox/claimGifts/no_such_mail").Status, 400);
    EXPECT_EQ(Order(winner, "POST", claim).Status, 200);
    EXPECT_EQ(inventory->GetItemStack(String(item))->Count, before + amount);
    EXPECT_EQ(Order(winner, "POST", claim).Status, 400) << "claimed once";
    EXPECT_EQ(inventory->GetItemStack(String(item))->Count, before + amount);

    // Marks and deletes, by their SENDs; another player's mail or a bad flag is refused.
    const size_t errors = theirs.Received["errors"].size();
    theirs.SendBody("/brask/mailbox/delete/" + won.Id, "");
    EXPECT_TRUE(PumpUntil([&] { return theirs.Received["errors"].size() > errors; }));
    EXPECT_EQ(mail.Of(winner->PlayerId.Str()).size(), 1u);
    const size_t ownErrors = mine.Received["errors"].size();
    mine.SendBody("/brask/mailbox/read/" + won.Id + "/Maybe", "");
    mine.SendBody("/brask/mailbox/read/" + won.Id + "/True", "");
    mine.SendBody("/brask/mailbox/saved/" + won.Id + "/True", "");
    // The refusals come back in the order of the SENDs, after the server has carried them out: once the refusal of
    // a last bad flag is in, every refusal of those before it is in too.
    mine.SendBody("/brask/mailbox/saved/" + won.Id + "/Perhaps", "");
    const auto refused = [&](std::string_view flag) {
        return std::ranges::any_of(mine.Received["errors"] | std::views::drop(ownErrors), [&](const auto& error) {
            return error->IsError() && error->ErrorDetails.front().Contains(flag);
        });
    };
    EXPECT_TRUE(PumpUntil([&] { return refused("Perhaps"); }));
    EXPECT_TRUE(mail.Find(winner->PlayerId.Str(), won.Id)->Saved);
    EXPECT_TRUE(mail.Find(winner->PlayerId.Str(), won.Id)->Read);
    EXPECT_EQ(mine.Received["errors"].size(), ownErrors + 2) << "only the bad flags are refused";
    EXPECT_TRUE(refused("Maybe"));

    Restart();
    ASSERT_TRUE(m_game->Mail().Find(winner->PlayerId.Str(), won.Id)) << "mail outlives a restart";
    EXPECT_TRUE(m_game->Mail().Find(winner->PlayerId.Str(), won.Id)->Gifts.empty());
    PushClient again(*m_server, winner->Id);
    EXPECT_TRUE(again.Subscribe("mail", mailbox).EntityUpdates.Contains(won.Id));
    again.SendBody("/brask/mailbox/delete/" + won.Id, "");
    EXPECT_TRUE(PumpUntil([&] { return AnyUpdate<MailData>(again.Received["mail"], String(won.Id)); }))
        << "the deleted mail's entity ends";
    EXPECT_TRUE(m_game->Mail().Of(winner->PlayerId.Str()).empty());

    ASSERT_EQ(m_game->Mail().Of(loser->PlayerId.Str()).size(), 1u);
    m_game->Live().AdvanceClock(std::chrono::milliseconds(lost.ExpiresAt - m_game->Live().CurrentTime() + 1000));
    m_game->Step();
    EXPECT_TRUE(m_game->Mail().Of(loser->PlayerId.Str()).empty()) << "unsaved mail expires";
}

// The own profile reads the player's pushed summary, so it carries the headquarters' level as others' summaries do,
// and comes again when the headquarters rise.
TEST_F(LiveWorldTest, ThePlayersOwnSummaryCarriesTheHeadquartersLevelAndFollowsItsUpgrade) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    const auto headquarters = *std::ranges::find_if(
        player->Buildings, [](const auto& building) { return building->Template == "bld_dominion_headquarters"; });
    const auto levels = [&](const std::vector<Ref<UpdateMessage>>& frames) {
        std::vector<int32_t> found;
        for (const auto& frame : frames) {
            if (!frame->EntityUpdates.Contains(session->PlayerId)) continue;
            for (const auto& data : frame->EntityUpdates.At(session->PlayerId)->UpdatedData) {
                if (const auto summary = data.As<PlayerSummaryData>()) found.push_back(summary->Contents->HqLevel);
            }
        }
        return found;
    };
    {
        PushClient pushes(*m_server, session->Id);
        pushes.Subscribe("me", "/brask/player/" + session->PlayerId.Str());
        EXPECT_THAT(levels(pushes.Received["me"]), testing::ElementsAre(headquarters->Level));
        ASSERT_EQ(headquarters->Level, 1);

        const auto upgrade = fmt::format(R"({{"BuildingId": "{}", "Instant": true}})", headquarters->Id);
        ASSERT_EQ(m_game->OnSend(Player{.Id = session->PlayerId.Str(), .Faction = "Dominion"},
                                 {"SEND", {{"destination", "/brask/player/building/upgrade"}}, upgrade}),
                  std::nullopt);
        EXPECT_TRUE(PumpUntil([&] { return levels(pushes.Received["me"]) == std::vector<int32_t>{1, 2}; }))
            << testing::PrintToString(levels(pushes.Received["me"]));

        // Another building's upgrade leaves the summary be.
        const auto other = *std::ranges::find_if(player->Buildings, [](const auto& building) {
            return !building->IsHeadquarters && !building->PointProgress;
        });
        const size_t frames = pushes.Received["me"].size();
        ASSERT_EQ(m_game->OnSend(Player{.Id = session->PlayerId.Str(), .Faction = "Dominion"},
                                 {"SEND",
                                  {{"destination", "/brask/player/building/upgrade"}},
                                  fmt::format(R"({{"BuildingId": "{}", "Instant": true}})", other->Id)}),
                  std::nullopt);
        EXPECT_TRUE(PumpUntil([&] { return pushes.Received["me"].size() > frames; }));
        EXPECT_THAT(levels(pushes.Received["me"]), testing::ElementsAre(1, 2));
    }

    // A restarted server tells its headquarters from the other buildings again.
    Restart();
    const auto answer =
        Order(session, "POST", "/player/summariesV2", fmt::format(R"({{"PlayerIds": ["{}"]}})", session->PlayerId));
    ASSERT_EQ(answer.Status, 200) << answer.Body;
    EXPECT_EQ(Serializer::Deserialize<Ref<PlayerSummaryListData>>(answer.Body)->PlayerSummaries.at(0)->HqLevel, 2);
}

TEST_F(LiveWorldTest, SummariesOfPlayersAndSectorsFollowTheLiveWorld) {
    const auto asker = Create("Kestrel", "one", "Dominion");
    const auto other = Create("Corsair", "two", "Insurgency");
    const auto player = PlayerOf(other);
    Ref<FTUEBuilding> headquarters;
    for (const auto& building : player->Buildings) {
        if (building->Template == "bld_insurgent_headquarters") headquarters = building;
    }
    ASSERT_TRUE(headquarters);
    const auto upgrade = fmt::format(R"({{"BuildingId": "{}", "Instant": true}})", headquarters->Id);
    ASSERT_EQ(m_game->OnSend(Player{.Id = other->PlayerId.Str(), .Faction = "Insurgency"},
                             {"SEND", {{"destination", "/brask/player/building/upgrade"}}, upgrade}),
              std::nullopt);
    const int32_t level = headquarters->Level;
    EXPECT_EQ(level, 2);

    // By answer, in the order asked, with an empty one for an unknown player.
    const auto answer = Order(asker, "POST", "/player/summariesV2",
                              fmt::format(R"({{"PlayerIds": ["nobody", "{}"]}})", other->PlayerId));
    ASSERT_EQ(answer.Status, 200) << answer.Body;
    const auto list = Serializer::Deserialize<Ref<PlayerSummaryListData>>(answer.Body);
    ASSERT_EQ(list->PlayerSummaries.size(), 2u);
    EXPECT_TRUE(list->PlayerSummaries.at(0)->DisplayName.IsNullOrEmpty());
    EXPECT_EQ(list->PlayerSummaries.at(1)->HqLevel, level) << "the headquarters as they are now";
    EXPECT_EQ(list->PlayerSummaries.at(1)->HomeSpaceNodeTemplate, player->HomeSpaceNode->Template);

    // By push, on the asker's own view.
    PushClient pushes(*m_server, asker->Id);
    pushes.Subscribe("me", "/brask/player/" + asker->PlayerId.Str());
    pushes.SendBody("/brask/player/summaries", fmt::format(R"({{"PlayerIds": ["{}"]}})", other->PlayerId));
    EXPECT_TRUE(PumpUntil([&] {
        return std::ranges::any_of(pushes.Received["me"],
                                   [&](const auto& frame) { return frame->EntityUpdates.Contains(other->PlayerId); });
    })) << "the batch arrives on the player's view";

    // A sector's overview shows the sector and its nodes, and follows their summaries.
    const auto node = HostileNode(m_game->Live(), "Dominion");
    ASSERT_TRUE(node);
    const auto sector = node->Sector();
    const auto& overview = pushes.Subscribe("overview", "/brask/sector/" + sector->Id.Str() + "/overview");
    EXPECT_TRUE(overview.EntityUpdates.Contains(sector->Id));
    EXPECT_TRUE(overview.EntityUpdates.Contains(node->Id));
    EXPECT_TRUE(pushes.Subscribe("none", "/brask/sector/nowhere/overview").EntityUpdates.IsEmpty());
    const size_t frames = pushes.Received["overview"].size();
    ASSERT_EQ(Order(asker, "PUT", "/fleet/v2/launch/" + node->Id.Str(), LaunchBody(*PlayerOf(asker), 12)).Status, 200);
    EXPECT_TRUE(StepUntil(
        [&] {
            return PumpUntil([&] { return pushes.Received["overview"].size() > frames; },
                             std::chrono::milliseconds(20));
        },
        300))
        << "a node's change reaches the overview";

    // The node's fleet-power board: the players stationed there, by faction, strongest first.
    ASSERT_TRUE(StepUntil([&] { return !node->Combat && !PlayerOf(asker)->GetStationedFleets().empty(); }, 300));
    const auto board = Order(asker, "GET", "/spacenode/" + node->Id.Str() + "/fleetPowerLeaderboard/0");
    ASSERT_EQ(board.Status, 200) << board.Body;
    const auto pages = Serializer::Deserialize<Ref<LeaderBoardFleetPowerViewMapData>>(board.Body);
    ASSERT_EQ(pages->LeaderboardFleetPowerViews.Count(), 2) << "both factions' pages";
    for (const char* target :
         {"/spacenode/nowhere/fleetPowerLeaderboard/0", "/spacenode/nowhere/fleetPowerLeaderboard/0/Dominion"}) {
        const Response nowhere = Order(asker, "GET", target);
        EXPECT_EQ(nowhere.Status, 400) << target;
        EXPECT_EQ(nowhere.Body, "There is no space node \"nowhere\"") << target;
    }
    const auto& ours = pages->LeaderboardFleetPowerViews.At("Dominion");
    EXPECT_EQ(ours->LeaderboardSize, 1);
    EXPECT_EQ(ours->StartIndex, 0);
    EXPECT_EQ(ours->EndIndex, Summaries::LeaderboardPageSize - 1);
    ASSERT_EQ(ours->Entries.size(), 1u);
    EXPECT_EQ(ours->Entries[0]->Id, asker->PlayerId.Str());
    EXPECT_GT(ours->Entries[0]->Score, 0);
    EXPECT_EQ(ours->PlayerSummaries.At(RuntimeEntityRef(EntityId(asker->PlayerId)))->DisplayName, "Kestrel");
    EXPECT_EQ(pages->LeaderboardFleetPowerViews.At("Insurgency")->LeaderboardSize, 0) << "computer fleets do not rank";
    const std::string boardPath = "/spacenode/" + node->Id.Str() + "/fleetPowerLeaderboard/";
    EXPECT_EQ(Order(asker, "GET", boardPath + "0/Dominion").Status, 200);
    for (const std::string& bad : {boardPath + "-1", boardPath + "x", boardPath + "0/Nobody",
                                   std::string("/spacenode/nowhere/fleetPowerLeaderboard/0")}) {
        EXPECT_EQ(Order(asker, "GET", bad).Status, 400) << bad;
    }

    // The computer fleets of a sector.
    const auto stats = Order(asker, "GET", "/sector/" + sector->Id.Str() + "/pve/getFleetStats");
    ASSERT_EQ(stats.Status, 200) << stats.Body;
    const auto pve = Serializer::Deserialize<Ref<SectorPveOverviewData>>(stats.Body);
    EXPECT_EQ(pve->PvePOICount, 1);
    EXPECT_EQ(pve->ExpectedFleetCount, 1);
    EXPECT_EQ(Order(asker, "GET", "/sector/nowhere/pve/getFleetStats").Status, 400);
}

TEST_F(LiveWorldTest, PlayersOfOpposingFactionsWhoMeetFightAndEachGetsAReport) {
    const auto dominion = Create("Kestrel", "one", "Dominion");
    const auto insurgent = Create("Corsair", "two", "Insurgency");
    const auto node = m_game->Live().Galaxy()->GetSectorByTemplate("sec_velmora")->SpaceNodes.front();
    const auto launch = [&](const Ref<SessionData>& session, const char* unit, int64_t count) {
        const auto player = PlayerOf(session);
        const std::string body =
            fmt::format(R"({{"CommanderId": "{}", "Units": {{"{}": {}}}}})", player->Commanders.at(0)->Id, unit, count);
        const Response launched = Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), body);
        EXPECT_EQ(launched.Status, 200) << launched.Body;
        return Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
    };
    const auto xpOf = [&](const Ref<SessionData>& session) { return PlayerOf(session)->Commanders.at(0)->Xp; };
    const int64_t winnersXp = xpOf(dominion), losersXp = xpOf(insurgent);
    const String strong = launch(dominion, "ship_dominion_starfighter", 12);
    const String weak = launch(insurgent, "ship_insurgent_starfighter", 1);
    ASSERT_TRUE(StepUntil([&] { return node->Combat != nullptr; })) << "the second to arrive starts a battle";
    ASSERT_TRUE(StepUntil([&] { return node->Combat == nullptr; }, 60));
    EXPECT_TRUE(m_game->Live().Galaxy()->GetFleet(strong));
    EXPECT_FALSE(m_game->Live().Galaxy()->GetFleet(weak));

    for (const auto& [session, won] : {std::pair{dominion, true}, std::pair{insurgent, false}}) {
        const auto mails = m_game->Mail().Of(session->PlayerId.Str());
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].Type, BattleReports::PlayerBattleMailType);
        const Json& report = mails[0].Content.at("BattleResultMail");
        EXPECT_EQ(report.at("won"), won);
        EXPECT_EQ(report.at("num_enemy_players"), 1);
        EXPECT_TRUE(mails[0].Gifts.empty()) << "no loot from another player";
        // The loser's fighter and its commander's flagship.
        const Json& losses = report.at(won ? "enemy_losses" : "allied_losses");
        EXPECT_EQ(losses.size(), 2u);
        EXPECT_TRUE(std::ranges::any_of(losses, [](const Json& loss) {
            return loss.at("item") == "ship_insurgent_starfighter" && loss.at("amount") == 1;
        })) << losses;
        // Each side's most valuable player is its one player, so that the report names whom the player fought.
        const auto other = won ? insurgent : dominion;
        EXPECT_EQ(report.at("enemy_strength_mvp"), other->PlayerId.Str());
        EXPECT_EQ(report.at("enemy_contribution_mvp"), other->PlayerId.Str());
        EXPECT_EQ(report.at("ally_strength_mvp"), session->PlayerId.Str());
        const auto total = [](const Json& strength) {
            double sum = 0;
            for (const Json& value : strength.at("damage_strengths_values")) sum += value.get<double>();
            return sum;
        };
        EXPECT_GT(total(report.at(won ? "enemy_strength_lost" : "fleet_strength_lost")), 0)
            << "the loser lost strength";
        EXPECT_EQ(mails[0].Content.at("SpaceNodeMail").at("id"), node->Id.Str()) << "where it was fought";
        // The winner's part in the home sector's leadership event grew by the ships destroyed, as the report says.
        const auto home = PlayerOf(session)->HomeSpaceNode->Sector()->Id.Str();
        EXPECT_EQ(
            report.at("player_contribution_from_battle").get<double>(),
            static_cast<double>(SectorLeadershipEvents(m_game->Live()).ContributionOf(session->PlayerId.Str(), home)));
        EXPECT_EQ(report.at("player_contribution_from_battle").get<double>() > 0, won);
        // The winner's commander earns the experience of a won battle in that sector, as against its computer
        // fleets, and the report says how much; the loser's earns none.
        const int64_t gained = report.at("xp_gained").get<int64_t>();
        if (won) {
            EXPECT_GT(gained, 0);
            EXPECT_EQ(xpOf(session), winnersXp + gained);
            EXPECT_EQ(mails[0].Content.at("CommanderMail").at("commander_properties").at("xp"), xpOf(session))
                << "the report shows the commander";
        } else {
            EXPECT_EQ(gained, 0);
            EXPECT_EQ(xpOf(session), losersXp);
        }
    }
}

// A report counts the players of each side by whose fleets fought: two insurgents who stand together against one
// attacker are two against one, on both sides' reports.
TEST_F(LiveWorldTest, ABattlesReportCountsThePlayersOfEachSide) {
    const auto dominion = Create("Kestrel", "one", "Dominion");
    const auto first = Create("Corsair", "two", "Insurgency");
    const auto second = Create("Drifter", "three", "Insurgency");
    const auto node = m_game->Live().Galaxy()->GetSectorByTemplate("sec_velmora")->SpaceNodes.front();
    const auto launch = [&](const Ref<SessionData>& session, const char* unit, int64_t count) {
        const auto player = PlayerOf(session);
        const std::string body = fmt::format(R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{"{}": {}}}}})",
                                             player->Commanders.at(0)->Id, unit, count);
        EXPECT_EQ(Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), body).Status, 200);
    };
    launch(first, "ship_insurgent_starfighter", 1);
    launch(second, "ship_insurgent_starfighter", 1);
    ASSERT_TRUE(StepUntil(
        [&] {
            return !node->Combat && !PlayerOf(first)->GetStationedFleets().empty() &&
                   !PlayerOf(second)->GetStationedFleets().empty();
        },
        300))
        << "both insurgents stand at the node";
    launch(dominion, "ship_dominion_starfighter", 12);
    ASSERT_TRUE(StepUntil([&] { return node->Combat != nullptr; }, 300));
    ASSERT_TRUE(StepUntil([&] { return node->Combat == nullptr; }, 60));

    struct Case {
        Ref<SessionData> session;
        int allies, enemies;
    };
    for (const auto& c : {Case{dominion, 1, 2}, Case{first, 2, 1}, Case{second, 2, 1}}) {
        const auto mails = m_game->Mail().Of(c.session->PlayerId.Str());
        ASSERT_EQ(mails.size(), 1u) << c.session->PlayerId.Str();
        const Json& report = mails[0].Content.at("BattleResultMail");
        EXPECT_EQ(report.at("num_ally_players"), c.allies) << c.session->PlayerId.Str();
        EXPECT_EQ(report.at("num_enemy_players"), c.enemies) << c.session->PlayerId.Str();
    }
}

// A report's numbers are what became of the fleets: the loser's whole fleet and the strength it was shown with, the
// winner's ships that the hull it lost sends to repair, which are the ones that the repair dock then takes.
TEST_F(LiveWorldTest, ABattlesReportCountsTheShipsAndStrengthThatTheFleetsLostInIt) {
    const auto dominion = Create("Kestrel", "one", "Dominion");
    const auto insurgent = Create("Corsair", "two", "Insurgency");
    const auto node = m_game->Live().Galaxy()->GetSectorByTemplate("sec_velmora")->SpaceNodes.front();
    const auto launch = [&](const Ref<SessionData>& session, const char* unit, int64_t count) {
        const auto player = PlayerOf(session);
        const std::string body = fmt::format(R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{"{}": {}}}}})",
                                             player->Commanders.at(0)->Id, unit, count);
        const Response launched = Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), body);
        EXPECT_EQ(launched.Status, 200) << launched.Body;
        return m_game->Live().Galaxy()->GetFleet(
            Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString());
    };
    const auto winner = launch(dominion, "ship_dominion_starfighter", 12);
    const auto loser = launch(insurgent, "ship_insurgent_starfighter", 5);
    ASSERT_TRUE(winner && loser);
    ASSERT_TRUE(StepUntil([&] { return node->Combat != nullptr; }));
    ASSERT_GT(node->Combat->WinnerHullLoss, 0.1) << "a fight that costs the winner ships";
    std::map<std::string, int64_t> loserShips;
    for (const auto& stack : loser->Units) loserShips[stack->Type.Str()] = stack->ActiveCount;
    const double loserStrength = loser->Strength->Total();
    ASSERT_TRUE(StepUntil([&] { return node->Combat == nullptr; }, 60));

    const auto reportOf = [&](const Ref<SessionData>& session) {
        const auto mails = m_game->Mail().Of(session->PlayerId.Str());
        EXPECT_EQ(mails.size(), 1u);
        return mails.empty() ? Json::object() : mails[0].Content.at("BattleResultMail");
    };
    const auto items = [](const Json& list) {
        std::map<std::string, int64_t> amounts;
        for (const Json& entry : list)
            amounts[entry.at("item").get<std::string>()] += entry.at("amount").get<int64_t>();
        return amounts;
    };
    const auto total = [](const Json& strength) {
        double sum = 0;
        for (const Json& value : strength.at("damage_strengths_values")) sum += value.get<double>();
        return sum;
    };
    const Json won = reportOf(dominion), lost = reportOf(insurgent);
    ASSERT_FALSE(won.empty() || lost.empty());

    // The loser lost every ship that it brought and all the strength that it was shown with.
    EXPECT_EQ(items(lost.at("allied_losses")), loserShips);
    EXPECT_EQ(items(won.at("enemy_losses")), loserShips);
    EXPECT_NEAR(total(lost.at("fleet_strength_lost")), loserStrength, 1e-6);
    EXPECT_NEAR(total(won.at("enemy_strength_lost")), loserStrength, 1e-6);

    // The winner lost the ships that lack hull, and their strength; the fleet itself still holds them, damaged. Its
    // flagship lacks hull too, but flies on and is repaired on its own, so it is not among the losses of a won fight.
    std::map<std::string, int64_t> damaged;
    auto damagedStrength = FTUEFleetStrength::CreateNew();
    const String flagship = PlayerOf(dominion)->Commanders.at(0)->Flagship->UnitTemplate;
    for (const auto& stack : winner->Units) {
        if (stack->Type == flagship) {
            EXPECT_GT(stack->ShipsLackingHull(), 0) << "the flagship took its share of the hull lost";
            continue;
        }
        if (const int64_t count = stack->ShipsLackingHull(); count > 0) {
            damaged[stack->Type.Str()] = count;
            const auto gone = stack->Clone();
            gone->ActiveCount = static_cast<int32_t>(count);
            m_game->Live().UnitStrength(*gone, damagedStrength.Get());
        }
    }
    ASSERT_GT(damaged["ship_dominion_starfighter"], 0) << "the hull lost costs whole ships";
    EXPECT_EQ(items(won.at("allied_losses")), damaged);
    EXPECT_EQ(items(lost.at("enemy_losses")), damaged);
    EXPECT_NEAR(total(won.at("fleet_strength_lost")), damagedStrength->Total(), 1e-6);
    EXPECT_NEAR(total(lost.at("enemy_strength_lost")), damagedStrength->Total(), 1e-6);
    EXPECT_LT(total(won.at("fleet_strength_lost")), winner->Strength->Total());
    // The node shows the winners with the hull that they have left, as the fight's last moment showed them.
    double left = 0, shown = 0;
    for (const auto& stack : winner->Units) left += stack->CurrentHealth;
    for (const auto& stack : node->GetFactionFleets("Dominion")->Units->GetStackList()) shown += stack->CurrentHealth;
    EXPECT_DOUBLE_EQ(shown, left);
    // Each unit row says what was brought and what is left fit to fight; the difference is the loss, never below 0.
    for (const auto& [report, expected] : {std::pair{&won, &damaged}, std::pair{&lost, &loserShips}}) {
        std::map<std::string, int64_t> fromRows;
        for (const Json& row : report->at("player_units")) {
            const int64_t initial = row.at("initial").get<int64_t>(), current = row.at("current").get<int64_t>();
            EXPECT_GE(current, 0) << row;
            EXPECT_LE(current, initial) << row;
            if (initial > current) fromRows[row.at("item").get<std::string>()] = initial - current;
        }
        EXPECT_EQ(fromRows, *expected);
    }

    // Home again, the repair dock takes the ships that the report called lost, and the rest go back to the inventory.
    const auto player = PlayerOf(dominion);
    const auto fighters = [&] { return player->Inventory->GetItemStack("ship_dominion_starfighter")->Count; };
    const int64_t before = fighters();
    EXPECT_EQ(Order(dominion, "PUT", "/fleet/recall/" + winner->Id.Str()).Status, 200);
    ASSERT_TRUE(StepUntil([&] { return player->ActiveFleets.empty(); }));
    EXPECT_EQ(fighters(), before + 12 - damaged["ship_dominion_starfighter"]);
    int64_t repairing = 0;
    for (const auto& building : player->Buildings) {
        if (!building->UnitRepairStacks) continue;
        for (const auto& entry : *building->UnitRepairStacks) {
            if (entry->Stack->Template == "ship_dominion_starfighter") repairing += entry->Stack->Count;
        }
    }
    EXPECT_EQ(repairing, damaged["ship_dominion_starfighter"]);
}

TEST_F(LiveWorldTest, TheWorldIsSavedAndReadBackAtStart) {
    const auto session = Create("Kestrel", "one", "Dominion");
    std::vector<String> buildings;
    for (const auto& building : PlayerOf(session)->Buildings) buildings.push_back(building->Id);
    ASSERT_FALSE(buildings.empty());
    m_game->Live().AdvanceClock(std::chrono::minutes(5));
    const int64_t now = m_game->Live().CurrentTime();
    Restart();

    ASSERT_TRUE(PlayerOf(session));
    std::vector<String> restored;
    for (const auto& building : PlayerOf(session)->Buildings) restored.push_back(building->Id);
    EXPECT_EQ(restored, buildings);
    EXPECT_EQ(PlayerOf(session)->HomeSpaceNode->Id, PlayerOf(session)->HomeSpaceNodeId);
    EXPECT_GE(m_game->Live().CurrentTime(), now) << "the world's clock does not go back";

    // A save that cannot be read stops the start, naming the record, rather than replacing the world with a new one.
    m_game->Save();
    m_server.reset();
    m_game.reset();
    // Each is refused in the server's words, under the record's own name, and put back for the next.
    const Path file = m_folder / "game" / "store.db";
    const auto places = Store(file).All("world/fleet_order/");
    ASSERT_FALSE(places.empty()) << "the world has fleets";
    const std::string fleetPart = "world/fleet/" + places.begin()->first.substr(18);
    Json wrongFleet = *Store(file).Get(fleetPart);
    wrongFleet["Id"] = Json::array();
    Json wrongClock = *Store(file).Get("world/state");
    wrongClock["clock_offset"] = "x";
    Json noHeldNodes = *Store(file).Get("world/state");
    noHeldNodes.erase("held_nodes");
    const std::string parts = "world/player_part/" + session->PlayerId.Str() + "/";
    const char* const notWritten = "it is not what the world wrote there";
    const struct {
        std::string Part;
        /// None for a row that is gone.
        std::optional<Json> Content;
        const char* Said;
    } cases[] = {
        {"world/player/" + session->PlayerId.Str(), 3, notWritten},
        {"world/galaxy", 3, notWritten},
        {fleetPart, Json::array(), "it is array, not a fleet"},
        {fleetPart, wrongFleet, notWritten},
        {places.begin()->first, Json::object(), "it is object, not a place in the fleets' order"},
        // Each rule's state is read as the world opens, not at the rule's first step.
        {"world/rule/special_projects", Json::array(), notWritten},
        {"world/entry/operations/" + session->PlayerId.Str(), Json::array(), notWritten},
        {"world/sectors", Json::object(), "it is not a list of the sectors' ids"},
        {"world/sectors", Json::array(), "it names no sector"},
        {"world/state", wrongClock, "its clock_offset is string, not milliseconds"},
        {"world/state", noHeldNodes, "it names no held nodes"},
        {parts + "Inventory", 3, notWritten},
        {parts + "Buildings", std::nullopt, "it is missing, though every player has it"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Part + " = " + (each.Content ? each.Content->dump() : "(gone)"));
        const std::optional<Json> kept = Store(file).Get(each.Part);
        if (each.Content) {
            Store(file).Put(each.Part, *each.Content);
        } else {
            Store(file).Remove(each.Part);
        }
        try {
            GameBackend(m_folder / "game", m_folder / "content", m_platform);
            ADD_FAILURE() << "started";
        } catch (const StoreSpoiled& error) {
            EXPECT_THAT(error.Message(),
                        testing::HasSubstr(fmt::format("spoiled record \"{}\": {}", each.Part, each.Said)));
            EXPECT_THAT(error.Message(), testing::Not(testing::HasSubstr("json.exception")));
        }
        if (kept) {
            Store(file).Put(each.Part, *kept);
        } else {
            Store(file).Remove(each.Part);
        }
    }
    // A table of the store that has gone is named as what it is, not by the library's code.
    Store(file).Change("DROP TABLE player_worlds", {});
    try {
        GameBackend(m_folder / "game", m_folder / "content", m_platform);
        ADD_FAILURE() << "started";
    } catch (const StoreSpoiled& error) {
        EXPECT_THAT(error.Message(), testing::HasSubstr("a table of it is missing"));
        EXPECT_THAT(error.Message(), testing::Not(testing::HasSubstr("code 1")));
    }
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

TEST_F(LiveWorldTest, DamagedShipsThatLandAtHomeGoToTheRepairDockAndTheHealthyOnesToTheInventory) {
    const auto owner = Create("Kestrel", "one", "Dominion");
    // Only the test's steps move the clock: the seconds that a loaded machine takes over them would repair early.
    m_game->Live().HoldClock();
    auto player = PlayerOf(owner);
    WithoutRepairDock(*player);
    const auto fighters = [&] { return player->Inventory->GetItemStack("ship_dominion_starfighter")->Count; };
    const int64_t before = fighters();
    const auto target = player->HomeSpaceNode->Sector()->SpaceNodes.back();
    const auto send = [&] {
        const Response launched = Order(owner, "PUT", "/fleet/v2/launch/" + target->Id.Str(), LaunchBody(*player, 4));
        EXPECT_EQ(launched.Status, 200) << launched.Body;
        const String id = Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
        const auto fleet = m_game->Live().Galaxy()->GetFleet(id);
        EXPECT_TRUE(fleet && StepUntil([&] { return fleet->StationedLocation() == target; }));
        // Two ships' worth of hull and a little more is missing: three ships are damaged (a starfighter has 40).
        for (const auto& stack : fleet->Units) {
            if (stack->Type == "ship_dominion_starfighter") stack->CurrentHealth -= 90;
        }
        EXPECT_EQ(Order(owner, "PUT", "/fleet/recall/" + id.Str()).Status, 200);
        EXPECT_TRUE(StepUntil([&] { return !m_game->Live().Galaxy()->GetFleet(id); }));
    };

    // Without a repair dock the ships come back as they are.
    send();
    EXPECT_EQ(fighters(), before);

    const auto dock = FTUEBuilding::CreateNew(m_game->Live().Services(), *m_game->Live().HostOf(player->Id.Str()),
                                              "bld_dominion_repair", player->Id, 1, 20);
    player->Buildings.push_back(dock);
    send();
    EXPECT_EQ(fighters(), before - 3);
    ASSERT_TRUE(dock->UnitRepairStacks && dock->UnitRepairStacks->size() == 1);
    const auto& repair = *dock->UnitRepairStacks->front();
    EXPECT_EQ(repair.Stack->Template, "ship_dominion_starfighter");
    EXPECT_EQ(repair.Stack->Count, 3);
    EXPECT_EQ(repair.Stack->hullToRepair, 90);
    // A point of hull takes a second at the dock: 90 seconds for the three.
    EXPECT_FALSE(StepUntil([&] { return fighters() == before; }, 89)) << "still at the dock before its time";
    EXPECT_TRUE(StepUntil([&] { return fighters() == before; }, 1)) << "and repaired at its time";
    EXPECT_TRUE(dock->UnitRepairStacks->empty());
}

// The capital and the new players' planet hold bases; the sector's corsairs hold the third planet as a priority
// target. A fleet that beats them pays in hull, brings the damage home to the repair dock, and the corsairs come back
// after the sector's delay.
TEST_F(LiveWorldTest, CorsairsHoldTheThirdPlanetOfTheHomeSectorAndTheFleetThatBeatsThemComesHomeForRepair) {
    const auto session = Create("Kestrel", "one", "Dominion");
    // Only the test's steps move the clock, which times the corsairs' return.
    m_game->Live().HoldClock();
    const auto player = PlayerOf(session);
    const auto sector = player->HomeSpaceNode->Sector();
    Ref<FTUESpaceNodeContent> node;
    for (const auto& [id, held] : m_game->Live().HeldNodes()) {
        const auto each = m_game->Live().Galaxy()->GetSpaceNode(String(id));
        if (held.Faction == Faction::None && each && each->Sector() == sector) node = each;
    }
    ASSERT_TRUE(node) << "the home sector has a node that the corsairs hold";
    EXPECT_TRUE(node->IsPlanet);
    EXPECT_NE(node, player->HomeSpaceNode);
    EXPECT_NE(node->Template, sector->SectorDef->CapitalSpaceNode);
    ASSERT_TRUE(StepUntil([&] { return node->HasPriorityTargetFleet(); }, 5)) << "their fleet settles there";
    const auto dock = std::ranges::find_if(
        player->Buildings, [](const Ref<FTUEBuilding>& each) { return each->Template == "bld_dominion_repair"; });
    ASSERT_NE(dock, player->Buildings.end()) << "a new base has a repair dock";
    const auto fighters = [&] { return player->Inventory->GetItemStack("ship_dominion_starfighter")->Count; };
    const int64_t before = fighters();

    const Response launched =
        Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(),
              fmt::format(R"({{"CommanderId": "{}", "AutoReturn": true, "Units": {{"ship_dominion_starfighter": 4}}}})",
                          player->Commanders.at(0)->Id));
    ASSERT_EQ(launched.Status, 200) << launched.Body;
    ASSERT_TRUE(StepUntil([&] { return !node->HasPriorityTargetFleet(); })) << "the corsairs fall as the fleet arrives";
    EXPECT_FALSE(player->ActiveFleets.empty()) << "and the fleet survives them";
    // The fight is reported as a won battle against them, with their loot, and pays the commander.
    const auto reports = m_game->Mail().Of(session->PlayerId.Str());
    ASSERT_EQ(reports.size(), 1u) << "a report of the fight";
    const Mail& report = reports.front();
    EXPECT_EQ(report.Type, BattleReports::ComputerBattleMailType);
    const Json& result = report.Content.at("PVEBattleResultMail");
    EXPECT_TRUE(result.at("won").get<bool>());
    ASSERT_EQ(result.at("enemy_losses").size(), 1u);
    EXPECT_EQ(result.at("enemy_losses").at(0).at("amount"), LiveWorld::ComputerFleetSize) << "every corsair";
    // Each corsair destroyed counts for the home sector's leadership event and the faction's, and the report says
    // what it counted;
    // away from any conflict the fight earned no conflict points.
    EXPECT_EQ(result.at("contribution_earned"), LiveWorld::ComputerFleetSize);
    EXPECT_EQ(SectorLeadershipEvents(m_game->Live()).ContributionOf(session->PlayerId.Str(), sector->Id.Str()),
              LiveWorld::ComputerFleetSize);
    EXPECT_EQ(FactionLeadershipEvent(m_game->Live()).ContributionOf(session->PlayerId.Str()),
              LiveWorld::ComputerFleetSize)
        << "and for the faction's";
    EXPECT_EQ(result.at("conflict_points_earned"), 0);
    EXPECT_FALSE(result.at("pve_fleet_spawn_details").at("npc_faction_template").get<std::string>().empty());
    EXPECT_GT(result.at("xp_gained").get<int>(), 0);
    ASSERT_TRUE(report.Content.contains("CommanderMail")) << "the commander whom it paid";
    EXPECT_EQ(report.Content.at("CommanderMail").at("commander_properties").at("xp"), player->Commanders.at(0)->Xp);
    EXPECT_GT(player->Commanders.at(0)->Xp, 0);
    EXPECT_FALSE(report.Gifts.empty()) << "their loot, to be claimed";
    EXPECT_EQ(report.Content.at("SpaceNodeMail").at("id"), node->Id.Str());
    ASSERT_TRUE(StepUntil([&] { return player->ActiveFleets.empty(); })) << "it comes home by itself";
    ASSERT_TRUE((*dock)->UnitRepairStacks && !(*dock)->UnitRepairStacks->empty()) << "with ships to repair";
    const auto& repair = *(*dock)->UnitRepairStacks->front();
    EXPECT_EQ(repair.Stack->Template, "ship_dominion_starfighter");
    EXPECT_GE(repair.Stack->Count, 1);
    EXPECT_GT(repair.Stack->hullToRepair, 0);
    EXPECT_EQ(fighters(), before - repair.Stack->Count) << "the damaged ones are in the dock, not in the hangar";

    EXPECT_FALSE(StepUntil([&] { return node->HasPriorityTargetFleet(); }, 300)) << "not before the sector's delay";
    EXPECT_TRUE(StepUntil([&] { return node->HasPriorityTargetFleet(); }, 400)) << "but after it";
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

/// The last activity pushed for the fleet, or none.
std::optional<FleetActivity> PushedActivity(const std::vector<Ref<UpdateMessage>>& frames, const String& fleetId) {
    std::optional<FleetActivity> last;
    for (const auto& frame : frames) {
        for (const auto& [id, update] : frame->EntityUpdates) {
            if (update->EntityId != EntityId(fleetId)) continue;
            for (const auto& data : update->UpdatedData) {
                if (const auto* activity = dynamic_cast<const FleetActivitySummaryData*>(data.Get())) {
                    last = activity->CurrentActivity;
                }
            }
        }
    }
    return last;
}

TEST_F(LiveWorldTest, AFleetRecalledInBattleFightsTheRoundOutAndThenHeadsHome) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    WithoutRepairDock(*player);
    const auto node = HostileNode(m_game->Live(), "Dominion");
    ASSERT_TRUE(node);
    ASSERT_TRUE(StepUntil([&] { return !node->GetFactionFleets("Insurgency")->StationedFleets.empty(); }, 5));
    PushClient pushes(*m_server, session->Id);
    pushes.Subscribe("me", "/brask/player/" + session->PlayerId.Str());

    const Response launched = Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), LaunchBody(*player, 12));
    ASSERT_EQ(launched.Status, 200) << launched.Body;
    const String fleetId = Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
    const auto fleet = m_game->Live().Galaxy()->GetFleet(fleetId);
    ASSERT_TRUE(StepUntil([&] { return node->Combat != nullptr; }));
    EXPECT_TRUE(PumpUntil([&] { return PushedActivity(pushes.Received["me"], fleetId) == FleetActivity::Combat; }))
        << "the owner hears that its fleet fights";

    const Response recalled = Order(session, "PUT", "/fleet/recall/" + fleetId.Str());
    EXPECT_EQ(recalled.Status, 200) << recalled.Body;
    EXPECT_EQ(fleet->QueuedOrder, FleetOrder::Recalled) << "the recall waits for the round";
    EXPECT_EQ(fleet->Activity, FleetActivity::Combat);
    // A fleet in battle is sent nowhere else until the round is fought.
    const std::string home = player->HomeSpaceNode->Id.Str();
    for (const char* order : {"send", "redirect"}) {
        const Response refused = Order(session, "POST", fmt::format("/fleet/v2/{}/{}/{}", order, fleetId.Str(), home));
        EXPECT_EQ(refused.Status, 400) << order;
        EXPECT_EQ(refused.Body, "The fleet is in combat") << order;
    }
    EXPECT_EQ(fleet->Activity, FleetActivity::Combat);
    EXPECT_EQ(fleet->QueuedOrder, FleetOrder::Recalled);
    ASSERT_TRUE(StepUntil([&] { return node->Combat == nullptr; }, 60));
    EXPECT_TRUE(fleet->IsRecalled) << "the winner takes its recall at once";
    EXPECT_EQ(fleet->QueuedOrder, FleetOrder::None);
    EXPECT_TRUE(StepUntil([&] { return player->ActiveFleets.empty(); })) << "and lands at home";
}

TEST_F(LiveWorldTest, AWonFightCostsHullItsCommanderGainsLevelsAndTheFlagshipIsRepairedAtHome) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    auto& commander = *player->Commanders.at(0);
    commander.Xp = 395;  // The fight's 10 take it past level 2's 400.
    const auto node = HostileNode(m_game->Live(), "Dominion");
    ASSERT_TRUE(node);
    ASSERT_TRUE(StepUntil([&] { return !node->GetFactionFleets("Insurgency")->StationedFleets.empty(); }, 5));
    PushClient pushes(*m_server, session->Id);
    pushes.Subscribe("me", "/brask/player/" + session->PlayerId.Str());

    const Response launched = Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), LaunchBody(*player, 12));
    ASSERT_EQ(launched.Status, 200) << launched.Body;
    const auto fleet = m_game->Live().Galaxy()->GetFleet(
        Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString());
    ASSERT_TRUE(StepUntil([&] { return node->Combat != nullptr; }));
    const auto combat = node->Combat;
    EXPECT_GT(combat->WinnerHullLoss, 0) << "the computer fleet fought back";
    EXPECT_LT(combat->WinnerHullLoss, 0.5);
    // The round's summary says what the winners will lose.
    for (const auto& unit : combat->CurrentRound->FactionSummaries.at(0)->UnitSummaries) {
        EXPECT_NEAR(unit->FinalHealth, unit->InitialHealth * (1 - combat->WinnerHullLoss), 1e-6) << unit->Type;
        EXPECT_GT(unit->HullDamageReceived->Get(DamageType::Blaster), 0) << unit->Type;
        EXPECT_EQ(unit->FinalCount, unit->ArrivedCount) << "no ship is lost";
    }
    ASSERT_TRUE(StepUntil([&] { return node->Combat == nullptr; }, 60));
    double hull = 0;
    for (const auto& stack : fleet->Units) {
        EXPECT_LT(stack->CurrentHealth, stack->MaxHealth) << stack->Type;
        if (stack->Type == commander.Flagship->UnitTemplate) hull = stack->CurrentHealth;
    }
    EXPECT_TRUE(PumpUntil([&] { return AnyUpdate<FleetUnitStacksData>(pushes.Received["me"]); }))
        << "the fleet's damaged units are pushed";

    // The won fight's experience: level 2 and its skill point, pushed with the commander.
    EXPECT_EQ(commander.Level, 1);
    EXPECT_EQ(commander.AvailableSkillPoints, 2);
    EXPECT_TRUE(PumpUntil([&] {
        for (const auto& frame : pushes.Received["me"]) {
            const auto found = frame->EntityUpdates.Find(commander.Id.Str());
            if (!found) continue;
            for (const auto& data : (*found)->UpdatedData) {
                const auto* summary = dynamic_cast<const CommanderSummaryData*>(data.Get());
                if (summary && summary->CommanderProperties && summary->CommanderProperties->Level == 1) return true;
            }
        }
        return false;
    })) << "the new level is pushed";

    // Home again, the flagship is repaired for the hull it lacks, at 100 points a second.
    EXPECT_EQ(Order(session, "PUT", "/fleet/recall/" + fleet->Id.Str()).Status, 200);
    ASSERT_TRUE(StepUntil([&] { return player->ActiveFleets.empty(); }));
    const auto& repair = commander.Flagship->RepairProgress;
    ASSERT_TRUE(repair);
    EXPECT_EQ(repair->Timeline.back()->CompletedValue, static_cast<int64_t>(1500 - hull));
    EXPECT_TRUE(PumpUntil([&] { return AnyUpdate<FlagshipRepairProgressData>(pushes.Received["me"]); }));
    EXPECT_EQ(Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), LaunchBody(*player, 1)).Status, 400)
        << "no fleet while the flagship is repaired";
    Restart();
    const auto restored = PlayerOf(session)->Commanders.at(0);
    ASSERT_TRUE(restored->Flagship->RepairProgress) << "the repair is saved with the commander";
    EXPECT_TRUE(StepUntil([&] { return !restored->Flagship->RepairProgress; }, 20));
    EXPECT_EQ(restored->Level, 1);
}

TEST_F(LiveWorldTest, FleetsThatFightTogetherEachBringTheHullTheyHaveToTheFight) {
    const auto first = Create("Kestrel", "one", "Dominion");
    const auto second = Create("Meridian", "two", "Dominion");
    const auto node = HostileNode(m_game->Live(), "Dominion");
    ASSERT_TRUE(node);
    const auto enemies = node->GetFactionFleets("Insurgency");
    ASSERT_TRUE(StepUntil([&] { return !enemies->StationedFleets.empty(); }, 5));
    const auto launch = [&](const Ref<SessionData>& session) {
        const Response launched =
            Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), LaunchBody(*PlayerOf(session), 12));
        EXPECT_EQ(launched.Status, 200) << launched.Body;
        return m_game->Live().Galaxy()->GetFleet(
            Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString());
    };
    // The first fleet wins the node and is damaged; the second, damaged too, joins it there.
    const auto damaged = launch(first);
    ASSERT_TRUE(StepUntil([&] { return node->Combat != nullptr; }));
    ASSERT_TRUE(StepUntil([&] { return node->Combat == nullptr; }, 60));
    const auto later = launch(second);
    ASSERT_TRUE(StepUntil([&] { return later->StationedLocation() == node; }));
    // As a fight elsewhere would have left it.
    for (const auto& stack : later->Units) stack->CurrentHealth /= 2;

    // The next computer fleet meets both: the round starts from the hull that each of them has.
    ASSERT_TRUE(StepUntil([&] { return node->Combat != nullptr; }, 700));
    std::map<std::string, std::pair<double, double>> health;  // current and maximum, by unit
    for (const auto& fleet : {damaged, later}) {
        for (const auto& stack : fleet->Units) {
            health[stack->Type.Str()].first += stack->CurrentHealth;
            health[stack->Type.Str()].second += stack->MaxHealth;
        }
    }
    const auto& units = node->Combat->CurrentRound->FactionSummaries.at(0)->UnitSummaries;
    ASSERT_EQ(units.size(), health.size());
    for (const auto& unit : units) {
        SCOPED_TRACE(unit->Type.Str());
        const auto [current, max] = health.at(unit->Type.Str());
        EXPECT_LT(current, max) << "the fleets are damaged";
        EXPECT_DOUBLE_EQ(unit->InitialHealth, current);
        EXPECT_DOUBLE_EQ(unit->MaxHealth, max);
    }
}

TEST_F(LiveWorldTest, ACommanderWhoseFleetMinesEarnsTheMiningExperienceForEachSecond) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    const auto target = player->HomeSpaceNode->Sector()->SpaceNodes.back();  // An asteroid.
    PushClient pushes(*m_server, session->Id);
    pushes.Subscribe("me", "/brask/player/" + session->PlayerId.Str());
    const Response launched = Order(session, "PUT", "/fleet/v2/launch/" + target->Id.Str(), LaunchBody(*player, 2));
    ASSERT_EQ(launched.Status, 200) << launched.Body;
    const String fleetId = Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
    const auto fleet = m_game->Live().Galaxy()->GetFleet(fleetId);
    ASSERT_TRUE(StepUntil([&] { return fleet->Activity == FleetActivity::Mining; }));
    EXPECT_TRUE(PumpUntil([&] { return PushedActivity(pushes.Received["me"], fleetId) == FleetActivity::Mining; }))
        << "the owner hears that its fleet mines";
    const int64_t before = player->Commanders.at(0)->Xp;
    // 0.05 a second: a point every 20 seconds.
    StepUntil([] { return false; }, 100);
    ASSERT_EQ(fleet->Activity, FleetActivity::Mining) << "still mining";
    EXPECT_EQ(player->Commanders.at(0)->Xp - before, 5);
}

// A fleet heard of only long after its hold filled mines no more than its hold: the clock moved past that time in one
// step leaves it with a full hold at a node still richer than that, and recalled home it lands just its hold.
TEST_F(LiveWorldTest, AFleetUpdatedLongAfterItsHoldFilledCarriesAndLandsNoMoreThanItsHold) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    const auto target = player->HomeSpaceNode->Sector()->SpaceNodes.back();  // An asteroid.
    const Response launched = Order(session, "PUT", "/fleet/v2/launch/" + target->Id.Str(), LaunchBody(*player, 2));
    ASSERT_EQ(launched.Status, 200) << launched.Body;
    const String fleetId = Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
    const auto fleet = m_game->Live().Galaxy()->GetFleet(fleetId);
    ASSERT_TRUE(StepUntil([&] { return fleet->Activity == FleetActivity::Mining; }));
    const int64_t hold = fleet->Cargo->Capacity;
    const String resource = fleet->Mining->ResourceType;
    const double nodeHad = target->MiningActivity->RemainingResources;
    ASSERT_GT(nodeHad, static_cast<double>(2 * hold)) << "a node richer than the hold";
    const auto landed = [&] {
        const auto stack = player->Inventory->GetItemStack(resource);
        return stack ? stack->Count : 0;
    };

    m_game->Live().AdvanceClock(std::chrono::hours(30));
    m_game->Step();
    EXPECT_EQ(fleet->Cargo->GetCurrentAmount(), hold);
    EXPECT_NEAR(target->MiningActivity->RemainingResources, nodeHad - static_cast<double>(hold), 1.0);
    EXPECT_NE(fleet->Activity, FleetActivity::Mining);
    FleetOrders(m_game->Live(), session->PlayerId.Str()).Recall(fleetId.Str());
    // The base makes some of the same resource each second, so what lands is counted across the second it lands in.
    int64_t before = landed();
    ASSERT_TRUE(StepUntil([&] {
        if (!m_game->Live().Galaxy()->GetFleet(fleetId)) return true;
        before = landed();
        return false;
    })) << "home";
    EXPECT_NEAR(static_cast<double>(landed() - before), static_cast<double>(hold), 10.0)
        << "its hold, besides a second's making at the base";
}

// The server is killed: nothing saves at its end. What an answered order did is already in the store, and a second
// server on the same data folder (as after a restart) finds it.
TEST_F(LiveWorldTest, WhatAnAnsweredOrderDidOutlivesAKilledServer) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    const auto target = player->HomeSpaceNode->Sector()->SpaceNodes.back();
    const Response launched = Order(session, "PUT", "/fleet/v2/launch/" + target->Id.Str(), LaunchBody(*player, 2));
    ASSERT_EQ(launched.Status, 200) << launched.Body;
    const String fleet = Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
    const int64_t fighters = player->Inventory->GetItemStack("ship_dominion_starfighter")->Count;

    PlatformBackend platform{m_folder / "platform", nullptr};
    GameBackend afterKill(m_folder / "game", m_folder / "content", platform);
    ASSERT_TRUE(afterKill.Accounts().FindBySecret("one")) << "the account that was made";
    const auto kept = afterKill.Live().FindPlayer(session->PlayerId.Str());
    ASSERT_TRUE(kept) << "its place in the world";
    EXPECT_EQ(kept->Inventory->GetItemStack("ship_dominion_starfighter")->Count, fighters);
    EXPECT_TRUE(afterKill.Live().Galaxy()->GetFleet(fleet)) << "the launched fleet";
}

/// What the nodes list of fleets and what each fleet says of itself (activity, travel, place), and each player's
/// inventory: the parts of the world that must agree with one another in the store.
Json FleetsAndTheirNodes(LiveWorld& world) {
    Json nodes = Json::object(), fleets = Json::object(), inventories = Json::object();
    for (const auto& sector : world.Galaxy()->Sectors) {
        for (const auto& node : sector->SpaceNodes) nodes[node->Id.Str()] = ToJson(node->FleetsByFaction);
    }
    for (const auto& fleet : world.Galaxy()->Fleets) fleets[fleet->Id.Str()] = ToJson(*fleet);
    for (const std::string& id : world.PlayerIds()) inventories[id] = ToJson(*world.FindPlayer(id)->Inventory);
    return {{"nodes", nodes}, {"fleets", fleets}, {"inventories", inventories}};
}

// Killed right after an order's answer, or right after a tick of game time was saved, the server finds the nodes'
// fleet lists as the fleets they name left them: an order and a tick are each written in one transaction, the
// sectors and every player whose fleets the order or the tick changed with them.
TEST_F(LiveWorldTest, AKilledServerFindsTheNodesListingTheFleetsAsTheFleetsSayTheyAre) {
    std::vector<Ref<SessionData>> sessions;
    for (int i = 0; i < 6; ++i)
        sessions.push_back(Create(fmt::format("Kestrel{}", i).c_str(), fmt::format("s{}", i).c_str(), "Dominion"));
    const auto afterKill = [&] {
        PlatformBackend platform{m_folder / "platform", nullptr};
        GameBackend kept(m_folder / "game", m_folder / "content", platform);
        return FleetsAndTheirNodes(kept.Live());
    };

    // An order: the fleet leaves its home for the asteroid, and both nodes' lists change.
    const auto player = PlayerOf(sessions[0]);
    const auto target = player->HomeSpaceNode->Sector()->SpaceNodes.back();
    ASSERT_EQ(Order(sessions[0], "PUT", "/fleet/v2/launch/" + target->Id.Str(), LaunchBody(*player, 2)).Status, 200);
    EXPECT_EQ(Json::diff(afterKill(), FleetsAndTheirNodes(m_game->Live())), Json::array())
        << "after the order's answer";

    // A tick in which more players' fleets arrive than a step writes of players in turn.
    for (const auto& session : std::span(sessions).subspan(1)) {
        const auto each = PlayerOf(session);
        ASSERT_EQ(Order(session, "PUT", "/fleet/v2/launch/" + target->Id.Str(), LaunchBody(*each, 2)).Status, 200);
    }
    ASSERT_TRUE(StepUntil([&] {
        return std::ranges::all_of(m_game->Live().Galaxy()->Fleets, [](const auto& fleet) {
            return !fleet->IsPlayerFleet || fleet->Activity == FleetActivity::Mining;
        });
    }));
    m_game->SaveStep();
    EXPECT_EQ(Json::diff(afterKill(), FleetsAndTheirNodes(m_game->Live())), Json::array())
        << "after the tick of their arrival";

    // A fleet of no player, which the debug operations add between ticks, and then a player's order, which writes
    // the list of the fleets: the list names no fleet that the store lacks.
    m_game->ServesDebugOperations = true;
    const auto sector = player->HomeSpaceNode->Sector()->Id.Str();
    ASSERT_EQ(Order(sessions[0], "PUT", "/debug/sector/" + sector + "/fakeFleet/AnyPlanet/CapitalPlanet").Status, 200);
    const auto last = PlayerOf(sessions[1]);
    ASSERT_EQ(Order(sessions[1], "PUT", "/fleet/recall/" + last->ActiveFleets.at(0)->Id.Str()).Status, 200);
    EXPECT_EQ(Json::diff(afterKill(), FleetsAndTheirNodes(m_game->Live())), Json::array())
        << "after an order that followed a fake fleet";
}

// A tick offers the store the nodes that it changed and a few in turn, not every node of the galaxy to compare.
TEST_F(LiveWorldTest, ATickWritesTheNodesThatItChangedAndAFewInTurn) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    const auto target = player->HomeSpaceNode->Sector()->SpaceNodes.back();
    std::map<std::string, bool> offered;  // The node parts that the last tick offered, and whether it wrote them.
    m_game->Storage().Offered = [&](std::string_view name, bool written) {
        if (name.starts_with("world/node/")) offered[std::string(name.substr(11))] |= written;
    };
    const auto tick = [&](std::chrono::seconds by) {
        m_game->Live().AdvanceClock(by);
        m_game->Step();
        offered.clear();
        m_game->SaveStep();
        return std::ranges::count(offered | std::views::values, false);
    };
    tick(std::chrono::seconds(0));  // The first tick after the start is no quiet one.
    for (int i = 0; i < 3; ++i) EXPECT_LE(tick(std::chrono::seconds(0)), LiveWorld::NodesPerStep) << "a quiet tick";

    ASSERT_EQ(Order(session, "PUT", "/fleet/v2/launch/" + target->Id.Str(), LaunchBody(*player, 2)).Status, 200);
    const auto fleet = player->ActiveFleets.at(0);
    for (int second = 0; second < 900 && fleet->StationedLocation() != target; ++second)
        EXPECT_LE(tick(std::chrono::seconds(1)), LiveWorld::NodesPerStep + 2) << "a tick of its travel, from and to";
    ASSERT_EQ(fleet->StationedLocation(), target);
    EXPECT_TRUE(offered[target->Id.Str()]) << "the node that the fleet arrived at, in the tick of its arrival";
}

/// What the store wrote while `act` ran, by name, and how many rows of any table.
struct Written {
    std::set<std::string> Names;
    std::set<std::string> Offered;
    int64_t Rows = 0;
};
Written WrittenBy(GameBackend& game, const std::function<void()>& act) {
    Written written;
    const int64_t before = game.Storage().Writes();
    game.Storage().Offered = [&](std::string_view name, bool wrote) {
        written.Offered.emplace(name);
        if (wrote) written.Names.emplace(name);
    };
    act();
    game.Storage().Offered = nullptr;
    written.Rows = game.Storage().Writes() - before;
    return written;
}

// A world in which nothing happens writes nothing, however its players' stores grow with the clock (which a restart
// plays again); a new player writes the rows of its own; and a change to one player's part in a special project
// writes that part's row, not a record of every player's parts.
TEST_F(LiveWorldTest, AQuietWorldWritesNothingAndAPlayerWritesOnlyRowsOfItsOwn) {
    std::vector<Ref<SessionData>> sessions;
    for (int i = 0; i < 9; ++i) {
        sessions.push_back(Create(fmt::format("Kestrel{}", i).c_str(), fmt::format("s{}", i).c_str(),
                                  i % 2 ? "Dominion" : "Insurgency"));
    }
    const auto tick = [&] {
        m_game->Live().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
        m_game->SaveStep();
    };
    // The players join their factions' projects, and what the start reported is written.
    for (int i = 0; i < 3; ++i) tick();
    for (int i = 0; i < 5; ++i) {
        Written quiet = WrittenBy(*m_game, tick);
        // Apart from the clock, which the test moves.
        const size_t clock = quiet.Names.erase("world/state");
        EXPECT_THAT(quiet.Names, testing::IsEmpty()) << "quiet tick " << i;
        EXPECT_EQ(quiet.Rows, static_cast<int64_t>(clock)) << "quiet tick " << i;
    }

    Ref<SessionData> newcomer;
    const Written signUp = WrittenBy(*m_game, [&] { newcomer = Create("Vey", "v", "Dominion"); });
    ASSERT_TRUE(newcomer);
    EXPECT_THAT(signUp.Names, testing::Not(testing::IsEmpty()));
    for (const std::string& name : signUp.Names)
        EXPECT_THAT(name, testing::HasSubstr(newcomer->PlayerId.Str())) << "a sign-up writes only its own rows";
    for (const auto& session : sessions) {
        for (const std::string& name : signUp.Offered)
            EXPECT_THAT(name, testing::Not(testing::HasSubstr(session->PlayerId.Str())))
                << "a sign-up builds no other player's rows to compare";
    }

    // Once what the clock made is written, the player's own content is as stored.
    m_game->Live().HoldClock();
    tick();
    m_game->Save();
    const std::string player = sessions[1]->PlayerId.Str();
    Written viewed = WrittenBy(*m_game, [&] {
        // The player's faction's project is one of the first two.
        ProjectOrders orders(m_game->Live(), player);
        try {
            orders.MarkDialogViewed("special_project_0");
        } catch (const RefusedOrder&) {
            orders.MarkDialogViewed("special_project_1");
        }
        m_game->Live().Flush();
        m_game->Live().Save(player);
    });
    viewed.Names.erase("world/state");
    EXPECT_THAT(viewed.Names, testing::ElementsAre("world/entry/special_project_parts/" + player));
    const auto stored = m_game->Storage().Get("world/rule/special_projects");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains("Parts")) << "the projects' record holds no player's part";

    // A change to a player's inventory writes that part of the player's world alone.
    Written given = WrittenBy(*m_game, [&] {
        PlayerOf(sessions[1])->Inventory->AddItemForPlayer("credits", 5, *m_game->Live().HostOf(player));
        m_game->Live().Save(player);
    });
    given.Names.erase("world/state");
    EXPECT_THAT(given.Names, testing::ElementsAre("world/player_part/" + player + "/Inventory"));

    // A new fleet writes its own place in the fleets' order, not a list of every fleet.
    const auto owner = PlayerOf(sessions[1]);
    const Written launched = WrittenBy(*m_game, [&] {
        ASSERT_EQ(
            Order(sessions[1], "PUT", "/fleet/v2/launch/" + owner->HomeSpaceNode->Sector()->SpaceNodes.back()->Id.Str(),
                  LaunchBody(*owner, 1))
                .Status,
            200);
        m_game->SaveStep();
    });
    ASSERT_EQ(owner->ActiveFleets.size(), 1u);
    EXPECT_THAT(launched.Names, testing::Contains("world/fleet_order/" + owner->ActiveFleets[0]->Id.Str()));
    // The nodes' lists write the entries of the new fleet and its owner, not every fleet they list.
    size_t entries = 0;
    for (const std::string& name : launched.Names) {
        if (!name.starts_with("world/node_fleet/")) continue;
        ++entries;
        EXPECT_TRUE(name.ends_with(owner->ActiveFleets[0]->Id.Str()) || name.ends_with(player)) << name;
    }
    EXPECT_GT(entries, 0u);
    EXPECT_THAT(launched.Offered, testing::Not(testing::Contains("world/fleets")));
}

// A fleet's flight is the fleet's own row and the entries of the nodes that list it: the orders that send it on and the
// ticks that carry it write nothing of its owner, whose generators' produce a restart plays again from the clock.
TEST_F(LiveWorldTest, AFleetsOrdersAndFlightWriteNoPartOfItsOwner) {
    const auto session = Create("Kestrel", "s", "Dominion");
    const auto owner = PlayerOf(session);
    const std::string player = session->PlayerId.Str();
    const auto tick = [&] {
        m_game->Live().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
        m_game->SaveStep();
    };
    for (int i = 0; i < 3; ++i) tick();
    ASSERT_EQ(Order(session, "PUT", "/fleet/v2/launch/" + owner->HomeSpaceNode->Sector()->SpaceNodes.back()->Id.Str(),
                    LaunchBody(*owner, 1))
                  .Status,
              200);
    m_game->SaveStep();
    ASSERT_EQ(owner->ActiveFleets.size(), 1u);
    const std::string fleet = "world/fleet/" + owner->ActiveFleets[0]->Id.Str();
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) names.merge(WrittenBy(*m_game, tick).Names);
    EXPECT_THAT(names, testing::Contains(fleet)) << "the flight is written";
    const std::string id = owner->ActiveFleets[0]->Id.Str();
    const auto& nodes = owner->HomeSpaceNode->Sector()->SpaceNodes;
    const std::pair<std::string, std::string> orders[] = {
        {"POST", "/fleet/v2/redirect/" + id + "/" + nodes.at(nodes.size() - 2)->Id.Str()},
        {"PUT", "/fleet/recall/" + id},
    };
    for (const auto& [method, target] : orders) {
        std::set<std::string> ordered = WrittenBy(*m_game, [&] {
                                            m_game->Live().AdvanceClock(std::chrono::seconds(1));
                                            EXPECT_EQ(Order(session, method, target).Status, 200) << target;
                                        }).Names;
        EXPECT_THAT(ordered, testing::Contains(fleet)) << target << " is written";
        names.merge(ordered);
        for (int i = 0; i < 2; ++i) names.merge(WrittenBy(*m_game, tick).Names);
    }
    for (const std::string& name : names) {
        EXPECT_FALSE(name.starts_with("world/player_part/" + player) || name == "world/player/" + player) << name;
    }

    // Killed now, the server finds the fleet where the orders and the ticks left it.
    PlatformBackend platform{m_folder / "platform", nullptr};
    GameBackend afterKill(m_folder / "game", m_folder / "content", platform);
    const auto kept = afterKill.Live().Galaxy()->GetFleet(String(id));
    ASSERT_TRUE(kept);
    EXPECT_EQ(Json::diff(ToJson(*kept), ToJson(*owner->ActiveFleets[0])), Json::array());
}

/// The ships of an inventory, as its part holds them: the rest of an inventory grows with the clock, which a restart
/// plays again.
Json ShipsOf(const Json& inventory) {
    Json ships = Json::object();
    for (const Json& stack : inventory.at("Items")) {
        const std::string item = stack.at("Template").get<std::string>();
        if (item.starts_with("ship_")) ships[item] = stack.at("Count");
    }
    return ships;
}

/// Every node and fleet as a whole, and the ships in each player's inventory.
Json TheWholeWorld(const LiveWorld& world) {
    Json nodes = Json::object(), fleets = Json::object(), ships = Json::object();
    for (const auto& sector : world.Galaxy()->Sectors) {
        for (const auto& node : sector->SpaceNodes) nodes[node->Id.Str()] = ToJson(node);
    }
    for (const auto& fleet : world.Galaxy()->Fleets) fleets[fleet->Id.Str()] = ToJson(*fleet);
    for (const std::string& id : world.PlayerIds()) ships[id] = ShipsOf(ToJson(*world.FindPlayer(id)->Inventory));
    return {{"nodes", nodes}, {"fleets", fleets}, {"ships", ships}};
}

/// The ids of the stored fleets, by their places in the fleets' order.
std::vector<std::string> FleetsInOrder(const std::map<std::string, Json>& parts) {
    std::vector<std::pair<int64_t, std::string>> places;
    for (const auto& [name, part] : parts) {
        if (name.starts_with("world/fleet_order/")) places.emplace_back(part.get<int64_t>(), name.substr(18));
    }
    std::ranges::sort(places);
    std::vector<std::string> ids;
    for (auto& [place, id] : places) ids.push_back(std::move(id));
    return ids;
}

/// A node as the store keeps it, with the lists of its fleets that the rows of their entries hold.
Json NodeWithItsLists(const std::map<std::string, Json>& parts, const std::string& id) {
    Json node = parts.at("world/node/" + id);
    const std::string prefix = "world/node_fleet/" + id + "/";
    std::map<std::string, std::vector<std::pair<int64_t, std::string>>> placed;
    for (auto entry = parts.lower_bound(prefix); entry != parts.end() && entry->first.starts_with(prefix); ++entry) {
        const std::string rest = entry->first.substr(prefix.size());
        const size_t second = rest.find('/', rest.find('/') + 1);
        const std::vector<int64_t> places = Store::PlacesOf(entry->second).value();
        for (const int64_t place : places) placed[rest.substr(0, second)].emplace_back(place, rest.substr(second + 1));
    }
    Store::Lists lists;
    for (auto& [path, entries] : placed) {
        std::ranges::sort(entries);
        for (auto& [place, text] : entries) lists[path].push_back(std::move(text));
    }
    Store::PutBackLists(node, "FleetsByFaction", lists);
    return node;
}

/// The same, as a server killed now would read it from the store: `store` is a connection of its own to the file.
Json TheStoredWorld(const Store& store) {
    // Each part is moved into the picture, not copied: the tests compare the whole world after every order and tick.
    auto parts = store.All("world/");
    Json nodes = Json::object(), fleets = Json::object(), ships = Json::object();
    for (auto& [name, part] : parts) {
        if (name.starts_with("world/node/")) nodes[name.substr(11)] = NodeWithItsLists(parts, name.substr(11));
        if (name.starts_with("world/player_part/") && name.ends_with("/Inventory"))
            ships[name.substr(18, name.size() - 18 - 10)] = ShipsOf(part);
    }
    for (const std::string& id : FleetsInOrder(parts)) fleets[id] = std::move(parts.at("world/fleet/" + id));
    return {{"nodes", nodes}, {"fleets", fleets}, {"ships", ships}};
}

// Players launch, send, redirect and recall fleets in their sectors and against the nodes that computer fleets hold,
// between ticks of game time; killed after any answer or any tick, the server finds the world as it was.
// The rules' steps look at the players that changed or whose time came: in a quiet world at none, however many players
// it holds, and after one player's order at that player alone.
TEST_F(LiveWorldTest, AQuietWorldsRulesLookAtNoPlayerHoweverManyAndAnOrderAtItsPlayerAlone) {
    const std::string_view rules[] = {
        PowerScores::StepName,    TaskOrders::StepName,        ResearchOrders::StepName,     ProjectOrders::StepName,
        FlagshipOrders::StepName, BaseOrders::RepairsStepName, GameBackend::TrainingStepName};
    const auto tick = [&] {
        m_game->Live().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    };
    const auto looked = [&] {
        std::map<std::string, size_t> counts;
        for (const std::string_view rule : rules) counts[std::string(rule)] = m_game->Live().PlayersLastStepped(rule);
        return counts;
    };
    const auto each = [&](size_t count) {
        std::map<std::string, size_t> counts;
        for (const std::string_view rule : rules) counts[std::string(rule)] = count;
        return counts;
    };
    std::vector<Ref<SessionData>> sessions;
    for (const size_t players : {3u, 30u}) {
        const size_t before = sessions.size();
        while (sessions.size() < players) {
            const size_t i = sessions.size();
            sessions.push_back(Create(fmt::format("Kestrel{}", i).c_str(), fmt::format("s{}", i).c_str(),
                                      i % 2 ? "Dominion" : "Insurgency"));
        }
        tick();
        EXPECT_EQ(looked()[std::string(TaskOrders::StepName)], players - before) << "the newcomers";
        // What the sign-ups started settles.
        for (int i = 0; i < 3; ++i) tick();
        for (int i = 0; i < 3; ++i) {
            tick();
            EXPECT_EQ(looked(), each(0)) << players << " quiet players, step " << i;
        }
    }
    const auto owner = PlayerOf(sessions[1]);
    ASSERT_EQ(
        Order(sessions[1], "PUT", "/fleet/v2/launch/" + owner->HomeSpaceNode->Sector()->SpaceNodes.back()->Id.Str(),
              LaunchBody(*owner, 1))
            .Status,
        200);
    tick();
    EXPECT_EQ(looked(), each(1)) << "the player who gave the order";
}

// A base where nothing runs but its generators, whose player no client watches, rests; whoever looks at the player
// finds what the generators made by then, as in a base that a client watches and that every step runs; an order wakes
// it.
TEST_F(LiveWorldTest, ABaseThatNobodyWatchesRestsAndWhoeverLooksFindsWhatItsGeneratorsMade) {
    m_game->Live().HoldClock();
    const auto watched = Create("Kestrel", "one", "Dominion"), resting = Create("Vey", "two", "Dominion");
    const std::string restingId = resting->PlayerId.Str();
    m_game->Live().IsWatched = [&](const std::string& id) { return id == watched->PlayerId.Str(); };
    for (int i = 0; i < 90; ++i) {
        m_game->Live().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    EXPECT_FALSE(m_game->Live().IsResting(watched->PlayerId.Str()));
    ASSERT_TRUE(m_game->Live().IsResting(restingId));
    const auto stock = [&](const Ref<SessionData>& session) {
        std::map<std::string, int64_t> counts;
        for (const auto& stack : PlayerOf(session)->Inventory->Items) counts[stack->Template.Str()] = stack->Count;
        return counts;
    };
    const auto made = stock(watched);
    EXPECT_NE(made.at("credits"), 5000) << "the generators made credits";
    EXPECT_EQ(stock(resting), made);
    EXPECT_FALSE(m_game->Live().IsResting(restingId)) << "looked at";

    m_game->Step();
    ASSERT_TRUE(m_game->Live().IsResting(restingId));
    const auto owner = PlayerOf(resting);
    ASSERT_EQ(Order(resting, "PUT", "/fleet/v2/launch/" + owner->HomeSpaceNode->Sector()->SpaceNodes.back()->Id.Str(),
                    LaunchBody(*owner, 1))
                  .Status,
              200);
    EXPECT_FALSE(m_game->Live().IsResting(restingId)) << "an order";
}

TEST_F(LiveWorldTest, AKilledServerFindsTheWorldAsItWasAfterAnyOrderOrTick) {
    std::vector<Ref<SessionData>> sessions;
    for (int i = 0; i < 6; ++i) {
        sessions.push_back(Create(fmt::format("Kestrel{}", i).c_str(), fmt::format("s{}", i).c_str(),
                                  i % 2 ? "Dominion" : "Insurgency"));
    }
    const Store store(m_folder / "game" / "store.db");
    std::mt19937 random(47);
    const auto pick = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    for (int round = 0; round < 40; ++round) {
        const auto& session = sessions[pick(sessions.size())];
        const auto player = PlayerOf(session);
        const bool dominion = player->Faction == "Dominion";
        auto nodes = player->HomeSpaceNode->Sector()->SpaceNodes;
        nodes.push_back(HostileNode(m_game->Live(), dominion ? "Dominion" : "Insurgency"));
        const std::string node = nodes[pick(nodes.size())]->Id.Str();
        std::string order;
        if (player->ActiveFleets.empty()) {
            const std::string fighter = dominion ? "ship_dominion_starfighter" : "ship_insurgent_starfighter";
            order = "launch";
            Order(session, "PUT", "/fleet/v2/launch/" + node,
                  fmt::format(R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{"{}": {}}}}})",
                              player->Commanders.at(0)->Id, fighter, 1 + pick(12)));
        } else {
            const std::string fleet = player->ActiveFleets.at(0)->Id.Str();
            switch (pick(3)) {
                case 0:
                    order = "send";
                    Order(session, "POST", "/fleet/v2/send/" + fleet + "/" + node);
                    break;
                case 1:
                    order = "redirect";
                    Order(session, "POST", "/fleet/v2/redirect/" + fleet + "/" + node);
                    break;
                default:
                    order = "recall";
                    Order(session, "PUT", "/fleet/recall/" + fleet);
                    break;
            }
        }
        ASSERT_EQ(Json::diff(TheStoredWorld(store), TheWholeWorld(m_game->Live())), Json::array())
            << "after the answer of round " << round << ", a " << order;
        for (size_t ticks = pick(8); ticks > 0; --ticks) {
            m_game->Live().AdvanceClock(std::chrono::seconds(1 + pick(4)));
            m_game->Step();
            m_game->SaveStep();
        }
        ASSERT_EQ(Json::diff(TheStoredWorld(store), TheWholeWorld(m_game->Live())), Json::array())
            << "after the ticks of round " << round;
    }
}

// A store kept by a server of before may hold a node's list that names a fleet twice (a fleet sent on while under way
// was listed again where it was sent as it took that order up). That node keeps such a list as the rows of its entries
// too, so that an order of another fleet that it lists writes that fleet's entry, and not the node's list of every
// fleet sent there; a killed server reads the list back with both places.
TEST_F(LiveWorldTest, ANodeThatListsAFleetTwiceKeepsThatListAsRowsOfItsEntries) {
    const auto twice = Create("Kestrel", "s1", "Dominion"), other = Create("Osprey", "s2", "Dominion");
    const auto& nodes = PlayerOf(twice)->HomeSpaceNode->Sector()->SpaceNodes;
    const auto node = nodes.back(), far = nodes.at(nodes.size() - 2);
    for (const auto& session : {twice, other}) {
        ASSERT_EQ(Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), LaunchBody(*PlayerOf(session), 1)).Status,
                  200);
    }
    // The fleet is listed twice at a node as such a store holds it, the world's clock held so that nothing moves.
    m_game->Live().HoldClock();
    m_game->SaveStep();
    const auto listed = m_game->Live().Galaxy()->GetFleet(PlayerOf(twice)->ActiveFleets.at(0)->Id);
    ASSERT_TRUE(listed);
    const auto entry = far->GetFactionFleets("Dominion");
    entry->AddLaunchedFleet(listed);
    entry->AddLaunchedFleet(listed);
    m_game->Step();
    m_game->SaveStep();
    ASSERT_EQ(std::ranges::count(entry->LaunchedFleetIds, listed->Id), 2);

    const Store store(m_folder / "game" / "store.db");
    const Json stored = store.Get("world/node/" + far->Id.Str()).value();
    for (const Json& entry : stored.at("FleetsByFaction"))
        EXPECT_EQ(entry.at("LaunchedFleetIds"), Json::array()) << "no list is kept whole in its node";
    const std::string otherFleet = PlayerOf(other)->ActiveFleets.at(0)->Id.Str();
    const Written sent = WrittenBy(*m_game, [&] {
        ASSERT_EQ(Order(other, "POST", "/fleet/v2/send/" + otherFleet + "/" + far->Id.Str()).Status, 200);
    });
    EXPECT_THAT(sent.Names, testing::Not(testing::Contains("world/node/" + far->Id.Str())));
    for (const std::string& name : sent.Names) {
        if (name.starts_with("world/node_fleet/")) EXPECT_TRUE(name.ends_with(otherFleet)) << name;
    }
    EXPECT_EQ(Json::diff(TheStoredWorld(store), TheWholeWorld(m_game->Live())), Json::array());
}

// Ships that the repair dock hands back come home in a tick of their own, with no fleet that changed and no order:
// each tick's save writes them, though no player is written but those the tick reported a change to.
TEST_F(LiveWorldTest, AKilledServerFindsTheShipsThatARepairHandedBackInTheLastTick) {
    std::vector<Ref<SessionData>> sessions;
    for (int i = 0; i < 9; ++i)
        sessions.push_back(Create(fmt::format("Kestrel{}", i).c_str(), fmt::format("s{}", i).c_str(), "Dominion"));
    m_game->Live().HoldClock();
    m_game->SaveStep();
    const Store store(m_folder / "game" / "store.db");
    const auto player = PlayerOf(sessions[0]);
    // 10 ships lacking 4 hull, a second of the dock a point of hull: one ship back every 0.4 seconds, over four ticks
    // of a second.
    ASSERT_TRUE(BaseOrders(m_game->Live(), player->Id.Str()).AdmitForRepair("ship_dominion_starfighter", 10, 4));
    const int64_t before = player->Inventory->GetItemStack("ship_dominion_starfighter")->Count;
    for (int tick = 1; tick <= 4; ++tick) {
        m_game->Live().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
        m_game->SaveStep();
        ASSERT_GT(player->Inventory->GetItemStack("ship_dominion_starfighter")->Count, before) << "tick " << tick;
        EXPECT_EQ(Json::diff(TheStoredWorld(store), TheWholeWorld(m_game->Live())), Json::array())
            << "after tick " << tick;
    }

    // Once they are all back, a tick offers the store no player.
    size_t offered = 0;
    m_game->Storage().Offered = [&](std::string_view name, bool) { offered += name.starts_with("world/player/"); };
    m_game->Live().AdvanceClock(std::chrono::seconds(1));
    m_game->Step();
    m_game->SaveStep();
    EXPECT_EQ(offered, 0) << "a quiet tick";
}

// Orders that come in together over the network are written together, and each is answered only once it is: a
// server killed right after any answer finds the fleet that it launched.
TEST_F(LiveWorldTest, OrdersWrittenTogetherAreEachAnsweredOnlyOnceWritten) {
    constexpr int Players = 8;
    std::vector<Ref<SessionData>> sessions;
    std::vector<std::string> launches;
    for (int i = 0; i < Players; ++i) {
        sessions.push_back(Create(fmt::format("Kestrel{}", i).c_str(), fmt::format("s{}", i).c_str(), "Dominion"));
        const auto player = PlayerOf(sessions.back());
        const std::string body = LaunchBody(*player, 1);
        launches.push_back(fmt::format(
            "PUT /fleet/v2/launch/{} HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: {}\r\n"
            "Content-Length: {}\r\n\r\n{}",
            player->HomeSpaceNode->Sector()->SpaceNodes.back()->Id, sessions.back()->Id, body.size(), body));
    }
    const Path file = m_folder / "game" / "store.db";
    std::vector<int> statuses(Players), stored(Players);
    std::vector<std::thread> senders;
    for (int i = 0; i < Players; ++i) {
        senders.emplace_back([&, i] {
            RawConnection connection(m_server->Port());
            statuses[i] = connection.Exchange(launches[i]);
            for (const auto& [name, part] : Store(file).All("world/fleet/"))
                stored[i] += part.value("OwnerId", std::string()) == sessions[i]->PlayerId.Str();
        });
    }
    for (std::thread& sender : senders) sender.join();
    for (int i = 0; i < Players; ++i) {
        EXPECT_EQ(statuses[i], 200) << i;
        EXPECT_EQ(stored[i], 1) << "the fleet of player " << i << ", in the store when its launch was answered";
    }
}

/// A sector as the stores that kept its nodes inside it held it.
Json SectorWithItsNodes(const std::map<std::string, Json>& parts, const std::string& id) {
    Json sector = parts.at("world/sector/" + id);
    for (Json& node : sector.at("SpaceNodes")) node = NodeWithItsLists(parts, node.get<std::string>());
    return sector;
}

// Stores of earlier rounds kept the nodes inside their sector's part, or the sectors inside the galaxy's; each is read
// as it is, and written in parts of its own at the next order, which a killed server then finds.
TEST_F(LiveWorldTest, AStoreThatKeptTheNodesInTheirSectorsOrTheSectorsInTheGalaxyIsReadAndThenSplit) {
    for (const bool sectorsInTheGalaxy : {false, true}) {
        SCOPED_TRACE(sectorsInTheGalaxy ? "sectors in the galaxy" : "nodes in their sectors");
        Restart();
        const auto session =
            Create(sectorsInTheGalaxy ? "Corsair" : "Kestrel", sectorsInTheGalaxy ? "two" : "one", "Dominion");
        const Json before = FleetsAndTheirNodes(m_game->Live());
        m_server.reset();
        m_game->Save();
        m_game.reset();
        {
            Store store(m_folder / "game" / "store.db");
            const auto parts = store.All("world/");
            Json galaxy = parts.at("world/galaxy");
            galaxy["Sectors"] = Json::array();
            for (const Json& id : parts.at("world/sectors")) {
                const Json sector = SectorWithItsNodes(parts, id.get<std::string>());
                for (const Json& node : sector.at("SpaceNodes"))
                    store.Remove("world/node/" + node.at("Id").get<std::string>());
                if (sectorsInTheGalaxy) {
                    galaxy["Sectors"].push_back(sector);
                    store.Remove("world/sector/" + id.get<std::string>());
                } else {
                    store.Put("world/sector/" + id.get<std::string>(), sector);
                }
            }
            if (sectorsInTheGalaxy) {
                store.Remove("world/sectors");
                store.Put("world/galaxy", galaxy);
            }
            for (const auto& [name, entry] : store.All("world/node_fleet/")) store.Remove(name);
            ASSERT_TRUE(store.All("world/node/").empty());
        }
        Restart();
        EXPECT_EQ(Json::diff(FleetsAndTheirNodes(m_game->Live()), before), Json::array());
        const auto player = PlayerOf(session);
        const auto home = player->HomeSpaceNode;
        ASSERT_EQ(Order(session, "PUT", "/fleet/v2/launch/" + home->Sector()->SpaceNodes.back()->Id.Str(),
                        LaunchBody(*player, 2))
                      .Status,
                  200);
        {
            Store store(m_folder / "game" / "store.db");
            EXPECT_TRUE(store.Get("world/sectors")) << "split at the first order";
            EXPECT_TRUE(store.Get("world/node/" + home->Id.Str()));
            EXPECT_TRUE(store.Get("world/sector/" + home->Sector()->Id.Str())->at("SpaceNodes").at(0).is_string());
        }
        PlatformBackend platform{m_folder / "platform", nullptr};
        GameBackend afterKill(m_folder / "game", m_folder / "content", platform);
        EXPECT_EQ(Json::diff(FleetsAndTheirNodes(afterKill.Live()), FleetsAndTheirNodes(m_game->Live())),
                  Json::array());
    }
}

// A data folder of a server that kept JSON files: they are read once into the store and put aside.
TEST_F(LiveWorldTest, TheFilesOfAnOlderServerAreImportedOnce) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const String homeId = PlayerOf(session)->HomeSpaceNodeId;
    m_server.reset();
    m_game->Save();
    m_game.reset();
    const Path folder = m_folder / "game";
    {
        // Such a server's files, as it wrote them.
        Store store(folder / "store.db");
        const auto parts = store.All("world/");
        Json world{{"clock_offset", parts.at("world/state").at("clock_offset")},
                   {"held_nodes", parts.at("world/state").at("held_nodes")},
                   {"galaxy", parts.at("world/galaxy")},
                   {"players", Json::object()},
                   {"rules", Json::object()}};
        world["galaxy"]["Sectors"] = Json::array();
        for (const Json& sector : parts.at("world/sectors"))
            world["galaxy"]["Sectors"].push_back(SectorWithItsNodes(parts, sector.get<std::string>()));
        for (const std::string& fleet : FleetsInOrder(parts))
            world["galaxy"]["Fleets"].push_back(parts.at("world/fleet/" + fleet));
        for (auto& [name, part] : parts) {
            if (name.starts_with("world/player/")) world["players"][name.substr(13)].update(part);
            if (const size_t slash = name.find('/', 18); name.starts_with("world/player_part/"))
                world["players"][name.substr(18, slash - 18)][name.substr(slash + 1)] = part;
            if (name.starts_with("world/rule/")) world["rules"][name.substr(11)] = part;
            if (const size_t slash = name.find('/', 12); name.starts_with("world/entry/"))
                world["rules"][name.substr(12, slash - 12)][name.substr(slash + 1)] = part;
        }
        ASSERT_FALSE(world["galaxy"]["Fleets"].empty()) << "the computer fleets";
        WriteFile(folder / "world.json", PrintJson(world).Str());
        // The accounts as that server kept them: the players with their indexes, and the sessions.
        Json players{{"players", Json::object()},
                     {"bySecret", Json::object()},
                     {"byPersona", Json::object()},
                     {"sessions", Json::object()}};
        for (const auto& row : store.Select("SELECT id, secret, persona, content FROM players", {})) {
            players["players"][row[0]] = ParseJson(row[3]);
            players["bySecret"][row[1]] = row[0];
            if (!row[2].empty()) players["byPersona"][row[2]] = row[0];
        }
        for (const auto& row : store.Select("SELECT digest, player, opened FROM sessions", {}))
            players["sessions"][row[0]] = {{"player", row[1]}, {"opened", std::stoll(row[2])}};
        WriteFile(folder / "players.json", PrintJson(players).Str());
    }
    for (const char* file : {"store.db", "store.db-wal", "store.db-shm"}) std::filesystem::remove(folder / file);

    Restart();
    ASSERT_TRUE(m_game->Accounts().FindBySession(session->Id.Str())) << "the session from the older server";
    ASSERT_TRUE(PlayerOf(session));
    EXPECT_EQ(PlayerOf(session)->HomeSpaceNodeId, homeId);
    EXPECT_FALSE(std::filesystem::exists(folder / "world.json"));
    EXPECT_TRUE(std::filesystem::exists(folder / "world.json.imported"));
    EXPECT_TRUE(std::filesystem::exists(folder / "players.json.imported"));

    // Changed in the store, the world is not replaced by the files again.
    const auto later = Create("Corsair", "two", "Insurgency");
    Restart();
    EXPECT_TRUE(PlayerOf(session));
    EXPECT_TRUE(PlayerOf(later));
}

// The record reader would cut 1.5 to 1: a count or amount that is not whole is refused, by REST and by STOMP alike.
TEST_F(LiveWorldTest, AFractionalAmountIsRefusedNotCutAndSettingsOutOfRangeAreRefused) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    Ref<FTUEBuilding> shipyard;
    for (const auto& building : player->Buildings) {
        if (building->UnitTrainer) shipyard = building;
    }
    ASSERT_TRUE(shipyard);
    const auto train = [&](std::string_view count) {
        const std::string body = fmt::format(
            R"({{"BuildingId": "{}", "Unit": "ship_dominion_starfighter", "Count": {}}})", shipyard->Id, count);
        return m_game->OnSend(Player{.Id = session->PlayerId.Str(), .Faction = "Dominion"},
                              {"SEND", {{"destination", "/brask/player/unit/train"}}, body});
    };
    EXPECT_TRUE(train("1.5"));
    EXPECT_TRUE(train("1e-9"));
    EXPECT_FALSE(shipyard->UnitTrainer->UnitBeingTrained) << "nothing is trained";
    EXPECT_EQ(train("2.0"), std::nullopt) << "a whole number written with a point";
    ASSERT_TRUE(shipyard->UnitTrainer->UnitBeingTrained);
    EXPECT_EQ(shipyard->UnitTrainer->UnitBeingTrained->Count, 2);

    const int64_t fighters = player->Inventory->GetItemStack("ship_dominion_starfighter")->Count;
    const std::string launch = "/fleet/v2/launch/" + player->HomeSpaceNode->Sector()->SpaceNodes.back()->Id.Str();
    const std::string half =
        fmt::format(R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{"ship_dominion_starfighter": 0.5}}}})",
                    player->Commanders.at(0)->Id);
    EXPECT_EQ(Order(session, "PUT", launch, half).Status, 400);
    EXPECT_EQ(player->Inventory->GetItemStack("ship_dominion_starfighter")->Count, fighters);

    const auto settings = [&](std::string body) { return Order(session, "POST", "/player/settings", body).Status; };
    const auto stored = [&] { return m_game->Accounts().Find(session->PlayerId.Str())->Settings; };
    EXPECT_EQ(settings("5"), 200);
    for (const char* refused : {"9223372036854775808", "1e30", "-1e30", "2.5", "\"7\"", "null"}) {
        EXPECT_EQ(settings(refused), 400) << refused;
        EXPECT_EQ(stored(), 5) << refused;
    }
    EXPECT_EQ(settings("-9223372036854775808"), 200) << "the whole range of the bit field";
    EXPECT_EQ(stored(), INT64_MIN);
}

// The game loads only once the settings that the server keeps have arrived: the player's view opens with them, as
// last saved, and a save pushes the stored field back.
TEST_F(LiveWorldTest, ThePlayersViewOpensWithTheSettingsTheServerKeepsAndASavePushesThem) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto settingsIn = [&](const UpdateMessage& message) -> std::optional<int64_t> {
        if (!message.EntityUpdates.Contains(session->PlayerId)) return std::nullopt;
        for (const auto& data : message.EntityUpdates.At(session->PlayerId)->UpdatedData) {
            if (const auto settings = data.As<StoredPlayerSettingsData>()) return settings->Settings;
        }
        return std::nullopt;
    };
    ASSERT_EQ(Order(session, "POST", "/player/settings", "5").Status, 200);
    PushClient client(*m_server, session->Id);
    EXPECT_EQ(settingsIn(client.Subscribe("me", "/brask/player/" + session->PlayerId.Str())), 5);

    ASSERT_EQ(Order(session, "POST", "/player/settings", "4").Status, 200);
    ASSERT_TRUE(PumpUntil([&] { return client.Received.at("me").size() > 1; }));
    EXPECT_EQ(settingsIn(*client.Received.at("me").back()), 4);
    Restart();
    PushClient later(*m_server, session->Id);
    EXPECT_EQ(settingsIn(later.Subscribe("me", "/brask/player/" + session->PlayerId.Str())), 4)
        << "the settings outlive a restart";
}

// A fleet under way that is sent on again and again keeps the node it is bound for and the last order, not every
// one: its record stays the same size, and it flies on to where it was last sent.
TEST_F(LiveWorldTest, AFleetSentOnAgainAndAgainKeepsOnlyItsCurrentOrders) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    const auto& nodes = player->HomeSpaceNode->Sector()->SpaceNodes;
    const auto bound = nodes.back(), last = nodes.at(nodes.size() - 2);
    const Response launched = Order(session, "PUT", "/fleet/v2/launch/" + bound->Id.Str(), LaunchBody(*player, 1));
    ASSERT_EQ(launched.Status, 200) << launched.Body;
    const String fleetId = Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
    const auto fleet = m_game->Live().Galaxy()->GetFleet(fleetId);
    ASSERT_TRUE(StepUntil([&] { return fleet->Activity == FleetActivity::Moving; }, 5));

    const auto recordSize = [&] {
        return PrintJson(*m_game->Storage().Get("world/fleet/" + fleetId.Str())).Str().size();
    };
    std::optional<size_t> firstSize;
    for (int i = 0; i <= 200; ++i) {
        const auto& node = i % 2 ? bound : last;
        const char* order = i % 3 ? "redirect" : "send";
        ASSERT_EQ(Order(session, "POST", fmt::format("/fleet/v2/{}/{}/{}", order, fleetId, node->Id)).Status, 200);
        if (i == 10) firstSize = recordSize();
    }
    EXPECT_EQ(fleet->MoveOrders.size(), 2u);
    EXPECT_LE(recordSize(), *firstSize + 8) << "the same size after 190 more orders";
    EXPECT_TRUE(StepUntil([&] { return fleet->StationedLocation() == last; })) << "where it was last sent";
}

// Each faction's capital sector is closed to the other faction's fleets: a launch, a send and a redirect into it are
// refused with the reason and change nothing, while the sectors between them and the faction's own capital are open.
TEST_F(LiveWorldTest, AFactionsCapitalSectorTakesNoFleetOfTheOtherFaction) {
    const auto dominion = Create("Kestrel", "one", "Dominion");
    const auto insurgent = Create("Corsair", "two", "Insurgency");
    const auto galaxy = m_game->Live().Galaxy();
    const auto nodeIn = [&](const char* sector) { return galaxy->GetSectorByTemplate(sector)->SpaceNodes.front(); };
    const auto flagshipOnly = [](const FTUEPlayerContent& player) {
        return fmt::format(R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{}}}})",
                           player.Commanders.at(0)->Id);
    };
    const auto launch = [&](const Ref<SessionData>& session, const Ref<FTUESpaceNodeContent>& node) {
        return Order(session, "PUT", "/fleet/v2/launch/" + node->Id.Str(), flagshipOnly(*PlayerOf(session)));
    };
    const struct {
        Ref<SessionData> Session;
        const char* Closed;
        const char* Open;
    } cases[] = {{insurgent, "sec_aurelon", "sec_velmora"}, {dominion, "sec_tarnhollow", "sec_karsek"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Closed);
        const auto player = PlayerOf(each.Session);
        const Response refused = launch(each.Session, nodeIn(each.Closed));
        EXPECT_EQ(refused.Status, 400);
        EXPECT_THAT(refused.Body, testing::HasSubstr("cannot enter"));
        EXPECT_TRUE(player->ActiveFleets.empty()) << "a refused launch makes no fleet";

        const Response launched = launch(each.Session, nodeIn(each.Open));
        ASSERT_EQ(launched.Status, 200) << launched.Body;
        const String fleetId =
            Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
        const auto fleet = galaxy->GetFleet(fleetId);
        const auto bound = fleet->MoveOrders.front()->Destination();
        for (const char* order : {"send", "redirect"}) {
            const Response moved =
                Order(each.Session, "POST", fmt::format("/fleet/v2/{}/{}/{}", order, fleetId, nodeIn(each.Closed)->Id));
            EXPECT_EQ(moved.Status, 400) << order;
            EXPECT_THAT(moved.Body, testing::HasSubstr("cannot enter")) << order;
        }
        EXPECT_EQ(fleet->MoveOrders.size(), 1u);
        EXPECT_EQ(fleet->MoveOrders.front()->Destination(), bound) << "the fleet keeps its way";
    }
    // A faction's own capital is open to it.
    EXPECT_EQ(Order(dominion, "POST",
                    fmt::format("/fleet/v2/send/{}/{}", PlayerOf(dominion)->ActiveFleets.front()->Id,
                                nodeIn("sec_aurelon")->Id))
                  .Status,
              200);
}

// A full disk: a sign-in and a new player are each refused with the reason, in the server's words, and an order, which
// the world holds, is carried out and written by the next save; nothing that was answered before is lost, and once
// there is room the same server takes the refused ones, and a restart finds them all.
TEST_F(LiveWorldTest, AFullDiskRefusesWritesClearlyAndServesAgainOnceThereIsRoom) {
    const auto session = Create("Kestrel", "one", "Dominion");
    const auto player = PlayerOf(session);
    const auto& nodes = player->HomeSpaceNode->Sector()->SpaceNodes;
    const Response launched =
        Order(session, "PUT", "/fleet/v2/launch/" + nodes.back()->Id.Str(), LaunchBody(*player, 2));
    ASSERT_EQ(launched.Status, 200) << launched.Body;
    const String fleetId = Serializer::Deserialize<Ref<FleetOperationsResultData>>(launched.Body)->FleetId.ToString();
    const auto signIn = [&](const char* name, const char* secret) {
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = name;
        request->BraskSecret = secret;
        request->Faction = "Dominion";
        request->TesselToken = Token;
        return m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
    };
    const std::string sentTo = nodes.at(nodes.size() - 2)->Id.Str();
    const std::string send = fmt::format("/fleet/v2/send/{}/{}", fleetId, sentTo);

    struct Room {
        ~Room() { Store::FailWritesAfter(std::nullopt); }
    } roomAgain;
    Store::FailWritesAfter(0);
    for (const Response& refused : {signIn("Kestrel", "one"), signIn("Corsair", "two")}) {
        EXPECT_EQ(refused.Status, 503);
        EXPECT_THAT(refused.Body, testing::HasSubstr("The server cannot save now: the disk is full"));
    }
    const Response sent = Order(session, "POST", send);
    EXPECT_EQ(sent.Status, 200) << sent.Body;
    Store::FailWritesAfter(std::nullopt);
    // The refused sign-up left no world without an account, which the next save would write.
    EXPECT_EQ(m_game->Live().PlayerIds(), std::vector{player->Id.Str()});

    EXPECT_EQ(signIn("Kestrel", "one").Status, 200);
    const Response created = signIn("Corsair", "two");
    EXPECT_EQ(created.Status, 200);
    const auto corsair = Serializer::Deserialize<Ref<CreateSessionResultData>>(created.Body)->Session;
    Restart();
    ASSERT_TRUE(m_game->Live().Galaxy()->GetFleet(fleetId));
    EXPECT_EQ(m_game->Live().Galaxy()->GetFleet(fleetId)->MoveOrders.back()->Destination()->Id, sentTo);
    EXPECT_TRUE(m_game->Accounts().FindBySession(session->Id.Str()));
    EXPECT_TRUE(m_game->Accounts().FindBySession(corsair->Id.Str()));
    EXPECT_TRUE(PlayerOf(corsair));
    EXPECT_EQ(m_game->Live().PlayerIds().size(), 2u) << "a world only for each account";
    EXPECT_EQ(Store(m_folder / "game" / "store.db").All("world/player/").size(), 2u);
}

// Saves that the disk refuses, as an order's own commit and as the commit of a tick's save that the world's joins: the
// server goes on, and once the disk is mended every later save leaves the store holding the world as it is, which
// a new server then opens with every player in it.
TEST_F(LiveWorldTest, AStoreThatRefusedCommitsHoldsTheWorldOnceTheyAreTakenAgainAndOpensWithEveryPlayer) {
    struct Room {
        ~Room() { Store::FailWritesAfter(std::nullopt); }
    } roomAgain;
    std::vector<Ref<SessionData>> sessions;
    for (int i = 0; i < 6; ++i) {
        sessions.push_back(Create(fmt::format("Kestrel{}", i).c_str(), fmt::format("s{}", i).c_str(),
                                  i % 2 ? "Dominion" : "Insurgency"));
    }
    const Store store(m_folder / "game" / "store.db");
    // A tick whose save fails hands a ship back from the repair dock: a later tick that reports nothing of it writes
    // it all the same.
    const auto repaired = PlayerOf(sessions[1]);
    ASSERT_TRUE(BaseOrders(m_game->Live(), repaired->Id.Str()).AdmitForRepair("ship_dominion_starfighter", 1, 1));
    m_game->Live().AdvanceClock(std::chrono::seconds(2));
    m_game->Step();
    Store::FailWritesAfter(0);
    EXPECT_THROW(m_game->SaveStep(), StoreUnavailable);
    Store::FailWritesAfter(std::nullopt);
    m_game->Live().AdvanceClock(std::chrono::seconds(1));
    m_game->Step();
    m_game->SaveStep();
    EXPECT_EQ(Json::diff(TheStoredWorld(store), TheWholeWorld(m_game->Live())), Json::array()) << "after the repair";

    std::mt19937 random(83);
    const auto pick = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    int keptOrders = 0, failedTicks = 0;
    for (int round = 0; round < 40; ++round) {
        // Every third round one commit fails: the order's, or the tick's.
        const bool failsOrder = round % 3 == 1 && pick(2) == 0, failsTick = round % 3 == 1 && !failsOrder;
        const auto& session = sessions[pick(sessions.size())];
        const auto player = PlayerOf(session);
        const bool dominion = player->Faction == "Dominion";
        auto nodes = player->HomeSpaceNode->Sector()->SpaceNodes;
        nodes.push_back(HostileNode(m_game->Live(), dominion ? "Dominion" : "Insurgency"));
        const std::string node = nodes[pick(nodes.size())]->Id.Str();
        if (failsOrder) Store::FailWritesAfter(0);
        Response answer;
        if (player->ActiveFleets.empty()) {
            const std::string fighter = dominion ? "ship_dominion_starfighter" : "ship_insurgent_starfighter";
            answer = Order(session, "PUT", "/fleet/v2/launch/" + node,
                           fmt::format(R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{"{}": {}}}}})",
                                       player->Commanders.at(0)->Id, fighter, 1 + pick(12)));
        } else {
            const std::string fleet = player->ActiveFleets.at(0)->Id.Str();
            answer = pick(2) ? Order(session, "POST", "/fleet/v2/send/" + fleet + "/" + node)
                             : Order(session, "PUT", "/fleet/recall/" + fleet);
        }
        Store::FailWritesAfter(std::nullopt);
        // An order whose commit fails is carried out all the same: the world holds it.
        EXPECT_NE(answer.Status, 503) << "round " << round;
        if (failsOrder && answer.Status == 200) ++keptOrders;
        for (size_t ticks = 1 + pick(6); ticks > 0; --ticks) {
            m_game->Live().AdvanceClock(std::chrono::seconds(1 + pick(20)));
            m_game->Step();
            if (failsTick) {
                Store::FailWritesAfter(0);
                EXPECT_THROW(m_game->SaveStep(), StoreUnavailable) << "round " << round;
                Store::FailWritesAfter(std::nullopt);
                ++failedTicks;
            } else {
                m_game->SaveStep();
            }
        }
        if (round % 3 == 1) continue;
        // What an order changed whose commit was refused is written with the next order or tick, and what a refused
        // tick changed with the next ticks.
        ASSERT_EQ(Json::diff(TheStoredWorld(store), TheWholeWorld(m_game->Live())), Json::array())
            << "after round " << round;
    }
    EXPECT_GT(keptOrders, 0);
    EXPECT_GT(failedTicks, 0);

    const Json before = TheWholeWorld(m_game->Live());
    PlatformBackend platform{m_folder / "platform", nullptr};
    GameBackend afterKill(m_folder / "game", m_folder / "content", platform);
    EXPECT_EQ(Json::diff(TheWholeWorld(afterKill.Live()), before), Json::array());
    for (const auto& session : sessions) EXPECT_TRUE(afterKill.Live().FindPlayer(session->PlayerId.Str()));
}

}  // namespace
}  // namespace Brask::DevServer
