/*
 * Checks what one service answers about a base's slots, buildings, upgrades and scene, against a
 * small world that the fixture's constructor sets up. Definitions say what slots and buildings
 * allow, pushed entities say what the player has, and the service joins the two when it is asked.
 * Gtest makes a fresh fixture for each test, so a test may push buildings, change the faction or
 * move the clock without touching the others. Within a test the order counts, as what was pushed
 * earlier still bears on later answers.
 */
#include <gtest/gtest.h>

#include "components/definitions/buildings.h"
#include "components/definitions/faction.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/progress.h"
#include "definitions/faction_config_provider_service.h"
#include "processors/processor_fixture.h"
#include "processors/register_types.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/requirements/requirement_service.h"

namespace Brask {
namespace {

using RuleType = PlayerRequirementRuleData::RuleTypeEnum;

Ref<PlayerRequirementRuleData> Rule(RuleType type, BuildingType building, int level) {
    return With<PlayerRequirementRuleData>([&](auto& d) {
        d.RuleType = type;
        d.BuildingType = building;
        d.Level = d.Amount = level;
    });
}

Ref<BuildingSlotData> Slot(int id, std::vector<String> requirements, std::vector<String> dominion,
                           std::vector<String> commonwealth = {}) {
    return With<BuildingSlotData>([&](auto& d) {
        d.Id = id;
        d.Requirements = std::move(requirements);
        d.DominionBuildings = std::move(dominion);
        d.NewCommonwealthBuildings = std::move(commonwealth);
    });
}

Ref<BuildingInstanceData> InSlot(int slot, int level) {
    return With<BuildingInstanceData>([&](auto& d) {
        d.SlotId = slot;
        d.Level = level;
    });
}

/// A Dominion player "me" whose base has four slots, and the buildings that they take:
/// - slot 0 asks for nothing and takes a cantina or a second cantina template;
/// - slot 1 asks for headquarters level 2 (behind a rule of another kind and one of another building) and takes a
///   vault for the Dominion, a shipyard for the other faction;
/// - slot 2 is disabled by its lock status, slot 1 locked, and slot 3 lies beyond the lock status list.
class PlayerBaseUtilityTest : public ProcessorFixture {
protected:
    // Base already exists when this body runs, since member initializers come first. The service
    // is thus built before the services below are registered, and its constructor can't rely on
    // finding them.
    PlayerBaseUtilityTest() {
        Define("hq", {With<BuildingDefinitionData>([](auto& d) { d.BuildingType = BuildingType::Headquarters; })});
        Define("cantina", {With<BuildingDefinitionData>([](auto& d) {
                   d.BuildingType = BuildingType::Cantina;
                   d.LevelTable = "cantina_levels";
               })});
        Define("cantina_b", {With<BuildingDefinitionData>([](auto& d) { d.BuildingType = BuildingType::Cantina; })});
        Define("vault", {With<BuildingDefinitionData>([](auto& d) { d.BuildingType = BuildingType::Vault; })});
        Define("shipyard", {With<BuildingDefinitionData>([](auto& d) { d.BuildingType = BuildingType::Shipyard; })});
        // Level 0 -> 1 costs 5 ore and asks for a vault at level 2; level 1 -> 2 costs nothing; there is no level 3.
        Define("cantina_levels", {With<BuildingLevelTableData>([](auto& d) {
                   // An entry's index is the level that the building leaves, so two entries make
                   // level 2 the last, and a lookup with 2 falls beyond the end.
                   d.Levels = {With<BuildingLevelEntryData>([](auto& e) {
                                   e.Cost = {With<ItemWithAmountData>([](auto& item) {
                                       item.Item = "ore";
                                       item.Amount = 5;
                                   })};
                                   e.Requirements = {"vault2"};
                               }),
                               Make<BuildingLevelEntryData>()};
               })});
        Define("vault2", {With<PlayerRequirementDefinitionData>(
                             [](auto& d) { d.Rules = {Rule(RuleType::BuildingLevelRule, BuildingType::Vault, 2)}; })});
        Define("hq2", {With<PlayerRequirementDefinitionData>([](auto& d) {
                   // The first two rules ask for 9, one of another kind and one of another
                   // building. Were either taken for the slot's headquarters level, slot 1 would
                   // stay shut at level 2, so the third rule has to be found behind them.
                   d.Rules = {Rule(RuleType::BuildingAmountRule, BuildingType::Headquarters, 9),
                              Rule(RuleType::BuildingLevelRule, BuildingType::Vault, 9),
                              Rule(RuleType::BuildingLevelRule, BuildingType::Headquarters, 2)};
               })});
        Define(FactionConfigProviderService::BUILDINGSLOT_CONFIG, {With<BuildingSlotConfigurationData>([](auto& d) {
                   d.BuildingSlots = With<BuildingSlotsDefinitionData>([](auto& slots) {
                       slots.BuildingSlots = {Slot(0, {}, {"cantina", "cantina_b"}),
                                              Slot(1, {"hq2"}, {"vault"}, {"shipyard"}), Slot(2, {}, {"vault"}),
                                              Slot(3, {}, {"vault"})};
                   });
               })});
        // Each configured slot also gets an entity, slot0 to slot3, which can be selected. These
        // entities carry no requirements, unlike slot 1 of the configuration, so a slot that stays
        // shut for want of headquarters shows that the configuration was read.
        for (int id = 0; id < 4; ++id) {
            Push(fmt::format("slot{}", id), {With<BuildingSlotDefinitionData>([&](auto& d) {
                     d.SlotData = Slot(
                         id, {}, id == 0 ? std::vector<String>{"cantina", "cantina_b"} : std::vector<String>{"vault"},
                         {"shipyard"});
                 })});
        }
        Services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*Services, Definitions))
            ->Initialize();
        Services->Register<IProgressPointsService>(Make<ProgressPointsService>());
        RegisterProcessorTypes();
        Services->Register<IRequirementsService>(Make<RequirementService>(*Services));
        Services->Register<IPlayerBaseUtilityService>(Base);
        PlayAs(Faction::Dominion);
        // This adds to the entity that PlayAs has just pushed. Three states for four slots leave
        // slot 3 without an entry, a case that several checks below turn on.
        Push("me", {With<BuildingSlotUpdateData>([](auto& d) {
                 d.LockStatus = {LockState(BuildingSlotLockState::Unlocked), LockState(BuildingSlotLockState::Locked),
                                 LockState(BuildingSlotLockState::Disabled)};
             })});
    }

