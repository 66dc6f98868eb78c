/*
 * Drives the player's base for tests: it finds slots and buildings, builds, upgrades and destroys,
 * and works the ship, crafting and flagship menus. Game data is read inside TAF::Call and
 * TAF::PollUntil bodies, while clicks and waits are issued between them. A typical action makes
 * sure of the items it needs, selects a building from the default base view, works its menu, waits
 * for panels and navigation states, and then checks the services for the result. Buildings are
 * named by slot number or by a name that PrefixBuildingName completes; -1 stands for no slot.
 */
#include "automation/helpers/base_test_helper.h"

#include "automation/taf_brask.h"
#include "components/definitions/buildings.h"
#include "components/definitions/factions.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/messages/player_base.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "definitions/building_definition.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "server_api/requests/i_debug_requests.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "taf/assert.h"
#include "taf/outcomes.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::Assert;
using Taf::TAF;

/// Game thread: the game's services, which the login handed to the test.
IServiceContext& Services() {
    const auto services = BraskTestHelper::Services();
    if (!services) throw InvalidOperationError("No login has given the test the game's services yet");
    return *services;
}

/// Game thread.
template <class T>
Ref<T> Service() {
    return Services().GetProvider<T>();
}

// For use inside game-thread bodies only, like the other service lookups here.
Ref<IPlayerBaseUtilityService> Base() {
    return Service<IPlayerBaseUtilityService>();
}

String Decimal(int64_t number) {
    return String(std::to_string(number));
}

/// Game thread: the building in the slot, which must be there.
Ref<RuntimeEntity> BuildingIn(int32_t slot) {
    auto building = Base()->GetBuildingInSlot(slot);
    // Callers that regard an empty slot as a normal answer ask GetBuildingInSlot themselves and
    // test for null; this one is for slots that must be filled.
    if (!building) throw InvalidOperationError(Format("There is no building in slot {0}", slot).Str());
    return building;
}

/// Game thread: the slot of the first building of the kind, or -1.
int32_t FirstSlotOf(const String& buildingTemplate) {
    const auto base = Base();
    // Slots are searched from 0 upwards, so of several buildings of a kind the one in the lowest
    // slot is found. FindBuildingSlot lists slots in the same order, which keeps reads by name and
    // SelectBuilding on the same building.
    for (int32_t slot = 0; slot < base->MaxNoOfSlots(); ++slot) {
        const auto building = base->GetBuildingInSlot(slot);
        if (building && building->TemplateName() == buildingTemplate) return slot;
    }
    return -1;
}

// The requirements and the cost are asked only when a further level exists.
bool CanUpgradeNow(const IPlayerBaseUtilityService& base, const Ref<RuntimeEntity>& building) {
    return base.HasUpgradeAvailable(building) && base.UpgradeRequirementsMetAndCanAfford(building);
}

const char* TrueOrFalse(bool value) {
    return value ? "True" : "False";
}

/// Game thread: the named template, which must exist.
Ref<IEntityTemplate> RequireTemplate(const String& name) {
    auto found = Services().EntityManager()->EntityTemplateProvider()->GetTemplate(name);
    if (!found) throw KeyNotFoundError(Format("There is no template \"{0}\"", name).Str());
    return found;
}

/// Game thread: the text id of the named template's name.
String DisplayNameOf(const String& templateName) {
    const auto display = RequireTemplate(templateName)->Current<UIDisplayData>();
    // Both the component and its fields can be null, so each is tested before the name is read.
    if (!display || !display->UIDisplayFields) {
        throw InvalidOperationError(Format("The template \"{0}\" has no display name", templateName).Str());
    }
    return display->UIDisplayFields->DisplayName;
}

}  // namespace

// The base view.

void BaseTestHelper::WaitForBaseView() {
    // The waits go from the game's event through the navigation state to the loading screen. The
    // last one matters because the state can be entered while a loading screen is still active.
    TAFBrask::WaitForGameEvent(GameEvent::BaseView);
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>DefaultBase");
    TAF::PollUntil("no loading screen", [] {
        // Missing services count as not ready, so the poll goes on instead of failing.
        const auto services = BraskTestHelper::Services();
        return services && !services->GetProvider<ITransitionCoordinatorService>()->IsAnyLoadingScreenActive();
    });
}

void BaseTestHelper::EnterBase() {
    TAFBrask::ClickButton("NavButton_Base");
    WaitForBaseView();
}

// Names.

String BaseTestHelper::PrefixBuildingName(const String& buildingName) {
    // Game thread only, as it asks for the player's faction; any faction other than Dominion gets
    // the insurgent prefix. A Dominion player's "Xenthar Gas" becomes "bld_dominion_xenthar_gas".
    const std::string prefix =
        Service<ILocalPlayerService>()->PlayerFaction() == "Dominion" ? "bld_dominion_" : "bld_insurgent_";
    std::string name = buildingName.Str();
    // A name that already holds the prefix comes back unchanged, so completing a name twice does
    // no harm and both short names and template names can be passed to the methods here.
    if (name.find(prefix) != std::string::npos) return buildingName;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : name) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return String(prefix + name);
}

// The form for test code, which makes the game-thread call itself; bodies that already run on the
// game thread call PrefixBuildingName directly.
String BaseTestHelper::GetCompleteBuildingName(const String& buildingName) {
    return TAF::Call("the template name of " + buildingName,
                     [buildingName] { return PrefixBuildingName(buildingName); });
}

String BaseTestHelper::GetBuildingDisplayName(const String& buildingName) {
    return TAF::Call("the display name of " + buildingName, [buildingName] {
        const auto display = Base()->GetBuildingDisplayData(PrefixBuildingName(buildingName));
        // The building may lack display data altogether or only its fields; either way the call
        // throws instead of returning an empty name, which would later be built into a button
        // path.
        if (!display || !display->UIDisplayFields) {
            throw InvalidOperationError(Format("The building \"{0}\" has no display name", buildingName).Str());
        }
        return display->UIDisplayFields->DisplayName;
    });
}

