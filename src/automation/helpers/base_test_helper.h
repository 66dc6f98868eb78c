#pragma once

// The player base's steps for tests: wait for the base, name buildings as the faction's templates are named, read
// slots, counts and levels, build, select, upgrade (timed or at once), destroy, raise the headquarters step by step,
// train and scrap ships, craft a blueprint and fit a flagship with a modification. Test thread only; every read of the
// game runs in one `TAF::Call` or `TAF::PollUntil`, and every UI step goes through the adapter's commands.
//
//     BaseTestHelper::EnterBase();                          // the base button, then the settled base view
//     BaseTestHelper::EnsureHeadquartersLevel(3);           // the listed buildings first, then the headquarters
//     BaseTestHelper::DestroyBuilding(BaseTestHelper::GetBuildingThatCanBeDestroyed());
//     BaseTestHelper::BuildBuilding("Xenthar Gas");         // bld_dominion_xenthar_gas or bld_insurgent_xenthar_gas
//     BaseTestHelper::ConstructShips();                     // one ship of the first unlocked kind, bought at once
//
// A building kind is named short ("Headquarters", "Xenthar Gas") or by its template name. The UI steps start on the
// base with nothing selected and end there, except where a comment says otherwise. The debug steps (`FillBase`, the
// relocation cooldown, `SetBuildingLevel`) and every item that a cost needs go through the server's debug operations.

#include <vector>

#include "automation/helpers/brask_test_helper.h"
#include "components/enums.h"
#include "components/forward.h"
#include "core/string.h"

namespace Brask {
class IRequirementsService;
}  // namespace Brask

namespace Brask::Automation {

class BaseTestHelper {
public:
    BaseTestHelper() = delete;

    // The base view.

    /// The base has reported its view, its default state is entered and no loading screen is up.
    static void WaitForBaseView();
    static void EnterBase();

    // Names. `PrefixBuildingName` reads the local player's faction, so call it on the game thread.

    /// "bld_dominion_" for the faction "Dominion", else "bld_insurgent_", then the name lower-cased with blanks as
    /// "_"; a name that holds the prefix already is returned as it is.
    static String PrefixBuildingName(const String& buildingName);
    static String GetCompleteBuildingName(const String& buildingName);
    /// The text id of the kind's name, as the purchase menu's cards carry it.
    static String GetBuildingDisplayName(const String& buildingName);

    // Reads, each in one game-thread call. Slots count from 0; -1 is "none".

    static int64_t BuildingCount(const String& buildingName);
    /// The level of the first building of the kind; 0 when there is none.
    static int32_t GetBuildingLevel(const String& buildingTemplate);
    /// 0 for an empty slot.
    static int32_t GetBuildingLevelForSlot(int32_t slotId);
    static bool IsBuildingUpgrading(int32_t buildingSlot);
    static bool IsSlotFilled(int32_t buildingSlot);
    /// The template name of the building in the slot; fails for an empty slot.
    static String GetBuildingName(int32_t buildingSlot);
    /// Affordable and with capacity left.
    static bool CanBuildingBeBuilt(const String& buildingName);
    /// The first building of the kind has a next level whose requirements and cost are met; logs what it found.
    static bool CanBuildingBeUpgraded(const String& buildingName);
    static bool CanBuildingBeUpgraded(int32_t buildingSlot);
    /// The first slot that is free, unlocked, enabled and takes a kind with capacity left.
    static int32_t FindEmptyUnlockedSlot();
    /// The slots holding the kind, ascending.
    static std::vector<int32_t> FindBuildingSlot(const String& buildingName);
    /// The first free, unlocked slot that takes the kind.
    static int32_t FindBuildingSlotForBuilding(const String& buildingName);
    /// Game thread: the list names the kind.
    static bool IsValidSlotForBuilding(const String& buildingName, const std::vector<String>& buildingList);
    /// Game thread: the first kind that the slot takes and that has capacity left; empty when none.
    static String slotHasBuildingThatCanBeBuilt(int32_t slot);
    /// A kind that can be built in the first usable slot; fails when there is no such slot.
    static String GetBuildingThatCanBeBuilt();
    /// The first slot whose building can be upgraded now.
    static int32_t GetBuildingThatCanBeUpgraded();
    /// The slot of a building, not being upgraded, whose kind stands twice or more; builds until there is one.
    static int32_t GetBuildingThatCanBeDestroyed();
    /// A second building of a kind that stands in a locked slot.
    static bool IsCheatBuilding(int32_t buildingSlot);

