/*
 * Drives commander and fleet orders against a real game backend and checks both the answer to each
 * order and the state it leaves behind. The fixture builds a backend in its own temporary folder
 * and adds one player; the tests then send orders as client messages, or call the order classes
 * directly where the result object or the thrown refusal matters. The player object is shared with
 * the running game, so a test can prepare state by writing to it and read an order's effect from
 * it at once. Time moves only when a test advances the game clock and then steps the backend, so
 * flights play out in simulated seconds.
 */
#include "devserver/game/commander_orders.h"
#include "devserver/game/flagship_orders.h"
#include "devserver/game/store_orders.h"

#include <gtest/gtest.h>

#include "components/definitions/items.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "foundation/entity/entity_template.h"
#include "foundation/persistence/serializer.h"
#include "network/messages/message_parser.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

/// A dev server with one Dominion player, whose commander orders arrive as the client sends them.
class CommanderOrdersTest : public testing::Test {
protected:
    // The definitions must be on disk before the backend is created, since it is given the content
    // folder on construction. The player comes last because it is added to the live game.
    void SetUp() override {
        // Being a function-local static, the package is built once per process and reused by later
        // tests, while each test still writes its own copy to its own folder.
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_player = m_game->Live().AddPlayer(PlayerId, "Dominion", "Wren", "avatar_dominion_1");
    }

    // An empty optional means the order was carried out, and a string is the refusal. A bare
    // EXPECT_TRUE on the result therefore expects a refusal, and a comparison with std::nullopt
    // expects success.
    std::optional<std::string> Send(const std::string& destination, const std::string& body = "") {
        return m_game->OnSend(Player{.Id = PlayerId, .Faction = "Dominion"},
                              {"SEND", {{"destination", destination}}, body});
    }
    // The default template and avatar form a pair that a Dominion player may recruit, so a caller
    // that changes one argument tests that argument alone.
    std::optional<std::string> Recruit(const char* name, const char* commanderTemplate = "commander_dominion",
                                       const char* avatar = "commander_avatar_dominion_2") {
        const auto request = Make<RecruitCommanderRequestData>();
        request->Template = commanderTemplate;
        request->Name = name;
        request->Race = "race?";
        request->Avatar = avatar;
        return Send("/brask/player/commander/recruit", Serializer::Serialize(request).Str());
    }
    // The tree and node travel in the destination path and the body stays empty; each accepted
    // message spends one point.
    std::optional<std::string> Spend(const FTUECommander& commander, const std::string& tree, const std::string& node) {
        return Send(
            fmt::format("/brask/player/commander/{}/expertise/{}/node/{}/applySkillPoint", commander.Id, tree, node));
    }
    // Writes the level straight into the player's building, with no construction order, cost or
    // waiting. If the player has no such building, nothing changes.
    void SetCantinaLevel(int level) {
        for (const auto& building : m_player->Buildings) {
            if (building->Template == "bld_dominion_cantina") building->Level = level;
        }
    }

    static constexpr const char* PlayerId = "player-1";
    TempFolder m_folder;
    // The order of these members matters: the platform's path is built from the folder, and the
    // game is constructed with the platform. Destruction runs in reverse, so the game goes before
    // the platform it was given, and the folder goes last.
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    Ref<FTUEPlayerContent> m_player;
};

