/*
 * Builds link texts by joining path segments, each longer link extending a shorter one. Sector
 * links grow from the sector prefix to a space node and then to a view on it; base links grow from
 * a selected building to one of its screens; global links start from a transition name and add
 * parameters. The functions keep no state and put ids into the text as given, so callers must pass
 * them in the form the link needs.
 */
#include "contracts/navigation/brask_goto_link_utils.h"

#include "core/format.h"

namespace Brask::BraskGotoLinkUtils {
namespace {

// Begins with a comma, not a slash, so the position joins the key=value segment before it. It must
// therefore directly follow an id.
String At(float posX, float posY) {
    return Format(",posX={0},posY={1}", posX, posY);
}

String SectorEventsLink(std::string_view sectorId, std::string_view tab) {
    // Callable here, above its definition, because the header declares it.
    return GetGlobalTransitionLink("open_sector_events_menu") +
           Format("/sectorId={0}/tab_model=SectorEvent.SelectedTab/tab={1}", sectorId, tab);
}

}  // namespace

String GetGotoGalaxyLink() {
    return "goto://galaxy";
}

String GetGoToBaseLink() {
    return "goto://base";
}

String GetGotoSectorLink(std::string_view sectorId) {
    return Format("goto://sector/sectorId={0}", sectorId);
}

String GetGotoSectorLocationLink(std::string_view sectorId, int posX, int posY) {
    // Whole-number coordinates go into segments of their own, unlike the comma form that At
    // appends.
    return GetGotoSectorLink(sectorId) + Format("/moveTo_X={0}/moveTo_Y={1}", posX, posY);
}

String GetGotoSpaceNodeLink(std::string_view sectorId, std::string_view spaceNodeId) {
    return GetGotoSectorLink(sectorId) + "/PoiInspection/poiId=" + spaceNodeId;
}

String GetGotoSendFleetLink(std::string_view sectorId, std::string_view spaceNodeId, std::string_view rallyId) {
    // The rally id comes last, after the view segment, while the space node id stays in the
    // inspection segment.
    return GetGotoSpaceNodeLink(sectorId, spaceNodeId) + "/ActivityViewActive/rallyId=" + rallyId;
}

String GetSectorFleetInspectionLink(std::string_view sectorId, std::string_view fleetId, float fleetPosX,
                                    float fleetPosY) {
    return GetGotoSectorLink(sectorId) + "/SectorFleetInspection/fleetId=" + fleetId + At(fleetPosX, fleetPosY);
}

String GetActivityViewLink(std::string_view sectorId, float fleetPosX, float fleetPosY, std::string_view spaceNodeId) {
    return GetGotoSpaceNodeLink(sectorId, spaceNodeId) + At(fleetPosX, fleetPosY) + "/ActivityViewActive";
}

String GetPriorityTargetViewLink(std::string_view sectorId, float fleetPosX, float fleetPosY,
                                 std::string_view spaceNodeId) {
    return GetGotoSpaceNodeLink(sectorId, spaceNodeId) + At(fleetPosX, fleetPosY) + "/PVEFleetInspectionDefault";
}

String GetGotoPlanetResidentsLink(std::string_view sectorId, std::string_view spaceNodeId, float posX, float posY) {
    return GetGotoSpaceNodeLink(sectorId, spaceNodeId) + At(posX, posY) +
           "/PoiInspectionView/ActivityView/ActivityViewActive/PoiResidents";
}

String GetGotoPriorityTargetLink(std::string_view sectorId) {
    // The result is the plain sector link; no target is named in it.
    return GetGotoSectorLink(sectorId);
}

String GetGotoMineableAsteroidLink(std::string_view sectorId) {
    // Uses the key "poi" with a fixed word where the space node links use "poiId" with an id.
    return GetGotoSectorLink(sectorId) + "/PoiInspection/poi=nearestMineable";
}

String GetRecruitCommandersLink() {
    // Names the building type directly on the management segment, without passing through
    // SelectedBuilding as GetGoToRecruitCommander does.
    return "goto://base/DefaultBase/CommanderManagement/buildingType=Cantina";
}

String GetSlotRedirectLink(BuildingType buildingType) {
    return Format("goto://base/DefaultBase/SelectSlotRedirectState/buildingType={0}", buildingType);
}

String GetGotoSelectedBuilding(std::string_view buildingType) {
    return Format("goto://base/DefaultBase/SelectedBuilding/buildingType={0}", buildingType);
}

String GetUpgradeBuildingLink(BuildingType buildingType) {
    // The enum is turned into its name first, because the selected-building link takes text.
    return GetGotoSelectedBuilding(EnumName(buildingType)) + "/UpgradeBuilding";
}

String GetGotoUnitConstructionLink() {
    return GetGotoSelectedBuilding("Shipyard") + "/TrainUnits";
}

String GetGoToRecruitCommander() {
    return GetGotoSelectedBuilding("Cantina") + "/CommanderManagement";
}

String GetGotoResearchLink() {
    return GetGotoSelectedBuilding("ResearchLab") + "/ResearchTables";
}

String GetMoveToBasePosition(int posX, int posY) {
    return Format("goto://base/DefaultBase/moveTo_X={0}/moveTo_Y={1}", posX, posY);
}

String GetGlobalTransitionLink(std::string_view transition) {
    // The other global links append their parameters to this, so the transition name must come
    // without a trailing slash.
    return Format("goto://global/transition={0}", transition);
}

String GetSectorConflictLeaderboardLink(std::string_view sectorId) {
    return SectorEventsLink(sectorId, "LeaderboardTab");
}

String GetSectorRewardTrackLink(std::string_view sectorId) {
    return SectorEventsLink(sectorId, "RewardsTab");
}

String GetGotoFactionPrizeTrack() {
    return GetGlobalTransitionLink("open_leadership_event") + "/tab_model=SelectedLeadershipEventTab/tab=PrizetrackTab";
}

String GetGotoTasksLink() {
    return GetGlobalTransitionLink("open_tasks_and_ops") + "/fetcher=Tasks";
}

String GetGotoOperationsLink() {
    return GetGlobalTransitionLink("open_tasks_and_ops") + "/fetcher=Operations";
}

String GetAlliancesLink() {
    return GetGlobalTransitionLink("open_alliances_hub");
}

String GetCoalitionsLink() {
    return GetGlobalTransitionLink("open_coalition_menu");
}

String GetGoToOfferWall(std::string_view storeItemname, std::string_view interstitialId) {
    return Format("goto://offers/storeItem={0}/interstitialId={1}", storeItemname, interstitialId);
}

String GetCommanderSidebarLink(int commanderIndex) {
    // The index is a place in the list sorted by status, not a commander's id, so the same link
    // can select another commander once the order changes. Index 2 ends in "SortedByStatus[2]".
    return Format("action://SelectCommander/PlayerCommanders.SortedByStatus[{0}]", commanderIndex);
}

}  // namespace Brask::BraskGotoLinkUtils