    // Costs.

    /// The player holds the normal and the instant cost of the step to `level`; level 1 is building it.
    static void EnsureCostOfBuildingUpgradeInstant(const String& buildingName, int32_t level);

    // Building.

    /// One more of the kind, in the first usable slot; checks the count.
    static void BuildBuilding(const String& buildingName);
    /// The kind, in a free slot that takes it, when there is one.
    static void BuildBuildingIfNecessary(const String& buildingName);
    /// Through the menu that the slot leads to; waits until the building stands.
    static void PerformBuildOperation(const String& buildingName, int32_t slotIndex);
    static void PerformBuildOperationViaPurchaseMenu(const String& buildingName, int32_t slotIndex);
    /// The name plays no part: the slot takes one kind.
    static void PerformBuildOperationViaUpgradeMenu(const String& buildingName, int32_t slotIndex);

    // Selecting. Each ends with the building's menu open.

    /// Taps the first building of the kind; gives its slot.
    static int32_t SelectBuilding(const String& buildingName);
    static void SelectBuilding(int32_t buildingSlot);

    // Upgrading.

    /// A timed upgrade of the first building of the kind, after the headquarters has reached the level it needs.
    static void UpgradeBuilding(const String& buildingName);
    /// A timed upgrade of the building in the slot, its cost ensured first.
    static void UpgradeBuilding(int32_t buildingSlot);
    /// The timed upgrade's UI path, from the building's open menu; the upgrade still runs when the menu has closed.
    static void upgradeOperation(int32_t buildingSlot);
    /// The upgrade at once, paid in the instant cost; ensures no cost.
    static void UpgradeBuildingInstant(const String& buildingName);
    /// Upgrades at once, each cost ensured, until the kind has reached `level`.
    static void EnsureBuildingLevel(const String& building, int32_t level);
    /// Each level of the headquarters after the buildings that it needs; they must stand already, but the research
    /// lab, which it builds at level 3.
    static void EnsureHeadquartersLevel(int32_t level);

    // Destroying.

    /// The UI path from the building's open menu; checks that the count fell by one.
    static void DestroyAction(const String& buildingName, int64_t initBuildingCount);
    /// The first building of a kind that stands twice or more.
    static void DestroyBuilding(const String& buildingName);
    static void DestroyBuilding(int32_t buildingSlot);
    static void RemoveCheatBuildings();

    // The server's debug operations.

    /// Every slot gets a building; waits until each has arrived.
    static void FillBase();
    static void RemoveBaseRelocationCooldown();
    /// 24 hours.
    static void ResetBaseRelocationCooldown();
    static void SetBuildingLevel(BuildingType buildingType, int32_t level);

    // Ships.

    /// The first trainable unit of the faction whose requirements are met; fails without a shipyard.
    static String GetFirstUnlockedUnit();
    static bool IsShipUnlocked(const TrainableUnitEntryData& trainableUnit, const IRequirementsService& requirements);
    /// The text id of the template's name.
    static String GetDisplayName(const String& name);
    /// The material item that a recipe's material type names: the type after its first "_", between "material_" and
    /// "_common"; a type without "_" whole.
    static String MaterialItemName(const String& materialType);
    static void ConstructShips();
    /// One ship of each type in turn, bought at once at the shipyard.
    static void ConstructShips(const std::vector<String>& unitTypes);
    static void EnsureInstantCostOfShipConsturction(const String& unitType);
    /// The shipyard trains nothing.
    static void WaitUntilShipConstructed();
    static void DestroyShips();
    /// One ship of each type in turn, scrapped at the hangar.
    static void DestroyShips(const std::vector<String>& unitTypes);

    // Crafting.

    /// The crafting screen of the "Materials" building.
    static void OpenCraftingMenu();
    /// The player holds one of the first blueprint of the type; gives that blueprint and amount.
    static std::vector<ItemWithAmountData> EnsureBlueprintOfType(UnitModificationType type);
    /// The materials ("material_" + the type after its first "_" + "_common") and resources of the recipe.
    static void CompleteBlueprintRequirements(const String& blueprint);
    /// From the open crafting screen, back to the base.
    static void CraftBlueprint(const String& blueprint);

    // Flagships.

    /// The flagship list of the "FlagShipPlatform" building.
    static void OpenFlagShipEqiupMenu();
    /// From the open flagship list, back to the base.
    static void EquipFlagShip(const String& commanderName, const String& upgrade);
    static void UnequipFlagShip(const String& commanderName);
};

}  // namespace Brask::Automation
