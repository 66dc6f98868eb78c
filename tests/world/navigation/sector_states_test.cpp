/*
 * Checks which music switch a sector yields and which menu transition a space node yields, using
 * entities built by hand on the shared processor fixture. The two music tests walk a table of
 * cases, pushing a sector, asking the static selector for its switch and destroying the sector
 * before the next row. The node test builds its entities through a small lambda and compares
 * transition names.
 */
#include "navigation/sector_map/sector_map_active_states.h"

#include <gmock/gmock.h>

#include "components/definitions/factions.h"
#include "components/messages/conflicts.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "definitions/faction_config_provider_service.h"
#include "processors/processor_fixture.h"

namespace Brask {
namespace {

class SectorStatesTest : public ProcessorFixture {};

TEST_F(SectorStatesTest, MusicPrefersConflictOverOwnership) {
    const struct {
        bool conflict;
        // Null means the sector gets no FactionData at all, which must give the same neutral music
        // as an explicit "None".
        const char* faction;
        BraskSwitchEvents music;
    } cases[] = {{true, "Dominion", BraskSwitchEvents::SectorInConflict},
                 {false, "Dominion", BraskSwitchEvents::SectorDominionControlled},
                 {false, "Insurgency", BraskSwitchEvents::SectorCommonwealthControlled},
                 {false, "None", BraskSwitchEvents::SectorNeutral},
                 {false, nullptr, BraskSwitchEvents::SectorNeutral}};
    // The first two rows differ only in the conflict flag: Dominion with an active conflict
    // expects SectorInConflict, and without one SectorDominionControlled.
    for (const auto& c : cases) {
        DataList datas{With<SectorSummaryData>([&](auto& d) {
            // Without a conflict the summary component is still present, but its ConflictSummary
            // is left as constructed.
            if (c.conflict) d.ConflictSummary = With<ConflictSummaryData>([](auto& s) { s.Active = true; });
        })};
        if (c.faction) datas.push_back(With<FactionData>([&](auto& d) { d.Faction = c.faction; }));
        const auto sector = Push("sector", datas);
        EXPECT_EQ(SectorMapActiveNavState::MusicSwitchOf(sector, *Services), c.music) << c.faction;
        Destroy(sector);
    }
}

TEST_F(SectorStatesTest, AFactionsCapitalPlaysItsHomeMusicOnlyWhileThatFactionHoldsIt) {
    // Each capital is tied to a faction by template name, so these strings must match the
    // templates defined below and the ones in the case table.
    Define(FactionConfigProviderService::FACTION_CONFIG_DOMINION,
           {With<FactionConfigurationData>([](auto& d) { d.CapitalSector = "sector_dom"; })});
    Define(FactionConfigProviderService::FACTION_CONFIG_COMMONWEALTH,
           {With<FactionConfigurationData>([](auto& d) { d.CapitalSector = "sector_cmw"; })});
    Services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*Services, Definitions))
        ->Initialize();
    Define("sector_dom", {});
    Define("sector_cmw", {});
    // Holder and template are crossed: Insurgency on sector_cmw expects the Commonwealth home
    // music, while Dominion on that same sector expects only its ordinary controlled music.
    const struct {
        const char* sectorTemplate;
        const char* faction;
        BraskSwitchEvents music;
    } cases[] = {{"sector_dom", "Dominion", BraskSwitchEvents::SectorDominionHome},
                 {"sector_cmw", "Insurgency", BraskSwitchEvents::SectorCommonwealthHome},
                 {"sector_cmw", "Dominion", BraskSwitchEvents::SectorDominionControlled},
                 {"sector_dom", "Insurgency", BraskSwitchEvents::SectorCommonwealthControlled}};
    for (const auto& c : cases) {
        const auto sector =
            Push("sector", {With<FactionData>([&](auto& d) { d.Faction = c.faction; })}, c.sectorTemplate);
        EXPECT_EQ(SectorMapActiveNavState::MusicSwitchOf(sector, *Services), c.music)
            << c.faction << " holding " << c.sectorTemplate;
        Destroy(sector);
    }
}

TEST_F(SectorStatesTest, NodeMenuIsThePveFleetsOnlyOutsideABattle) {
    const auto node = [&](bool battle, int64_t pvePlayers) {
        auto stationed = Make<StationedFleetsAggregateData>();
        // The "None" entry exists even when the count is 0, so the last expectation turns on
        // PlayerCount rather than on a missing entry.
        stationed->StationedFleetsFactionAggregates.Set(
            "None", With<StationedFleetsFactionAggregateData>([&](auto& d) { d.PlayerCount = pvePlayers; }));
        return Push("node", {With<SpaceNodeSummaryData>([&](auto& d) { d.BattleActive = battle; }), stationed});
    };
    EXPECT_EQ(SectorMapActiveSpaceNodeInspectionNavState::MenuTransitionOf(node(false, 1)), "open_pve_fleet_menu");
    // Same single player as above, so only the active battle changes the result.
    EXPECT_EQ(SectorMapActiveSpaceNodeInspectionNavState::MenuTransitionOf(node(true, 1)), "open_poi_inspect_menu");
    EXPECT_EQ(SectorMapActiveSpaceNodeInspectionNavState::MenuTransitionOf(node(false, 0)), "open_poi_inspect_menu");
}

}  // namespace
}  // namespace Brask