TEST_F(CommanderOrdersTest, ARecruitNeedsRoomAnOfferedCommanderAndAName) {
    ASSERT_EQ(m_player->Commanders.size(), 1u);
    EXPECT_TRUE(Recruit("Corvin Hale")) << "a cantina of level 1 has room for one commander";

    // A second place is needed before the refusals below mean anything; at level 1 each of them
    // would also fail for lack of room.
    SetCantinaLevel(2);
    EXPECT_TRUE(Recruit("  ")) << "no name";
    // One character over the limit is the shortest name that is too long. The temporary string
    // lives until the end of the full expression, so the pointer stays valid during the call.
    EXPECT_TRUE(Recruit(std::string(CommanderOrders::MaxNameLength + 1, 'x').c_str())) << "too long";
    EXPECT_TRUE(Recruit("Corvin Hale", "commander_insurgent", "commander_avatar_insurgent_1")) << "another faction's";
    EXPECT_TRUE(Recruit("Corvin Hale", "commander_dominion", "avatar_insurgent_3")) << "an avatar not on offer";
    EXPECT_EQ(m_player->Commanders.size(), 1u);

    // The spaces at both ends are dropped before the name is stored: 13 characters are sent and
    // the 11 of "Corvin Hale" are kept.
    EXPECT_EQ(Recruit(" Corvin Hale "), std::nullopt);
    ASSERT_EQ(m_player->Commanders.size(), 2u);
    const auto& recruit = *m_player->Commanders.back();
    EXPECT_EQ(recruit.Name, "Corvin Hale");
    EXPECT_EQ(recruit.Avatar, "commander_avatar_dominion_2");
    EXPECT_EQ(recruit.AvailableSkillPoints, 1) << "the first level grants a point";
    EXPECT_TRUE(recruit.FleetId.IsNullOrEmpty());
    EXPECT_TRUE(Recruit("Dace Orlund")) << "the cantina is full again";
}

TEST_F(CommanderOrdersTest, SkillPointsGoIntoNodesWithinTheirLevelsAndRequirementsAndComeBackOnReset) {
    auto& commander = *m_player->Commanders.front();
    // Four points are exactly what the accepted orders below use: two go to armour and one to
    // firepower, leaving 1, and a second for firepower leaves 0.
    commander.AvailableSkillPoints = 4;
    const std::string tree = "skilltree_assault";
    EXPECT_TRUE(Spend(commander, "skilltree_logistics_x", "skill_engines")) << "no such expertise";
    EXPECT_TRUE(Spend(commander, tree, "skill_engines")) << "a node of another tree";
    EXPECT_TRUE(Spend(commander, tree, "skill_spearhead")) << "its requirements are not met";

    EXPECT_EQ(Spend(commander, tree, "skill_armour"), std::nullopt);
    // The later read of armour at 2 through the lower-case name shows that both spellings reached
    // the same tree, rather than creating a second one.
    EXPECT_EQ(Spend(commander, "SkillTree_Assault", "skill_armour"), std::nullopt) << "any letter case";
    EXPECT_TRUE(Spend(commander, tree, "skill_armour")) << "at its highest level";
    EXPECT_EQ(Spend(commander, tree, "skill_firepower"), std::nullopt);
    EXPECT_EQ(commander.AvailableSkillPoints, 1);
    EXPECT_TRUE(Spend(commander, tree, "skill_spearhead")) << "firepower must reach 2";
    EXPECT_EQ(Spend(commander, tree, "skill_firepower"), std::nullopt);
    // Firepower now stands at 2, so the requirement that blocked this node before is met and the
    // empty balance is what refuses it.
    EXPECT_TRUE(Spend(commander, tree, "skill_spearhead")) << "no point left";
    EXPECT_EQ(commander.AvailableSkillPoints, 0);
    EXPECT_EQ(commander.GetSkillTree(tree)->Nodes.GetOrDefault("skill_armour"), 2);

    const auto reset = fmt::format("/brask/player/commander/{}/expertise/{}/reset", commander.Id, tree);
    EXPECT_EQ(Send(reset), std::nullopt);
    // Both nodes give back every level put into them, 2 for armour and 2 for firepower, which
    // restores the starting 4.
    EXPECT_EQ(commander.AvailableSkillPoints, 4);
    EXPECT_TRUE(commander.GetSkillTree(tree)->Nodes.IsEmpty());
    // A reset with nothing to undo is refused rather than quietly accepted, so a caller can tell
    // that it had no effect.
    EXPECT_TRUE(Send(reset)) << "nothing left to give back";
    EXPECT_TRUE(Send("/brask/player/commander/someone-else/expertise/skilltree_assault/reset"));
    EXPECT_TRUE(Send("/brask/player/commander/" + commander.Id.Str() + "/promote"));
}