    // No slot id is set, so a state belongs to its slot by its place in the list alone.
    static Ref<BuildingSlotLockStatusData> LockState(BuildingSlotLockState state) {
        return With<BuildingSlotLockStatusData>([&](auto& d) { d.SlotState = state; });
    }

    void PlayAs(const char* faction) {
        Push("me", {With<PlayerSummaryData>([&](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([&](auto& c) { c.Faction = faction; });
             })});
    }

    // A push does not ask whether the slot is free or takes the building: a new id adds one more
    // building, even where another stands. Tests use this to crowd a slot.
    Ref<RuntimeEntity> Build(const String& id, const String& building, int slot, int level) {
        return Push(id, {InSlot(slot, level)}, building);
    }

    Ref<PlayerBaseUtilityService> Base = Make<PlayerBaseUtilityService>(*Services);
};

// Open and available are different answers. A slot is open when it is not disabled and its
// headquarters rule is met, even while it is locked; to be available it must be neither locked nor
// disabled, and empty.
TEST_F(PlayerBaseUtilityTest, ASlotOpensWithItsHeadquartersRuleAndIsAvailableWhenUnlockedAndEmpty) {
    EXPECT_EQ(Base->MaxNoOfSlots(), 4);
    EXPECT_EQ(Base->GetHeadquartersLevel(), 0) << "no headquarters";
    EXPECT_EQ(Base->OpenSlotCount(), 2) << "slots 0 and 3: slot 1 wants headquarters level 2, slot 2 is disabled";

    // Slot 1 turns at its rule's level: 1 is below 2 and keeps it shut, 2 opens it. Slot 2 is
    // disabled, so level 5 does not help, and slot 4 does not exist, so 9 still gives false.
    struct Case {
        int slot;
        int headquartersLevel;
        bool open;
    } const cases[] = {{0, 0, true}, {1, 1, false}, {1, 2, true}, {2, 5, false}, {3, 0, true}, {4, 9, false}};
    // No headquarters stands yet, so the level must come from the argument: slot 1 opens at 2
    // while GetHeadquartersLevel still gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(Base->IsSlotOpenAtLevel(c.slot, c.headquartersLevel), c.open)
            << "slot " << c.slot << " at headquarters level " << c.headquartersLevel;
    }

    // Both headquarters go in slot 9, outside the four, which keeps slots 0 to 3 empty for the
    // checks below. The second one's level 2 meets the rule of slot 1 and takes the count from 2
    // to 3.
    Build("hq", "hq", 9, 1);
    Build("hq_2", "hq", 9, 2);
    EXPECT_EQ(Base->GetHeadquartersLevel(), 2) << "the highest headquarters";
    EXPECT_EQ(Base->OpenSlotCount(), 3) << "a locked slot is still open";

    // Lock states go by position in the list; a slot beyond it is neither locked nor disabled.
    EXPECT_TRUE(Base->IsBuildingSlotLocked(1));
    EXPECT_TRUE(Base->IsBuildingSlotDisabled(2));
    EXPECT_FALSE(Base->IsBuildingSlotLocked(3) || Base->IsBuildingSlotDisabled(3));
    EXPECT_TRUE(Base->IsBuildingSlotAvailable(3));
    EXPECT_FALSE(Base->IsBuildingSlotAvailable(1) || Base->IsBuildingSlotAvailable(2));

    // Which buildings a slot takes depends on the player's faction; two templates of one type are two.
    EXPECT_TRUE(Base->DoesSlotSupportMultipleBuildingTypes(0));
    EXPECT_FALSE(Base->DoesSlotSupportMultipleBuildingTypes(7)) << "no such slot";
    EXPECT_TRUE(Base->DoesSlotSupportBuilding(1, "vault"));
    const auto vault = Build("v", "vault", 0, 1);
    EXPECT_TRUE(Base->CanBuildingMoveToSlot(3, vault));
    EXPECT_FALSE(Base->CanBuildingMoveToSlot(1, vault)) << "locked";
    // Each slot within the list fails: slot 0 takes no vault, slot 1 is locked and slot 2
    // disabled. Slot 3 would do, as the single check above shows, yet the search does not reach
    // it, so the two methods can disagree.
    EXPECT_FALSE(Base->CanBuildingMoveToAnySlot(vault)) << "slot 3 lies beyond the lock status list";
    // Slot 0 is passed over because it takes no vaults, and slot 1 is open now that there is a
    // level 2 headquarters. The result is the slot's entity, not its number.
    EXPECT_EQ(Base->GetAvailableSlotThatSupportsBuildingType(BuildingType::Vault)->SlotData->Id, 1)
        << "the first empty slot that takes the type and is open, locked or not";
    PlayAs(Faction::Commonwealth);
    EXPECT_FALSE(Base->DoesSlotSupportBuilding(1, "vault"));
    EXPECT_TRUE(Base->DoesSlotSupportBuilding(1, "shipyard"));
}

