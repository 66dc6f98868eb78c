// The rules that rest on a sector's definition: where mining drops come from, the greatest conflict gain, the
// hyperspace time to another sector, and which leadership event a player sees.

#include "components/definitions/constants.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/space_nodes.h"
#include "components/runtime/space_node_data.h"
#include "processors/fleets/fleet_utility.h"
#include "screens/shared/events/sector_conflict_model.h"
#include "screens/shared/world/space_node_mining_model.h"
#include "screens/world/world_fixture.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {
namespace {

class SectorDefinitionRules : public WorldModels {
protected:
    static Ref<SectorDefinitionData> Sector(String tier, String miningDropsOverride, std::vector<String> pois = {}) {
        auto sector = Make<SectorDefinitionData>();
        sector->SectorTier = std::move(tier);
        sector->MiningDropsOverride = std::move(miningDropsOverride);
        for (auto& poi : pois) {
            auto placement = Make<TemplateSpawnPlacementData>();
            placement->Template = std::move(poi);
            sector->Pois.push_back(placement);
        }
        return sector;
    }
    static String NameOf(const Ref<EntityTemplate>& table) { return table ? table->Name() : String("(none)"); }
};

// A node's own override, when it names a loaded table, comes first; then the sector's; then the sector tier's.
TEST_F(SectorDefinitionRules, MiningDropsComeFromTheNodeThenTheSectorThenTheTier) {
    const auto mining = Make<SpaceNodeMiningModel>(*m_services, "Mining");
    const struct {
        const char* What;
        Ref<SectorDefinitionData> Definition;
        const char* Table;
    } sectors[] = {
        {"the tier's", Sector("sector_tier_1", ""), "mining_drops_tier_1"},
        {"the sector's over the tier's", Sector("sector_tier_2", "mining_drops_tier_1"), "mining_drops_tier_1"},
        {"an unknown override falls back", Sector("sector_tier_1", "no_such_table"), "mining_drops_tier_1"},
        {"a tier without drops", Sector("sector_tier_2", ""), "(none)"},
        {"no tier", Sector("", "no_such_table"), "(none)"},
    };
    for (const auto& each : sectors)
        EXPECT_EQ(NameOf(mining->GetMiningDropTable(each.Definition)), each.Table) << each.What;

    auto nodeTemplate = Make<SpaceNodeTemplateData>();
    nodeTemplate->MiningDropsOverride = "mining_drops_tier_1";
    const auto node = Make<SpaceNodeData>(Make<SpaceNodeDefinitionData>(), nodeTemplate);
    EXPECT_EQ(NameOf(mining->GetMiningDropTable(node)), "mining_drops_tier_1") << "a node needs no sector for its own";
    mining->Dispose();
}

// Only the points that can be occupied count, each with its template's gain; an unknown point adds nothing.
TEST_F(SectorDefinitionRules, TheGreatestConflictGainSumsThePointsThatCanBeOccupied) {
    const struct {
        std::vector<String> Pois;
        float Gain;
    } cases[] = {
        {{}, 0},
        {{"pln_aurelon_prime"}, 10},
        {{"pln_aurelon_prime", "pln_castellan", "no_such_node"}, 20},
        {{"poi_asteroid_ferralloy"}, 0},
    };
    for (const auto& each : cases) {
        EXPECT_FLOAT_EQ(SectorConflictModel::CalculateMaxPointGainPerMinuteFromDataInternal(
                            *Entities()->EntityTemplateProvider(), *Sector("", "", each.Pois)),
                        each.Gain)
            << testing::PrintToString(each.Pois);
    }
}

// The start sector's entry for the destination gives the time at the default speed, scaled to the fleet's and cut
// to whole seconds; no entry gives 0.
TEST_F(SectorDefinitionRules, AHyperspaceTimeIsTheStartSectorsEntryScaledToTheFleetAndCut) {
    const auto aurelon = m_database->FindData<SectorDefinitionData>("sec_aurelon");
    ASSERT_TRUE(aurelon);
    const float defaultSpeed =
        m_services->GetProvider<ISharedConstantsService>()->FleetTravelSettings()->DefaultTravelSpeed;
    const struct {
        const char* Destination;
        float SpeedFactor;
        int64_t Seconds;
    } cases[] = {
        {"sec_velmora", 1, 55}, {"sec_velmora", 2, 27},   {"sec_velmora", 0.5f, 110},
        {"sec_aurelon", 1, 0},  {"no_such_sector", 1, 0}, {"SEC_VELMORA", 1, 0},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(FleetUtility::GetSectorTravelTimeInSeconds(*m_services, aurelon, each.Destination,
                                                             defaultSpeed * each.SpeedFactor),
                  each.Seconds)
            << each.Destination << " at " << each.SpeedFactor;
    }
}

}  // namespace
}  // namespace Brask