// The item covers all of a commander's trees in one use, unlike the reset order, which names a
// single tree. Points are therefore placed in two trees before the use that succeeds.
TEST_F(CommanderOrdersTest, TheResetItemGivesBackEveryTreesPointsAndIsSpentOnlyWhenItDoesSo) {
    auto& commander = *m_player->Commanders.front();
    commander.AvailableSkillPoints = 2;
    m_player->Inventory->AddItem("con_commander_reset_skills", 2);
    // A refusal can come back as a message in the result or as a thrown RefusedOrder. Both are
    // folded into one string here, and an empty string means the item was used.
    const auto use = [&](const String& target) {
        auto request = Make<UseConsumableRequestData>();
        request->Consumable = "con_commander_reset_skills";
        request->TargetEntityType = ConsumableTargetEntityType::Commander;
        request->TargetEntityId = target;
        request->Quantity = 1;
        StoreOrders orders(m_game->Live(), PlayerId);
        try {
            // A use the rules refuse is answered with its reason.
            return orders.UseConsumable(*request)->Message.Str();
        } catch (const RefusedOrder& error) {
            return std::string(error.what());
        }
    };
    // The stack is dereferenced without a null check, which holds here because the count goes from
    // 2 to 1 and the stack is not used up.
    const auto held = [&] { return m_player->Inventory->GetItemStack("con_commander_reset_skills")->Count; };
    EXPECT_EQ(use(commander.Id), "No skill point is spent");
    EXPECT_EQ(held(), 2);
    ASSERT_EQ(Spend(commander, "skilltree_assault", "skill_armour"), std::nullopt);
    ASSERT_EQ(Spend(commander, "skilltree_logistics", "skill_engines"), std::nullopt);
    EXPECT_EQ(commander.AvailableSkillPoints, 0);
    EXPECT_EQ(use("someone-else"), "You have no commander \"someone-else\"");
    EXPECT_EQ(use(commander.Id), "");
    EXPECT_EQ(commander.AvailableSkillPoints, 2);
    EXPECT_TRUE(commander.GetSkillTree("skilltree_assault")->Nodes.IsEmpty());
    EXPECT_TRUE(commander.GetSkillTree("skilltree_logistics")->Nodes.IsEmpty());
    // Three uses were tried and one succeeded, so 2 - 1 = 1 also proves that the refusal for the
    // unknown commander cost no item.
    EXPECT_EQ(held(), 1);
}

