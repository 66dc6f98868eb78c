#include <gmock/gmock.h>

#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/register_types.h"
#include "components/definitions/buildings.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "processors/processor_fixture.h"
#include "services/game/player/player_base_utility_service.h"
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

}  // namespace
}  // namespace Brask::Automation