// Reads.

int64_t BaseTestHelper::BuildingCount(const String& buildingName) {
    return TAF::Call("the count of " + buildingName,
                     [buildingName] { return Base()->BuildingCount(PrefixBuildingName(buildingName)); });
}

// Gives 0 when no such building stands, and otherwise the level of the one in the lowest slot,
// even if another of its kind is higher.
int32_t BaseTestHelper::GetBuildingLevel(const String& buildingTemplate) {
    return TAF::Call("the level of " + buildingTemplate, [buildingTemplate] {
        const int32_t slot = FirstSlotOf(PrefixBuildingName(buildingTemplate));
        return slot < 0 ? 0 : static_cast<int32_t>(Base()->GetBuildingLevel(Base()->GetBuildingInSlot(slot)));
    });
}

int32_t BaseTestHelper::GetBuildingLevelForSlot(int32_t slotId) {
    return TAF::Call("the level in slot " + Decimal(slotId), [slotId] {
        // An empty slot gives level 0, unlike IsBuildingUpgrading and GetBuildingName, which throw
        // on one.
        const auto building = Base()->GetBuildingInSlot(slotId);
        return building ? static_cast<int32_t>(Base()->GetBuildingLevel(building)) : 0;
    });
}

bool BaseTestHelper::IsBuildingUpgrading(int32_t buildingSlot) {
    return TAF::Call("an upgrade in slot " + Decimal(buildingSlot),
                     [buildingSlot] { return Base()->BuildingIsUpgrading(BuildingIn(buildingSlot)); });
}

bool BaseTestHelper::IsSlotFilled(int32_t buildingSlot) {
    return TAF::Call("a building in slot " + Decimal(buildingSlot),
                     [buildingSlot] { return Base()->IsBuildingSlotFilled(buildingSlot); });
}

String BaseTestHelper::GetBuildingName(int32_t buildingSlot) {
    return TAF::Call("the building in slot " + Decimal(buildingSlot),
                     [buildingSlot] { return BuildingIn(buildingSlot)->TemplateName(); });
}

bool BaseTestHelper::CanBuildingBeBuilt(const String& buildingName) {
    return TAF::Call("can build " + buildingName,
                     [buildingName] { return Base()->CanPurchaseAndBuild(PrefixBuildingName(buildingName)); });
}

// Answers for the building in the lowest slot only, and false when there is none. Both conditions
// are evaluated and logged before they are combined, so the log of a failed test shows which one
// was missing.
bool BaseTestHelper::CanBuildingBeUpgraded(const String& buildingName) {
    return TAF::Call("can upgrade " + buildingName, [buildingName] {
        const auto base = Base();
        Taf::TAFCore::LogInfo("Number of base slots " + Decimal(base->MaxNoOfSlots()));
        const int32_t slot = FirstSlotOf(PrefixBuildingName(buildingName));
        if (slot < 0) return false;
        const auto building = base->GetBuildingInSlot(slot);
        const bool available = base->HasUpgradeAvailable(building);
        const bool met = base->UpgradeRequirementsMetAndCanAfford(building);
        Taf::TAFCore::LogInfo(String("Has upgrade available ") + TrueOrFalse(available));
        Taf::TAFCore::LogInfo(String("Has upgrade requirements met ") + TrueOrFalse(met));
        return available && met;
    });
}

// Throws on an empty slot, where the overload by name returns false.
bool BaseTestHelper::CanBuildingBeUpgraded(int32_t buildingSlot) {
    return TAF::Call("can upgrade slot " + Decimal(buildingSlot),
                     [buildingSlot] { return CanUpgradeNow(*Base(), BuildingIn(buildingSlot)); });
}

// Runs on the game thread and returns the first kind in the slot's list for the player's faction
// that the base has capacity for, or an empty string. It does not ask for the cost, which
// BuildBuilding provides for.
String BaseTestHelper::slotHasBuildingThatCanBeBuilt(int32_t slot) {
    const auto base = Base();
    const auto definition = base->GetBuildingSlotDefinitionData(slot);
    if (!definition || !definition->SlotData) throw InvalidOperationError(Format("There is no slot {0}", slot).Str());
    const bool dominion = Service<ILocalPlayerService>()->PlayerFaction() == "Dominion";
    const auto& kinds =
        dominion ? definition->SlotData->DominionBuildings : definition->SlotData->NewCommonwealthBuildings;
    for (const auto& kind : kinds) {
        if (base->HasCapacityForMore(kind)) return kind;
    }
    return String("");
}

// An empty, unlocked and enabled slot is still passed over when no kind listed for it has capacity
// left, so a slot found here has a building to offer. The result is -1 when no slot qualifies.
int32_t BaseTestHelper::FindEmptyUnlockedSlot() {
    return TAF::Call("an empty unlocked slot", [] {
        const auto base = Base();
        for (int32_t slot = 0; slot < base->MaxNoOfSlots(); ++slot) {
            if (base->IsBuildingSlotFilled(slot) || base->IsBuildingSlotLocked(slot) ||
                base->IsBuildingSlotDisabled(slot)) {
                continue;
            }
            if (!slotHasBuildingThatCanBeBuilt(slot).IsNullOrEmpty()) return slot;
        }
        return int32_t{-1};
    });
}

// The slots come in ascending order, and the list is empty when no such building stands, so
// callers must test it before they take the front.
std::vector<int32_t> BaseTestHelper::FindBuildingSlot(const String& buildingName) {
    return TAF::Call("the slots of " + buildingName, [buildingName] {
        const auto base = Base();
        const String kind = PrefixBuildingName(buildingName);
        std::vector<int32_t> slots;
        for (int32_t slot = 0; slot < base->MaxNoOfSlots(); ++slot) {
            const auto building = base->GetBuildingInSlot(slot);
            if (building && building->TemplateName() == kind) slots.push_back(slot);
        }
        return slots;
    });
}

