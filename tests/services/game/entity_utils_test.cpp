/*
 * Checks the helpers that turn game entities and definitions into answers for the player: fleet
 * health and size, commander levels, sector access, priority targets and premium costs. The health
 * tests work on bare data. The others use a fixture that defines templates by id and builds
 * entities whose data refers to those ids, so a helper has to find the template through the
 * services, and an id without one is a case of its own.
 */
#include <gtest/gtest.h>

#include "components/definitions/galaxy.h"
#include "components/definitions/items.h"
#include "components/definitions/research.h"
#include "components/instances/combat_state.h"
#include "components/instances/fleet_entity_util.h"
#include "components/messages/fleets.h"
#include "components/messages/players.h"
#include "components/messages/stationed_fleets.h"
#include "components/messages/unit_stacks.h"
#include "services/game/commander_utils.h"
#include "services/game/entity_util.h"
#include "services/game/game_services_fixture.h"
#include "services/game/player/local_player_service.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {
namespace {

TEST(FleetHealthTest, ShipsAreRoundedIntoHealthStatesByHowHardTheStackWasHit) {
    struct Case {
        double atLeastCritical;
        int64_t destroyed;
        int64_t damaged, critical, healthy;
    };
    // In each row the destroyed, damaged, critical and healthy ships add up to the stack's 10. The
    // portion counts the destroyed ships too: with 0.4 and 5 destroyed, half the stack is gone
    // already and the other 5 stay healthy. At 0.35 the 3.5 ships come out as 4 damaged but 3
    // critical.
    const std::vector<Case> cases = {
        {0.25, 0, 2, 2, 6},  // 2.5 rounds to the even 2
        {0.35, 0, 4, 3, 3},  //
        {0.5, 0, 5, 5, 0},   //
        {0.8, 0, 2, 8, 0},   // as many damaged as the critical ones leave
        {0.4, 5, 0, 0, 5},   // the destroyed half already makes up the portion
    };
    for (const auto& [portion, destroyed, damaged, critical, healthy] : cases) {
        // Starting at -1 exposes a count that is never written, even where 0 is expected.
        int64_t outDamaged = -1, outCritical = -1, outHealthy = -1;
        FleetEntityUtil::RoundHealthStateCounts(portion, destroyed, 10, outDamaged, outCritical, outHealthy);
        EXPECT_EQ(std::tuple(outDamaged, outCritical, outHealthy), std::tuple(damaged, critical, healthy))
            << portion << " with " << destroyed << " destroyed";
    }
}

// A stack, and a unit type's combat state in the activity view, take their damage taken ratio from their own health
// and add each state's ships times the hull onto what the table already holds.
TEST(FleetHealthTest, AStackAndACombatStateAddTheirHullPerStateByTheHealthTheyLost) {
    UnitStackData stack;
    stack.OriginalCount = 10;
    stack.ActiveCount = 10;
    stack.MaxHealth = 200;
    stack.CurrentHealth = 130;  // 0.35 taken: 4 damaged, 3 critical, 3 healthy
    UnitTypeCombatState combat;
    combat.OriginalCount = 10;
    combat.ActiveCount = 8;
    combat.MaxHealth = 100;
    combat.CurrentHealth = 50;  // 0.5 taken, 0.2 of it by the 2 destroyed: 3 damaged, 3 critical, 2 healthy
    Map<HealthState, int64_t> counts;
    // One point is there beforehand, so overwriting would show: healthy is 1 + 3 ships x hull 2 =
    // 7, damaged 4 x 2 = 8 and critical 3 x 2 = 6.
    counts.Set(HealthState::Healthy, 1);
    FleetEntityUtil::AddHealthStates(stack, 2, counts);
    EXPECT_EQ(counts.GetOrDefault(HealthState::Healthy), 7);
    EXPECT_EQ(counts.GetOrDefault(HealthState::Damaged), 8);
    EXPECT_EQ(counts.GetOrDefault(HealthState::Critical), 6);
    EXPECT_EQ(counts.GetOrDefault(HealthState::Destroyed), 0);
    // The same table grows at hull 3: healthy 7 + 2 x 3 = 13, damaged 8 + 3 x 3 = 17, critical 6 +
    // 3 x 3 = 15, and the 2 lost ships give 6 destroyed.
    FleetEntityUtil::AddHealthStates(combat, 3, counts);
    EXPECT_EQ(counts.GetOrDefault(HealthState::Healthy), 13);
    EXPECT_EQ(counts.GetOrDefault(HealthState::Damaged), 17);
    EXPECT_EQ(counts.GetOrDefault(HealthState::Critical), 15);
    EXPECT_EQ(counts.GetOrDefault(HealthState::Destroyed), 6);
}

class EntityUtilsTest : public GameServicesFixture {
protected:
    /// A fleet of stacks of ships of hull 10 that take `size` each of the hangar, each stack given as its count and
    /// how many of them were lost, and one stack of a type that the definitions no longer hold.
    Ref<RuntimeEntity> Fleet(std::vector<std::pair<int, int>> stacks, int size = 1) {
        auto item = Define<ItemDefinitionData>("lancet");
        item->SizeInfo = Make<ItemSizeInfoData>();
        item->SizeInfo->ItemSize = size;
        // Define with an id already in use returns the definition held, so the next line finds the
        // Unit set here. A later call of Fleet therefore changes the one lancet definition that
        // earlier fleets refer to as well.
        Define<UnitDefinitionData>("lancet")->Unit = Make<UnitData>();
        Define<UnitDefinitionData>("lancet")->Unit->Hull = 10;
        auto data = Make<FleetUnitStacksData>();
        for (const auto& [count, destroyed] : stacks) {
            auto& stack = data->Stacks.emplace_back(Make<UnitStackData>());
            stack->Type = "lancet";
            stack->OriginalCount = count;
            stack->ActiveCount = count - destroyed;
            stack->MaxHealth = 0;  // no ratio of damage: none of the survivors counts as hit
        }
        auto& unknown = data->Stacks.emplace_back(Make<UnitStackData>());
        // No definition bears this id; counting its 50 ships would lift the totals far above those
        // expected.
        unknown->Type = "retired";
        unknown->ActiveCount = unknown->OriginalCount = 50;
        return Entities()->CreateEntity(DataList{data});
    }
};

TEST_F(EntityUtilsTest, FleetsAddUpOnceEachIntoTheirRallysTotals) {
    FleetUnitInfo rally;
    std::vector<Ref<ItemWithAmountData>> units;
    // The result covers this fleet alone while rally keeps growing: 3 ships here and the 4
    // survivors of the next fleet make 7, which at hull 10 is 70, and the lost ship adds 10 to
    // Destroyed. units gets an entry per known stack, so two lancet stacks give two.
    const auto first = FleetEntityUtil::GetFleetUnitInfo(*Fleet({{2, 0}, {1, 0}}), *Services, &rally, &units);
    FleetEntityUtil::GetFleetUnitInfo(*Fleet({{5, 1}}), *Services, &rally, nullptr);
    EXPECT_EQ(first.Size, 3) << "a type without a template is left out";
    EXPECT_EQ(units.size(), 2u);
    EXPECT_EQ(rally.Size, 7);
    EXPECT_EQ(rally.Ships, 7);
    EXPECT_EQ(rally.Hull, 70);
    EXPECT_EQ(rally.FleetHealth.GetOrDefault(HealthState::Healthy), 70);
    EXPECT_EQ(rally.FleetHealth.GetOrDefault(HealthState::Damaged), 0);
    EXPECT_EQ(rally.FleetHealth.GetOrDefault(HealthState::Destroyed), 10);
    // Ships that take three places each: the hangar space is three times the ships.
    const auto large = FleetEntityUtil::GetFleetUnitInfo(*Fleet({{4, 0}}, 3), *Services, &rally, nullptr);
    EXPECT_EQ(large.Size, 12);
    EXPECT_EQ(large.Ships, 4);
    EXPECT_EQ(rally.Ships, 11);
}

TEST_F(EntityUtilsTest, ACommandersLevelTableAnswersPastItsEndOrSaysWhyNot) {
    Define<CommanderDefinitionData>("cmdr")->LevelTable = "levels";
    auto& levels = Define<CommanderLevelTableData>("levels")->Levels;
    // Indexes 0 to 4 hold capacities 10 to 14 and experience 0 to 400, so each expected value
    // points to one entry.
    for (int level = 0; level < 5; ++level) {
        auto& entry = levels.emplace_back(Make<CommanderLevelEntryData>());
        entry->FleetCapacity = 10 + level;
        entry->RequiredXp = 100 * level;
    }
    const auto commander = Definitions->TryGetDefinition("cmdr");
    EXPECT_EQ(CommanderUtils::GetFleetCapacityForLevelIndex(*Services, commander, 4, true), 14);
    // The last argument picks how an index past the end is reported: for index 5, false returns -1
    // and true throws.
    EXPECT_EQ(CommanderUtils::GetFleetCapacityForLevelIndex(*Services, commander, 5, false), -1);
    EXPECT_EQ(CommanderUtils::GetFleetCapacityForLevelIndex(*Services, commander, -1, false), -1);
    // Catching the error by hand lets its text be compared, and ADD_FAILURE covers a call that
    // returns normally.
    try {
        CommanderUtils::GetFleetCapacityForLevelIndex(*Services, commander, 5, true);
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "CommanderLevelTableData only has 5 entries but you asked for an entry at index 5");
    }
    EXPECT_EQ(CommanderUtils::GetXpForLevel(*Services, commander, 9), 400) << "past the end reads the last";
    // 150 lies halfway between 100 and 200. With both bounds equal there is no span to divide by,
    // and progress reads as full.
    EXPECT_FLOAT_EQ(CommanderUtils::ComputeLevelProgress(200, 100, 150), 0.5f);
    EXPECT_FLOAT_EQ(CommanderUtils::ComputeLevelProgress(100, 100, 150), 1);
}