TEST_F(CommanderOrdersTest, ModsGoIntoFreeSlotsOfTheirTypeAtHomeAndTheirBuffsShowOnCommanderAndFleet) {
    using Equip = ModEquipResultData::EquipFailureReasonEnum;
    using Unequip = ModUnequipResultData::UnequipFailureReasonEnum;
    auto& commander = *m_player->Commanders.front();
    CommanderOrders orders(m_game->Live(), PlayerId);
    // Success becomes an empty optional and failure its reason, so one comparison covers both
    // fields of the result. The reason is read only when the order did not succeed.
    const auto equip = [&](const char* mod) -> std::optional<Equip> {
        const auto result = orders.EquipMod(commander.Id.Str(), mod);
        if (result->EquipResult == ModEquipResultData::EquipResultEnum::Success) return std::nullopt;
        return result->EquipFailureReason;
    };
    const auto unequip = [&](const char* mod) -> std::optional<Unequip> {
        const auto result = orders.UnequipMod(commander.Id.Str(), mod);
        if (result->UnequipResult == ModUnequipResultData::UnequipResultEnum::Success) return std::nullopt;
        return result->UnequipFailureReason;
    };
    // A missing stack counts as 0. This is needed once the only plating has been fitted and no
    // stack may be left to read.
    const auto held = [&](const char* item) {
        const auto stack = m_player->Inventory->GetItemStack(item);
        return stack ? stack->Count : 0;
    };
    /// The buffs of the commander, or of a fleet, that a new subscriber of the player's view reads.
    const auto buffs = [&](const String& entity) {
        // The snapshot is parsed back from its bytes, so the buffs checked are those that survive
        // the message format and not merely those held in the server's objects.
        const Bytes stream =
            CommanderOrders::Snapshot(m_game->Live(), PlayerId, std::string("/brask/player/") + PlayerId);
        MessageTypes type{};
        std::vector<std::string> names;
        const auto message = MessageParser::ParseMessage(stream, type);
        for (const auto& [id, update] : message->EntityUpdates) {
            if (std::string(id) != entity.Str()) continue;
            for (const auto& data : update->UpdatedData) {
                std::vector<Ref<BuffStatusData>> statuses;
                // A commander and a fleet carry their buffs in different data types. The cast
                // gives null for a type that does not match, so data of other kinds leaves the
                // list empty and is passed over.
                if (const auto own = data.As<CommanderBuffsData>()) statuses = own->Buffs;
                if (const auto fleet = data.As<FleetBuffSummaryData>()) statuses = fleet->Buffs;
                for (const auto& status : statuses) {
                    EXPECT_EQ(status->Source, BuffSource::FLAGSHIPMOD);
                    // Names are kept in the order of the stream, so the comparisons below depend
                    // on order as well as content.
                    names.push_back(status->Buff.Str());
                }
            }
        }
        return names;
    };

    m_player->Inventory->AddItem("mod_plating_common", 1);
    // Two cannons are stocked so that one is still owned after the first is fitted. The second
    // attempt then fails for want of a slot, whereas the single plating, once fitted, fails as not
    // owned.
    m_player->Inventory->AddItem("mod_cannon_common", 2);
    m_player->Inventory->AddItem("mod_plating_elite", 1);
    EXPECT_EQ(equip("mod_plating_common"), std::nullopt);
    EXPECT_EQ(held("mod_plating_common"), 0) << "fitted, out of the inventory";
    EXPECT_EQ(equip("mod_cannon_common"), std::nullopt);
    const struct {
        const char* Mod;
        Equip Reason;
    } refused[] = {
        {"mod_plating_common", Equip::ModNotOwned},
        {"mod_plating_elite", Equip::CommanderLevelTooLow},
        {"mod_cannon_common", Equip::NoAvailableSlot},
        {"credits", Equip::Other},
    };
    // These attempts rely on the two mods fitted above: the plating has left the inventory and the
    // cannon's slot is taken. Running them earlier would give other reasons.
    for (const auto& each : refused) EXPECT_EQ(equip(each.Mod), each.Reason) << each.Mod;
    // One of the two cannons is fitted and the refused one stays in the inventory, so a refusal
    // takes nothing.
    EXPECT_EQ(held("mod_cannon_common"), 1);
    ASSERT_EQ(commander.Flagship->Mods.size(), 2u);
    // The hull buff comes before the damage buff, matching the order in which the plating and the
    // cannon were fitted.
    EXPECT_EQ(buffs(commander.Id), (std::vector<std::string>{"buff_mod_hull_5", "buff_mod_damage_5"}));

    EXPECT_EQ(unequip("mod_plating_common"), std::nullopt);
    EXPECT_EQ(held("mod_plating_common"), 1);
    // The plating is back in the inventory at this point, so owning a mod is not enough for taking
    // it off; it has to be on the flagship.
    EXPECT_EQ(unequip("mod_plating_common"), Unequip::ModNotEquipped);

    // Out with a fleet, the flagship keeps its mods, and the fleet shows their buffs.
    commander.SetFleetId("fleet-1");
    // The plating is owned and its slot was freed above, so the deployment is the one thing left
    // to refuse it.
    EXPECT_EQ(equip("mod_plating_common"), Equip::FlagshipIsDeployed);
    EXPECT_EQ(unequip("mod_cannon_common"), Unequip::FlagshipIsDeployed);
    // No fleet was launched here. Setting the commander's fleet id is enough for the snapshot to
    // carry an update under that id, with the buff of the one mod still fitted.
    EXPECT_EQ(buffs("fleet-1"), (std::vector<std::string>{"buff_mod_damage_5"}));
    // An unknown commander is reported by an exception and not through the result's failure
    // reason, so callers of this method have two kinds of failure to handle.
    EXPECT_THROW(orders.EquipMod("someone-else", "mod_cannon_common"), RefusedOrder);
}