int32_t BaseTestHelper::FindBuildingSlotForBuilding(const String& buildingName) {
    // The slots of the faction's configuration, read on the game thread like every other read.
    return TAF::Call("a free slot for " + buildingName, [buildingName] {
        const auto base = Base();
        const auto faction = Service<ILocalPlayerService>()->PlayerFactionConfig();
        if (!faction) throw InvalidOperationError("The player has no faction configuration");
        // The position in the faction's list serves as the slot number: entry 4 describes slot 4.
        const auto& slots = faction->BuildingSlots();
        for (size_t slotId = 0; slotId < slots.size(); ++slotId) {
            const auto slot = static_cast<int32_t>(slotId);
            if (base->IsBuildingSlotLocked(slot)) continue;
            std::vector<String> kinds;
            // The names are copied into a plain list, because IsValidSlotForBuilding compares
            // strings and not definition entries.
            for (const auto& building : slots[slotId]->Buildings) kinds.push_back(building->Name);
            if (!base->IsBuildingSlotFilled(slot) && IsValidSlotForBuilding(buildingName, kinds)) return slot;
        }
        return int32_t{-1};
    });
}

// Game thread only, since it completes the name. The list must hold full template names, as the
// comparison is exact.
bool BaseTestHelper::IsValidSlotForBuilding(const String& buildingName, const std::vector<String>& buildingList) {
    const String kind = PrefixBuildingName(buildingName);
    return std::ranges::find(buildingList, kind) != buildingList.end();
}

String BaseTestHelper::GetBuildingThatCanBeBuilt() {
    // The slot is found in one game-thread call and its building in the next, so the assertion can
    // stop a -1 before it is used as a slot.
    const int32_t slot = FindEmptyUnlockedSlot();
    Assert::That(slot >= 0, "No building slot available");
    return TAF::Call("a building for slot " + Decimal(slot), [slot] { return slotHasBuildingThatCanBeBuilt(slot); });
}

// Returns the lowest slot whose building has a further level and meets its requirements and cost,
// or -1.
int32_t BaseTestHelper::GetBuildingThatCanBeUpgraded() {
    return TAF::Call("a building that can be upgraded", [] {
        const auto base = Base();
        for (int32_t slot = 0; slot < base->MaxNoOfSlots(); ++slot) {
            const auto building = base->GetBuildingInSlot(slot);
            if (building && CanUpgradeNow(*base, building)) return slot;
        }
        return int32_t{-1};
    });
}

// Prefers a building whose kind already stands at least twice, and builds one only when there is
// none to spare. DestroyBuilding by name refuses the last of a kind, which is why two are needed.
int32_t BaseTestHelper::GetBuildingThatCanBeDestroyed() {
    const auto duplicates = TAF::Call("the buildings that stand twice", [] {
        const auto base = Base();
        // Those of a kind that stands beyond the base's room for it (a filled base) come last: the place such a
        // building leaves could take none of its kind again, and the base test builds in the place it leaves.
        std::vector<String> names;
        std::vector<String> beyondRoom;
        for (const auto& building : base->GetAllBuildings()) {
            const String kind = building->TemplateName();
            const int64_t count = base->BuildingCount(kind);
            if (count < 2) continue;
            (count > base->BuildingCapacity(kind) ? beyondRoom : names).push_back(kind);
        }
        names.insert(names.end(), beyondRoom.begin(), beyondRoom.end());
        return names;
    });
    for (const auto& name : duplicates) {
        for (const int32_t slot : FindBuildingSlot(name)) {
            // A building in the middle of an upgrade is passed over, and the next slot or kind is
            // tried.
            if (!IsBuildingUpgrading(slot)) return slot;
        }
    }
    // Builds until some kind stands twice. Nothing changes between the two lookups and the build,
    // so BuildBuilding picks the same empty slot and the returned number is that of the new
    // building. When the slots run out, the assertion in GetBuildingThatCanBeBuilt ends the loop.
    while (true) {
        const String name = GetBuildingThatCanBeBuilt();
        const int32_t slot = FindEmptyUnlockedSlot();
        BuildBuilding(name);
        if (BuildingCount(name) >= 2) return slot;
    }
}

bool BaseTestHelper::IsCheatBuilding(int32_t buildingSlot) {
    return TAF::Call("a cheat building in slot " + Decimal(buildingSlot), [buildingSlot] {
        const auto base = Base();
        const auto building = base->GetBuildingInSlot(buildingSlot);
        if (!building || !base->IsBuildingSlotFilled(buildingSlot)) return false;
        // A building in a locked slot counts as a cheat building only while another of its kind
        // stands, so the last one of a kind is never reported.
        return base->IsBuildingSlotLocked(buildingSlot) && base->BuildingCount(building->TemplateName()) > 1;
    });
}

// Costs.

void BaseTestHelper::EnsureCostOfBuildingUpgradeInstant(const String& buildingName, int32_t level) {
    const String kind = GetCompleteBuildingName(buildingName);
    const auto normal = TAF::Call("the cost of " + kind + " level " + Decimal(level), [kind, level] {
        if (!Base()->GetBuildingLevelEntryData(kind, level - 1)) {
            throw InvalidOperationError(Format("The building \"{0}\" has no level {1}", kind, level).Str());
        }
        std::vector<ItemWithAmountData> cost;
        // The normal cost is looked up by the level before the target, the instant cost by the
        // target itself: for level 3 the calls take 2 and 3.
        for (const auto& item : Base()->GetBuildingUpgradeCost(kind, level - 1)) {
            // The amounts are copied out on the game thread, so the test works on its own values
            // and not on the game's entries; null entries are skipped.
            if (item) cost.push_back({item->Item, item->Amount});
        }
        return cost;
    });
    const auto instant = TAF::Call("the instant cost of " + kind + " level " + Decimal(level), [kind, level] {
        const auto cost = Base()->GetBuildingInstantUpgradeCost(kind, level);
        // A level without an instant price throws here, before any items are given to the player.
        if (!cost)
            throw InvalidOperationError(Format("The building \"{0}\" has no instant level {1}", kind, level).Str());
        return ItemWithAmountData{cost->Item, cost->Amount};
    });
    BraskTestHelper::EnsureItemCounts(normal);
    BraskTestHelper::EnsureItemCount(instant.Item, instant.Amount);
}

