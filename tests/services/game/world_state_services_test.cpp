/*
 * Exercises three services that hold state about the world: which sector is active, which fleets
 * are visible, and the merged view of a space node. The active sector tests drive the service
 * through map entry, map exit and selection, then read back the sector, its fleet terminal node
 * and its capital. The fleet test compares the events told with the set that is kept. The node
 * test looks views up by definition name and expects null when no template can be reached.
 */
#include <gmock/gmock.h>

#include "components/definitions/space_nodes.h"
#include "components/messages/player_base.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/sector_data.h"
#include "components/runtime/space_node_data.h"
#include "game_services_fixture.h"
#include "services/game/player/local_player_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/space_node_data_service.h"
#include "services/game/world/visible_fleets_service.h"

namespace Brask {
namespace {

using testing::ElementsAre;

class ActiveSectorServiceTest : public GameServicesFixture {
protected:
    ActiveSectorServiceTest() {
        Services->Register<IEntitySelectionService>(m_selection);
        // Built here and not in its declaration, so that the selection service is already
        // registered when this one is made from Services.
        m_active = Make<ActiveSectorService>(*Services);
        // Stores the plain id text of each change, so a change to no sector shows up as an empty
        // string.
        m_active->ActiveSectorChanged.Add([this](const EntityId& sector) { m_told.push_back(sector.Id().Str()); });
    }

    const Ref<EntitySelectionService> m_selection = Make<EntitySelectionService>(*Services);
    Ref<ActiveSectorService> m_active;
    std::vector<std::string> m_told;
};

// On the galaxy map the selection is the active sector, nothing selected included; elsewhere only entering a sector's
// map changes it.
TEST_F(ActiveSectorServiceTest, TheActiveSectorFollowsTheSelectionOnlyOnTheGalaxyMap) {
    const auto north = Entities()->CreateEntity(EntityId("north")), south = Entities()->CreateEntity(EntityId("south"));
    m_active->EnterSectorMap(EntityId("home"));
    m_selection->SetSelectedEntity(north);
    EXPECT_EQ(m_active->SectorId(), EntityId("home")) << "the sector map's selection is a node, not a sector";

    // Entering does not take up the selection made earlier: north was selected before this call,
    // yet the changes told go from "home" straight to "south".
    m_active->EnterGalaxyMap();
    m_selection->SetSelectedEntity(south);
    EXPECT_EQ(m_active->SectorId(), EntityId("south"));
    m_selection->SetSelectedEntity(nullptr);
    EXPECT_EQ(m_active->SectorId(), EntityId::Empty);

    m_active->LeaveGalaxyMap();
    m_selection->SetSelectedEntity(north);
    // Leaving the galaxy map stops the following but keeps the last value, here the empty sector,
    // so selecting north has no effect.
    EXPECT_EQ(m_active->SectorId(), EntityId::Empty);
    // Three changes for four selections and one sector entry: both selections of north fall
    // outside the galaxy map and tell nothing.
    EXPECT_THAT(m_told, ElementsAre("home", "south", ""));
}

// A sector's map opens on the fleet terminal's node when it lies in the sector, the outpost's once there is one, and
// else on the sector's capital.
TEST_F(ActiveSectorServiceTest, ASectorsMapFindsTheFleetTerminalOnlyInItsOwnSectorAndItsCapitalOnceKnown) {
    Services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*Services))->SetLocalPlayerId(EntityId("me"));
    // Makes a node entity whose summary names its sector; that reference is what places the node
    // in "north" or "south" for the checks below.
    const auto node = [&](const char* id, const char* sector) {
        auto summary = Make<SpaceNodeSummaryData>();
        summary->Sector = RuntimeEntityRef(EntityId(sector));
        return Entities()->CreateEntity(EntityId(id), nullptr, {summary});
    };
    const auto home = node("home", "north"), outpost = node("outpost", "south");
    auto base = Make<PlayerBaseUpdateData>();
    base->HomePOI = RuntimeEntityRef(EntityId("home"));
    Entities()->CreateEntity(EntityId("me"), nullptr, {base});
    // Only north gets a sector entity. South exists merely as an id, so asking for its capital
    // below also covers a sector without an entity, which gives null.
    const auto north = Entities()->CreateEntity(EntityId("north"));

