/*
 * Checks small computed rules on game records: when two sector positions count as equal, how a
 * coalition tree gets its upward links, how a stack of ships divides into healthy, damaged and
 * destroyed, where a space node takes its values from, and what a mining activity has yielded at a
 * given time. Each test builds its own records and calls the rule directly, so the tests share no
 * state and need no order. Where several classes offer the same count, one table of cases is put
 * through all of them and the answers are compared.
 */
#include "components/definitions/shared.h"
#include "components/instances/mining_extensions.h"
#include "components/instances/skill_extensions.h"
#include "components/instances/unit_stack_extensions.h"
#include "components/messages/coalitions.h"
#include "components/messages/fleets.h"
#include "components/runtime/activity_view_unit_data.h"
#include "components/runtime/space_node_data.h"

namespace Brask {
namespace {

// The node has a default so that a test can vary it alone and show whether it matters to equality.
Ref<SectorPositionData> Position(const char* sector, float x, float y, const char* node = "node") {
    auto position = Make<SectorPositionData>();
    position->Sector = RuntimeEntityRef(EntityId(sector));
    position->Position = {x, y};
    position->Node = RuntimeEntityRef(EntityId(node));
    return position;
}

TEST(SectorPositionDataTest, NearbyPositionsOfOneSectorAreEqualAndHashAlike) {
    const auto origin = Position("a", 0, 0);
    // The first is off by 0.0009 on each axis, the second only by its node, and neither breaks
    // equality. Nearness chains from one point to the next, so a hash that must agree for near
    // positions cannot depend on the coordinates.
    for (const auto& near : {Position("a", 0.0009f, -0.0009f), Position("a", 0, 0, "other node")}) {
        EXPECT_TRUE(origin->Equals(*near));
        EXPECT_EQ(origin->GetHashCode(), near->GetHashCode());
    }
    // The tolerance is exclusive: 0.001 on a single axis is already far, in either direction, and
    // another sector is far even at the same coordinates.
    for (const auto& far : {Position("a", 0.001f, 0), Position("a", 0, -0.001f), Position("b", 0, 0)}) {
        EXPECT_FALSE(SectorPositionData::AreEqual(origin, far));
    }
    EXPECT_FALSE(origin->Equals(*Make<PositionKeyData>()));
    // The static form also takes nulls: one null is unequal to a position, two nulls are equal.
    EXPECT_FALSE(SectorPositionData::AreEqual(origin, nullptr));
    EXPECT_TRUE(SectorPositionData::AreEqual(nullptr, nullptr));
    // A sector is flat: its second coordinate becomes z, and the height is zero.
    EXPECT_EQ(Position("a", 3, 7)->ToVector3(), Vector3(3, 0, 7));
}

TEST(CoalitionTreeNodeDataTest, LinkingSetsEveryPatronAndRefusesACycle) {
    const auto root = Make<CoalitionTreeNodeData>(), middle = Make<CoalitionTreeNodeData>(),
               leaf = Make<CoalitionTreeNodeData>();
    root->Vassals = {middle};
    middle->Vassals = {leaf};
    // One call on the root reaches the leaf two levels down. Patron is a weak reference, since
    // Vassals already holds the nodes from above and a strong link back would keep both alive.
    root->LinkPatrons();
    EXPECT_FALSE(root->Patron);
    EXPECT_EQ(middle->Patron.Lock(), root);
    EXPECT_EQ(leaf->Patron.Lock(), middle);

    // Closes the ring root, middle, leaf, root, which a walk down the vassals would otherwise
    // follow without end.
    leaf->Vassals = {root};
    EXPECT_THROW(root->LinkPatrons(), FormatError);
    // Though the leaf now lists it as a vassal, the root has not been given a patron by the
    // refused call.
    EXPECT_FALSE(root->Patron);
    // Opens the ring again, since nodes that hold one another by Ref would not be freed.
    leaf->Vassals.clear();
}

TEST(UnitStackExtensionsTest, ShipsAreSplitByTheShareOfHullLost) {
    struct Case {
        int Original, Active;
        double Max, Current;
        std::array<int64_t, 3> Counts;  // Healthy, damaged, destroyed.
    };
    // In each row healthy and damaged add up to the active ships, and destroyed is the original
    // count less the active. Hull is shared over the original count: with 1000 for 10 ships, 5
    // active ones with 500 are whole, while 8 with 500 lack 300 of their 800 and show 6 damaged.
    // From 668 to 667 a single point of hull tips one more ship into damaged. A maximum of 0
    // cannot be divided by and leaves all 7 active ships healthy.
    const Case cases[] = {
        {10, 10, 1000, 1000, {10, 0, 0}}, {10, 5, 1000, 500, {5, 0, 5}},  {10, 10, 1000, 750, {6, 4, 0}},
        {10, 10, 1000, 668, {4, 6, 0}},   {10, 10, 1000, 667, {3, 7, 0}}, {10, 8, 1000, 500, {2, 6, 2}},
        {10, 10, 1000, 250, {0, 10, 0}},  {10, 4, 1000, 250, {1, 3, 6}},  {10, 7, 0, 0, {7, 0, 3}},
        {0, 0, 1000, 500, {0, 0, 0}},
    };
    for (const Case& row : cases) {
        UnitStackData stack;
        UnitStatusData status;
        stack.OriginalCount = status.TotalOriginalCount = row.Original;
        stack.ActiveCount = status.TotalActiveCount = row.Active;
        stack.MaxHealth = status.TotalMaxHealth = row.Max;
        stack.CurrentHealth = status.TotalCurrentHealth = row.Current;

        std::array<int64_t, 3> ofStack{}, ofStatus{};
        UnitStackDataExtension::ComputeVisualCounts(stack, ofStack[0], ofStack[1], ofStack[2]);
        // Counts from the clone, so that a total lost in cloning shows up as a wrong count.
        const auto clone = UnitStatusDataExtension::Clone(status);
        UnitStatusDataExtension::ComputeVisualCounts(*clone, ofStatus[0], ofStatus[1], ofStatus[2]);
        EXPECT_EQ(ofStack, row.Counts) << row.Active << " ships with " << row.Current;
        EXPECT_EQ(ofStatus, ofStack);
        std::array<int64_t, 3> ofActivityView{};
        // Built from the stack, the view has to carry over all four numbers to reach the same
        // counts.
        ActivityViewUnitData(stack).ComputeVisualCounts(ofActivityView[0], ofActivityView[1], ofActivityView[2]);
        EXPECT_EQ(ofActivityView, ofStack) << "as the activity view counts them";
    }
}

TEST(ActivityViewUnitDataTest, MergingAddsEveryCountAndNothingChangesNothing) {
    // The numbers are active, original, current health and maximum health, so the merge gives 4 +
    // 2 and 5 + 3 ships with 300 + 100 of 500 + 300 hull. A null is accepted and adds nothing.
    ActivityViewUnitData frigates("frigate", 4, 5, 300, 500);
    frigates.Merge(Make<ActivityViewUnitData>("frigate", 2, 3, 100, 300));
    frigates.Merge(nullptr);
    EXPECT_EQ(std::tuple(frigates.ActiveCount, frigates.OriginalCount, frigates.CurrentHealth, frigates.MaxHealth),
              std::tuple(int64_t(6), int64_t(8), 400.0, 800.0));
}

// A node's own radius holds unless it is nothing or beyond the largest; its own activity scene unless it names none.
TEST(SpaceNodeDataTest, TheDefinitionComesFirstUnlessItsValueIsMissingOrOutOfRange) {
    auto nodeTemplate = Make<SpaceNodeTemplateData>();
    nodeTemplate->HyperspaceRadius = nodeTemplate->OutgoingHyperspaceRadius = 900;
    nodeTemplate->ActivityViewPrefabName = "av_planet";
    // Pairs of the definition's radius and the one in force. Zero counts as missing, and 10000 is
    // the largest that holds: 10001 falls back to the template's 900.
    for (const auto& [own, used] :
         std::vector<std::pair<float, float>>{{0, 900}, {10001, 900}, {10000, 10000}, {40, 40}}) {
        auto definition = Make<SpaceNodeDefinitionData>();
        definition->HyperspaceRadius = definition->OutgoingHyperspaceRadius = own;
        const SpaceNodeData node(definition, nodeTemplate);
        EXPECT_EQ(node.HyperspaceRadius(), used) << own;
        EXPECT_EQ(node.OutgoingHyperspaceRadius(), used) << own;
        EXPECT_EQ(node.ActivityViewPrefabName(), "av_planet");
    }
    auto definition = Make<SpaceNodeDefinitionData>();
    definition->ActivityViewPrefabName = "av_moon";
    EXPECT_EQ(SpaceNodeData(definition, nodeTemplate).ActivityViewPrefabName(), "av_moon");
    EXPECT_EQ(SpaceNodeData(definition, nullptr).NodeType(), SpaceNodeData::NodeTypeEnum::None)
        << "a node without its template is of no type";

    // Its own sounds, or else its template's.
    nodeTemplate->SoundEvents = Make<SoundEventsData>();
    EXPECT_EQ(SpaceNodeData(definition, nodeTemplate).SoundEvents(), nodeTemplate->SoundEvents);
    definition->SoundEvents = Make<SoundEventsData>();
    EXPECT_EQ(SpaceNodeData(definition, nodeTemplate).SoundEvents(), definition->SoundEvents);
}

TEST(MiningExtensionsTest, TheAmountMovesLinearlyAndRoundsHalvesToEven) {
    struct Case {
        int64_t From, EndTime, To, Time, Amount;
    };
    // All rows start at time 1000. Halfway from 0 to 5 is 2.5 and gives 2, halfway from 10 to 13
    // is 11.5 and gives 12, and a fifth of the way down from 13 to 3 is 11. A time before the
    // start gives the first amount. With start and end both at 1000 there is no span to divide by,
    // so the amount jumps from 1 to 9 at that moment. Half of 2^40 exceeds 32 bits and is held at
    // INT32_MAX.
    const Case cases[] = {
        {0, 3000, 5, 0, 0},      {0, 3000, 5, 2000, 2}, {0, 3000, 5, 3000, 5}, {10, 2000, 13, 1500, 12},
        {13, 2000, 3, 1200, 11}, {1, 1000, 9, 999, 1},  {1, 1000, 9, 1000, 9}, {0, 3000, 1LL << 40, 2000, INT32_MAX},
    };
    for (const Case& row : cases) {
        MiningActivityDetailData mining;
        mining.UpdatedTime = 1000;
        mining.UpdatedAmount = row.From;
        mining.EndTime = row.EndTime;
        mining.EndAmount = row.To;
        EXPECT_EQ(MiningActivityDetailDataExtension::ComputeAmountAtTime(mining, row.Time), row.Amount);
    }
}

TEST(SkillExtensionsTest, ANodeWithoutAnEntryIsAtLevelZero) {
    SkillTreeInstanceData tree;
    tree.Nodes = {{"hulls", 3}};
    EXPECT_EQ(SkillTreeInstanceDataExtension::GetNodeLevel(tree, "hulls"), 3);
    // An unknown name answers 0 instead of throwing, so callers need not ask first whether the
    // node has an entry.
    EXPECT_EQ(SkillTreeInstanceDataExtension::GetNodeLevel(tree, "drives"), 0);
}

}  // namespace
}  // namespace Brask