// The fleet creation screen shows each unit type's stats as a fleet of its commander would have them, from the preview
// that its view opens with. The world buffs no unit's stats, so every figure of every type reads as the unit's own.
TEST_F(CommanderOrdersTest, AFleetPreviewShowsEveryUnitTypeAsTheCreationScreenRatesIt) {
    const auto& commander = *m_player->Commanders.front();
    // Asks the broker for what a newly opened view receives. A view with no snapshot reads as an
    // empty string, the form in which the refusals at the end are checked.
    const auto open = [&](const char* playerId, const String& commanderId) {
        const auto view =
            fmt::format("/brask/player/commander/{}/destination/{}", commanderId, m_player->HomeSpaceNodeId);
        return m_game->Broker().Snapshots(Player{.Id = playerId, .Faction = "Dominion"}, view).value_or("");
    };
    const std::string snapshot = open(PlayerId, commander.Id);
    ASSERT_FALSE(snapshot.empty());
    MessageTypes type{};
    const auto message = MessageParser::ParseMessage(AsBytes(snapshot), type);
    ASSERT_TRUE(message && message->EntityUpdates.Contains(commander.Id));
    Ref<BuffedFleetPreviewData> preview;
    for (const auto& data : message->EntityUpdates.At(commander.Id)->UpdatedData) {
        if (const auto found = data.As<BuffedFleetPreviewData>()) preview = found;
    }
    ASSERT_TRUE(preview) << "on the commander";

    auto& services = m_game->Live().Services();
    const auto units = services.GetProvider<IEntityTemplateProvider>()->GetTemplatesWithData<UnitDefinitionData>();
    ASSERT_FALSE(units.empty());
    // Together with the lookup of each unit in the loop below, equal counts show that the preview
    // holds no entry beyond the known unit types.
    EXPECT_EQ(preview->Stats.Count(), units.size()) << "every unit type";
    EXPECT_TRUE(preview->Stats.Contains(commander.Flagship->UnitTemplate)) << "the flagship's too";
    for (const auto& unit : units) {
        const auto statsOverride = preview->Stats.GetOrDefault(unit->Name());
        ASSERT_TRUE(statsOverride) << unit->Name();
        // Two models are built from the same template and differ only in the override from the
        // preview, so a difference in any figure below comes from the preview.
        const auto own = Make<UnitStatsModel>("Stats");
        own->SetUnitTemplate(unit, services);
        const auto previewed = Make<UnitStatsModel>("Stats");
        previewed->SetUnitTemplate(unit, services);
        previewed->SetStatsOverride(*statsOverride);
        EXPECT_EQ(previewed->GetCargoCapacity(), own->GetCargoCapacity()) << unit->Name();
        EXPECT_EQ(previewed->GetResourcesPerSecond(), own->GetResourcesPerSecond()) << unit->Name();
        EXPECT_EQ(previewed->GetSpeed(), own->GetSpeed()) << unit->Name();
        // The client reads a record's strengths as floats.
        const auto& ownStrength = *own->GetClassStrength();
        const auto& previewedStrength = *previewed->GetClassStrength();
        // Equal counts plus the presence of each of the unit's own classes mean that the two maps
        // have the same keys; either check alone would let a stray or missing class through.
        ASSERT_EQ(previewedStrength.Count(), ownStrength.Count()) << unit->Name();
        for (const auto& [shipClass, strength] : ownStrength) {
            ASSERT_TRUE(previewedStrength.Contains(shipClass)) << unit->Name();
            EXPECT_FLOAT_EQ(static_cast<float>(previewedStrength.At(shipClass)), static_cast<float>(strength))
                << unit->Name();
        }
        EXPECT_EQ(previewed->FleetStrength()->GetTotalStrength(), own->FleetStrength()->GetTotalStrength())
            << unit->Name();
    }

    EXPECT_EQ(open(PlayerId, "no-such-commander"), "");
    EXPECT_EQ(open("player-2", commander.Id), "") << "another player's commander";
}

