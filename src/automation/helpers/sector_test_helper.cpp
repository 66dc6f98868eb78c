/*
 * Drives a test through the game's sectors: it enters sectors and nodes by taps and waits, picks
 * nodes by kind, fleets or position, moves the camera and prepares the game state a test needs.
 * The navigation methods run as chains of click, navigation state and loaded panel, so each must
 * start on the screen where the one before it ended. The lookups read runtime entities inside TAF
 * calls, mostly from the active sector, and share the private helpers that throw when an entity or
 * its data is missing. Node names made by GetSpaceNodeName link the two halves, since the lookups
 * return them and the tapping and camera methods take them. Some lookups move the camera as they
 * search.
 */
#include "automation/helpers/sector_test_helper.h"

#include <chrono>
#include <random>

#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/galaxy_test_helper.h"
#include "automation/taf_brask.h"
#include "components/definitions.h"
#include "components/definitions/i_definition_database.h"
#include "components/messages.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/sector_data.h"
#include "components/runtime/space_node_data.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/world/i_game_camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "network/view/i_view_service.h"
#include "server_api/requests/i_debug_requests.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/space_node_data_service.h"
#include "taf/assert.h"
#include "taf/taf.h"

namespace Brask::Automation {
namespace {

using Taf::Assert;
using Taf::TAF;

// The key looked up in the faction aggregates to find computer fleets; the other lookups there
// pass the name of the opposing faction.
constexpr const char* ComputerFleets = "None";

// Turns a use before login into a clear error instead of a null access.
IServiceContext& Services() {
    const auto services = BraskTestHelper::Services();
    if (!services) throw InvalidOperationError("No login has given the test the game's services yet");
    return *services;
}

template <class T>
Ref<T> Service() {
    return Services().GetProvider<T>();
}

// May be null while no sector entity exists. Callers either check it, as the polling ones do, or
// pass it to Required, which throws.
Ref<RuntimeEntity> ActiveSector() {
    return Services().EntityManager()->GetEntity(Service<IActiveSectorService>()->SectorId());
}

/// Reading what an entity lacks fails the call, as a null access would.
template <class T>
Ref<T> Required(const Ref<RuntimeEntity>& entity) {
    if (!entity) throw NullReferenceError("No entity to read " + TypeName<T>().Str() + " of");
    auto data = entity->Current<T>();
    if (!data) throw NullReferenceError(entity->TemplateName().Str() + " has no " + TypeName<T>().Str());
    return data;
}

Ref<SectorDefinitionData> ActiveSectorDefinition() {
    return Required<SectorDefinitionData>(ActiveSector());
}

// A missing camera and a camera without touch control end in the same error, so callers may use
// the result unchecked.
Ref<ITouchCamera> TouchCamera() {
    const auto camera = IGameCamera::Active();
    const auto touch = camera ? camera->GetTouchCamera() : nullptr;
    if (!touch) throw InvalidOperationError("No world camera is active");
    return touch;
}

// Sector positions are two-dimensional, while the camera moves over the ground plane, so the map's
// y becomes the world's z: (120, -40) gives (120, 0, -40).
Vector3 CameraPoint(const RuntimeEntity& node) {
    const auto position = node.Current<PositionData>();
    if (!position) throw NullReferenceError(node.TemplateName().Str() + " has no position");
    return {position->Position.x, 0, position->Position.y};
}

// A missing aggregate, a missing key, a null entry and a count of zero all mean unoccupied, so
// callers can pass data straight from Current without a check.
bool IsOccupied(const Ref<StationedFleetsAggregateData>& aggregate, const String& key) {
    if (!aggregate) return false;
    const auto found = aggregate->StationedFleetsFactionAggregates.Find(key);
    return found && *found && (*found)->PlayerCount != 0;
}

/// The node's definition merged with its template, which the space node service keeps; null without a definition.
Ref<SpaceNodeData> NodeDataOf(const RuntimeEntity& node) {
    const auto definition = node.Current<SpaceNodeDefinitionData>();
    return definition ? Service<ISpaceNodeDataService>()->GetSpaceNodeData(definition) : nullptr;
}

// A node without a definition has kind None, so it never passes a test for a planet, an asteroid
// or a conflict.
SpaceNodeKind KindOf(const RuntimeEntity& node) {
    const auto data = NodeDataOf(node);
    return data ? static_cast<SpaceNodeKind>(data->NodeType()) : SpaceNodeKind::None;
}

const char* KindName(SpaceNodeKind kind) {
    switch (kind) {
        case SpaceNodeKind::Planet: return "Planet";
        case SpaceNodeKind::Asteroid: return "Asteroid";
        case SpaceNodeKind::Conflict: return "Conflict";
        case SpaceNodeKind::None: break;
    }
    return "None";
}

// The seed is the low 32 bits of the clock's count, so draws differ from run to run and a failed
// run can't be replayed from a fixed seed.
std::mt19937 TimeSeeded() {
    return std::mt19937(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

// The predicate runs at once for each sector that has a definition, so callers may capture locals
// by reference. The result keeps the entity manager's order and may be empty, which callers check
// themselves.
std::vector<String> SectorsWhere(const std::function<bool(const RuntimeEntity&, const SectorDefinitionData&)>& keep) {
    std::vector<String> names;
    for (const auto& sector : Services().EntityManager()->GetEntitiesWithData<SectorDefinitionData>()) {
        const auto definition = sector->Current<SectorDefinitionData>();
        if (definition && keep(*sector, *definition)) names.push_back(sector->TemplateName());
    }
    return names;
}

// A sector with no type counts as a frontier sector too.
bool IsFrontier(const SectorDefinitionData& sector) {
    return sector.SectorType.IsNullOrEmpty() || sector.SectorType == "frontier_sector";
}

// Takes the list by value because it removes the home sector from it. The emptiness check must
// come before the draw, since size() - 1 would wrap round on an empty list. With four sectors,
// home among them, three remain and the index is drawn from 0 to 2, both ends included.
String EnterRandomSectorOf(std::vector<String> sectors) {
    const String home = SectorTestHelper::GetPlayerHomeSector();
    if (const auto found = std::find(sectors.begin(), sectors.end(), home); found != sectors.end())
        sectors.erase(found);
    if (sectors.empty()) throw Taf::TestFailedException("No sector to enter but the player's home sector");
    auto random = TimeSeeded();
    const String sector = sectors[std::uniform_int_distribution<size_t>(0, sectors.size() - 1)(random)];
    SectorTestHelper::EnterSector(sector);
    return sector;
}

void CameraTo(const Vector3& point, float rotation, float tilt, float seconds) {
    const auto touch = TouchCamera();
    const CameraPositionData pose{
        .Zoom = 0.5f, .Rotation = rotation, .Tilt = tilt, .Fov = touch->Settings()->Fov, .Position = point};
    if (seconds <= 0) {
        touch->CutTo(pose, CameraModes::Idle);
    } else {
        touch->AnimateTo(pose, CameraModes::Idle, seconds);
    }
}

}  // namespace

// Must start on the galaxy map, where a sector can be selected. The primary button leads to the
// sector overview and the zoom button from there to the sector map, which is where the node
// methods begin. Each panel is awaited before its button is clicked.
void SectorTestHelper::EnterSector(const String& sectorName) {
    TAFBrask::SelectSector(sectorName);
    TAFBrask::WaitForNavStateEnter("GalaxyMap>GalaxyMapActive>SectorSelected");
    TAFBrask::WaitForPanelLoaded("gal_SectorSelected");
    TAFBrask::ClickButton("btn_Primary_pfb");
    TAFBrask::WaitForNavStateEnter("SectorOverviewActive>DefaultSectorOverview");
    TAFBrask::WaitUntilSectorIsReady();
    TAFBrask::WaitForPanelLoaded("SectorHud");
    TAFBrask::ClickButton("SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)");
    TAFBrask::WaitForNavStateEnter("SectorMapActive>DefaultSectorMap");
    // The zoom changes the view, so readiness is awaited a second time before the caller may tap
    // nodes.
    TAFBrask::WaitUntilSectorIsReady();
}

void SectorTestHelper::EnterHomeSector() {
    EnterSector(GetPlayerHomeSector());
}

String SectorTestHelper::EnterRandomFrontierSector() {
    return EnterRandomSectorOf(GetFrontierSectors());
}

String SectorTestHelper::EnterRandomFrontierSectorNotInConflictWithHabitableCapital() {
    // Home is left out here too, so the test fails if it is the only sector that meets the
    // conditions.
    return EnterRandomSectorOf(GetFrontierSectorsNotInConflictWithHabitableCapital());
}

// Waits for the overview's navigation state first and the view second, as the state alone doesn't
// show that the sector's view is ready.
void SectorTestHelper::WaitForSectorView() {
    TAFBrask::WaitForNavStateEnter("SectorOverviewActive>DefaultSectorOverview");
    WaitUntilSectorViewIsReady();
}

void SectorTestHelper::WaitUntilSectorViewIsReady() {
    TAF::PollUntil("the sector's view is ready", [] {
        // A sector that isn't there yet counts as not ready, so the poll goes on instead of
        // failing.
        const auto sector = ActiveSector();
        return sector && Service<IViewService>()->IsSectorViewReady(sector->UniqueId().Id());
    });
}

// Starts on the sector map and ends in the node's activity view. The node must be in view to be
// tapped, so the camera cuts to it when it isn't; a name that matches no node also takes that path
// and fails in SetCameraToPoi.
void SectorTestHelper::EnterSpaceNode(const String& nodeName) {
    if (!IsSpaceNodeInCurrentView(nodeName)) SetCameraToPoi(nodeName);
    TAFBrask::TapSelectableEntry(nodeName);
    TAFBrask::WaitForNavStateEnter("SectorMapActive>PoiInspection>PoiInspectionView");
    TAFBrask::WaitForPanelLoaded("POIInspectMenu");
    TAFBrask::ClickButton("POIInspectMenu/InteractButtons/InspectPOI/btn_overlay(Clone)");
    TAFBrask::WaitForNavStateEnter("ActivityView>ActivityViewActive");
    TAFBrask::WaitForPanelLoaded("ActivityViewTopHUDMenu");
    // The new view's panel loads before the old one is known to be gone, so both are awaited.
    TAFBrask::WaitForPanelUnloaded("POIInspectMenu");
    TAF::Sleep(2);
}

void SectorTestHelper::EnterCapitalPlanet() {
    EnterSpaceNode(GetCapitalPlanet());
}

// Works like EnterSpaceNode up to the tap, but a priority target opens the fleet inspection and
// its own menu instead of the node's. It stops with the send-fleet menu open and sends nothing.
void SectorTestHelper::EnterPriorityTarget(const String& nodeName) {
    if (!IsSpaceNodeInCurrentView(nodeName)) SetCameraToPoi(nodeName);
    TAFBrask::TapSelectableEntry(nodeName);
    TAFBrask::WaitForNavStateEnter("SectorMapActive>PoiInspection>PVEFleetInspection");
    TAFBrask::WaitForPanelLoaded("PriorityTargetMenu");
    TAFBrask::ClickButton("Prioritytarget/SendButton/btn_tertiary(Clone)");
    TAFBrask::WaitForNavStateEnter("PoiInspection>PVEFleetInspection>PVESendFleet");
    TAFBrask::WaitForPanelLoaded("SendFleetMenu");
}

// Ends on the sector map, ready for another EnterSpaceNode.
void SectorTestHelper::ExitSpaceNode() {
    TAFBrask::ClickButton("ActivityViewTopHUDMenu/TopBar/CloseButton_VISBOUND");
    TAFBrask::WaitForPanelUnloaded("ActivityViewShipsMenu");
    TAFBrask::WaitForNavStateEnter("SectorMapActive>DefaultSectorMap");
}

// Takes the planet's name with or without its prefix: both "pln_x" and "x" become "pln_x". The
// planet must lie in the active sector, with the sector map showing, because FindPlanet searches
// only there. If the base already stands on that planet, nothing is clicked or changed.
void SectorTestHelper::RelocateBase(const String& planetName) {
    const String planet = "pln_" + GetPlanetShortName(planetName);
    const String base = TAF::Call<String>(
        "the base's node", [] { return Service<IPlayerBaseUtilityService>()->GetBaseSpaceNodeTemplate(); });
    if (base == planet) return;
    // The faction is set before the node is entered, so the residents menu opens on a planet that
    // was requested for the player's side.
    SetPOIAndSectorFaction(FindPlanet(GetPlanetShortName(planetName)));
    EnterSpaceNode(planet);
    TAF::Sleep(2);
    TAFBrask::ClickButton("ViewResidents_VISBOUND/btn_tertiary(Clone)");
    TAFBrask::WaitForNavStateEnter("PoiResidents>PoiResidentsDefault");
    TAFBrask::WaitForPanelLoaded("ResidentsMenu");
    // The relocation item has to be in the inventory before the relocate button is pressed.
    EnsureRelocationCost();
    TAFBrask::ClickButton("ResidentsMenu/RelocateButton");
    TAFBrask::WaitForNavStateEnter("PoiResidents>POIRelocation");
    TAFBrask::WaitForPanelLoaded("RelocationBaseMenu");
    TAFBrask::ClickButton("RelocationBaseMenu/POIRelocationContainer/Relocate/RelocateButton");
    TAFBrask::WaitForNavStateEnter("ActivityViewActive>PoiResidents>PoiResidentsDefault");
    TAFBrask::WaitForPanelLoaded("ResidentsMenu");
    TAFBrask::ClickButton("ResidentsMenu/BackButton");
    // The menus can return before the base has moved, so the end is judged by the base's own node
    // and not by the screen.
    TAF::PollUntil("the base is at " + planet.Str(),
                   [planet] { return Service<IPlayerBaseUtilityService>()->GetBaseSpaceNodeTemplate() == planet; });
}

// Throws when the local player's entity or its summary is missing, so a returned name comes from
// real player data.
String SectorTestHelper::GetPlayerHomeSector() {
    return TAF::Call<String>("the home sector", [] {
        return Required<PlayerSummaryData>(Service<ILocalPlayerService>()->LocalPlayerEntity())
            ->Contents->HomeSectorTemplate;
    });
}

String SectorTestHelper::GetPlayerHomePlanet() {
    return TAF::Call<String>("the home planet", [] {
        return Required<PlayerSummaryData>(Service<ILocalPlayerService>()->LocalPlayerEntity())
            ->Contents->HomeSpaceNodeTemplate;
    });
}

String SectorTestHelper::GetCapitalPlanet() {
    return TAF::Call<String>("the sector's capital", [] { return ActiveSectorDefinition()->CapitalSpaceNode; });
}

// Needs both the capital type and the player's faction, since other factions may have capitals as
// well. The check for an empty list has to stand before front(), which is undefined on an empty
// vector.
String SectorTestHelper::GetCapitalSector() {
    return TAF::Call<String>("the capital sector", [] {
        const String faction = Service<ILocalPlayerService>()->PlayerFaction();
        const auto sectors = SectorsWhere([&](const RuntimeEntity&, const SectorDefinitionData& sector) {
            return sector.SectorType == "capital_sector" && sector.Faction == faction;
        });
        if (sectors.empty()) Assert::Fail("Unable to get capital sector");
        return sectors.front();
    });
}

// Fails the test instead of returning an empty list, so callers may index the result. The home
// sector is included if it is a frontier sector.
std::vector<String> SectorTestHelper::GetFrontierSectors() {
    return TAF::Call<std::vector<String>>("the frontier sectors", [] {
        auto sectors =
            SectorsWhere([](const RuntimeEntity&, const SectorDefinitionData& sector) { return IsFrontier(sector); });
        Assert::That(!sectors.empty(), "Unable to get list of sectors");
        return sectors;
    });
}

// A sector without a conflict summary is left out, because peace must be known and not assumed.
// Whether the capital can hold a base takes two lookups: the capital's name gives its definition,
// which names a template, and that template carries PlayerBaseAllowed. A gap anywhere along that
// chain drops the sector.
std::vector<String> SectorTestHelper::GetFrontierSectorsNotInConflictWithHabitableCapital() {
    return TAF::Call<std::vector<String>>("the frontier sectors at peace with a habitable capital", [] {
        const auto templates = Services().EntityManager()->EntityTemplateProvider();
        if (!templates) throw NullReferenceError("The entity store has no templates");
        auto sectors = SectorsWhere([&](const RuntimeEntity& entity, const SectorDefinitionData& sector) {
            if (!IsFrontier(sector)) return false;
            const auto summary = entity.Current<SectorSummaryData>();
            if (!summary || !summary->ConflictSummary || summary->ConflictSummary->Active) return false;
            const auto capital = templates->FindData<SpaceNodeDefinitionData>(sector.CapitalSpaceNode);
            if (!capital || capital->SpaceNodeTemplate.IsNullOrEmpty()) return false;
            const auto kind = templates->FindData<SpaceNodeTemplateData>(capital->SpaceNodeTemplate);
            return kind && kind->PlayerBaseAllowed;
        });
        Assert::That(!sectors.empty(), "Unable to get list of sectors");
        return sectors;
    });
}

// Nodes are named by GetSpaceNodeName, so the results can be passed on to the tapping and camera
// methods.
std::vector<String> SectorTestHelper::GetAllSpaceNodes() {
    return TAF::Call<std::vector<String>>("the sector's nodes", [] {
        std::vector<String> names;
        for (const auto& node : GetSpaceNodesRunTimeEntities()) names.push_back(GetSpaceNodeName(*node));
        return names;
    });
}

// With five nodes, last is 3 and the draw covers indexes 0 to 3. One generator serves all
// attempts, so they continue a single random sequence.
String SectorTestHelper::GetRandomSpaceNode() {
    return TAF::Call<String>("a random node", [] {
        const auto nodes = GetSpaceNodesRunTimeEntities();
        if (nodes.empty()) throw Taf::TestFailedException("The sector has no space nodes");
        // The last node is never drawn, as the helper has always done; a single node is drawn all the same.
        const size_t last = nodes.size() >= 2 ? nodes.size() - 2 : 0;
        auto random = TimeSeeded();
        std::uniform_int_distribution<size_t> draw(0, last);
        // Nodes are drawn with repetition, so the bound on attempts is what ends the loop when the
        // nodes hold computer fleets. Running out of tries doesn't prove that no free node exists.
        for (int attempt = 0; attempt < MaxRandomDraws; ++attempt) {
            const auto& node = nodes[draw(random)];
            if (!IsPVEFleetAtSpaceNode(*node)) return GetSpaceNodeName(*node);
        }
        throw Taf::TestFailedException(
            Format("Every space node drawn in {0} tries holds computer fleets", MaxRandomDraws).Str());
    });
}

// Returns the first node of the kind that holds no computer fleets; fleets of the opposing faction
// don't rule it out. An empty name carries "none found" out of the call, and the assertion outside
// it names the kind.
String SectorTestHelper::GetSpaceNode(SpaceNodeKind kind) {
    const String name = TAF::Call<String>("a node of a kind", [kind] {
        for (const auto& node : GetSpaceNodesRunTimeEntities()) {
            if (KindOf(*node) == kind && !IsPVEFleetAtSpaceNode(*node)) return GetSpaceNodeName(*node);
        }
        return String();
    });
    Assert::That(!name.IsNullOrEmpty(), String("Could not find space node of type: ") + KindName(kind));
    return name;
}

// One reason is enough: a battle under way, fleets of the opposing faction or computer fleets. A
// node that lacks the summary or the fleet data simply doesn't meet that condition.
String SectorTestHelper::GetSpaceNodeThatCanBattle() {
    const String name = TAF::Call<String>("a node to fight at", [] {
        const String opposing = Service<ILocalPlayerService>()->OpposingFaction();
        for (const auto& node : GetSpaceNodesRunTimeEntities()) {
            const auto summary = node->Current<SpaceNodeSummaryData>();
            const auto fleets = node->Current<StationedFleetsAggregateData>();
            if ((summary && summary->BattleActive) || IsOccupied(fleets, opposing) ||
                IsOccupied(fleets, ComputerFleets))
                return GetSpaceNodeName(*node);
        }
        return String();
    });
    Assert::That(!name.IsNullOrEmpty(), "Could not find space node to use for battle");
    return name;
}

// Returns full template names with their prefix; FindPlanet wants them shortened by
// GetPlanetShortName first.
std::vector<String> SectorTestHelper::GetPlanetsInCurrentSector() {
    return TAF::Call<std::vector<String>>("the sector's planets", [] {
        std::vector<String> names;
        for (const auto& planet : GetPlanetsRunTimeEntities()) names.push_back(planet->TemplateName());
        Assert::That(!names.empty(), "Unable to get list of planets");
        return names;
    });
}

// Only asteroids count, whatever else is on screen, and a node without culling data is taken as
// out of view.
std::vector<String> SectorTestHelper::GetVisiblePoi() {
    const auto names = TAF::Call<std::vector<String>>("the asteroids in view", [] {
        std::vector<String> visible;
        for (const auto& node : GetSpaceNodesRunTimeEntities()) {
            const auto culling = node->Current<CullingData>();
            if (KindOf(*node) == SpaceNodeKind::Asteroid && culling && culling->IsVisible)
                visible.push_back(GetSpaceNodeName(*node));
        }
        return visible;
    });
    Assert::That(!names.empty(), "Could not find any visible Asteroid ");
    return names;
}

// The result is a closed route of five names: low x and high y, high x and low y, low x and low y,
// high x and high y, then the first again. Two legs cross the sector diagonally and two run along
// its edges. One node can fill several corners when few nodes exist.
std::vector<String> SectorTestHelper::GetCornerMostNodesInSector() {
    return TAF::Call<std::vector<String>>("the corner nodes", [] {
        const auto nodes = GetSpaceNodesRunTimeEntities();
        const auto pick = [&](auto condition) {
            return GetSpaceNodeName(*SelectRuntimeEntityByCondition(condition, nodes));
        };
        const String a = pick([](const Vector2& n, const Vector2& c) { return n.x < c.x && n.y > c.y; });
        const String b = pick([](const Vector2& n, const Vector2& c) { return n.x > c.x && n.y > c.y; });
        const String c = pick([](const Vector2& n, const Vector2& c) { return n.x < c.x && n.y < c.y; });
        const String d = pick([](const Vector2& n, const Vector2& c) { return n.x > c.x && n.y < c.y; });
        return std::vector<String>{a, d, c, b, a};
    });
}

// Picks the same four kinds of corner as the node version but compares x and z, as field positions
// are three-dimensional. The order is not that of the nodes and the start isn't repeated, so four
// names come back. The prefix makes each one the name of the field's object on the sector map.
std::vector<String> SectorTestHelper::GetCornerMostAsteroidFieldsInSector() {
    return TAF::Call<std::vector<String>>("the corner asteroid fields", [] {
        const auto fields = GetAsteroidFieldData();
        const auto pick = [&](auto condition) {
            return String("ai_") + SelectAsteroidFieldDataByCondition(condition, fields)->Id;
        };
        return std::vector<String>{pick([](const Vector3& n, const Vector3& c) { return n.x < c.x && n.z > c.z; }),
                                   pick([](const Vector3& n, const Vector3& c) { return n.x > c.x && n.z > c.z; }),
                                   pick([](const Vector3& n, const Vector3& c) { return n.x < c.x && n.z < c.z; }),
                                   pick([](const Vector3& n, const Vector3& c) { return n.x > c.x && n.z < c.z; })};
    });
}

// Returns 0, meaning no minimum, when the sector, its definition or its tier is missing, so a
// caller can't tell those cases from a tier whose level is 0.
int SectorTestHelper::GetMinResidentLevel() {
    return TAF::Call<int>("the sector's minimum resident level", [] {
        const auto sector = ActiveSector();
        const auto definition = sector ? sector->Current<SectorDefinitionData>() : nullptr;
        if (!definition) return 0;
        const auto tier = Service<IDefinitionDatabaseService>()->DefinitionDatabase()->FindData<SectorTierData>(
            definition->SectorTier);
        return tier ? int{tier->MinResidentLevel} : 0;
    });
}

// A matching node without its pooled asset keeps the poll going, because its visibility isn't
// settled yet. Once the asset is there the culling flag decides, and a name that matches no node
// ends the poll at once with false.
bool SectorTestHelper::IsSpaceNodeInCurrentView(const String& nodeName) {
    // The poll's function captures by value, so the answer goes through a shared pointer, which
    // every copy of that function writes to.
    auto result = std::make_shared<bool>(false);
    TAF::PollUntil("the node's scene object", [nodeName, result] {
        for (const auto& node : GetSpaceNodesRunTimeEntities()) {
            // The given name has to contain the node's name, not the reverse, so a longer path
            // that includes it also matches. The first match decides.
            if (!nodeName.Contains(GetSpaceNodeName(*node))) continue;
            if (!node->ContainsData<PooledAssetData>()) return false;
            const auto culling = node->Current<CullingData>();
            *result = culling && culling->IsVisible;
            return true;
        }
        return true;
    });
    return *result;
}

// Skips nodes that have no mining resources, are in battle or hold computer or opposing fleets. An
// empty result means none was found and is no failure here; WaitForSpaceNodeThatCanBeMined builds
// on that.
String SectorTestHelper::FindSpaceNodeThatCanBeMinedInAsteroidField() {
    return TAF::Call<String>("a node to mine", [] {
        const String opposing = Service<ILocalPlayerService>()->OpposingFaction();
        for (const auto& node : GetSpaceNodesRunTimeEntities()) {
            if (KindOf(*node) != SpaceNodeKind::Asteroid) continue;
            const auto data = NodeDataOf(*node);
            if (!data || !data->MiningResources()) continue;
            // A minable asteroid must have a summary: a missing one throws here instead of
            // counting as peace.
            if (Required<SpaceNodeSummaryData>(node)->BattleActive) continue;
            if (IsPVEFleetAtSpaceNode(*node)) continue;
            if (IsEnemyNPCAtSpaceNode(node->Current<StationedFleetsAggregateData>(), opposing)) continue;
            return GetSpaceNodeName(*node);
        }
        return String();
    });
}

// Searches once where the camera stands, then flies to each asteroid field in turn and searches
// again, since the set of nodes can change with the view. With three fields that makes at most
// four searches. The test fails only after the last field.
String SectorTestHelper::WaitForSpaceNodeThatCanBeMined() {
    String found = FindSpaceNodeThatCanBeMinedInAsteroidField();
    if (!found.IsNullOrEmpty()) return found;
    // Only the ids are carried out of the call; each field's object is looked up afresh when its
    // turn comes.
    const auto fieldIds = TAF::Call<std::vector<String>>("the asteroid fields", [] {
        std::vector<String> ids;
        for (const auto& field : GetAsteroidFieldData()) ids.push_back(field->Id);
        return ids;
    });
    for (const auto& id : fieldIds) {
        TAF::Call("the camera to the field", [id] {
            const auto field = FindNodeTranform("ai_" + id);
            if (!field) throw NullReferenceError("No asteroid field object ai_" + id.Str());
            AnimateCameraToPoi(field->Position(), 1.0f);
        });
        // The move was only started in the call above, so the search has to wait for it to end and
        // for the nodes to settle.
        BraskTestHelper::WaitUntilCameraAnimation();
        TAF::Sleep(2);
        found = FindSpaceNodeThatCanBeMinedInAsteroidField();
        if (!found.IsNullOrEmpty()) return found;
    }
    Assert::That(!found.IsNullOrEmpty(), "Unable to find space node to mine");
    return found;
}

// Only the biome is lower-cased, so "Desert" finds templates that contain "desert" in lower case.
// Returns the short name without prefix, or an empty string if no planet fits.
String SectorTestHelper::GetPlanetInSectorWithBiome(const String& biome) {
    return TAF::Call<String>("a planet of the biome " + biome, [biome] {
        const auto templates = Services().EntityManager()->EntityTemplateProvider();
        if (!templates) throw NullReferenceError("The entity store has no templates");
        const String kind = ToLower(biome);
        for (const auto& planet : GetPlanetsRunTimeEntities()) {
            const auto node = templates->FindData<SpaceNodeDefinitionData>(planet->TemplateName());
            if (node && node->SpaceNodeTemplate.Contains(kind)) return GetPlanetShortName(planet->TemplateName());
        }
        return String();
    });
}

// Must start on the galaxy map. On success the game stays in the sector that holds the planet, so
// the caller can go on from there; after each miss it returns to the galaxy, where the next
// EnterSector has to begin.
String SectorTestHelper::GetPlanetInGalaxyWithBiome(const String& biome) {
    String planet;
    for (const auto& sector : GetFrontierSectors()) {
        EnterSector(sector);
        planet = GetPlanetInSectorWithBiome(biome);
        if (!planet.IsNullOrEmpty()) return planet;
        GalaxyTestHelper::BackToGalaxyView();
    }
    Assert::That(!planet.IsNullOrEmpty(), "Could not find planet with biome type " + biome);
    return planet;
}

// Expects the short name, as the prefix is added here: "x" looks for "pln_x", while "pln_x" would
// look for "pln_pln_x" and fail the test.
Ref<RuntimeEntity> SectorTestHelper::FindPlanet(const String& shortName) {
    const auto planet = TAF::Call<Ref<RuntimeEntity>>("the planet", [shortName] {
        for (const auto& node : GetPlanetsRunTimeEntities()) {
            if (node->TemplateName() == "pln_" + shortName) return node;
        }
        return Ref<RuntimeEntity>();
    });
    Assert::That(planet != nullptr, "Could not find planet " + shortName + "in sector");
    return planet;
}

// Finding the node may already sweep the camera over the asteroid fields; the cut that follows
// sets the final pose.
void SectorTestHelper::SetCameraToPoi(const String& nodeName) {
    TAF::Call("the camera to " + nodeName, [nodeName] {
        const auto node = GetPoiEntityInSector(nodeName);
        Assert::That(node != nullptr, "Unable to find poi " + nodeName);
        SetCameraToPoi(CameraPoint(*node));
    });
}

void SectorTestHelper::AnimateCameraToPoi(const String& nodeName) {
    TAF::Call("the camera towards " + nodeName, [nodeName] {
        const auto node = GetPoiEntityInSector(nodeName);
        Assert::That(node != nullptr, "Unable to find poi " + nodeName);
        // The move takes the settings' transition time, and the caller waits for its end.
        AnimateCameraToPoi(CameraPoint(*node), TouchCamera()->Settings()->TransitionTime);
    });
}

// Uses the start rotation and tilt from the settings, and a time of 0 so that CameraTo cuts.
void SectorTestHelper::SetCameraToPoi(const Vector3& point) {
    const auto settings = TouchCamera()->Settings();
    CameraTo(point, settings->RotationStart, settings->TiltStart, 0);
}

// Rotation 0 and tilt 62 are fixed here, unlike in SetCameraToPoi. The lower bound also keeps
// CameraTo on its animated branch, because a time of 0 would make it cut.
void SectorTestHelper::AnimateCameraToPoi(const Vector3& point, float seconds) {
    // A time of 0 would take the settings' own; the shortest animated move is one frame.
    CameraTo(point, 0.0f, 62.0f, std::max(seconds, 0.001f));
}

// A node must be selected first, or Required throws. If a battle is already active there, no
// second one is requested.
void SectorTestHelper::StartBattleAtPOI() {
    TAF::Call("a battle at the selected node", [] {
        const auto node = Service<IEntitySelectionService>()->SelectedEntity();
        if (!Required<SpaceNodeSummaryData>(node)->BattleActive)
            Service<IDebugRequests>()->CreateBattleInPlace(node->UniqueId().Id());
    });
}

void SectorTestHelper::SetPOIAndSectorFaction(const Ref<RuntimeEntity>& planet) {
    TAF::Call("the planet and its sector to the player's faction", [planet] {
        const String faction = Service<ILocalPlayerService>()->PlayerFaction();
        const auto sector = ActiveSector();
        // Read before any request goes out, so a sector without faction data fails the call while
        // nothing has been changed. Only a planet or sector whose faction differs gets a request.
        const String sectorFaction = Required<FactionData>(sector)->Faction;
        if (Required<FactionData>(planet)->Faction != faction)
            Service<IDebugRequests>()->SetPOIFaction(planet->UniqueId().Id(), faction);
        if (sectorFaction != faction) Service<IDebugRequests>()->SetSectorFaction(sector->UniqueId().Id(), faction);
    });
}

void SectorTestHelper::EnsureRelocationCost() {
    BraskTestHelper::EnsureItemCount("con_relocate_base", 1);
}

String SectorTestHelper::GetCompleteSectorName(const String& sectorName) {
    return TAFBrask::CompleteSectorName(sectorName);
}

// Nodes of these two template families get their id appended, so that nodes sharing a template
// keep distinct names: "poi_asteroid_a" with id 77 becomes "poi_asteroid_a_77". Other nodes go by
// their template name alone.
String SectorTestHelper::GetSpaceNodeName(const RuntimeEntity& node) {
    const String name = node.TemplateName();
    if (name.Contains("poi_asteroid") || name.Contains("poi_FPO")) return name + "_" + node.UniqueId().Id();
    return name;
}

// Cuts after the first underscore only, so "pln_a_b" becomes "a_b". A name without the prefix
// comes back unchanged, which lets callers pass either form.
String SectorTestHelper::GetPlanetShortName(const String& planetName) {
    if (!planetName.Contains("pln_")) return planetName;
    return planetName.Substring(planetName.Find("_") + 1);
}

// Returns a vector of its own, so a caller can loop over it even if the sector's list changes
// meanwhile. Throws if there is no active sector or it has no node data.
std::vector<Ref<RuntimeEntity>> SectorTestHelper::GetSpaceNodesRunTimeEntities() {
    const auto nodes = Required<SectorSpaceNodeData>(ActiveSector());
    return {nodes->SpaceNodes.begin(), nodes->SpaceNodes.end()};
}

std::vector<Ref<RuntimeEntity>> SectorTestHelper::GetPlanetsRunTimeEntities() {
    const auto nodes = Required<SectorSpaceNodeData>(ActiveSector());
    return {nodes->Planets.begin(), nodes->Planets.end()};
}

std::vector<Ref<AsteroidFieldData>> SectorTestHelper::GetAsteroidFieldData() {
    return ActiveSectorDefinition()->AsteroidFields;
}

// Uses the same containment match as IsSpaceNodeInCurrentView, so both settle on the same node for
// a name. Null means no match.
Ref<RuntimeEntity> SectorTestHelper::GetPoiEntityInCurrentView(const String& nodeName) {
    for (const auto& node : GetSpaceNodesRunTimeEntities()) {
        if (nodeName.Contains(GetSpaceNodeName(*node))) return node;
    }
    return nullptr;
}

// Looks among the listed nodes first and then moves the camera from field to field, searching
// after each one. The camera is left heading for the last field tried, so callers set their own
// pose afterwards. Returns null when no field brings the node up.
Ref<RuntimeEntity> SectorTestHelper::GetPoiEntityInSector(const String& nodeName) {
    if (auto node = GetPoiEntityInCurrentView(nodeName)) return node;
    for (const auto& field : GetAsteroidFieldData()) {
        // The sector map names a field's object "ai_" + its id.
        if (const auto icon = FindNodeTranform("ai_" + field->Id)) AnimateCameraToPoi(icon->Position(), 1.0f);
        if (auto node = GetPoiEntityInCurrentView(nodeName)) return node;
    }
    return nullptr;
}

bool SectorTestHelper::IsPVEFleetAtSpaceNode(const RuntimeEntity& node) {
    return IsOccupied(node.Current<StationedFleetsAggregateData>(), ComputerFleets);
}

// Covers computer fleets as well as the opposing faction, and a missing aggregate counts as no
// enemy.
bool SectorTestHelper::IsEnemyNPCAtSpaceNode(const Ref<StationedFleetsAggregateData>& aggregate,
                                             const String& opposingFaction) {
    return IsOccupied(aggregate, opposingFaction) || IsOccupied(aggregate, ComputerFleets);
}

// Makes one pass from the first node and replaces the candidate only when the condition holds
// against it. The corner conditions ask for both axes at once: for low x and high y, the nodes (0,
// 0), (-5, 1), (-9, 0) give (-5, 1), because the last one is further left but not higher. The
// result can thus depend on the nodes' order, and the first node is returned if nothing beats it.
Ref<RuntimeEntity> SectorTestHelper::SelectRuntimeEntityByCondition(
    const std::function<bool(const Vector2& node, const Vector2& candidate)>& condition,
    const std::vector<Ref<RuntimeEntity>>& nodes) {
    if (nodes.empty()) throw InvalidOperationError("The sector has no space nodes");
    Ref<RuntimeEntity> candidate = nodes.front();
    for (size_t i = 1; i < nodes.size(); ++i) {
        if (condition(Required<PositionData>(nodes[i])->Position, Required<PositionData>(candidate)->Position))
            candidate = nodes[i];
    }
    return candidate;
}

// Same single pass as for the nodes, over the fields' stored positions, so no scene object has to
// exist for a field to be picked.
Ref<AsteroidFieldData> SectorTestHelper::SelectAsteroidFieldDataByCondition(
    const std::function<bool(const Vector3& field, const Vector3& candidate)>& condition,
    const std::vector<Ref<AsteroidFieldData>>& fields) {
    if (fields.empty()) throw InvalidOperationError("The sector has no asteroid fields");
    Ref<AsteroidFieldData> candidate = fields.front();
    for (size_t i = 1; i < fields.size(); ++i) {
        if (condition(fields[i]->GoTransform->GoPosition, candidate->GoTransform->GoPosition)) candidate = fields[i];
    }
    return candidate;
}

// Returns null when no object has that name. GetPoiEntityInSector then skips the move to that
// field, while WaitForSpaceNodeThatCanBeMined treats it as an error.
Ref<Engine::Transform> SectorTestHelper::FindNodeTranform(const String& objectName) {
    const auto object = Engine::SceneObject::Find(objectName.View());
    return object ? object->GetTransform() : nullptr;
}

}  // namespace Brask::Automation
