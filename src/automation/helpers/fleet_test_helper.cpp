/*
 * Drives the local player's fleets through the game's menus and reads their state from the entity
 * store. Sending runs from the send menu through the create menu to the deploy button, then waits
 * for travel data before an optional boost; recalling works on a commander's open details panel.
 * State is read in lambdas given to `TAF::Call` or `TAF::PollUntil`, and the local helpers that
 * touch game services are called from there. Button clicks and menu waits stay outside those
 * lambdas. A null commander name mostly stands for the first name in sorted order and is resolved
 * before a lambda captures it.
 */
#include "automation/helpers/fleet_test_helper.h"

#include <algorithm>

#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/taf_brask.h"
#include "components/definitions.h"
#include "components/messages.h"
#include "components/runtime/player_data.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "processors/fleets/fleet_path_processor.h"
#include "processors/fleets/fleet_utility.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/shared/fleet/commander_model.h"
#include "services/game/dev/i_dev_options_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "taf/assert.h"
#include "taf/taf.h"

namespace Brask::Automation {
namespace {

using Taf::Assert;
using Taf::TAF;

// Requested ahead of sends and recalls without looking up what the action really costs.
constexpr int64_t EnoughCommandPoints = 100;
constexpr int64_t RushCostAmount = 10000;
// Path to the buttons in the selected commander's details. `RecallFleet` and `BoostFleet` click
// below it without opening the panel, so the caller opens it first, as `RecallActiveFleets` does.
constexpr const char* ActionButtons =
    "MainHudCommanderDetails/Selected_Deployed_VISBOUND/Contents/ScrollView/ViewPort/Content/ActionButtonContainer/";

IServiceContext& Services() {
    const auto services = BraskTestHelper::Services();
    if (!services) throw InvalidOperationError("No login has given the test the game's services yet");
    return *services;
}

template <class T>
Ref<T> Service() {
    return Services().GetProvider<T>();
}

// Throws for a missing player as well as for missing commander data, so callers use the result
// without a null check.
Ref<LocalPlayerCommandersData> Commanders() {
    const auto player = Service<ILocalPlayerService>()->LocalPlayerEntity();
    const auto commanders = player ? player->Current<LocalPlayerCommandersData>() : nullptr;
    if (!commanders) throw NullReferenceError("The local player has no commanders");
    return commanders;
}

String NameOf(const Ref<RuntimeEntity>& commander) {
    const auto summary = commander ? commander->Current<CommanderSummaryData>() : nullptr;
    return summary && summary->CommanderProperties ? summary->CommanderProperties->Name : String();
}

/// The commander's fleet, or null while the store holds none.
Ref<RuntimeEntity> FleetOf(const Ref<RuntimeEntity>& commander) {
    const auto summary = commander ? commander->Current<CommanderSummaryData>() : nullptr;
    if (!summary || !summary->CommanderProperties) return nullptr;
    return summary->CommanderProperties->FleetId.Value(*Services().EntityManager());
}

/// Every deployed commander of that name.
std::vector<Ref<RuntimeEntity>> Deployed(const String& name) {
    // Names are not assumed to be unique, hence a list. Callers read an empty one differently:
    // `IsFleetReturning` and `IsTooCloseToRush` answer false, `WaitForCommanderToBeDeployed` keeps
    // polling, `WaitUntilFleetDestinationIsHome` is satisfied and `CommanderFleetHasBuffs` fails
    // its assertion.
    std::vector<Ref<RuntimeEntity>> found;
    for (const auto& commander : Commanders()->DeployedCommanders) {
        if (NameOf(commander) == name) found.push_back(commander);
    }
    return found;
}

String HomePlanet() {
    const auto player = Service<ILocalPlayerService>()->LocalPlayerEntity();
    const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
    if (!summary || !summary->Contents) throw NullReferenceError("The local player has no summary");
    return summary->Contents->HomeSpaceNodeTemplate;
}

// A fleet counts as travelling while it has travel data, whatever its direction. A deployed
// commander whose fleet is not in the store counts as not travelling.
bool AnyFleetTravels() {
    for (const auto& commander : Commanders()->DeployedCommanders) {
        const auto fleet = FleetOf(commander);
        if (fleet && fleet->ContainsData<FleetTravelData>()) return true;
    }
    return false;
}

// For a commander named Alpha this gives "TAFCommanderName_Alpha/FleetTemplate_VISBOUND/Buttons/";
// callers append the button, so the closing slash is needed.
String CommanderRow(const String& name) {
    return "TAFCommanderName_" + name + "/FleetTemplate_VISBOUND/Buttons/";
}

}  // namespace

// The order matters: `CreateLocalFleetThenDamageItBeforeRetreating` picks the second entry by its
// index.
const std::vector<String>& FleetTestHelper::DefaultFleetUnits() {
    static const std::vector<String> units{"ship_dominion_bomber", "ship_dominion_starfighter"};
    return units;
}

std::vector<String> FleetTestHelper::GetCommanderNames() {
    return TAF::Call<std::vector<String>>("the commanders' names", [] {
        std::vector<String> names;
        for (const auto& commander : Commanders()->AllCommanders) names.push_back(NameOf(commander));
        // Sorting makes "the first commander" independent of the store's order; every null name
        // resolves through this list.
        std::sort(names.begin(), names.end());
        return names;
    });
}

String FleetTestHelper::GetFirstCommanderName() {
    const auto names = GetCommanderNames();
    if (names.empty()) throw Taf::TestFailedException("The player has no commanders");
    return names.front();
}

CommanderUnits FleetTestHelper::GetDefaultFleet() {
    return {{GetFirstCommanderName(), DefaultFleetUnits()}};
}

int FleetTestHelper::GetNumDeployedFleets() {
    return TAF::Call<int>("the deployed fleets", [] { return CountOf(Commanders()->DeployedCommanders); });
}

// Returns a copy in the store's order, with repeated names kept. `RecallActiveFleets` can
// therefore loop over it while recalls change the deployed list.
std::vector<String> FleetTestHelper::GetDeployedCommanders() {
    return TAF::Call<std::vector<String>>("the deployed commanders", [] {
        std::vector<String> names;
        for (const auto& commander : Commanders()->DeployedCommanders) names.push_back(NameOf(commander));
        return names;
    });
}

int FleetTestHelper::GetIndexByCommanderName(const String& commanderName) {
    const String name = NameOrFirst(commanderName);
    return TAF::Call<int>("the commander's slot", [name] {
        // A missing model counts as an empty list, so it ends in the assertion below just like an
        // unknown name. The position follows a list sorted by status and can change with it, so
        // look it up right before use.
        const auto slots = Service<IUIDataProvider>()->TryGetModel<ListModelCollection>(
            UIDataKey::CreateDataKey("PlayerCommanders.SortedByStatus").value());
        const int count = slots ? slots->Count() : 0;
        for (int i = 0; i < count; ++i) {
            // The list holds proxies of the shared slot models.
            const auto item = slots->Item(i);
            const auto proxy = item.As<ProxyModel>();
            const auto slot =
                proxy ? proxy->TryCastReferencedModel<CommanderSlotModel>() : item.As<CommanderSlotModel>();
            const auto commander = slot ? slot->GetCommanderModel() : nullptr;
            if (commander && commander->CommanderName() == name) return i;
        }
        Assert::That(false, name + " is not in the commander list");
        return -1;
    });
}

bool FleetTestHelper::IsFleetReturning(const String& commanderName) {
    const String name = NameOrFirst(commanderName);
    return TAF::Call<bool>("the fleet is returning", [name] {
        const String home = HomePlanet();
        for (const auto& commander : Deployed(name)) {
            const auto fleet = FleetOf(commander);
            const auto travel = fleet ? fleet->Current<FleetTravelData>() : nullptr;
            // One match is enough here, whereas `WaitUntilFleetDestinationIsHome` wants every
            // deployed fleet of that name to head home. A fleet without travel data is not
            // returning.
            if (travel && travel->DestinationNodeTemplate == home) return true;
        }
        return false;
    });
}

bool FleetTestHelper::IsTooCloseToRush(const String& commanderName) {
    const String name = NameOrFirst(commanderName);
    return TAF::Call<bool>("the fleet is too close to rush", [name] {
        const float minimum = Service<ISharedConstantsService>()->FleetTravelSettings()->MinTravelTimeLeftForRush;
        const int64_t now = Service<ITimeProvider>()->NowMillis();
        for (const auto& commander : Deployed(name)) {
            const auto fleet = FleetOf(commander);
            if (!fleet) throw NullReferenceError("The fleet of " + name.Str() + " is not in the store");
            const auto travel = fleet->Current<FleetTravelData>();
            // A fleet that is not travelling has nothing left to rush, so it is reported as too
            // close and callers skip the boost.
            if (!travel) return true;
            // The setting is scaled by 1000 to compare with milliseconds. With a minimum of 5, a
            // fleet with 5000 ms left is too close and one with 5001 ms is not.
            if (static_cast<float>(FleetUtility::GetTimeLeft(travel, now)) <= minimum * 1000.0f) return true;
        }
        return false;
    });
}

bool FleetTestHelper::CommanderFleetHasBuffs(const String& commanderName, const std::vector<String>& buffs) {
    const String name = NameOrFirst(commanderName);
    return TAF::Call<bool>("the fleet's buffs", [name, buffs] {
        const auto deployed = Deployed(name);
        Assert::That(!deployed.empty(), "No deployed commander found with name " + name);
        // Only the first deployed commander of that name is examined.
        const auto fleet = FleetOf(deployed.front());
        const auto summary = fleet ? fleet->Current<FleetBuffSummaryData>() : nullptr;
        if (!summary) throw NullReferenceError("The fleet of " + name.Str() + " has no buffs");
        std::vector<String> held;
        for (const auto& buff : summary->Buffs) held.push_back(buff->Buff);
        // Every requested buff must be held, in any order; extra buffs on the fleet do not matter,
        // and an empty request gives true.
        return std::all_of(buffs.begin(), buffs.end(),
                           [&](const String& buff) { return std::find(held.begin(), held.end(), buff) != held.end(); });
    });
}

int FleetTestHelper::GetTravelingFleetsCount() {
    return TAF::Call<int>("the travelling fleets", [] { return GetTravelingFleetsCountImpl(); });
}

// Reads the processor directly, so it belongs on the game thread; `GetTravelingFleetsCount` wraps
// it in a call for tests. The number comes from the path processor, not from the player's deployed
// commanders.
int FleetTestHelper::GetTravelingFleetsCountImpl() {
    const auto processor = Services().EntityManager()->GetProcessor<FleetPathProcessor>();
    if (!processor) throw InvalidOperationError("FleetPathProcessor hasn't been found");
    return processor->TAF_GetEntitiesCount();
}

// Makes one check and returns at once, so it has to be called again until it gives true. Stop
// calling it then, because each finished check sends a response.
bool FleetTestHelper::WaitUntilFakeFleetArrives(int32_t oldTravellingFleetCount, Brask::TAFBrask::Timeout& timeout) {
    const auto services = BraskTestHelper::Services();
    const auto processor = services ? services->EntityManager()->GetProcessor<FleetPathProcessor>() : nullptr;
    if (!processor) return false;
    // Any change ends the wait: from an old count of 3, both 2 and 4 do. A finished timer ends it
    // with the same response, so the response alone does not tell an arrival from a time-out.
    const bool done = processor->TAF_GetEntitiesCount() != oldTravellingFleetCount || timeout.IsTimerFinished();
    if (done) Brask::TAFBrask::RespondWaitUntilFakeFleetArrives();
    return done;
}

void FleetTestHelper::WaitForCommanderToBeDeployed(const String& commanderName) {
    const String name = NameOrFirst(commanderName);
    TAF::PollUntil(name + " is deployed", [name] {
        for (const auto& commander : Deployed(name)) {
            const auto fleet = FleetOf(commander);
            // Being listed as deployed is not enough; the travel data must be there too.
            // `SendFleet` relies on this, since `IsTooCloseToRush` would take missing travel data
            // for a fleet that needs no boost.
            if (fleet && fleet->ContainsData<FleetTravelData>()) return true;
        }
        return false;
    });
}

void FleetTestHelper::WaitUntilFleetDestinationIsHome(const String& commanderName) {
    const String name = NameOrFirst(commanderName);
    // Fetched once before polling, so that the lambda only compares captured values.
    const String home = SectorTestHelper::GetPlayerHomePlanet();
    TAF::PollUntil(name + " heads home", [name, home] {
        for (const auto& commander : Deployed(name)) {
            const auto fleet = FleetOf(commander);
            const auto travel = fleet ? fleet->Current<FleetTravelData>() : nullptr;
            // A deployed fleet without travel data keeps the wait going. Once no commander of that
            // name is deployed, the loop has nothing to reject and the wait ends.
            if (!travel || travel->DestinationNodeTemplate != home) return false;
        }
        return true;
    });
}

// Ends as soon as any deployed fleet travels; the destination is not looked at. It means
// "returning" only if the outward trip is already over.
void FleetTestHelper::WaitTillFleetIsReturning() {
    TAF::PollUntil("a fleet travels", [] { return AnyFleetTravels(); });
}

void FleetTestHelper::WaitWhileFleetIsTravelling() {
    TAF::PollUntil("no fleet travels", [] { return !AnyFleetTravels(); });
}

void FleetTestHelper::ConfirmFleetIsBeingRepaired(int repairBuildingSlot) {
    TAF::PollUntil("the fleet is repaired", [repairBuildingSlot] {
        const auto base = Service<IPlayerBaseUtilityService>();
        const auto building = base->GetBuildingInSlot(repairBuildingSlot);
        const auto repair = building ? building->Current<BuildingUnitRepairStateData>() : nullptr;
        // All three must hold: the building has repair state, the base service allows repairs
        // there, and at least one stack is listed. An empty slot just keeps the poll going.
        return repair && base->CanRepairUnits(building) && !repair->Stacks.empty();
    });
}

void FleetTestHelper::WaitUntilFleetActivityIs(FleetActivity fleetActivity) {
    TAF::PollUntil(Format("the fleets are {0}", fleetActivity), [fleetActivity] {
        const auto commanders = Commanders();
        // Checked on each poll, so a deployed list that empties during the wait fails the test
        // instead of passing with no fleet to compare.
        Assert::That(!commanders->DeployedCommanders.empty(), "No Fleets are deployed");
        for (const auto& commander : commanders->DeployedCommanders) {
            const auto fleet = FleetOf(commander);
            // A fleet that is not in the store is skipped, but one that is there without activity
            // data holds the wait.
            if (!fleet) continue;
            const auto activity = fleet->Current<FleetActivitySummaryData>();
            if (!activity || activity->CurrentActivity != fleetActivity) return false;
        }
        return true;
    });
}

// The option stays as set; a test that turns it on has to pass false to turn it off again.
void FleetTestHelper::EnableDevRushFleets(bool enabled) {
    TAF::Call("dev rush", [enabled] {
        const auto options = Services().TryGetServiceProvider<IDevOptionsService>();
        Assert::That(options != nullptr, "TAF requires IDevOptionsService to DevRush fleets");
        options->SetIsUsingDevRush(enabled);
    });
}

void FleetTestHelper::EnsureCostOfFleetRush() {
    const String rushItem =
        TAF::Call<String>("the rush item", [] { return Service<ISharedConstantsService>()->RushItemType(); });
    BraskTestHelper::EnsureItemCounts({{rushItem, RushCostAmount}});
}

void FleetTestHelper::OpenSendFleetMenu() {
    TAFBrask::ClickButton("ActivityViewShipsMenu/ActionButtons/ProgressiveButton/btn_Tertiary_pfb_postFTUE");
    TAFBrask::WaitForNavStateEnter("ActivityView>ActivityViewActive>SendFleet");
    TAFBrask::WaitForPanelLoaded("SendFleetMenu");
}

void FleetTestHelper::CloseSendFleetMenu() {
    TAFBrask::ClickButton(
        "SendFleetMenu/CenterElement/TitleBar/Header/header_title(Clone)/Closebutton/btn_close(Clone)");
    TAFBrask::WaitForPanelUnloaded("SendFleetMenu");
}

void FleetTestHelper::OpenCreateFleetMenu(const String& commanderName) {
    TAFBrask::ClickButton(CommanderRow(NameOrFirst(commanderName)) + "CreateButtonContainer/btn_Create");
    TAFBrask::WaitForNavStateEnter("GlobalCreateFleet");
    TAFBrask::WaitForPanelLoaded("CreateFleetMenu");
}

void FleetTestHelper::CloseCreateFleetMenu() {
    TAFBrask::ClickButton("CreateFleetMenu/CenterElement/Header/header_title(Clone)/Closebutton/btn_close(Clone)");
    TAFBrask::WaitForPanelUnloaded("CreateFleetMenu");
}

void FleetTestHelper::OpenCommanderDetails(const String& commanderName) {
    TAFBrask::ClickButton(Format("TAFSortedCommandersSlot_{0}/CommanderHud_pfb/CommanderOpenDetailButton_VISBOUND",
                                 GetIndexByCommanderName(commanderName)));
}

// Looks the slot up anew instead of reusing the one from opening, because a recall in between may
// have moved the commander in the status order.
void FleetTestHelper::CloseCommanderDetails(const String& commanderName) {
    TAFBrask::ClickButton(Format("TAFSortedCommandersSlot_{0}/CommanderHud_pfb/CommanderCloseDetailButton_VISBOUND",
                                 GetIndexByCommanderName(commanderName)));
}

void FleetTestHelper::SendFleet(bool boost) {
    SendFleet(boost, false, GetDefaultFleet(), true);
}

void FleetTestHelper::SendFleet(bool boost, const CommanderUnits& commanderUnits) {
    SendFleet(boost, false, commanderUnits, true);
}

// Sets the return toggle and does not open the send menu, so that menu must already be showing.
void FleetTestHelper::SendPriorityFleet(bool boost, const CommanderUnits& commanderUnits) {
    SendFleet(boost, true, commanderUnits, false);
}

void FleetTestHelper::SendFleet(bool boost, bool roundTrip, const CommanderUnits& commanderUnits, bool openSendFleet) {
    BraskTestHelper::EnsureItemCount(CommandPointsItemName, EnoughCommandPoints);
    if (openSendFleet) OpenSendFleetMenu();
    for (const auto& entry : commanderUnits) {
        CreateFleetAndSendToCurrentSpaceNode(roundTrip, entry);
        // The boost button sits in the commander's row of the send menu, which is usable again
        // once the create menu has unloaded. Fleets too close to rush are left alone.
        if (boost && !IsTooCloseToRush(entry.first)) ClickBoostInSendMenu(entry.first);
    }
    CloseSendFleetMenu();
}

void FleetTestHelper::CreateFleetAndSendToCurrentSpaceNode(bool roundTrip,
                                                           const std::pair<String, std::vector<String>>& entry) {
    for (const auto& unit : entry.second) BraskTestHelper::EnsureItemCount(unit, 1);
    OpenCreateFleetMenu(entry.first);
    for (const auto& unit : entry.second) {
        TAFBrask::ClickButton("TAFShip_" + unit + "/AssignControls/PlusButton/btn_Plus_pfb");
        // Each click is confirmed by its event before the next one, so that deploying does not
        // overtake a unit still being added.
        TAFBrask::WaitForGameEvent(GameEvent::UnitAdded);
    }
    // Set explicitly for both values, so a choice left from an earlier fleet does not carry over.
    TAF::SetToggle("ReturnToggle_VISBOUND", roundTrip);
    TAFBrask::ClickButton("FleetStats/Buttons/btn_Deploy");
    TAFBrask::WaitForPanelUnloaded("CreateFleetMenu");
    WaitForCommanderToBeDeployed(entry.first);
}

void FleetTestHelper::RecallFleet(const String& commanderName, bool boost) {
    const String name = NameOrFirst(commanderName);
    BraskTestHelper::EnsureItemCount(CommandPointsItemName, EnoughCommandPoints);
    // A fleet already heading home is not recalled again, only boosted if asked.
    if (!IsFleetReturning(name)) {
        TAFBrask::ClickButton(String(ActionButtons) + "RecallButton_VISBOUND");
        // Waiting for the new destination first makes the boost apply to the way home and not to
        // the outward trip.
        WaitUntilFleetDestinationIsHome(name);
    }
    if (boost) BoostFleet(name);
}

void FleetTestHelper::BoostFleet(const String& commanderName) {
    const String name = NameOrFirst(commanderName);
    // Returns quietly, without buying or clicking anything, also when the fleet has no travel
    // data.
    if (IsTooCloseToRush(name)) return;
    EnsureCostOfFleetRush();
    TAFBrask::ClickButton(String(ActionButtons) + "BoostButtonContainer/Boost_VISBOUND");
}

void FleetTestHelper::RecallActiveFleets() {
    if (!PlayerHasActiveFleet()) return;
    for (const auto& name : GetDeployedCommanders()) {
        OpenCommanderDetails(name);
        RecallFleet(name, true);
        CloseCommanderDetails(name);
    }
    // Recalls are started one after another and awaited together here.
    WaitWhileFleetIsTravelling();
}

void FleetTestHelper::SendAllCommanders() {
    // Each commander gets a fleet of its own with the return toggle on, sent to a node drawn anew
    // for that commander.
    for (const auto& name : GetCommanderNames()) {
        SectorTestHelper::EnterSpaceNode(SectorTestHelper::GetRandomSpaceNode());
        SendFleet(false, true, {{name, DefaultFleetUnits()}}, true);
        SectorTestHelper::ExitSpaceNode();
    }
}

void FleetTestHelper::CreateLocalFleetThenDamageItBeforeRetreating() {
    // Entering the target comes first because `SendPriorityFleet` expects the send menu to be
    // open.
    SectorTestHelper::EnterPriorityTarget(SectorTestHelper::GetSpaceNodeThatCanBattle());
    BraskTestHelper::EnsureItemCount(DefaultFleetUnits().at(1), 4);
    SendPriorityFleet(true, GetDefaultFleet());
    TAFBrask::ClickButton("Prioritytarget/Header/CloseButton/Button/btn_regressive(Clone)");
    TAFBrask::WaitForPanelUnloaded("PriorityTargetMenu");
    // The three waits follow the trip: outward travel ends, travel starts again, travel ends.
    // Without the middle one, the last would be met at once while the fleet is still at the
    // target.
    WaitWhileFleetIsTravelling();
    WaitTillFleetIsReturning();
    WaitWhileFleetIsTravelling();
}

void FleetTestHelper::SendFleetInsufficientCommandPoints() {
    SectorTestHelper::EnterRandomFrontierSector();
    SectorTestHelper::EnterSpaceNode(SectorTestHelper::GetCapitalPlanet());
    BraskTestHelper::EnsureItemCountLessThan(CommandPointsItemName, 0);
    OpenSendFleetMenu();
    const String name = GetFirstCommanderName();
    TAFBrask::ClickButton(CommanderRow(name) + "CreateButtonContainer/invis_create_disabled_reason_popup");
    BraskTestHelper::ClickGenericMessageBoxOkay();
    // Points are restored while the send menu is still open, so the fleet is created directly;
    // `SendFleet` would try to open the menu a second time.
    BraskTestHelper::EnsureItemCount(CommandPointsItemName, EnoughCommandPoints);
    CreateFleetAndSendToCurrentSpaceNode(false, GetDefaultFleet().front());
    if (!IsTooCloseToRush(name)) ClickBoostInSendMenu(name);
    WaitWhileFleetIsTravelling();
    CloseSendFleetMenu();
    SectorTestHelper::ExitSpaceNode();
}

void FleetTestHelper::RecallFleetInsufficientCommandPoints() {
    if (!PlayerHasActiveFleet()) return;
    const String name = GetDeployedCommanders().front();
    // With no active fleet, or with this one already heading home, there is nothing to recall and
    // the scenario ends without checking the message.
    if (IsFleetReturning(name)) return;
    // Copies the costs into plain pairs, so the loop below can click through the menus outside the
    // call.
    const auto costs = TAF::Call<std::vector<std::pair<String, int64_t>>>("the recall's cost", [] {
        std::vector<std::pair<String, int64_t>> items;
        for (const auto& cost : Service<ISharedConstantsService>()->FleetTravelSettings()->FleetRecallActionCost)
            items.emplace_back(cost->Item, cost->Amount);
        return items;
    });
    for (const auto& [item, amount] : costs) {
        // Only a positive price in command points can bring up the message. A cost of 10 of some
        // other item is passed over, as is a command point cost of 0.
        if (item != CommandPointsItemName || amount <= 0) continue;
        BraskTestHelper::EnsureItemCountLessThan(CommandPointsItemName, 0);
        OpenCommanderDetails(name);
        TAFBrask::ClickButton(String(ActionButtons) + "RecallButton/invis_not_enough_points_recall");
        BraskTestHelper::ClickGenericMessageBoxOkay();
        CloseCommanderDetails(name);
    }
    BraskTestHelper::EnsureItemCount(CommandPointsItemName, EnoughCommandPoints);
}

// Only null is replaced. Any other name passes through unchecked, and an unknown one shows up
// later as a failed lookup, click or wait.
String FleetTestHelper::NameOrFirst(const String& commanderName) {
    return commanderName.IsNull() ? GetFirstCommanderName() : commanderName;
}

// Uses the name as given, without `NameOrFirst`, so callers pass a real commander name.
void FleetTestHelper::ClickBoostInSendMenu(const String& commanderName) {
    EnsureCostOfFleetRush();
    TAFBrask::ClickButton(CommanderRow(commanderName) + "BoostButtonContainer/btn_Premium_pfb");
}

}  // namespace Brask::Automation