// Building.

void BaseTestHelper::BuildBuilding(const String& buildingName) {
    // The count is taken before anything is bought, since the last assertion compares against it:
    // from 1 building it must be exactly 2 afterwards.
    const int64_t before = BuildingCount(buildingName);
    EnsureCostOfBuildingUpgradeInstant(buildingName, 1);
    // The cost must already be ensured here, because this check covers the purchase as well as the
    // room for the building.
    Assert::That(CanBuildingBeBuilt(GetCompleteBuildingName(buildingName)), "Cannot build building " + buildingName);
    const int32_t slot = FindEmptyUnlockedSlot();
    Assert::That(slot >= 0, "No building slot available");
    PerformBuildOperation(buildingName, slot);
    Assert::That(BuildingCount(buildingName) == before + 1, "Failed to build building");
}

// Does nothing when no free, unlocked slot in the faction's configuration lists the building.
void BaseTestHelper::BuildBuildingIfNecessary(const String& buildingName) {
    const int32_t slot = FindBuildingSlotForBuilding(buildingName);
    if (slot == -1 || IsSlotFilled(slot)) return;
    EnsureCostOfBuildingUpgradeInstant(buildingName, 1);
    PerformBuildOperation(buildingName, slot);
}

// Asks the game's own redirect which menu the slot would open, then works that menu. A transition
// other than these two fails the test, as the slot offers no way to build.
void BaseTestHelper::PerformBuildOperation(const String& buildingName, int32_t slotIndex) {
    const String transition = TAF::Call("the menu of slot " + Decimal(slotIndex), [slotIndex] {
        return PlayerBaseSlotSelectRedirectNavState::GetAppropriateTransitionForSlot(slotIndex, Services());
    });
    if (transition == "enter_purchase_building_menu") {
        PerformBuildOperationViaPurchaseMenu(buildingName, slotIndex);
    } else if (transition == "enter_upgrade_building") {
        PerformBuildOperationViaUpgradeMenu(buildingName, slotIndex);
    } else {
        throw Taf::TestFailedException(("Attempted to build " + buildingName +
                                        " but the selected slot isn't available for building: " + Decimal(slotIndex))
                                           .Str());
    }
    // A building can be in its slot while it is still under construction, so the poll asks for
    // both its presence and the end of the work.
    TAF::PollUntil("a building in slot " + Decimal(slotIndex) + " that is done", [slotIndex] {
        const auto building = Base()->GetBuildingInSlot(slotIndex);
        return building && !Base()->BuildingIsUpgrading(building);
    });
}

// Expects the default base view, where an empty slot is tapped by its number, such as
// "bld_taf_slot_4". The menu's entries are found by display name and not by template name, hence
// the lookup.
void BaseTestHelper::PerformBuildOperationViaPurchaseMenu(const String& buildingName, int32_t slotIndex) {
    TAFBrask::TapSelectableEntry("bld_taf_slot_" + Decimal(slotIndex));
    TAFBrask::WaitForNavStateEnter("BaseActive>PurchaseBuildingMenu");
    TAFBrask::WaitForPanelLoaded("PurchaseBuildingMenu");
    TAFBrask::ClickButton("TAFBuild_" + GetBuildingDisplayName(buildingName) +
                          "/BuildingCost/ActionButton/btn_Primary_pfb");
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>DefaultBase");
    TAFBrask::WaitForPanelUnloaded("PurchaseBuildingMenu");
}

// The building name goes unused, because the tapped slot alone decides what this menu builds.
void BaseTestHelper::PerformBuildOperationViaUpgradeMenu(const String&, int32_t slotIndex) {
    TAFBrask::TapSelectableEntry("bld_taf_slot_" + Decimal(slotIndex));
    TAFBrask::WaitForNavStateEnter("BaseActive>UpgradeBuilding");
    TAFBrask::WaitForPanelLoaded("BuildingUpgradeMenu");
    TAFBrask::ClickButton("ConstructionAvailableGroup/LayoutGroupRight/Build/VisibilityContainer/btn_Primary_pfb");
    TAF::Sleep(1);
    TAFBrask::ClickButton("BuildingInfoPanel/HeaderBar/CloseButton/btn_Close");
    // Closing the menu leads through the selected building back to the default view, so the two
    // states are awaited in that order.
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>SelectedBuilding");
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>DefaultBase");
}

// Selecting.

namespace {

// Selects a standing building by its scene object and returns once its select menu is loaded,
// which is where the upgrade, training and delete buttons are clicked.
void TapBuilding(const String& objectName) {
    TAFBrask::TapSelectableEntry(objectName);
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>SelectedBuilding");
    TAFBrask::WaitForPanelLoaded("BuildingSelectMenu");
}

}  // namespace

int32_t BaseTestHelper::SelectBuilding(const String& buildingName) {
    // This assertion also guards the front() below, which is undefined on an empty list.
    Assert::That(BuildingCount(buildingName) > 0, buildingName + " building does not exist");
    const int32_t slot = FindBuildingSlot(buildingName).front();
    // The object's name is the template name followed by the slot, such as
    // "bld_dominion_shipyard_4", so that two buildings of a kind can be told apart.
    TapBuilding(GetCompleteBuildingName(buildingName) + "_" + Decimal(slot));
    return slot;
}

void BaseTestHelper::SelectBuilding(int32_t buildingSlot) {
    Assert::That(IsSlotFilled(buildingSlot), "No building in slot " + Decimal(buildingSlot) + " to be selected");
    // GetBuildingName already returns the template name, which GetCompleteBuildingName leaves as
    // it is when it holds the faction's prefix.
    TapBuilding(GetCompleteBuildingName(GetBuildingName(buildingSlot)) + "_" + Decimal(buildingSlot));
}

