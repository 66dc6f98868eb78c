#include <gmock/gmock.h>

#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/register_types.h"
#include "automation/taf_brask.h"
#include "components/definitions/buildings.h"
#include "components/definitions/faction.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/messages/inventory.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "definitions/faction_config_provider_service.h"
#include "processors/player/item_processors.h"
#include "processors/processor_fixture.h"
#include "processors/register_types.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/requirements/requirement_service.h"
#include "support/game/debug_requests_stand_in.h"
#include "support/game/taf_test_thread.h"
#include "taf/engine_proxy.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

TEST(BaseTestHelper, AMaterialTypeNamesItsCommonItemByWhatFollowsItsFirstUnderscore) {
    for (const auto& [type, item] :
         std::vector<std::pair<String, String>>{{"mat_alloy", "material_alloy_common"},
                                                {"mat_dark_matter", "material_dark_matter_common"},
                                                {"alloy", "material_alloy_common"}}) {
        EXPECT_EQ(BaseTestHelper::MaterialItemName(type), item) << type;
    }
}

class BaseHelperTest : public ProcessorFixture {
protected:
    BaseHelperTest() { BraskTestHelper::SetServices(Services); }
    ~BaseHelperTest() override { BraskTestHelper::SetServices(nullptr); }

    void Faction(const char* faction) {
        Push("me", {With<PlayerSummaryData>([&](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([&](auto& c) { c.Faction = faction; });
             })});
    }
};

// Tests name a building by its short name or by its template's; the prefix is the player's faction's.
TEST_F(BaseHelperTest, ABuildingsTemplateNameTakesThePlayersFactionUnlessTheNameHasIt) {
    const struct {
        const char* faction;
        const char* name;
        const char* complete;
    } cases[] = {
        {"Dominion", "Xenthar Gas", "bld_dominion_xenthar_gas"},
        {"Insurgency", "Xenthar Gas", "bld_insurgent_xenthar_gas"},
        {"None", "Cantina", "bld_insurgent_cantina"},
        {"Dominion", "bld_dominion_cantina", "bld_dominion_cantina"},
        {"Insurgency", "bld_insurgent_Shipyard", "bld_insurgent_Shipyard"},  // unchanged, letter case too
        {"dominion", "Cantina", "bld_insurgent_cantina"},                    // faction texts compare exactly
    };
    for (const auto& c : cases) {
        Faction(c.faction);
        EXPECT_EQ(BaseTestHelper::PrefixBuildingName(c.name), c.complete) << c.faction << " " << c.name;
    }
}

/// The base as the helper reads it through the player base service: slots with their kinds, their lock states, the
/// buildings standing in them and the capacity of each kind.
class BaseSlotsTest : public BaseHelperTest {
protected:
    BaseSlotsTest() {
        ConnectAutomationToFramework();
        Taf::EngineProxy::Instantiate();
        Services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*Services));
        Faction("Dominion");
    }
    void Locks(std::initializer_list<BuildingSlotLockState> states) {
        Push("me", {With<BuildingSlotUpdateData>([&](auto& d) {
                 for (const auto state : states)
                     d.LockStatus.push_back(With<BuildingSlotLockStatusData>([&](auto& s) { s.SlotState = state; }));
             })});
    }
    void Stand(int slot, const char* building) {
        if (!Definitions->TryGetDefinition(building)) Define(building, {Make<BuildingDefinitionData>()});
        Push(fmt::format("building{}", slot), {With<BuildingInstanceData>([&](auto& d) {
                 d.SlotId = slot;
                 d.Level = 1;
             })},
             building);
    }
    /// `used` of the kind stand in the base, of `total` it has room for.
    void Room(const char* building, int64_t total, int64_t used) {
        Capacity->AddCapacity(EntityId("inv"), building, total);
        Capacity->ConsumeCapacity(EntityId("inv"), building, used);
    }
};

// The suites first take down what a cheat left in the base: a building in a locked slot whose kind stands twice or
// more. The only one of its kind in a locked slot stays, as do duplicates in open slots and empty slots.
TEST_F(BaseSlotsTest, ACheatBuildingIsADuplicateStandingInALockedSlot) {
    using enum BuildingSlotLockState;
    Locks({Unlocked, Locked, Locked, Unlocked, Locked});
    Stand(0, "bld_dominion_cantina");
    Stand(1, "bld_dominion_cantina");
    Stand(2, "bld_dominion_resourcevault");
    Stand(3, "bld_dominion_cantina");
    Room("bld_dominion_cantina", 3, 3);
    Room("bld_dominion_resourcevault", 1, 1);
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto& [slot, cheat] : cases) {
        bool answer = !cheat;
        const auto failure = Taf::RunOnTestThread([&, slot] { answer = BaseTestHelper::IsCheatBuilding(slot); },
                                                  [this] { StepFrames(1); });
        EXPECT_FALSE(failure) << Taf::TAFCore::FormatTestResultDescription(failure);
        EXPECT_EQ(answer, cheat) << "slot " << slot;
    }
}