TEST_F(EntityUtilsTest, ASectorRestrictedToAFactionIsClosedToItsPlayersAndItsComputerFleetsAreNoTargetOfTheirs) {
    const auto player = Services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*Services));
    player->SetLocalPlayerId(EntityId("me"));
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    summary->Contents->Faction = "Dominion";
    Entities()->CreateEntity(EntityId("me"), nullptr, {summary});
    const auto sector = [&](const char* name, const char* restricted) {
        Define<SectorDefinitionData>(name)->RestrictedFaction = restricted;
        return Entities()->CreateEntity(Definitions->TryGetDefinition(name), {});
    };
    // RestrictedFaction names the faction kept out, not the one let in: the Dominion player is
    // turned away from the Dominion sector and may enter the Insurgency one.
    EXPECT_FALSE(EntityUtil::CanVisitSector(sector("sec_own", "Dominion"), *Services));
    EXPECT_TRUE(EntityUtil::CanVisitSector(sector("sec_other", "Insurgency"), *Services));
    EXPECT_TRUE(EntityUtil::CanVisitSector(sector("sec_open", ""), *Services));

    // A computer-controlled fleet is a target of the player's unless it fights on the player's side.
    const auto node = [&](const char* faction, bool computerControlled) {
        auto aggregate = Make<StationedFleetsFactionAggregateData>();
        if (computerControlled) aggregate->PveFleetSpawnDetails = Make<PVEFleetSpawnDetailsData>();
        auto stationed = Make<StationedFleetsAggregateData>();
        stationed->StationedFleetsFactionAggregates.Add(faction, aggregate);
        return Entities()->CreateEntity(DataList{stationed});
    };
    struct Case {
        const char* faction;
        bool computerControlled, targetable, priority;
    };
    // Dominion is the player's own side, so its computer fleet is spared. The Insurgency fleet
    // belongs to another faction but has no spawn details, so it is no target either.
    // SpaceNodeHasPriorityTarget is passed the node alone, without the services that lead to the
    // local player.
    for (const auto& [faction, computerControlled, targetable, priority] : std::vector<Case>{
             {"None", true, true, true}, {"Dominion", true, false, false}, {"Insurgency", false, false, false}}) {
        const auto at = node(faction, computerControlled);
        EXPECT_EQ(EntityUtil::IsTargetablePriorityTargetAtSpaceNode(at, *Services), targetable) << faction;
        EXPECT_EQ(EntityUtil::SpaceNodeHasPriorityTarget(at), priority) << faction;
    }
}

TEST_F(EntityUtilsTest, OnlyACostInTheItemOfThePremiumCurrencyIsPaidInIt) {
    Define<ItemDefinitionData>("crystals")->ItemType = ItemType::PremiumCurrency;
    Define<ItemDefinitionData>("ore")->ItemType = ItemType::Resource;
    Define<ItemDefinitionData>("frigate")->ItemType = ItemType::Ship;
    // The amount is the same for each cost, so the answers can differ only through the item and
    // the ItemType its definition gives.
    const auto cost = [](const char* item) {
        const auto each = Make<ItemWithAmountData>();
        each->Item = item;
        each->Amount = 5;
        return each;
    };
    EXPECT_TRUE(PopupUtils::CostContainsPremiumCurrency(*Services, cost("crystals")));
    for (const char* other : {"ore", "frigate"}) {
        EXPECT_FALSE(PopupUtils::CostContainsPremiumCurrency(*Services, cost(other))) << other;
    }
    EXPECT_FALSE(PopupUtils::CostContainsPremiumCurrency(*Services, cost("unknown"))) << "an item without a template";
}

}  // namespace
}  // namespace Brask