// Upgrading.

void BaseTestHelper::upgradeOperation(int32_t buildingSlot) {
    TAFBrask::ClickButton("ViewButton/btn_Neutral_pfb");
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>UpgradeBuilding");
    TAFBrask::WaitForPanelUnloaded("BuildingSelectMenu");
    TAFBrask::WaitForPanelLoaded("BuildingUpgradeMenu");
    TAFBrask::ClickButton("Build/VisibilityContainer/btn_Primary_pfb");
    TAF::Sleep(1);
    TAFBrask::ClickButton("BuildingUpgradeMenu/BuildingInfoPanel/HeaderBar/CloseButton/btn_Close");
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>SelectedBuilding");
    TAFBrask::WaitForPanelUnloaded("BuildingUpgradeMenu");
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>DefaultBase");
    // The upgrade must still be running when the base shows again, so this path suits timed
    // upgrades that outlast the closing of the menus. Instant ones are checked by level in
    // UpgradeBuildingInstant.
    Assert::That(IsBuildingUpgrading(buildingSlot), "Building upgrade was unsuccessful");
}

void BaseTestHelper::UpgradeBuilding(const String& buildingName) {
    // The headquarters are first raised to the level that the building is about to reach: a
    // building at level 4 needs them at 5. Only this exact spelling of the name is left out. This
    // must come before the selection, because raising the headquarters selects other buildings.
    if (buildingName != "Headquarters") EnsureHeadquartersLevel(GetBuildingLevel(buildingName) + 1);
    const int32_t slot = SelectBuilding(buildingName);
    Assert::That(CanBuildingBeUpgraded(buildingName), "Cannot upgrade building " + buildingName);
    upgradeOperation(slot);
}

void BaseTestHelper::UpgradeBuilding(int32_t buildingSlot) {
    Assert::That(IsSlotFilled(buildingSlot), "No building in slot " + Decimal(buildingSlot) + " to be upgraded");
    SelectBuilding(buildingSlot);
    const String name = GetBuildingName(buildingSlot);
    // The items can be given while the select menu is open, and they must be there before the
    // check below, which includes affordability.
    EnsureCostOfBuildingUpgradeInstant(name, GetBuildingLevelForSlot(buildingSlot) + 1);
    Assert::That(CanBuildingBeUpgraded(buildingSlot), "Cannot upgrade building " + name);
    upgradeOperation(buildingSlot);
}

// The caller provides the cost, as EnsureBuildingLevel does. Selection, level and upgrade check
// all refer to the building in the lowest slot of its kind.
void BaseTestHelper::UpgradeBuildingInstant(const String& buildingName) {
    const int32_t slot = SelectBuilding(buildingName);
    // The level has to be read before the boost is clicked, because the poll at the end waits for
    // the slot to rise above it.
    const int32_t current = GetBuildingLevel(buildingName);
    Assert::That(CanBuildingBeUpgraded(buildingName), "Cannot upgrade building " + buildingName);
    TAFBrask::ClickButton("ViewButton/btn_Neutral_pfb");
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>UpgradeBuilding");
    TAFBrask::WaitForPanelUnloaded("BuildingSelectMenu");
    TAFBrask::WaitForPanelLoaded("BuildingUpgradeMenu");
    TAFBrask::ClickButton("Instant/VisibilityContainer/btn_Boost_pfb");
    BraskTestHelper::ClickRememberPrefMessageBoxOkay();
    // No pause for the upgrade to go through: the menu's close and the level are waited for below, and what the game
    // reports meanwhile waits in the queue.
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>SelectedBuilding");
    TAFBrask::WaitForPanelUnloaded("BuildingUpgradeMenu");
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>DefaultBase");
    TAF::PollUntil("slot " + Decimal(slot) + " above level " + Decimal(current), [slot, current] {
        const auto building = Base()->GetBuildingInSlot(slot);
        return building && Base()->GetBuildingLevel(building) > current;
    });
}

// Climbs one level at a time and reads the level again after each upgrade. From level 1 to 3 it
// pays for and performs the upgrades to 2 and then 3. The building must already stand: a level of
// 0 leads to SelectBuilding, whose assertion fails.
void BaseTestHelper::EnsureBuildingLevel(const String& building, int32_t level) {
    for (int32_t current = GetBuildingLevel(building); current < level; current = GetBuildingLevel(building)) {
        EnsureCostOfBuildingUpgradeInstant(building, current + 1);
        UpgradeBuildingInstant(building);
    }
}

// Raises the headquarters one level per round and brings the supporting buildings up to the
// current level before each step. Going from 3 to 4, every building in the list is brought to 3, a
// research lab is built if there is a free slot for it and brought to 2, and only then do the
// headquarters rise.
void BaseTestHelper::EnsureHeadquartersLevel(int32_t level) {
    // Upper and lower case do not matter in these names, and spaces are allowed, as
    // PrefixBuildingName normalises both.
    static const char* const Needed[] = {"resourcevault", "Shiphanger",       "Shipyard", "repair",
                                         "Credits",       "Ferralloy",        "Chromium", "Polymerite",
                                         "Xenthar Gas",   "Flagshipplatform", "Cantina"};
    for (int32_t current = GetBuildingLevel("Headquarters"); current < level;
         current = GetBuildingLevel("Headquarters")) {
        // The list below would bring these two to level 2 as well; here they come ahead of the
        // other buildings.
        if (current == 2) {
            EnsureBuildingLevel("Flagshipplatform", 2);
            EnsureBuildingLevel("Cantina", 2);
        }
        for (const char* name : Needed) EnsureBuildingLevel(name, current);
        if (current == 3) {
            BuildBuildingIfNecessary("researchlab");
            EnsureBuildingLevel("researchlab", 2);
        } else if (current > 3) {
            // From level 4 on, the lab has to keep up with the headquarters like the buildings in
            // the list.
            EnsureBuildingLevel("researchlab", current);
        }
        // One level only, so that the loop goes through the supporting buildings again before the
        // next one.
        EnsureBuildingLevel("Headquarters", current + 1);
    }
}