// A free slot is used for the first kind it takes on the player's side that the base has room for; a slot whose kinds
// are all at capacity offers none, and a slot number without slot data fails.
TEST_F(BaseSlotsTest, ASlotOffersTheFirstKindOfThePlayersSideWithRoomLeft) {
    Push("slot0", {With<BuildingSlotDefinitionData>([](auto& d) {
             d.SlotData = With<BuildingSlotData>([](auto& s) {
                 s.Id = 0;
                 s.DominionBuildings = {"bld_dominion_resourcevault", "bld_dominion_cantina", "bld_dominion_shipyard"};
                 s.NewCommonwealthBuildings = {"bld_insurgent_cantina"};
             });
         })});
    Room("bld_dominion_resourcevault", 1, 1);
    Room("bld_dominion_cantina", 2, 1);
    Room("bld_dominion_shipyard", 1, 0);
    Room("bld_insurgent_cantina", 1, 0);
    EXPECT_EQ(BaseTestHelper::slotHasBuildingThatCanBeBuilt(0), "bld_dominion_cantina");
    Capacity->ConsumeCapacity(EntityId("inv"), "bld_dominion_cantina", 1);
    EXPECT_EQ(BaseTestHelper::slotHasBuildingThatCanBeBuilt(0), "bld_dominion_shipyard");
    Capacity->ConsumeCapacity(EntityId("inv"), "bld_dominion_shipyard", 1);
    EXPECT_EQ(BaseTestHelper::slotHasBuildingThatCanBeBuilt(0), "") << "every kind at capacity";
    Faction("Insurgency");
    EXPECT_EQ(BaseTestHelper::slotHasBuildingThatCanBeBuilt(0), "bld_insurgent_cantina");
    EXPECT_THROW(BaseTestHelper::slotHasBuildingThatCanBeBuilt(1), InvalidOperationError);
}

/// The Dominion's slots and ships as its faction configuration gives them: slot 0 takes a cantina, slots 1 to 3 a
/// shipyard; of its ships the first asks for a vault at level 2, which the base lacks, and the second for nothing.
class BaseConfigTest : public BaseSlotsTest {
protected:
    BaseConfigTest() {
        for (const auto& [building, type] : {std::pair{"bld_dominion_vault", BuildingType::Vault},
                                             {"bld_dominion_cantina", BuildingType::Cantina},
                                             {"bld_dominion_shipyard", BuildingType::Shipyard}}) {
            // A building of the configuration has a prefab and a level table.
            Define(building, {With<BuildingDefinitionData>([&](auto& d) {
                                  d.BuildingType = type;
                                  d.LevelTable = "levels";
                              }),
                              With<StreamedPrefabData>([&](auto& d) { d.PrefabName = building; })});
        }
        Define("levels", {With<BuildingLevelTableData>([](auto& d) { d.Levels = {Make<BuildingLevelEntryData>()}; })});
        const auto slot = [](int id, std::vector<String> dominion) {
            return With<BuildingSlotData>([&](auto& d) {
                d.Id = id;
                d.DominionBuildings = std::move(dominion);
            });
        };
        Define(FactionConfigProviderService::BUILDINGSLOT_CONFIG, {With<BuildingSlotConfigurationData>([&](auto& d) {
                   d.BuildingSlots = With<BuildingSlotsDefinitionData>([&](auto& slots) {
                       slots.BuildingSlots = {slot(0, {"bld_dominion_cantina"}), slot(1, {"bld_dominion_shipyard"}),
                                              slot(2, {"bld_dominion_shipyard"}), slot(3, {"bld_dominion_shipyard"})};
                   });
               })});
        const auto ship = [](const char* unit, std::vector<String> requirements) {
            return With<TrainableUnitEntryData>([&](auto& d) {
                d.Unit = unit;
                d.Requirements = std::move(requirements);
            });
        };
        Define(FactionConfigProviderService::FACTION_CONFIG_DOMINION, {With<FactionConfigurationData>([&](auto& d) {
                   d.TrainableUnits = With<TrainableUnitsDefinitionData>([&](auto& units) {
                       units.Units = {ship("unit_frigate", {"req_vault2"}), ship("unit_fighter", {})};
                   });
               })});
        Define(FactionConfigProviderService::FACTION_CONFIG_COMMONWEALTH, {With<FactionConfigurationData>([&](auto& d) {
                   d.TrainableUnits = With<TrainableUnitsDefinitionData>(
                       [&](auto& units) { units.Units = {ship("unit_raider", {"req_vault2"})}; });
               })});
        Define("req_vault2", {With<PlayerRequirementDefinitionData>([](auto& d) {
                   d.Rules = {With<PlayerRequirementRuleData>([](auto& r) {
                       r.RuleType = PlayerRequirementRuleData::RuleTypeEnum::BuildingLevelRule;
                       r.BuildingType = BuildingType::Vault;
                       r.Level = 2;
                   })};
               })});
        Services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*Services, Definitions))
            ->Initialize();
        Services->Register<IProgressPointsService>(Make<ProgressPointsService>());
        RegisterProcessorTypes();
        Services->Register<IRequirementsService>(Make<RequirementService>(*Services));
    }
    /// Runs a suite's step on the test thread; gives its failure.
    std::string Failure(const std::function<void()>& step) {
        const auto failure = Taf::RunOnTestThread(step, [this] { StepFrames(1); });
        return failure ? Taf::TAFCore::FormatTestResultDescription(failure).Str() : std::string();
    }
    /// The slot of the building that the helper would tear down; -2 where it failed.
    int32_t SlotToDestroy() {
        int32_t slot = -2;
        EXPECT_EQ(Failure([&] { slot = BaseTestHelper::GetBuildingThatCanBeDestroyed(); }), "");
        return slot;
    }
    /// The building on the slot is being upgraded.
    void Upgrading(int slot) {
        Push(fmt::format("building{}", slot),
             {With<BuildingUpgradeInProgressData>([](auto& d) { d.ProgressState = Make<ProgressPointsStateData>(); })});
    }
};

