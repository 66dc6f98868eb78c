/*
 * Offers free functions that return a finished link as a new String, so callers need no set-up and
 * no order of calls. The broader functions, such as those for a sector, a space node, a selected
 * building or a global transition, also serve as prefixes for the narrower ones, so a change to
 * their text changes those links too.
 */
#pragma once

#include "components/enums.h"
#include "core/string.h"

/// Builds the links that screens put on buttons and in texts; `INavigationFlowService` follows them.
namespace Brask::BraskGotoLinkUtils {

String GetGotoGalaxyLink();
String GetGoToBaseLink();
String GetGotoSectorLink(std::string_view sectorId);
String GetGotoSectorLocationLink(std::string_view sectorId, int posX, int posY);
String GetGotoSpaceNodeLink(std::string_view sectorId, std::string_view spaceNodeId);
String GetGotoSendFleetLink(std::string_view sectorId, std::string_view spaceNodeId, std::string_view rallyId);
String GetSectorFleetInspectionLink(std::string_view sectorId, std::string_view fleetId, float fleetPosX,
                                    float fleetPosY);
// The position stands between the two ids here, but after both in GetGotoPlanetResidentsLink. Both
// ids are plain text, so swapping them still compiles.
String GetActivityViewLink(std::string_view sectorId, float fleetPosX, float fleetPosY, std::string_view spaceNodeId);
String GetPriorityTargetViewLink(std::string_view sectorId, float fleetPosX, float fleetPosY,
                                 std::string_view spaceNodeId);
String GetGotoPlanetResidentsLink(std::string_view sectorId, std::string_view spaceNodeId, float posX, float posY);
String GetGotoPriorityTargetLink(std::string_view sectorId);
/// The sector, with the asteroid that can be mined nearest the player's fleet terminal selected on its map.
String GetGotoMineableAsteroidLink(std::string_view sectorId);
String GetRecruitCommandersLink();
String GetSlotRedirectLink(BuildingType buildingType);
// Takes the building type as text; GetUpgradeBuildingLink accepts the enum and converts it.
String GetGotoSelectedBuilding(std::string_view buildingType);
String GetUpgradeBuildingLink(BuildingType buildingType);
String GetGotoUnitConstructionLink();
String GetGoToRecruitCommander();
String GetGotoResearchLink();
String GetMoveToBasePosition(int posX, int posY);
String GetGlobalTransitionLink(std::string_view transition);
String GetSectorConflictLeaderboardLink(std::string_view sectorId);
String GetSectorRewardTrackLink(std::string_view sectorId);
String GetGotoFactionPrizeTrack();
String GetGotoTasksLink();
String GetGotoOperationsLink();
String GetAlliancesLink();
String GetCoalitionsLink();
// When the second argument is left out, the link still carries the interstitialId key with nothing
// after it.
String GetGoToOfferWall(std::string_view storeItemname, std::string_view interstitialId = {});
String GetCommanderSidebarLink(int commanderIndex);

}  // namespace Brask::BraskGotoLinkUtils