TEST_F(PlayerBaseUtilityTest, ABuildingQueuedForDestructionLeavesItsSlotAndTheHighestCantinaIsTheFirst) {
    const auto first = Build("c1", "cantina", 0, 0);
    const auto second = Build("c2", "cantina_b", 0, 0);
    EXPECT_EQ(Base->GetHighestCommandPointBuildingEntity(), nullptr) << "every cantina at level 0";
    EXPECT_EQ(Base->GetBuildingInSlot(0), first);
    EXPECT_EQ(Base->GetBuildingEntityFromSelection(Store()->GetEntity(EntityId("slot0"))), first);

    // The store is not updated between these steps, so both cantinas are still in it. Being queued
    // for destruction is enough to take a building out of its slot at once.
    Store()->QueueDestroy(first);
    EXPECT_EQ(Base->GetBuildingInSlot(0), second) << "the next building of the slot";
    Store()->QueueDestroy(second);
    EXPECT_EQ(Base->GetBuildingInSlot(0), nullptr);
    EXPECT_FALSE(Base->IsBuildingSlotFilled(0));
    Store()->Update();

    // At levels 3, 3 and 2, c3 and c4 tie and c3 came first. It sits in slot 3 and c4 in slot 0,
    // so arrival decides and not the slot number.
    const auto third = Build("c3", "cantina", 3, 3);
    Build("c4", "cantina_b", 0, 3);
    Build("c5", "cantina", 0, 2);
    EXPECT_EQ(Base->GetHighestCommandPointBuildingEntity(), third) << "the earlier of two at the highest level";
    EXPECT_EQ(Base->GetBuildingType(third), BuildingType::Cantina);
    EXPECT_EQ(Base->GetBuildingType(String("undefined")), BuildingType::Unknown);
}