// A building goes into the first slot that is open, empty and takes its kind; locked, filled and other kinds' slots
// are passed over, and a kind that no free slot takes has none.
TEST_F(BaseConfigTest, ABuildingGoesIntoTheFirstOpenEmptySlotThatTakesItsKind) {
    using enum BuildingSlotLockState;
    Locks({Unlocked, Locked, Unlocked, Unlocked});
    Stand(2, "bld_dominion_shipyard");
    int32_t slot = -2;
    EXPECT_EQ(Failure([&] { slot = BaseTestHelper::FindBuildingSlotForBuilding("Shipyard"); }), "");
    EXPECT_EQ(slot, 3) << "1 is locked, 2 is filled";
    EXPECT_EQ(Failure([&] { slot = BaseTestHelper::FindBuildingSlotForBuilding("Research Lab"); }), "");
    EXPECT_EQ(slot, -1) << "no slot takes it";
    Stand(3, "bld_dominion_shipyard");
    EXPECT_EQ(Failure([&] { slot = BaseTestHelper::FindBuildingSlotForBuilding("Shipyard"); }), "");
    EXPECT_EQ(slot, -1) << "every shipyard slot is locked or filled";
}

// The ship a suite trains is the first of the side's list whose requirements the player meets; a side with none met
// fails the step.
TEST_F(BaseConfigTest, TheShipTrainedIsTheFirstWhoseRequirementsThePlayerMeets) {
    Locks({BuildingSlotLockState::Unlocked, BuildingSlotLockState::Unlocked});
    Stand(1, "bld_dominion_shipyard");
    String unit;
    EXPECT_EQ(Failure([&] { unit = BaseTestHelper::GetFirstUnlockedUnit(); }), "");
    EXPECT_EQ(unit, "unit_fighter") << "the frigate wants a vault at level 2";
    Faction("Insurgency");
    Stand(0, "bld_insurgent_shipyard");
    EXPECT_THAT(Failure([&] { unit = BaseTestHelper::GetFirstUnlockedUnit(); }),
                testing::HasSubstr("Failed to find unlocked unit to build"));
}

// A suite that names a building, a slot or a template the base does not have is told which.
TEST_F(BaseConfigTest, ASuiteIsToldWhichBuildingSlotOrTemplateTheBaseLacks) {
    Locks({BuildingSlotLockState::Unlocked, BuildingSlotLockState::Unlocked});
    const struct {
        const char* Case;
        std::function<void()> Step;
        const char* Words;
    } cases[] = {
        {"an empty slot", [] { BaseTestHelper::GetBuildingName(1); }, "There is no building in slot 1"},
        {"a building with no display", [] { BaseTestHelper::GetBuildingDisplayName("Observatory"); },
         "The building \"Observatory\" has no display name"},
        {"a template the store lacks", [] { BaseTestHelper::GetDisplayName("bld_nowhere"); },
         "There is no template \"bld_nowhere\""},
        {"no shipyard", [] { BaseTestHelper::GetFirstUnlockedUnit(); }, "Shipyard building does not exist"},
    };
    for (const auto& each : cases) EXPECT_THAT(Failure(each.Step), testing::HasSubstr(each.Words)) << each.Case;
}