// A fleet is known in three places: the galaxy, the player's active fleets and its commander's
// fleet id. Destroying it has to clear them all, or the commander would stay tied to a fleet that
// is gone.
TEST_F(CommanderOrdersTest, ADestroyedFleetLeavesTheGalaxyAndFreesItsCommander) {
    auto params = Make<FleetCreateParamsData>();
    const auto& commander = m_player->Commanders.front();
    params->CommanderId = RuntimeEntityRef(EntityId(commander->Id));
    params->Units = {{"ship_dominion_starfighter", 3}};
    FleetOrders orders(m_game->Live(), PlayerId);
    const auto node = m_game->Live().Galaxy()->Sectors.front()->SpaceNodes.front()->Id.Str();
    const auto fleet = orders.Launch(node, *params)->FleetId.ToString();
    // This makes the later check of the empty fleet id meaningful: the launch did tie the
    // commander to the fleet.
    ASSERT_FALSE(commander->FleetId.IsNullOrEmpty());

    orders.Destroy(fleet.Str());
    EXPECT_FALSE(m_game->Live().Galaxy()->GetFleet(fleet));
    EXPECT_TRUE(m_player->ActiveFleets.empty());
    EXPECT_TRUE(commander->FleetId.IsNullOrEmpty());
    // Once the fleet has left the galaxy, its id no longer names anything to destroy, and
    // repeating the order is refused.
    EXPECT_THROW(orders.Destroy(fleet.Str()), RefusedOrder);
}

// The return trip chosen on the creation screen holds: a fleet sent with it to a node where it has nothing to do
// comes home by itself once there, and one sent without it stays.
TEST_F(CommanderOrdersTest, ALaunchedFleetComesHomeByItselfOnlyWithAReturnTrip) {
    const auto& commander = m_player->Commanders.front();
    Ref<FTUESpaceNodeContent> idleNode;
    // Takes the first node of the home sector that is neither home nor a mining site, so that
    // arrival gives the fleet no work that could keep it there or send it on.
    for (const auto& node : m_player->HomeSpaceNode->Sector()->SpaceNodes) {
        if (!idleNode && node != m_player->HomeSpaceNode && !node->MiningActivity) idleNode = node;
    }
    ASSERT_TRUE(idleNode);
    FleetOrders orders(m_game->Live(), PlayerId);
    const auto launch = [&](bool returnTrip) {
        auto params = Make<FleetCreateParamsData>();
        params->CommanderId = RuntimeEntityRef(EntityId(commander->Id));
        params->AutoReturn = returnTrip;
        params->Units = {{"ship_dominion_starfighter", 3}};
        return orders.Launch(idleNode->Id.Str(), *params)->FleetId.ToString();
    };
    // Advances the clock one second at a time and steps the game after each, up to 600 seconds.
    // The condition is tested before each advance, so one that already holds returns 0. A return
    // of 600 counts as giving up, which is why callers assert a smaller value.
    const auto pass = [&](const std::function<bool()>& until) {
        int seconds = 0;
        for (; seconds < 600 && !until(); ++seconds) {
            m_game->Live().AdvanceClock(std::chrono::seconds(1));
            m_game->Step();
        }
        return seconds;
    };

    // Without a return trip the fleet stays where it was sent.
    const String staying = launch(false);
    const auto fleet = m_game->Live().Galaxy()->GetFleet(staying);
    const int oneWay = pass([&] { return fleet->StationedLocation() == idleNode; });
    ASSERT_LT(oneWay, 600);
    // The deadline is captured once, when the lambda is made, while the clock is read anew on each
    // call. The 120000 milliseconds take 120 steps, well inside the limit of 600.
    pass([&, until = m_game->Live().CurrentTime() + 120000] { return m_game->Live().CurrentTime() >= until; });
    EXPECT_EQ(fleet->StationedLocation(), idleNode);
    EXPECT_FALSE(fleet->IsRecalled);
    // Frees the commander, whom the second launch uses again.
    orders.Destroy(staying.Str());

    // With one it goes there, and comes back by itself.
    const String returning = launch(true);
    // A fleet that lands at home is removed from the galaxy, so the failed lookup marks the end of
    // the trip.
    const int roundTrip = pass([&] { return !m_game->Live().Galaxy()->GetFleet(returning); });
    ASSERT_LT(roundTrip, 600) << "the fleet never came home";
    // Rules out a fleet that turned back early or vanished, with two seconds of tolerance. If one
    // way took 30 seconds, the whole trip must take at least 58.
    EXPECT_GE(roundTrip, 2 * oneWay - 2) << "it went there first";
    EXPECT_TRUE(commander->FleetId.IsNullOrEmpty());
}