// Past the last level two answers part: the level can't be afforded, but its requirements count as
// met. Neither alone tells whether there is a next level; HasUpgradeAvailable does.
TEST_F(PlayerBaseUtilityTest, AnUpgradeIsAvailableUntilTheLastLevelAndItsTimeRunsFromTheProgressState) {
    const auto cantina = Build("c", "cantina", 0, 0);
    const auto top = Build("top", "cantina", 3, 2);
    EXPECT_TRUE(Base->HasUpgradeAvailable(cantina));
    EXPECT_FALSE(Base->HasUpgradeAvailable(top)) << "the last level of its table";
    EXPECT_FALSE(Base->CanAfford("cantina", 2)) << "beyond the table";
    EXPECT_TRUE(Base->UpgradeRequirementsMet(top, 2)) << "beyond the table";
    EXPECT_FALSE(Base->UpgradeRequirementsMet(cantina, 0)) << "no vault at level 2";
    EXPECT_FALSE(Base->CanAfford("cantina")) << "no ore";
    EXPECT_TRUE(Base->CanAfford("cantina", 1)) << "a level that costs nothing";
    EXPECT_EQ(Base->GetBuildingUpgradeTimeRemaining(cantina), 0) << "not upgrading";

    // The timeline ends at 1000, where 100 is completed, and the time remaining is that end less
    // the clock: 1000 - 400 = 600, then 1000 - 1500 = -500.
    cantina->AddOrOverride(With<BuildingUpgradeInProgressData>([](auto& d) {
        d.ProgressState = Make<ProgressPointsStateData>();
        d.ProgressState->ProgressTimeline = {Make<ProgressTimelineData>(), With<ProgressTimelineData>([](auto& p) {
                                                 p.UniverseTime = 1000;
                                                 p.CompletedValue = 100;
                                             })};
    }));
    EXPECT_EQ(Base->GetUpgradingBuildingEntity(), cantina);
    EXPECT_FALSE(Base->CanAnyBuildingUpgrade()) << "the one that could is already upgrading";
    AdvanceTo(400);
    EXPECT_EQ(Base->GetBuildingUpgradeTimeRemaining(cantina), 600);
    AdvanceTo(1500);
    // The time is not held at 0, so a reader must allow for a negative value while the upgrade
    // data is still there. 0 is also the answer for a building that is not upgrading.
    EXPECT_EQ(Base->GetBuildingUpgradeTimeRemaining(cantina), -500) << "past its estimated end";
}