// Destroying.

void BaseTestHelper::DestroyAction(const String& buildingName, int64_t initBuildingCount) {
    TAFBrask::ClickButton("BuildingSelectMenu/DeleteButton/btn_SelectBuildingCircle_Regressive_pfb");
    BraskTestHelper::ClickGenericMessageBoxOkay();
    TAFBrask::WaitForPanelUnloaded("BuildingSelectMenu");
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>DefaultBase");
    // The base lets the building go when the server's answer arrives, which on a busy machine may come after the menu
    // has closed.
    TAF::PollUntil("one " + buildingName + " fewer", [buildingName, initBuildingCount] {
        return Base()->BuildingCount(PrefixBuildingName(buildingName)) < initBuildingCount;
    });
    Assert::That(BuildingCount(buildingName) == initBuildingCount - 1, "Failed to destroy building");
}

void BaseTestHelper::DestroyBuilding(const String& buildingName) {
    // The last building of a kind is not destroyed by name. Of several, the one in the lowest slot
    // goes, since SelectBuilding picks it.
    Assert::That(BuildingCount(buildingName) > 1, buildingName + "building cannot be destoryed as only one exist");
    const int64_t count = BuildingCount(buildingName);
    SelectBuilding(buildingName);
    DestroyAction(buildingName, count);
}

// Only asks that the slot is filled; whether another building of the kind stands is left to the
// caller, as RemoveCheatBuildings does through IsCheatBuilding.
void BaseTestHelper::DestroyBuilding(int32_t buildingSlot) {
    Assert::That(IsSlotFilled(buildingSlot), "No building in slot " + Decimal(buildingSlot) + " to be destroyed");
    const String name = GetBuildingName(buildingSlot);
    const int64_t count = BuildingCount(name);
    SelectBuilding(buildingSlot);
    DestroyAction(name, count);
}

void BaseTestHelper::RemoveCheatBuildings() {
    const int32_t slots = TAF::Call("the number of slots", [] { return static_cast<int32_t>(Base()->MaxNoOfSlots()); });
    for (int32_t slot = 0; slot < slots; ++slot) {
        // Each slot is judged after the earlier removals, with the count as it then is. Of two
        // buildings of a kind that both stand in locked slots, the first goes and the second
        // stays, because it is by then the only one.
        if (IsCheatBuilding(slot)) DestroyBuilding(slot);
    }
}

// The server's debug operations, asked on the game thread like every other request.

void BaseTestHelper::FillBase() {
    TAF::Call("fill the base", [] { Service<IDebugRequests>()->FillBase(); });
    // The request itself does not bring the buildings at once, so the poll waits until there are
    // as many buildings as slots.
    TAF::PollUntil("a building in every slot", [] {
        const auto base = Base();
        return base->MaxNoOfSlots() == CountOf(base->GetAllBuildings());
    });
}

void BaseTestHelper::RemoveBaseRelocationCooldown() {
    TAF::Call("no relocation cooldown", [] {
        // The cooldown is changed first and the base updated after it, so that the update can
        // carry the new value.
        Service<IDebugRequests>()->ModifyRelocateCooldown(0);
        Service<IDebugRequests>()->UpdatePlayerBase();
    });
}

void BaseTestHelper::ResetBaseRelocationCooldown() {
    // The value is a day in milliseconds: 24 x 60 x 60 x 1000.
    TAF::Call("a relocation cooldown of a day", [] { Service<IDebugRequests>()->ModifyRelocateCooldown(86400000); });
}

// Only sends the request and does not wait for the level to change, so a test that depends on it
// must poll for it.
void BaseTestHelper::SetBuildingLevel(BuildingType buildingType, int32_t level) {
    TAF::Call("set a building's level",
              [buildingType, level] { Service<IDebugRequests>()->SetBuildingLevel(buildingType, level); });
}

// Ships.

String BaseTestHelper::GetFirstUnlockedUnit() {
    const auto shipyards = FindBuildingSlot("Shipyard");
    if (shipyards.empty()) throw Taf::TestFailedException("Shipyard building does not exist");
    return TAF::Call("the first unlocked unit", []() -> String {
        const auto faction = Service<ILocalPlayerService>()->PlayerFactionConfig();
        const auto requirements = Service<IRequirementsService>();
        if (faction) {
            for (const auto& unit : faction->TrainableUnits()) {
                if (unit && IsShipUnlocked(*unit, *requirements)) return unit->Unit;
            }
        }
        throw Taf::TestFailedException("Failed to find unlocked unit to build");
    });
}

String BaseTestHelper::MaterialItemName(const String& materialType) {
    const std::string type = materialType.Str();
    const size_t split = type.find('_');
    // Whatever stands up to the first underscore is dropped: "kind_raw_gas" gives
    // "material_raw_gas_common", and "gas", which has none, gives "material_gas_common".
    return String("material_" + (split == std::string::npos ? type : type.substr(split + 1)) + "_common");
}

bool BaseTestHelper::IsShipUnlocked(const TrainableUnitEntryData& trainableUnit,
                                    const IRequirementsService& requirements) {
    return requirements.EvaluateRequirements(trainableUnit.Requirements);
}

String BaseTestHelper::GetDisplayName(const String& name) {
    return TAF::Call("the display name of " + name, [name] { return DisplayNameOf(name); });
}

void BaseTestHelper::ConstructShips() {
    ConstructShips({GetFirstUnlockedUnit()});
}