TEST_F(CommanderOrdersTest, AFleetRecalledUnderWayFliesOnAndComesStraightHome) {
    const auto& commander = m_player->Commanders.front();
    // An asteroid, where it would mine had it not been recalled.
    Ref<FTUESpaceNodeContent> asteroid;
    for (const auto& node : m_player->HomeSpaceNode->Sector()->SpaceNodes) {
        if (!asteroid && node->MiningActivity) asteroid = node;
    }
    ASSERT_TRUE(asteroid);
    FleetOrders orders(m_game->Live(), PlayerId);
    auto params = Make<FleetCreateParamsData>();
    params->CommanderId = RuntimeEntityRef(EntityId(commander->Id));
    params->Units = {{"ship_dominion_starfighter", 3}};
    const String fleetId = orders.Launch(asteroid->Id.Str(), *params)->FleetId.ToString();
    const auto fleet = m_game->Live().Galaxy()->GetFleet(fleetId);
    // A launch alone is not yet a flight under way. One second and one step get the fleet moving,
    // the state in which the recall is to be tried.
    m_game->Live().AdvanceClock(std::chrono::seconds(1));
    m_game->Step();
    ASSERT_EQ(fleet->Activity, FleetActivity::Moving);

    orders.Recall(fleetId.Str());
    orders.Recall(fleetId.Str());  // a second recall changes nothing
    // The two orders are the flight to the asteroid, which is still completed, and the flight home
    // added behind it. A second recall that added its own order would make three.
    ASSERT_EQ(fleet->MoveOrders.size(), 2u);
    EXPECT_EQ(fleet->MoveOrders.back()->Destination(), m_player->HomeSpaceNode);
    // Where it flies, second by second, until it has landed.
    std::vector<Ref<FTUESpaceNodeContent>> legs;
    bool mined = false;
    int seconds = 0;
    for (; seconds < 1200 && m_game->Live().Galaxy()->GetFleet(fleetId); ++seconds) {
        // The activity is sampled before every step, so even a single second of mining between
        // arrival and departure is noticed.
        mined = mined || fleet->Activity == FleetActivity::Mining;
        const auto destination = fleet->TravelInfo ? fleet->TravelInfo->Destination() : nullptr;
        // A destination is recorded only when it differs from the last one, so many seconds of
        // flight towards the asteroid leave one entry and a detour would leave an extra one.
        if (destination && (legs.empty() || legs.back() != destination)) legs.push_back(destination);
        m_game->Live().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    EXPECT_LT(seconds, 1200) << "the recalled fleet never came home";
    EXPECT_EQ(legs, (std::vector<Ref<FTUESpaceNodeContent>>{asteroid, m_player->HomeSpaceNode}));
    EXPECT_FALSE(mined) << "it only passed through the asteroid";
    EXPECT_TRUE(commander->FleetId.IsNullOrEmpty());
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

// Each commander order the rules forbid is answered as the client reads it: a refusal in words, or the equip and
// unequip outcomes of a commander without a flagship; another player's commander is not the player's to order, nor its
// flagship's repair to rush. None changes the commander.
TEST_F(CommanderOrdersTest, ACommanderOrderTheRulesForbidIsAnsweredAsTheClientReadsIt) {
    auto& commander = *m_player->Commanders.front();
    const std::string id = commander.Id.Str();
    // The second player is of the same faction, so a refusal to touch this commander rests on
    // ownership and not on faction.
    const auto foreign = m_game->Live().AddPlayer("other", "Dominion", "Other", "avatar_dominion_1");
    const std::string theirs = foreign->Commanders.front()->Id.Str();
    // With the mod in the inventory and room in the cantina, the cases below cannot be refused for
    // a missing item or a full cantina instead of the reason they name.
    m_player->Inventory->AddItem("mod_plating_common", 1);
    SetCantinaLevel(2);
    auto rush = Make<RushConsumableData>();
    rush->TimeReduction = 60;
    rush->TimeMultiplier = UnsetFloat;
    // The item is made for building upgrades alone, so it does not fit a flagship's repair.
    rush->AvailableRushTypes = {RushType::BuildingUpgrade};
    CommanderOrders orders(m_game->Live(), PlayerId);
    FlagshipOrders flagships(m_game->Live(), PlayerId);
    // Holding this reference keeps the flagship alive while a case sets the commander's own to
    // null, so that the same one can be put back.
    const auto flagship = commander.Flagship;
    // Each order returns its answer as text or throws it as a refusal. An order wrongly accepted
    // yields an empty string or a number, which matches none of the expected answers.
    const struct {
        const char* Name;
        std::function<std::string()> Order;
        std::string Answer;
        bool WithoutFlagship = false;
    } cases[] = {
        {"a race past its length",
         [&] {
             RecruitCommanderRequestData request;
             request.Template = "commander_dominion";
             request.Name = "Corvin";
             request.Race = String(std::string(CommanderOrders::MaxNameLength + 1, 'r'));
             request.Avatar = "commander_avatar_dominion_2";
             orders.Recruit(request);
             return std::string();
         },
         fmt::format("A commander's race has at most {} characters", CommanderOrders::MaxNameLength)},
        {"points past the most a commander holds",
         [&] {
             // The grant alone equals the limit; the point that a new commander already holds
             // takes the sum to one past it.
             orders.GrantSkillPoints(id, CommanderOrders::MaxSkillPoints);
             return std::string();
         },
         fmt::format("A commander holds at most {} skill points", CommanderOrders::MaxSkillPoints)},
        {"another player's commander",
         [&] {
             orders.GrantSkillPoints(theirs, 1);
             return std::string();
         },
         fmt::format("The commander \"{}\" is not yours", theirs)},
        {"another player's flagship rushed",
         [&] { return std::to_string(flagships.RushWithItems(theirs, *rush, "", 1)); },
         fmt::format("The commander \"{}\" is not yours", theirs)},
        {"an item for other timers", [&] { return std::to_string(flagships.RushWithItems(id, *rush, "", 1)); },
         "The item cannot rush a flagship's repair"},
        {"a mod without a flagship",
         [&] { return EnumName(orders.EquipMod(id, "mod_plating_common")->EquipFailureReason).Str(); }, "Other", true},
        {"a mod taken off without a flagship",
         [&] { return EnumName(orders.UnequipMod(id, "mod_plating_common")->UnequipFailureReason).Str(); },
         "ModNotEquipped", true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        if (each.WithoutFlagship) commander.Flagship = nullptr;
        // The counts are taken anew for each case, so a change is pinned to the order that made
        // it.
        const int32_t points = commander.AvailableSkillPoints;
        const size_t commanders = m_player->Commanders.size();
        std::string answer;
        try {
            answer = each.Order();
        } catch (const RefusedOrder& refused) {
            answer = refused.what();
        }
        // The flagship is put back before the checks, since one of them reads its mods and the
        // next case may need it.
        commander.Flagship = flagship;
        EXPECT_EQ(answer, each.Answer);
        EXPECT_EQ(commander.AvailableSkillPoints, points);
        EXPECT_EQ(m_player->Commanders.size(), commanders);
        EXPECT_TRUE(commander.Flagship->Mods.empty());
        EXPECT_EQ(m_player->Inventory->GetItemStack("mod_plating_common")->Count, 1);
        // The other player's commander still has its single starting point, so the refused grant
        // did not reach it either.
        EXPECT_EQ(foreign->Commanders.front()->AvailableSkillPoints, 1);
    }
}

}  // namespace
}  // namespace Brask::DevServer