// The base's scene is the one that its node names for the player's faction, and the node's plain scene where it names
// none for that faction; a player without a base has none.
TEST_F(PlayerBaseUtilityTest, ABuildingDoesWhatItsTypeDoesOnceItIsBuilt) {
    using Ability = bool (PlayerBaseUtilityService::*)(const PlayerBaseUtilityService::Building&) const;
    const auto define = [&](const char* name, BuildingType type, std::vector<String> researchTables = {}) {
        Define(name, {With<BuildingDefinitionData>([&](auto& d) {
                   d.BuildingType = type;
                   d.ResearchTables = With<ResearchTableCollectionData>(
                       [&](auto& tables) { tables.ResearchTableIds = researchTables; });
               })});
    };
    define("yard", BuildingType::Shipyard);
    define("repair", BuildingType::ShipRepair);
    define("hangar", BuildingType::Hangar);
    define("techshop", BuildingType::Materials);
    define("dock", BuildingType::FlagshipPlatform);
    define("lab", BuildingType::ResearchLab, {"research_fleet"});
    define("bare_lab", BuildingType::ResearchLab);
    struct Case {
        const char* ability;
        Ability can;
        const char* doer;
    };
    const std::vector<Case> cases = {{"train", &PlayerBaseUtilityService::CanTrainUnits, "yard"},
                                     {"repair", &PlayerBaseUtilityService::CanRepairUnits, "repair"},
                                     {"destroy", &PlayerBaseUtilityService::CanDestroyUnits, "hangar"},
                                     {"craft", &PlayerBaseUtilityService::CanCraftMaterials, "techshop"},
                                     {"equip", &PlayerBaseUtilityService::CanEquipUpgrades, "dock"},
                                     {"research", &PlayerBaseUtilityService::CanResearch, "lab"}};
    // Seven buildings at two levels make 14, and each of the six abilities is asked of all of
    // them: 84 answers, of which 6 are true. At level 0 a building isn't finished, so even the
    // right type must say no.
    std::vector<std::pair<std::string, Ref<RuntimeEntity>>> built;
    for (const char* name : {"yard", "repair", "hangar", "techshop", "dock", "lab", "bare_lab"}) {
        for (const int level : {0, 1})
            built.emplace_back(fmt::format("{}@{}", name, level),
                               Build(fmt::format("{}{}", name, level), name, 0, level));
    }
    for (const Case& c : cases) {
        for (const auto& [which, building] : built) {
            SCOPED_TRACE(fmt::format("{} by {}", c.ability, which));
            EXPECT_EQ(((*Base).*c.can)(building), which == fmt::format("{}@1", c.doer))
                << "only the built building of its type; a lab without research tables researches nothing";
        }
    }
}

TEST_F(PlayerBaseUtilityTest, TheBaseSceneIsTheOneItsNodeNamesForThePlayersFactionElseItsOwn) {
    const auto scenes = [](const char* dominion, const char* insurgency) {
        return With<SceneData>([&](auto& d) {
            d.SceneName = "Base";
            d.DominionSceneName = dominion;
            d.InsurgencySceneName = insurgency;
        });
    };
    Define("pln_dominion_base", {scenes("DominionBase", "")});
    Define("pln_insurgent_base", {scenes("", "InsurgentBase")});
    Push("dominion_home", {}, "pln_dominion_base");
    Push("insurgent_home", {}, "pln_insurgent_base");
    EXPECT_EQ(Base->GetPlayerBaseScene(), "") << "no base yet";
    // A Commonwealth player reads InsurgencySceneName, which is why insurgent_home gives
    // InsurgentBase to the Commonwealth. An empty name for the player's side falls back to "Base".
    const struct {
        const char* Node;
        const char* Faction;
        const char* Scene;
    } cases[] = {
        {"dominion_home", Faction::Dominion, "DominionBase"},
        {"dominion_home", Faction::Commonwealth, "Base"},
        {"insurgent_home", Faction::Commonwealth, "InsurgentBase"},
        {"insurgent_home", Faction::Dominion, "Base"},
        {"insurgent_home", Faction::None, "Base"},
    };
    // The same player gets a new faction and home in each case, so a scene remembered from the
    // case before would fail here.
    for (const auto& each : cases) {
        PlayAs(each.Faction);
        Push("me", {With<PlayerBaseUpdateData>([&](auto& d) { d.HomePOI = RefTo(each.Node); })});
        EXPECT_EQ(Base->GetPlayerBaseScene(), each.Scene) << each.Node << " for " << each.Faction;
    }
}

}  // namespace
}  // namespace Brask