// Reads the instant price on the game thread and then makes sure that the player has it. A unit
// that the faction does not train, or one without an instant price, throws.
void BaseTestHelper::EnsureInstantCostOfShipConsturction(const String& unitType) {
    const auto cost = TAF::Call("the instant price of " + unitType, [unitType] {
        const auto faction = Service<ILocalPlayerService>()->PlayerFactionConfig();
        const auto unit = faction ? faction->GetTrainableUnit(unitType.View()) : nullptr;
        if (!unit || !unit->InstantPurchaseCost) {
            throw InvalidOperationError(Format("The faction cannot buy \"{0}\" at once", unitType).Str());
        }
        return ItemWithAmountData{unit->InstantPurchaseCost->Item, unit->InstantPurchaseCost->Amount};
    });
    BraskTestHelper::EnsureItemCount(cost.Item, cost.Amount);
}

void BaseTestHelper::WaitUntilShipConstructed() {
    const auto shipyards = FindBuildingSlot("Shipyard");
    if (shipyards.empty()) throw Taf::TestFailedException("Shipyard building does not exist");
    const int32_t slot = shipyards.front();
    TAF::PollUntil("the shipyard trains nothing", [slot] {
        // No training state at all counts as idle, just like a state without a stack. Only the
        // shipyard in the lowest slot is watched, the one that SelectBuilding opens.
        const auto training = BuildingIn(slot)->Current<BuildingUnitTrainingStateData>();
        return !training || !training->Stack;
    });
}

// Opens the training menu once and buys the units one after another. Each purchase is complete
// before the next begins, so the same type may be listed twice: its count is read anew each time.
void BaseTestHelper::ConstructShips(const std::vector<String>& unitTypes) {
    SelectBuilding("Shipyard");
    TAFBrask::ClickButton("TrainButton/btn_SelectBuildingCircle_Secondary_pfb");
    TAFBrask::WaitForNavStateEnter("TrainUnitsMenu");
    TAFBrask::WaitForPanelLoaded("UnitTrainingMenu");
    for (const auto& type : unitTypes) {
        const int64_t before =
            TAF::Call("the count of " + type, [type] { return BraskTestHelper::GetItemCountImpl(type); });
        // The count above is taken before the purchase, because the poll below waits for exactly
        // one more than it: 5 has to become 6.
        EnsureInstantCostOfShipConsturction(type);
        TAFBrask::ClickButton("TAFInventoryItem_" + GetDisplayName(type) + "/UnitButton");
        TAFBrask::ClickButton("InstantButton/btn_Premium_pfb");
        BraskTestHelper::ClickRememberPrefMessageBoxOkay();
        // The idle shipyard and the new item are awaited separately, as the end of training does
        // not by itself show that the inventory has changed.
        WaitUntilShipConstructed();
        TAF::PollUntil("one more " + type,
                       [type, before] { return BraskTestHelper::GetItemCountImpl(type) == before + 1; });
    }
    TAFBrask::ClickButton("UnitTrainingMenu/Header/btn_Close");
    TAFBrask::WaitForPanelUnloaded("UnitTrainingMenu");
    WaitForBaseView();
}

void BaseTestHelper::DestroyShips() {
    DestroyShips({GetFirstUnlockedUnit()});
}

// The counterpart of ConstructShips, started from the ship hangar. The player must own at least
// one unit of each listed type, and a type listed twice needs two, since each pass removes one.
void BaseTestHelper::DestroyShips(const std::vector<String>& unitTypes) {
    SelectBuilding("Shiphanger");
    TAFBrask::ClickButton("DestroyButton/btn_SelectBuildingCircle_Secondary_pfb");
    TAFBrask::WaitForNavStateEnter("DestroyUnitsMenu");
    TAFBrask::WaitForPanelLoaded("UnitDestroyMenu");
    for (const auto& type : unitTypes) {
        const int64_t before =
            TAF::Call("the count of " + type, [type] { return BraskTestHelper::GetItemCountImpl(type); });
        TAFBrask::ClickButton("TAFInventoryItem_" + GetDisplayName(type) + "/UnitButton");
        TAFBrask::ClickButton("DestroyButton/Button/btn_regressive(Clone)");
        BraskTestHelper::ClickGenericMessageBoxOkay();
        // Waiting for the lower count before the next unit keeps the following pass from reading a
        // count that is about to change.
        TAF::PollUntil("one " + type + " fewer",
                       [type, before] { return BraskTestHelper::GetItemCountImpl(type) == before - 1; });
    }
    TAFBrask::ClickButton("UnitDestroyMenu/Header/btn_Close");
    TAFBrask::WaitForPanelUnloaded("UnitDestroyMenu");
    WaitForBaseView();
}

// Crafting.

void BaseTestHelper::OpenCraftingMenu() {
    SelectBuilding("Materials");
    TAFBrask::ClickButton("CraftButton/btn_SelectBuildingCircle_Secondary_pfb");
    TAFBrask::WaitForNavStateEnter("BaseActive>TechShop>TechShopMenu");
    TAFBrask::WaitForPanelLoaded("TechShopMenu");
}

// Finds the first blueprint template of the type, makes sure that the player has one of it, and
// returns it as a list with a single entry of amount 1.
std::vector<ItemWithAmountData> BaseTestHelper::EnsureBlueprintOfType(UnitModificationType type) {
    const auto blueprint = TAF::Call("a blueprint of that type", [type] {
        TemplateList templates;
        Service<IDefinitionDatabaseService>()->DefinitionDatabase()->GetTemplatesWithData<ItemDefinitionData>(
            templates);
        for (const auto& each : templates) {
            // The item type is tested before the blueprint data, and that data for null before its
            // type is read, so other items drop out without being dereferenced.
            const auto item = each->Current<ItemDefinitionData>();
            if (item && item->ItemType == ItemType::ModBlueprint && item->ModificationBlueprint &&
                item->ModificationBlueprint->Type == type) {
                return each->Name();
            }
        }
        throw InvalidOperationError("There is no blueprint of that type");
    });
    std::vector<ItemWithAmountData> list{{blueprint, 1}};
    BraskTestHelper::EnsureItemCounts(list);
    return list;
}