// A blueprint that a suite crafts is the first of the database that is a blueprint item of the modification type asked
// for: a hull blueprint listed ahead of an armament one, and a modification of that type, are passed over. The player
// is granted one, and a type with no blueprint fails the step.
TEST_F(BaseConfigTest, TheBlueprintEnsuredIsTheFirstBlueprintItemOfTheTypeAskedFor) {
    using enum UnitModificationType;
    const auto item = [&](const char* name, ItemType itemType, UnitModificationType modification) {
        Define(name, {With<ItemDefinitionData>([&](auto& d) {
                   d.ItemType = itemType;
                   d.ModificationBlueprint = With<ModificationBlueprintData>([&](auto& b) { b.Type = modification; });
               })});
    };
    item("mod_cannon", ItemType::UnitModification, Armament);
    item("bp_plating", ItemType::ModBlueprint, Hull);
    item("bp_cannon", ItemType::ModBlueprint, Armament);
    item("bp_railgun", ItemType::ModBlueprint, Armament);
    Start<ItemInventoryProcessor>();
    const auto debug = Services->Register<IDebugRequests>(Make<RecordingDebugRequests>());
    debug->OnGrant = [&](const String& granted, int64_t count) {
        Push("stack_" + granted, {With<ItemStackData>([&](auto& d) {
                 d.InventoryId = RefTo("inv");
                 d.Count = count;
             })},
             granted);
    };
    const struct {
        UnitModificationType Type;
        const char* Blueprint;
    } cases[] = {{Armament, "bp_cannon"}, {Hull, "bp_plating"}};
    for (const auto& each : cases) {
        debug->Sent.clear();
        std::vector<ItemWithAmountData> list;
        EXPECT_EQ(Failure([&] { list = BaseTestHelper::EnsureBlueprintOfType(each.Type); }), "");
        ASSERT_EQ(list.size(), 1u) << EnumName(each.Type);
        EXPECT_EQ(list[0].Item, each.Blueprint);
        EXPECT_EQ(list[0].Amount, 1);
        EXPECT_EQ(debug->Sent, std::vector<String>{fmt::format("GrantItem {} 1", each.Blueprint)});
    }
    debug->Sent.clear();
    EXPECT_EQ(Failure([&] { BaseTestHelper::EnsureBlueprintOfType(Armament); }), "");
    EXPECT_TRUE(debug->Sent.empty()) << "the player holds one already";
    EXPECT_NE(Failure([&] { BaseTestHelper::EnsureBlueprintOfType(Auxiliary); }), "") << "there is no such blueprint";
}

