#include "screens/shared/world/space_node_mining_model.h"

#include "components/definitions/loot.h"
#include "components/messages/progress.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/framework_data.h"
#include "foundation/time/i_time_provider.h"
#include "screens/base/rarity_service.h"
#include "screens/world/world_fixture.h"
#include "support/game/starter_services.h"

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
    // The field's amount follows the rule of every mined amount, which is held to 32 bits.
    mining->UpdatedAmount = int64_t{1} << 40;
    EXPECT_EQ(SpaceNodeMiningModel::RemainingAmount(*mining, 1500), INT32_MAX);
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

// "TimeToDeplete" is when the field is empty. A record that leaves resources in it, as one of a field that nobody mines
// does, ends at its own time and empties nothing: the field then shows no end to count down to.
TEST_F(MiningModels, AFieldHasAnEndOnlyWhileItIsMinedEmpty) {
    auto summary = NodeIn("sec_aurelon");
    summary->MiningActive = true;
    auto idle = Mining();
    idle->EndTime = idle->UpdatedTime;
    idle->EndAmount = idle->UpdatedAmount;
    const auto node = AddEntity("rock", "poi_asteroid_ferralloy", {summary, idle, Make<SelectedInstanceData>()});
    const auto asteroid = m_shared->GetEntityModelProxy<AsteroidSpaceNodeModel>("Node", EntityId("rock"));
    const auto mining = Child(*asteroid, "Mining");
    m_clock->Now = 2000;
    UIDataProviderDispatcher::UpdateEvent().Raise();
    EXPECT_EQ(Text(*mining, "RemainingResourceAmount") + "/" + Text(*mining, "TimeToDeplete"), "101/0");
    EXPECT_TRUE(Flag(*mining, "HasResource") && Flag(*mining, "MiningExists"));

    auto mined = Mining();
    mined->UpdatedTime = 2000;
    mined->EndTime = 4000;
    Entities()->UpdateEntityData(*node, {mined});
    Entities()->Update();
    EXPECT_EQ(Text(*mining, "TimeToDeplete"), "4000") << "a fleet now mines it empty";
}

// Only an asteroid field is mined: a planet with a mining record leaves every key as it was made, and only a model
// that loses its node starts again.
TEST_F(MiningModels, ANodeThatIsNoAsteroidFieldShowsNoMining) {
    auto summary = NodeIn("sec_aurelon");
    summary->MiningActive = true;
    AddEntity("prime", "pln_aurelon_prime", {summary, Mining(), Make<SelectedInstanceData>()});
    const auto mining = Make<SpaceNodeMiningModel>(*m_services, "Mining");
    mining->SetValue(RuntimeEntityRef(EntityId("prime")));
    EXPECT_FALSE(Flag(*mining, "MiningExists"));
    EXPECT_EQ(Text(*mining, "ResourceName") + "/" + Text(*mining, "TimeToDeplete"), "/0");
    UIDataProviderDispatcher::UpdateEvent().Raise();
    EXPECT_EQ(Text(*mining, "RemainingResourceAmount"), "0");
    mining->Dispose();
}

// The drop table of the field's sector tier: each possible find with its chance, the first few apart from the rest,
// and the caches by their share of the weights, each with its finds' chances.
TEST_F(MiningModels, ASelectedFieldListsItsFindsAndItsCaches) {
    AddTexts(*m_services, {{"txt_droptable_chance_label", "{0:0.#}%"}});
    m_services->Register<IRarityService>(Make<RarityService>(*m_services))->Initialize();
    AddEntity("sec_aurelon", "sec_aurelon", {});
    AddEntity("rock", "poi_asteroid_ferralloy", {NodeIn("sec_aurelon"), Mining(), Make<SelectedInstanceData>()});
    const auto asteroid = m_shared->GetEntityModelProxy<AsteroidSpaceNodeModel>("Node", EntityId("rock"));
    const auto drops = Child(*asteroid, "Mining/MiningDrops");
    EXPECT_EQ(Text(*drops, "MiningDropRate") + "/" + Text(*drops, "NumDrops"), "5000/2");
    const auto chances = [&](std::string_view list) {
        std::vector<String> texts;
        for (const auto& item : Child(*drops, list).CastTo<ListModelCollection>()->GetIndexedModels())
            texts.push_back(Text(*item, "Chance"));
        return texts;
    };
    // Three shown, as the constants say; the fourth under "Expanded".
    EXPECT_EQ(CountOf(chances("List")), 3);
    EXPECT_EQ(CountOf(chances("Expanded/List")), 1);
    EXPECT_TRUE(Flag(*Child(*drops, "Expanded"), "Exists"));
    EXPECT_EQ(chances("Packs"), (std::vector<String>{"75%", "25%"}));
    const auto salvage = Child(*drops, "Packs").CastTo<ListModelCollection>()->GetIndexedModels().at(0);
    std::vector<String> finds;
    for (const auto& entry : Child(*salvage, "List").CastTo<ListModelCollection>()->GetIndexedModels())
        finds.push_back(Text(*entry, "Chance"));
    EXPECT_EQ(finds, (std::vector<String>{"60%", "40%"}));
}

// A material among a cache's finds shows its rarity on its row, and the cache takes the rarity and the amount of the
// first find's material.
TEST_F(MiningModels, AMaterialFoundInACacheShowsItsRarityThereAndOnTheCache) {
    AddTexts(*m_services, {{"txt_droptable_chance_label", "{0:0.#}%"}});
    m_services->Register<IRarityService>(Make<RarityService>(*m_services))->Initialize();
    auto material = Make<ItemWithAmountData>();
    material->Item = "material_alloy_rare";
    material->Amount = 2;
    m_database->FindData<LootPackData>("pack_mining_salvage")->Loot.at(0)->LootItem.push_back(material);
    AddEntity("sec_aurelon", "sec_aurelon", {});
    AddEntity("rock", "poi_asteroid_ferralloy", {NodeIn("sec_aurelon"), Mining(), Make<SelectedInstanceData>()});
    const auto asteroid = m_shared->GetEntityModelProxy<AsteroidSpaceNodeModel>("Node", EntityId("rock"));
    const auto salvage =
        Child(*asteroid, "Mining/MiningDrops/Packs").CastTo<ListModelCollection>()->GetIndexedModels().at(0);
    const auto rare = m_services->GetProvider<IRarityService>()->GetRarityModel(
        SpaceNodeMiningModel::MATERIAL_RARITY_SET, "rarity_rare");
    ASSERT_TRUE(rare);
    EXPECT_EQ(salvage->TryGetModel<ProxyModel>("Rarity")->ReferencedModel(), rare);
    EXPECT_EQ(salvage->TryGetModel<PrimitiveModel>("Amount")->AsLong(), 2);
    const auto firstFind = Child(*salvage, "List").CastTo<ListModelCollection>()->GetIndexedModels().at(0);
    const auto items = Child(*firstFind, "Items").CastTo<ListModelCollection>()->GetIndexedModels();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0]->TryGetModel<ProxyModel>("Rarity")) << "credits are no material";
    EXPECT_EQ(items[1]->TryGetModel<ProxyModel>("Rarity")->ReferencedModel(), rare);
}

}  // namespace
}  // namespace Brask
