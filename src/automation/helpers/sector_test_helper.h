#pragma once

// The steps by which game tests move around the sector map and its space nodes: enter a sector from the galaxy map,
// find a node that suits the test (one to mine, one with a battle or an enemy, one of a kind, the capital, the home
// planet), put the sector camera on it, enter and leave its activity view, open the priority target, relocate the base
// and ask the dev server to start a battle or to hand a planet and its sector to the player's faction.
//
//     SectorTestHelper::EnterSector(SectorTestHelper::GetCapitalSector());
//     SectorTestHelper::EnterSpaceNode(SectorTestHelper::WaitForSpaceNodeThatCanBeMined());
//     SectorTestHelper::ExitSpaceNode();
//
// A node is found by its node name: the template name, and for asteroids "_" and the entity's id after it. A name is
// looked up by containment, so the first node whose node name lies inside the given text is taken. Everything runs on
// the test thread unless it says "game thread"; those are called only inside `TAF::Call` and `TAF::PollUntil`.

#include <functional>
#include <vector>

#include "components/forward.h"
#include "core/string.h"
#include "core/vectors.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask::Engine {
class Transform;
}

namespace Brask::Automation {

/// The kinds of space node, as the node templates name them.
enum class SpaceNodeKind { Planet = 0, Asteroid = 1, Conflict = 2, None = 3 };

class SectorTestHelper {
public:
    SectorTestHelper() = delete;

    /// How often `GetRandomSpaceNode` draws before it gives up on a sector whose nodes all hold computer fleets.
    static constexpr int MaxRandomDraws = 100;

    // Navigation.
    /// From the galaxy map: select the sector, open it, then zoom from its overview to its map.
    static void EnterSector(const String& sectorName);
    static void EnterHomeSector();
    /// A frontier sector other than home, drawn at random; its name.
    static String EnterRandomFrontierSector();
    static String EnterRandomFrontierSectorNotInConflictWithHabitableCapital();
    static void WaitForSectorView();
    static void WaitUntilSectorViewIsReady();
    /// From the sector map: bring the node into view if needed, tap it and open its activity view.
    static void EnterSpaceNode(const String& nodeName);
    static void EnterCapitalPlanet();
    /// Taps the node's computer fleet and opens the send-fleet menu for it, which stays open for the caller.
    static void EnterPriorityTarget(const String& nodeName);
    static void ExitSpaceNode();
    /// Moves the base to the planet, "pln_" + short name or the short name alone; nothing when it is there already.
    static void RelocateBase(const String& planetName);

    // Queries.
    static String GetPlayerHomeSector();
    static String GetPlayerHomePlanet();
    static String GetCapitalPlanet();
    static String GetCapitalSector();
    static std::vector<String> GetFrontierSectors();
    static std::vector<String> GetFrontierSectorsNotInConflictWithHabitableCapital();
    static std::vector<String> GetAllSpaceNodes();
    /// Any node but the last without computer fleets; fails after `MaxRandomDraws` draws that all hit some.
    static String GetRandomSpaceNode();
    /// The first node of the kind without computer fleets.
    static String GetSpaceNode(SpaceNodeKind kind);
    static String GetSpaceNodeThatCanBattle();
    static std::vector<String> GetPlanetsInCurrentSector();
    static std::vector<String> GetVisiblePoi();
    /// The nodes of the corners in the order of a round tour: A, D, C, B and A again.
    static std::vector<String> GetCornerMostNodesInSector();
    static std::vector<String> GetCornerMostAsteroidFieldsInSector();
    static int GetMinResidentLevel();
    /// Waits until the node's scene object exists; false when it is culled or no node has the name.
    static bool IsSpaceNodeInCurrentView(const String& nodeName);
    /// Null when the sector has no free asteroid node with resources.
    static String FindSpaceNodeThatCanBeMinedInAsteroidField();
    /// As above, looking over the asteroid fields one by one until a node shows.
    static String WaitForSpaceNodeThatCanBeMined();
    static Ref<RuntimeEntity> FindPlanet(const String& shortName);
    /// The short name of the active sector's first planet whose node template holds the biome's name; empty when
    /// none does.
    static String GetPlanetInSectorWithBiome(const String& biome);
    /// Enters the frontier sectors one by one until one has a planet of the biome, and stays there; fails when none
    /// has.
    static String GetPlanetInGalaxyWithBiome(const String& biome);

    // The camera.
    static void SetCameraToPoi(const String& nodeName);
    static void AnimateCameraToPoi(const String& nodeName);
    /// Game thread.
    static void SetCameraToPoi(const Vector3& point);
    static void AnimateCameraToPoi(const Vector3& point, float seconds);
    /// Culling stays as the game runs it.
    static void EnableSpaceNodeCulling(bool) {}

    // The dev server's debug operations; their results arrive as pushes.
    /// A battle at the selected node, unless one runs there.
    static void StartBattleAtPOI();
    static void SetPOIAndSectorFaction(const Ref<RuntimeEntity>& planet);
    static void EnsureRelocationCost();

    // Names.
    /// Lower case, "sec_" in front unless it is there.
    static String GetCompleteSectorName(const String& sectorName);
    /// Game thread: the name by which the node's scene object is found.
    static String GetSpaceNodeName(const RuntimeEntity& node);
    /// "pln_velmora" and "velmora" both give "velmora".
    static String GetPlanetShortName(const String& planetName);

    // Game thread.
    static std::vector<Ref<RuntimeEntity>> GetSpaceNodesRunTimeEntities();
    static std::vector<Ref<RuntimeEntity>> GetPlanetsRunTimeEntities();
    static std::vector<Ref<AsteroidFieldData>> GetAsteroidFieldData();
    static Ref<RuntimeEntity> GetPoiEntityInCurrentView(const String& nodeName);
    /// Also starts the camera towards each asteroid field's icon and looks again.
    static Ref<RuntimeEntity> GetPoiEntityInSector(const String& nodeName);
    static bool IsPVEFleetAtSpaceNode(const RuntimeEntity& node);
    static bool IsEnemyNPCAtSpaceNode(const Ref<StationedFleetsAggregateData>& aggregate,
                                      const String& opposingFaction);
    /// Of the nodes, the one that wins `condition(its position, the candidate's)` over every earlier one.
    static Ref<RuntimeEntity> SelectRuntimeEntityByCondition(
        const std::function<bool(const Vector2& node, const Vector2& candidate)>& condition,
        const std::vector<Ref<RuntimeEntity>>& nodes);
    static Ref<AsteroidFieldData> SelectAsteroidFieldDataByCondition(
        const std::function<bool(const Vector3& field, const Vector3& candidate)>& condition,
        const std::vector<Ref<AsteroidFieldData>>& fields);
    static Ref<Engine::Transform> FindNodeTranform(const String& objectName);
};

}  // namespace Brask::Automation
