#include "screens/shared/world/space_node_mining_model.h"

#include "components/messages/progress.h"
#include "foundation/entity/framework_data.h"
#include "foundation/time/i_time_provider.h"
#include "screens/world/world_fixture.h"
#include "foundation/binding/ui_data_provider.h"

namespace Brask {
namespace {

struct SteppedClock final : ITimeProvider {
    int64_t NowMillis() const override { return Now; }
    int64_t Now = 0;
};

class MiningModels : public WorldModels {
protected:
    MiningModels() { m_services->Register<ITimeProvider>(m_clock); }

    static Ref<MiningActivityDetailData> Mining() {
        auto mining = Make<MiningActivityDetailData>();
        mining->ResourceType = "ferralloy";
        mining->UpdatedTime = 1000;
        mining->UpdatedAmount = 101;
        mining->EndTime = 3000;
        mining->EndAmount = 0;
        return mining;
    }

    Ref<SteppedClock> m_clock = Make<SteppedClock>();
};

TEST_F(MiningModels, TheAmountLeftRunsDownBetweenTheUpdateAndTheEnd) {
    const auto mining = Mining();
    for (auto [now, left] : {std::pair<int64_t, int64_t>{0, 101}, {1000, 101}, {2000, 50}, {3000, 0}, {9000, 0}}) {
        EXPECT_EQ(SpaceNodeMiningModel::RemainingAmount(*mining, now), left) << now;
    }
    mining->UpdatedAmount = 5;
    mining->EndAmount = 0;
    mining->EndTime = 2000;
    EXPECT_EQ(SpaceNodeMiningModel::RemainingAmount(*mining, 1500), 2);  // 2.5 rounds to even.
}

TEST_F(MiningModels, OnlyASelectedFieldShowsItsResourceAndCountsDownEachFrame) {
    auto summary = NodeIn("sec_aurelon");
    summary->MiningActive = true;
    const auto node = AddEntity("rock", "poi_asteroid_ferralloy", {summary, Mining()});
    const auto asteroid = m_shared->GetEntityModelProxy<AsteroidSpaceNodeModel>("Node", EntityId("rock"));
    const auto mining = Child(*asteroid, "Mining");
    EXPECT_TRUE(Flag(*mining, "MiningExists"));
    EXPECT_EQ(Text(*mining, "ResourceName"), "");

    m_clock->Now = 2000;
    node->AddData<SelectedInstanceData>();
    Entities()->Update();
    EXPECT_EQ(Text(*mining, "ResourceName"), "ferralloy");
    EXPECT_EQ(Text(*mining, "RemainingResourceAmount") + "/" + Text(*mining, "TimeToDeplete"), "50/3000");
    EXPECT_TRUE(Flag(*mining, "HasResource"));

    m_clock->Now = 3000;
    UIDataProviderDispatcher::UpdateEvent().Raise();
    EXPECT_EQ(Text(*mining, "RemainingResourceAmount"), "0");
    EXPECT_FALSE(Flag(*mining, "HasResource"));
}

}  // namespace
}  // namespace Brask
