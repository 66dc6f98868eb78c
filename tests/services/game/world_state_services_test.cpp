#include <gmock/gmock.h>

#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/visible_fleets_service.h"
#include "game_services_fixture.h"

namespace Brask {
namespace {

using testing::ElementsAre;

class ActiveSectorServiceTest : public GameServicesFixture {
protected:
    ActiveSectorServiceTest() {
        Services->Register<IEntitySelectionService>(m_selection);
        m_active = Make<ActiveSectorService>(*Services);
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

    m_active->EnterGalaxyMap();
    m_selection->SetSelectedEntity(south);
    EXPECT_EQ(m_active->SectorId(), EntityId("south"));
    m_selection->SetSelectedEntity(nullptr);
    EXPECT_EQ(m_active->SectorId(), EntityId::Empty);

    m_active->LeaveGalaxyMap();
    m_selection->SetSelectedEntity(north);
    EXPECT_EQ(m_active->SectorId(), EntityId::Empty);
    EXPECT_THAT(m_told, ElementsAre("home", "south", ""));
}

// The visibility processor may report a fleet again; each report is told, and the set holds the fleet once.
TEST(VisibleFleetsServiceTest, EveryReportIsToldAndTheSetHoldsEachFleetOnce) {
    const auto visible = Make<VisibleFleetsService>();
    std::vector<std::string> told;
    visible->VisibleFleetAdded.Add([&](const RuntimeEntityRef& fleet) { told.push_back("+" + fleet.EntityId().Id().Str()); });
    visible->VisibleFleetRemoved.Add([&](const RuntimeEntityRef& fleet) { told.push_back("-" + fleet.EntityId().Id().Str()); });
    const RuntimeEntityRef fleet(EntityId("fleet"));
    visible->AddFleet(fleet);
    visible->AddFleet(fleet);
    EXPECT_EQ(visible->VisibleFleets().Count(), 1);
    visible->RemoveFleet(fleet);
    visible->RemoveFleet(fleet);
    EXPECT_EQ(visible->VisibleFleets().Count(), 0);
    EXPECT_THAT(told, ElementsAre("+fleet", "+fleet", "-fleet", "-fleet"));
}

}  // namespace
}  // namespace Brask