    m_active->EnterSectorMap(EntityId("north"));
    EXPECT_EQ(m_active->GetFleetTerminalSpaceNodeIfInSector(), home);
    EXPECT_FALSE(m_active->GetCapitalSpaceNode()) << "its nodes are not placed yet";
    // Added after the map was entered, and the next call finds it: the capital is looked up when
    // asked for, not fixed on entry.
    north->AddData<SectorSpaceNodeData>()->Capital = home;
    EXPECT_EQ(m_active->GetCapitalSpaceNode(), home);
    m_active->EnterSectorMap(EntityId("south"));
    EXPECT_FALSE(m_active->GetFleetTerminalSpaceNodeIfInSector()) << "the base is elsewhere";
    EXPECT_FALSE(m_active->GetCapitalSpaceNode());

    auto remote = Make<RemoteDeploymentUpdateData>();
    remote->RemoteDeployment = Make<RemoteDeploymentData>();
    remote->RemoteDeployment->SpaceNode = RuntimeEntityRef(EntityId("outpost"));
    Entities()->UpdateEntityData(EntityId("me"), nullptr, {remote});
    // South is still the active sector and was not entered again, so the terminal too is worked
    // out at each call from the player's current data.
    EXPECT_EQ(m_active->GetFleetTerminalSpaceNodeIfInSector(), outpost);
    m_active->EnterSectorMap(EntityId("north"));
    // The node "home" still lies in north, so a fallback to it would answer here. A deployment
    // takes the place of the home node even when its own node is in another sector.
    EXPECT_FALSE(m_active->GetFleetTerminalSpaceNodeIfInSector()) << "the fleets set out from the outpost now";
}

// The visibility processor may report a fleet again; each report is told, and the set holds the fleet once.
TEST(VisibleFleetsServiceTest, EveryReportIsToldAndTheSetHoldsEachFleetOnce) {
    const auto visible = Make<VisibleFleetsService>();
    std::vector<std::string> told;
    visible->VisibleFleetAdded.Add(
        [&](const RuntimeEntityRef& fleet) { told.push_back("+" + fleet.EntityId().Id().Str()); });
    visible->VisibleFleetRemoved.Add(
        [&](const RuntimeEntityRef& fleet) { told.push_back("-" + fleet.EntityId().Id().Str()); });
    const RuntimeEntityRef fleet(EntityId("fleet"));
    visible->AddFleet(fleet);
    visible->AddFleet(fleet);
    // The second report leaves the set at one entry but still raises the event, so a listener must
    // cope with hearing of the same fleet twice.
    EXPECT_EQ(visible->VisibleFleets().Count(), 1);
    visible->RemoveFleet(fleet);
    // The fleet is already gone from the set, yet its removal is told again, which gives the
    // second "-fleet" below.
    visible->RemoveFleet(fleet);
    EXPECT_EQ(visible->VisibleFleets().Count(), 0);
    EXPECT_THAT(told, ElementsAre("+fleet", "+fleet", "-fleet", "-fleet"));
}

using SpaceNodeDataServiceTest = GameServicesFixture;

// A node's merged view is made once and kept, and only for a definition whose template is loaded: without one the
// node is no planet, cannot be occupied and takes no base, as the callers read a missing view.
TEST_F(SpaceNodeDataServiceTest, ANodesViewIsMadeOnceAndOnlyWhenItsTemplateIsLoaded) {
    const auto planet = Define<SpaceNodeTemplateData>("tmpl_planet");
    planet->NodeType = SpaceNodeData::NodeTypeEnum::Planet;
    planet->OccupationAllowed = planet->PlayerBaseAllowed = true;
    // The definition points to its template by name; the view joins the two, and the planet type
    // and both permissions checked below come from the template.
    Define<SpaceNodeDefinitionData>("pln_known")->SpaceNodeTemplate = "tmpl_planet";
    Define<SpaceNodeDefinitionData>("pln_orphan")->SpaceNodeTemplate = "no_such_template";
    Define<SpaceNodeDefinitionData>("pln_bare");
    const auto service = Make<SpaceNodeDataService>(Definitions);
    const auto known = service->GetSpaceNodeData("pln_known");
    ASSERT_TRUE(known);
    EXPECT_TRUE(known->IsPlanet() && known->OccupationAllowed() && known->PlayerBaseAllowed());
    EXPECT_EQ(service->GetSpaceNodeData("pln_known"), known) << "kept";
    // Three ways to have no view: a template name that matches nothing, a definition that names no
    // template, and a name with no definition at all. Each gives null, so callers must check
    // before use.
    for (const char* name : {"pln_orphan", "pln_bare", "no_such_node"})
        EXPECT_FALSE(service->GetSpaceNodeData(name)) << name;
}

}  // namespace
}  // namespace Brask
