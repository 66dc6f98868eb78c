#include <gmock/gmock.h>

#include "automation/helpers/sector_test_helper.h"
#include "components/messages/sectors.h"
#include "foundation/entity/entity_template.h"

namespace Brask::Automation {
namespace {

Ref<RuntimeEntity> Node(const String& templateName, const String& id, Vector2 position = {}) {
    auto node = Make<RuntimeEntity>(EntityId(id));
    node->SetTemplate(Make<EntityTemplate>(templateName));
    node->AddData<PositionData>()->Position = position;
    return node;
}

TEST(SectorTestHelper, NamesSectorsPlanetsAndNodesAsTheGameObjectsCarryThem) {
    const std::vector<std::pair<String, String>> sectors = {{"Velmora", "sec_velmora"},
                                                            {"sec_quillan", "sec_quillan"},
                                                            {"SEC_Karsek", "sec_karsek"},
                                                            {"old_sec_aurelon", "old_sec_aurelon"}};
    for (const auto& [name, complete] : sectors)
        EXPECT_EQ(SectorTestHelper::GetCompleteSectorName(name), complete) << name;

    EXPECT_EQ(SectorTestHelper::GetPlanetShortName("pln_velmora"), "velmora");
    EXPECT_EQ(SectorTestHelper::GetPlanetShortName("velmora"), "velmora");
    EXPECT_EQ(SectorTestHelper::GetPlanetShortName("pln_aurelon_prime"), "aurelon_prime");

    // Asteroids are many of one template, so their objects carry the entity's id too.
    EXPECT_EQ(SectorTestHelper::GetSpaceNodeName(*Node("poi_asteroid_chromium", "sec_velmora_asteroid_0-1")),
              "poi_asteroid_chromium_sec_velmora_asteroid_0-1");
    EXPECT_EQ(SectorTestHelper::GetSpaceNodeName(*Node("pln_velmora", "node-7")), "pln_velmora");
}

TEST(SectorTestHelper, CornerSelectionReplacesTheCandidateOnlyWhenANodeIsBetterOnBothAxes) {
    const auto topLeft = [](const Vector2& n, const Vector2& c) { return n.x < c.x && n.y > c.y; };
    const std::vector<Ref<RuntimeEntity>> nodes = {Node("pln_a", "a", {0, 0}), Node("pln_b", "b", {-5, 0}),
                                                   Node("pln_c", "c", {-3, 4}), Node("pln_d", "d", {-10, 10})};
    EXPECT_EQ(SectorTestHelper::SelectRuntimeEntityByCondition(topLeft, nodes)->TemplateName(), "pln_d");
    // Further left at the same height does not win: the first of a tie stays.
    const std::vector<Ref<RuntimeEntity>> level = {Node("pln_a", "a", {0, 0}), Node("pln_b", "b", {-5, 0})};
    EXPECT_EQ(SectorTestHelper::SelectRuntimeEntityByCondition(topLeft, level)->TemplateName(), "pln_a");
    EXPECT_THROW(SectorTestHelper::SelectRuntimeEntityByCondition(topLeft, {}), InvalidOperationError);
}

}  // namespace
}  // namespace Brask::Automation
