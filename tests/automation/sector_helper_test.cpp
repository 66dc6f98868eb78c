#include <gmock/gmock.h>

#include "automation/helpers/sector_test_helper.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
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

// Which nodes a suite sends to and mines at: a node is held by the computer when its "None" entry counts a fleet, and
// by an enemy when the opposing side's entry does; an entry that counts none, or another side's, holds nothing.
TEST(SectorTestHelper, ANodeIsHeldByTheComputerOrAnEnemyOnlyWhereItsEntryCountsAFleet) {
    const auto stationed = [](std::initializer_list<std::pair<const char*, int64_t>> counts) {
        auto aggregate = Make<StationedFleetsAggregateData>();
        for (const auto& [faction, count] : counts) {
            auto entry = Make<StationedFleetsFactionAggregateData>();
            entry->PlayerCount = count;
            aggregate->StationedFleetsFactionAggregates.Set(faction, entry);
        }
        return aggregate;
    };
    const struct {
        const char* Case;
        Ref<StationedFleetsAggregateData> Fleets;
        bool Computer;
        bool Enemy;
    } cases[] = {
        {"nothing stationed", nullptr, false, false},
        {"an empty map", stationed({}), false, false},
        {"a computer fleet", stationed({{"None", 1}}), true, true},
        {"the computer's entry counting none", stationed({{"None", 0}}), false, false},
        {"the opposing side", stationed({{"Insurgency", 2}}), false, true},
        {"the player's own side", stationed({{"Dominion", 3}}), false, false},
        {"the opposing side's entry counting none", stationed({{"Insurgency", 0}, {"Dominion", 1}}), false, false},
    };
    for (const auto& each : cases) {
        const auto node = Node("pln_velmora", "node-1");
        if (each.Fleets) node->AddOrOverride(each.Fleets);
        EXPECT_EQ(SectorTestHelper::IsPVEFleetAtSpaceNode(*node), each.Computer) << each.Case;
        EXPECT_EQ(SectorTestHelper::IsEnemyNPCAtSpaceNode(each.Fleets, "Insurgency"), each.Enemy) << each.Case;
    }
}

}  // namespace
}  // namespace Brask::Automation