// Collects the recipe's materials and resources into one list and makes sure that the player has
// them all. A template that is no blueprint, or has no recipe, throws.
void BaseTestHelper::CompleteBlueprintRequirements(const String& blueprint) {
    const auto needs = TAF::Call("the recipe of " + blueprint, [blueprint] {
        const auto item = RequireTemplate(blueprint)->Current<ItemDefinitionData>();
        if (!item || !item->ModificationBlueprint || !item->ModificationBlueprint->Recipe) {
            throw InvalidOperationError(Format("\"{0}\" is no blueprint with a recipe", blueprint).Str());
        }
        const auto& recipe = *item->ModificationBlueprint->Recipe;
        std::vector<ItemWithAmountData> list;
        for (const auto& material : recipe.Materials) {
            // A recipe names a material by type, which must be turned into an item name; resources
            // below already carry theirs.
            if (material) list.push_back({MaterialItemName(material->MaterialType), material->Amount});
        }
        for (const auto& resource : recipe.Resources) {
            if (resource) list.push_back({resource->Item, resource->Amount});
        }
        return list;
    });
    BraskTestHelper::EnsureItemCounts(needs);
}

void BaseTestHelper::CraftBlueprint(const String& blueprint) {
    // The ingredients are provided before the blueprint is opened, so that they are there when the
    // craft button is clicked.
    CompleteBlueprintRequirements(blueprint);
    TAFBrask::ClickButton("TAFBlueprint_" + GetDisplayName(blueprint) + "/Buttons/View_Button");
    TAFBrask::WaitForNavStateEnter("TechShop>TechShopCrafting");
    TAFBrask::WaitForPanelLoaded("TechShopCraftUpgradeMenu");
    TAFBrask::ClickButton("Craft/CraftButton");
    // The success screen has to be closed before the crafting menu comes back, and that menu
    // before the base does, so each step waits for its own state and panel.
    TAFBrask::WaitForNavStateEnter("TechShop>TechShopCrafting>TechShopCraftSuccess");
    TAFBrask::WaitForPanelLoaded("TechShopCraftingSuccessMenu_UpperLayer");
    TAFBrask::ClickButton("TechShopCraftingSuccessMenu/ButtonGroup/CloseButtontwo");
    TAFBrask::WaitForPanelUnloaded("TechShopCraftingSuccessMenu_UpperLayer");
    TAFBrask::WaitForNavStateEnter("BaseActive>TechShop>TechShopMenu");
    TAFBrask::WaitForPanelLoaded("TechShopMenu");
    TAFBrask::ClickButton("TechShopMenu/TitleBar/CloseButton");
    WaitForBaseView();
}

// Flagships.

void BaseTestHelper::OpenFlagShipEqiupMenu() {
    SelectBuilding("FlagShipPlatform");
    TAFBrask::ClickButton("EquipButton/btn_SelectBuildingCircle_Secondary_pfb");
    TAFBrask::WaitForNavStateEnter("BaseActive>FlagshipDock>FlagshipDockList");
    TAFBrask::WaitForPanelLoaded("FlagShipListMenu");
}

namespace {

// Expects the flagship list to be open, and finds the entry by the commander's name as it stands
// in the object's name.
void OpenFlagship(const String& commanderName) {
    TAFBrask::ClickButton("TAFCommander_" + commanderName + "/ViewFlagShipButton");
    TAFBrask::WaitForNavStateEnter("FlagshipDock>FlagshipDetails");
    TAFBrask::WaitForPanelLoaded("FlagShipInspectMenuBackground");
}

/// From the flagship's details back through the list to the base; the pauses let the list take the change first.
void CloseFlagship(bool pause) {
    TAFBrask::WaitForNavStateEnter("FlagshipDock>FlagshipDetails");
    TAFBrask::WaitForPanelLoaded("FlagShipInspectMenuBackground");
    if (pause) TAF::Sleep(1);
    TAFBrask::ClickButton("FlagShipInspectMenu/TitleBar/CloseButton");
    TAFBrask::WaitForPanelUnloaded("FlagShipInspectMenuBackground");
    TAFBrask::WaitForNavStateEnter("FlagshipDock>FlagshipDockList");
    TAFBrask::WaitForPanelLoaded("FlagShipListMenu");
    if (pause) TAF::Sleep(1);
    TAFBrask::ClickButton("FlagShipListMenu/TitleBar/CloseButton");
    BaseTestHelper::WaitForBaseView();
}

}  // namespace

// Starts from the open flagship list and ends in the base view. The upgrade is given as it appears
// in the entry's object name, after "TAFMod_txt_".
void BaseTestHelper::EquipFlagShip(const String& commanderName, const String& upgrade) {
    OpenFlagship(commanderName);
    TAFBrask::ClickButton("Slot_TC_HasItem_VISBOUND");
    TAFBrask::WaitForNavStateEnter("FlagshipDock>FlagShipEquipUpgradesListMenu");
    TAFBrask::WaitForPanelLoaded("TechShopSelectUpgradeMenu");
    TAFBrask::ClickButton("TAFMod_txt_" + upgrade + "/EquipOptions/Equip_Button");
    TAFBrask::WaitForPanelUnloaded("TechShopSelectUpgradeMenu");
    CloseFlagship(false);
}

void BaseTestHelper::UnequipFlagShip(const String& commanderName) {
    OpenFlagship(commanderName);
    TAFBrask::ClickButton("Slot_TC_Equip_VISBOUND");
    TAFBrask::WaitForNavStateEnter("FlagshipDock>FlagShipUpgradeDetailsMenu");
    TAFBrask::WaitForPanelLoaded("UpgradeDetailsMenu");
    TAFBrask::ClickButton("Buttons/Unequip_Button");
    TAFBrask::WaitForPanelUnloaded("UpgradeDetailsMenu");
    // Unlike after equipping, the way back pauses before each close button.
    CloseFlagship(true);
}

}  // namespace Brask::Automation