// A building that the suites need is built in the first open, empty slot that takes its kind: the slot before it, open
// and empty but for a cantina, is passed over. The player is first granted the cost of level 1 and its instant cost,
// then the build goes through the purchase menu that a slot of several kinds leads to, and the step ends once the
// building stands. With every slot of its kind filled, nothing is granted or tapped.
TEST_F(BaseConfigTest, ABuildingThatIsNeededIsBuiltInTheFirstSlotThatTakesItForItsCostMadeInstant) {
    using Point = AutomationPoint<const String&>;
    using enum BuildingSlotLockState;
    Locks({Unlocked, Unlocked, Unlocked, Unlocked});
    Stand(1, "bld_dominion_shipyard");
    Push("slot2", {With<BuildingSlotDefinitionData>([](auto& d) {
             d.SlotData = With<BuildingSlotData>([](auto& s) {
                 s.Id = 2;
                 s.DominionBuildings = {"bld_dominion_shipyard", "bld_dominion_cantina"};
             });
         })});
    Definitions->TryGetDefinition("bld_dominion_shipyard")->AddData(With<UIDisplayData>([](auto& d) {
        d.UIDisplayFields = With<UIDisplayFieldsData>([](auto& f) { f.DisplayName = "Shipyard Bay"; });
    }));
    const auto level1 = Definitions->FindData<BuildingLevelTableData>("levels")->Levels.at(0);
    const auto amount = [](const char* item, int64_t count) {
        return With<Brask::ItemWithAmountData>([&](auto& d) {
            d.Item = item;
            d.Amount = count;
        });
    };
    level1->Cost = {amount("res_alloy", 500), amount("res_crystal", 40)};
    level1->InstantCost = amount("cur_credits", 20);
    for (const char* item : {"res_alloy", "res_crystal", "cur_credits"})
        Define(item, {With<ItemDefinitionData>([](auto& d) { d.ItemType = ItemType::Resource; })});
    Start<ItemInventoryProcessor>();
    const auto debug = Services->Register<IDebugRequests>(Make<RecordingDebugRequests>());
    debug->OnGrant = [&](const String& item, int64_t count) {
        Push("stack_" + item, {With<ItemStackData>([&](auto& d) {
                 d.InventoryId = RefTo("inv");
                 d.Count = count;
             })},
             item);
    };
    // The base screen as the build steps meet it: tapping the slot opens its purchase menu, and the menu's build button
    // puts the building up and goes back to the base.
    std::vector<String> taps;
    std::vector<String> clicks;
    const Point::Listener tap = [&](const String& object) {
        taps.push_back(object);
        TAFBrask::RespondNavStateEnter("Base>BaseActive>PurchaseBuildingMenu");
        TAFBrask::RespondPanelLoaded("PurchaseBuildingMenu");
        return true;
    };
    const Point::Listener click = [&](const String& button) {
        clicks.push_back(button);
        Stand(2, "bld_dominion_shipyard");
        TAFBrask::RespondNavStateEnter("Base>BaseActive>DefaultBase");
        TAFBrask::RespondPanelUnloaded("PurchaseBuildingMenu");
        return true;
    };
    TAFBrask::OnTapSelectableEntry.Add(tap);
    TAFBrask::OnClickButton.Add(click);

    EXPECT_EQ(Failure([] { BaseTestHelper::BuildBuildingIfNecessary("Shipyard"); }), "");
    EXPECT_EQ(debug->Sent,
              (std::vector<String>{"GrantItem res_alloy 500", "GrantItem res_crystal 40", "GrantItem cur_credits 20"}));
    EXPECT_EQ(taps, std::vector<String>{"bld_taf_slot_2"});
    EXPECT_EQ(clicks, std::vector<String>{"TAFBuild_Shipyard Bay/BuildingCost/ActionButton/btn_Primary_pfb"});

    Stand(3, "bld_dominion_shipyard");
    debug->Sent.clear();
    EXPECT_EQ(Failure([] { BaseTestHelper::BuildBuildingIfNecessary("Shipyard"); }), "");
    EXPECT_TRUE(debug->Sent.empty());
    EXPECT_EQ(taps.size(), 1u) << "every shipyard slot is filled";
    TAFBrask::OnTapSelectableEntry.Remove(tap);
    TAFBrask::OnClickButton.Remove(click);
}

// A building that may be torn down is one of a kind that stands twice, and of those the first that is not upgrading.
TEST_F(BaseConfigTest, TheBuildingToDestroyIsADuplicateThatIsNotUpgrading) {
    Locks({BuildingSlotLockState::Unlocked, BuildingSlotLockState::Unlocked, BuildingSlotLockState::Unlocked});
    Stand(0, "bld_dominion_cantina");
    Stand(1, "bld_dominion_shipyard");
    Stand(2, "bld_dominion_shipyard");
    Room("bld_dominion_cantina", 1, 1);
    Room("bld_dominion_shipyard", 3, 2);
    EXPECT_EQ(SlotToDestroy(), 1) << "the first duplicate";
    Upgrading(1);
    EXPECT_EQ(SlotToDestroy(), 2) << "the first one is upgrading";
}

// A kind that stands beyond the base's room for it, as in a base the server filled, leaves a place that none of its
// kind could take again, where the base test builds next: a duplicate within its room goes first, the other only
// when no such duplicate may go.
TEST_F(BaseConfigTest, TheBuildingToDestroyLeavesAPlaceThatItsKindCanTakeAgainWhereOneCan) {
    Locks({BuildingSlotLockState::Unlocked, BuildingSlotLockState::Unlocked, BuildingSlotLockState::Unlocked,
           BuildingSlotLockState::Unlocked});
    Stand(0, "bld_dominion_cantina");
    Stand(1, "bld_dominion_cantina");
    Stand(2, "bld_dominion_shipyard");
    Stand(3, "bld_dominion_shipyard");
    Room("bld_dominion_cantina", 1, 2);
    Room("bld_dominion_shipyard", 2, 2);
    EXPECT_EQ(SlotToDestroy(), 2) << "the shipyards stand within their room";
    Upgrading(2);
    Upgrading(3);
    EXPECT_EQ(SlotToDestroy(), 0) << "both shipyards are upgrading";
}

}  // namespace
}  // namespace Brask::Automation
