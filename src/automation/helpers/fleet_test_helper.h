#pragma once

// The steps of game tests about the local player's commanders and fleets: who is deployed and where their fleets go,
// creating and sending fleets through the send-fleet and create-fleet menus, recalling and rushing them, and waiting
// for their states. Test thread only; game state is read inside `TAF::Call` and `TAF::PollUntil`.
//
//     FleetTestHelper::EnableDevRushFleets(true);        // a rush is granted by the dev server, not bought
//     FleetTestHelper::RecallActiveFleets();
//     SectorTestHelper::EnterSpaceNode(SectorTestHelper::WaitForSpaceNodeThatCanBeMined());
//     FleetTestHelper::SendFleet(true);                   // the first commander with the default ships, boosted
//     FleetTestHelper::WaitUntilFleetActivityIs(FleetActivity::Mining);
//
// A commander name that is null stands for the first commander by name.

#include <utility>
#include <vector>

#include "components/enums.h"
#include "core/string.h"
#include "foundation/automation/taf_brask.h"

namespace Brask::Automation {

/// Commander names with the unit templates of their fleets, in the order they are sent.
using CommanderUnits = std::vector<std::pair<String, std::vector<String>>>;

class FleetTestHelper {
public:
    FleetTestHelper() = delete;

    static constexpr const char* CommandPointsItemName = "command_points";
    /// A bomber, then a fighter.
    static const std::vector<String>& DefaultFleetUnits();

    // State.
    /// Every commander's name, sorted.
    static std::vector<String> GetCommanderNames();
    static String GetFirstCommanderName();
    static CommanderUnits GetDefaultFleet();
    static int GetNumDeployedFleets();
    static bool PlayerHasActiveFleet() { return GetNumDeployedFleets() > 0; }
    static std::vector<String> GetDeployedCommanders();
    /// The commander's slot in the commanders list sorted by status; fails when it has none.
    static int GetIndexByCommanderName(const String& commanderName = {});
    /// On its way to the home planet.
    static bool IsFleetReturning(const String& commanderName = {});
    /// A fleet that does not travel, or arrives within the rush's minimum, cannot be rushed.
    static bool IsTooCloseToRush(const String& commanderName = {});
    static bool CommanderFleetHasBuffs(const String& commanderName, const std::vector<String>& buffs);
    static int GetTravelingFleetsCount();
    /// Game thread: the fleets whose paths the sector shows.
    static int GetTravelingFleetsCountImpl();
    /// Game thread, the handler of the adapter's "WaitUntilFakeFleetArrives": done once the count of travelling fleets
    /// differs from the old one, or the quiet period has run out; offered again while no sector map shows.
    static bool WaitUntilFakeFleetArrives(int32_t oldTravellingFleetCount, Brask::TAFBrask::Timeout& timeout);

    // Waits.
    static void WaitForCommanderToBeDeployed(const String& commanderName = {});
    static void WaitUntilFleetDestinationIsHome(const String& commanderName = {});
    static void WaitTillFleetIsReturning();
    static void WaitWhileFleetIsTravelling();
    static void ConfirmFleetIsBeingRepaired(int repairBuildingSlot);
    static void WaitUntilFleetActivityIs(FleetActivity fleetActivity);

    // Settings and costs.
    /// A rush is then sent to the dev server's debug operation, free of charge.
    static void EnableDevRushFleets(bool enabled);
    static void EnsureCostOfFleetRush();

    // Menus.
    static void OpenSendFleetMenu();
    static void CloseSendFleetMenu();
    static void OpenCreateFleetMenu(const String& commanderName = {});
    static void CloseCreateFleetMenu();
    static void OpenCommanderDetails(const String& commanderName = {});
    static void CloseCommanderDetails(const String& commanderName = {});

    // Flows.
    static void SendFleet(bool boost);
    static void SendFleet(bool boost, const CommanderUnits& commanderUnits);
    /// A round trip, with the send-fleet menu that the priority target opened.
    static void SendPriorityFleet(bool boost, const CommanderUnits& commanderUnits);
    /// Closes the send-fleet menu at the end, also when the caller opened it.
    static void SendFleet(bool boost, bool roundTrip, const CommanderUnits& commanderUnits, bool openSendFleet);
    static void CreateFleetAndSendToCurrentSpaceNode(bool roundTrip,
                                                     const std::pair<String, std::vector<String>>& commanderUnits);
    /// With the commander's details open.
    static void RecallFleet(const String& commanderName, bool boost);
    static void BoostFleet(const String& commanderName = {});
    static void RecallActiveFleets();
    static void SendAllCommanders();
    static void CreateLocalFleetThenDamageItBeforeRetreating();
    static void SendFleetInsufficientCommandPoints();
    static void RecallFleetInsufficientCommandPoints();

private:
    static String NameOrFirst(const String& commanderName);
    static void ClickBoostInSendMenu(const String& commanderName);
};

}  // namespace Brask::Automation
