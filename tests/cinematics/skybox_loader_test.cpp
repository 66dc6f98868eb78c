#include <gtest/gtest.h>

#include "cinematics/cinematic_loaders.h"
#include "components/definitions/constants.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/space_nodes.h"
#include "components/runtime/space_node_data.h"
#include "definitions/definition_database.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

using Density = SkyboxDensityType;
using Decal = SkyboxDecalType;

/// Skybox assets for two densities (the sparse one has only the first decal), two regions of the galaxy and a sector
/// in each, and one in a region that no definition describes.
class SkyboxLoaderTest : public EngineFixture {
protected:
    SkyboxLoaderTest() {
        const auto settings = Define<ConstantsData>("shared_constants")->CombatCinematicSettings =
            Make<CombatCinematicSettingsData>();
        const auto decals = [](std::initializer_list<std::pair<Decal, const char*>> assets) {
            auto each = Make<SkyboxDecalSettingsData>();
            for (const auto& [decal, asset] : assets) each->DecalSettings.Add(decal, asset);
            return each;
        };
        settings->SkyboxDecalDensity.Add(Density::Sparse, decals({{Decal::Decal1, "sky_sparse_1"}}));
        settings->SkyboxDecalDensity.Add(Density::Dense,
                                         decals({{Decal::Decal1, "sky_dense_1"}, {Decal::Decal2, "sky_dense_2"}}));
        Region("region_core_dense", SectorRegionType::Core, Density::Dense);
        Region("region_core_sparse", SectorRegionType::Core, Density::Sparse);
        Region("region_far", SectorRegionType::Farband, Density::VerySparse);
        for (const auto& [sector, region] : {std::pair{"sec_core", SectorRegionType::Core},
                                             {"sec_far", SectorRegionType::Farband},
                                             {"sec_near", SectorRegionType::Nearband}}) {
            Define<SectorDefinitionData>(sector)->SectorRegionType = region;
        }
        m_services->Register<IDefinitionDatabase>(m_database);
        m_services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_database));
        m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
    }

    template <class T>
    Ref<T> Define(const char* name) {
        const auto entry = Make<EntityTemplate>(name);
        m_database->AddDefinition(name, entry);
        return entry->AddData<T>();
    }
    void Region(const char* name, SectorRegionType region, Density density) {
        const auto data = Define<SectorRegionDefinitionData>(name);
        data->SectorRegionType = region;
        data->SkyboxDensity = density;
    }
    /// A node whose template has skybox settings of that decal, or none.
    static Ref<SpaceNodeData> Node(std::optional<Decal> decal) {
        auto nodeTemplate = Make<SpaceNodeTemplateData>();
        if (decal) {
            nodeTemplate->SkyboxSettings = Make<SpaceNodeSkyboxSettingsData>();
            nodeTemplate->SkyboxSettings->SkyboxDecal = *decal;
        }
        return Make<SpaceNodeData>(Make<SpaceNodeDefinitionData>(), nodeTemplate);
    }

    const Ref<ServiceContext> m_services = Make<ServiceContext>();
    const Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
};

// The sector's region gives the density (its first definition, and Sparse without one or without a sector), the
// node's skybox settings the decal (Decal1 without them); a density or decal that the settings lack gives no asset.
TEST_F(SkyboxLoaderTest, TheAssetIsThatOfTheRegionsDensityAndTheNodesDecal) {
    const struct {
        const char* Sector;
        std::optional<Decal> NodeDecal;
        const char* Asset;
    } cases[] = {
        {"sec_core", Decal::Decal2, "sky_dense_2"},
        {"sec_core", std::nullopt, "sky_dense_1"},
        {"sec_near", Decal::Decal1, "sky_sparse_1"},
        {"no_such_sector", std::nullopt, "sky_sparse_1"},
        {"sec_near", Decal::Decal3, ""},
        {"sec_far", Decal::Decal1, ""},
    };
    for (const auto& each : cases) {
        const auto loader = Make<CinematicSkyboxLoader>(Node(each.NodeDecal), each.Sector, m_services);
        EXPECT_EQ(loader->SkyboxAssetName(), each.Asset)
            << each.Sector << " with " << (each.NodeDecal ? static_cast<int>(*each.NodeDecal) : -1);
    }
    EXPECT_EQ(Make<CinematicSkyboxLoader>(nullptr, "sec_core", m_services)->SkyboxAssetName(), "sky_dense_1")
        << "without the node's data";
}

}  // namespace
}  // namespace Brask
