#include "world/fleets/space_node_resource_visualizers.h"

#include <gmock/gmock.h>

#include "boot/content/streamed_assets_pool.h"
#include "components/definitions/items.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/scene_data.h"
#include "engine/canvas/world_text.h"
#include "engine/scene/transform.h"
#include "foundation/entity/entity_component.h"
#include "processors/processor_fixture.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "world/fleets/outbound_fleet_groups.h"
#include "world/fleets/star_field.h"
#include "world/fleets/world_bundles.h"

namespace Brask {
namespace {

using Engine::SceneObject;

/// Copies of the bundles' templates; fetches wait while `HoldBack` is set, until `Deliver`.
class TestAssetsPool final : public IStreamedAssetsPool {
public:
    explicit TestAssetsPool(Ref<WorldBundles> bundles) : m_bundles(std::move(bundles)) {}

    void Fetch(const String& asset, FetchCallback callback) override {
        ++Active;
        m_waiting.push_back({asset, std::move(callback)});
        if (!HoldBack) Deliver();
    }
    void Release(const String& asset, const Ref<SceneObject>& instance) override {
        --Active;
        Released.push_back(asset);
        instance->SetActive(false);
    }
    int TAFGetTotalActiveObjects() const override { return Active; }

    void Deliver() {
        for (auto& [asset, callback] : std::exchange(m_waiting, {})) {
            const auto found = m_bundles->Templates.Find(asset);
            callback(Engine::Instantiate(*found, nullptr));
        }
    }

    bool HoldBack = false;
    int Active = 0;
    std::vector<String> Released;

private:
    Ref<WorldBundles> m_bundles;
    std::vector<std::pair<String, FetchCallback>> m_waiting;
};

class SpaceNodeResourceVisualizersTest : public ProcessorFixture {
protected:
    SpaceNodeResourceVisualizersTest() {
        Services->Register<IAssetBundleManager>(Bundles);
        Services->Register<IStreamedAssetsPool>(Pool);
        Define("node_tpl", {With<SpaceNodeTemplateData>([](auto& d) {
                   d.OutgoingHyperspaceRadius = 10;
                   d.MiningResources = With<ItemWithAmountData>([](auto& m) { m.Item = "chromium"; });
               })});
        Define("unit_a", {With<UnitDefinitionData>([](auto& d) {
                   d.Unit = Make<UnitData>();
                   d.Unit->PrefabName = "ship_a";
               })});
        Bundles->Add("ship_a");
        for (const char* name : {"out_dom", "out_cmw"}) {
            const auto group = Bundles->Add(name);
            group->AddComponent<OutboundFleetGroupGameObjectController>()->ShipNode =
                SceneObject::Create("ShipNode", group);
        }
        Bundles->Add("not_a_group");
    }

    Ref<RuntimeEntity> Node(const DataList& extra) {
        DataList datas{With<SpaceNodeDefinitionData>([](auto& d) { d.SpaceNodeTemplate = "node_tpl"; })};
        datas.insert(datas.end(), extra.begin(), extra.end());
        return Push("node", datas);
    }

    static Ref<SpaceNodeSummaryData> Summary(bool mining) {
        return With<SpaceNodeSummaryData>([&](auto& d) { d.MiningActive = mining; });
    }

    static Ref<StationedFleetsAggregateData> Stationed(std::initializer_list<std::pair<const char*, int>> players) {
        return With<StationedFleetsAggregateData>([&](auto& d) {
            for (const auto& [faction, count] : players) {
                auto aggregate = Make<StationedFleetsFactionAggregateData>();
                aggregate->Faction = faction;
                aggregate->PlayerCount = count;
                d.StationedFleetsFactionAggregates.Set(faction, aggregate);
            }
        });
    }

    template <class View>
    Ref<View> Show(const Ref<RuntimeEntity>& node) {
        const auto root = SceneObject::Create("sector");
        const auto object = SceneObject::Create("poi_asteroid", root);
        auto view = SceneObject::Create("Visual", object)->AddComponent<View>();
        EntityComponent::Setup(*object, node, *Services);
        StepFrames();
        return view;
    }

    Ref<WorldBundles> Bundles = Make<WorldBundles>();
    Ref<TestAssetsPool> Pool = Make<TestAssetsPool>(Bundles);
};

TEST_F(SpaceNodeResourceVisualizersTest, MinedResourceShowsItsTemplateOnlyWhileMined) {
    const auto node = Node({Summary(true)});
    const auto view = Show<SpaceNodeMiningVisualizerController>(node);
    EXPECT_EQ(view->Instance(), nullptr) << "no templates yet";

    const auto chromium = SceneObject::Create("res_chromium");
    view->ResourceNames = {"ferralloy", "chromium"};
    view->ResourcePrefabs = {SceneObject::Create("res_ferralloy"), chromium};
    Node({Summary(true)});
    ASSERT_NE(view->Instance(), nullptr);
    EXPECT_EQ(view->CurrentPrefab(), chromium);
    EXPECT_TRUE(view->Instance()->ActiveSelf());
    const auto shown = view->Instance();

    Node({Summary(false)});
    EXPECT_EQ(view->Instance(), nullptr);
    EXPECT_FALSE(shown->ActiveSelf()) << "the copy goes back to the pool, hidden";

    view->ResourceNames = {"ferralloy"};
    view->ResourcePrefabs = {SceneObject::Create("res_ferralloy")};
    Node({Summary(true)});
    EXPECT_EQ(view->Instance(), nullptr) << "a resource not named shows nothing";

    // Once its node is destroyed the view keeps what it shows and no longer hears of a node of that id.
    view->ResourceNames = {"chromium"};
    view->ResourcePrefabs = {chromium};
    Node({Summary(true)});
    ASSERT_NE(view->Instance(), nullptr);
    Destroy(Store()->GetEntity(EntityId("node")));
    EXPECT_NE(view->Instance(), nullptr);
    Node({Summary(false)});
    EXPECT_NE(view->Instance(), nullptr) << "no longer watched";
}

TEST_F(SpaceNodeResourceVisualizersTest, FactionMiningFollowsStationedPlayersAndVisibility) {
    const auto node = Node({Summary(true), Stationed({{"Dominion", 1}})});
    const auto view = Show<SpaceNodeFactionMiningVisController>(node);
    view->DominionMiningPrefab = SceneObject::Create("mine_dom");
    view->CommonwealthMiningPrefab = SceneObject::Create("mine_cmw");
    const struct {
        bool mining;
        std::initializer_list<std::pair<const char*, int>> players;
        bool visible;
        const char* shown;
    } cases[] = {{true, {{"Dominion", 1}}, true, "mine_dom"},
                 {true, {{"Dominion", 2}, {"Insurgency", 1}}, true, "mine_cmw"},
                 {true, {{"Dominion", 0}, {"None", 3}}, true, nullptr},
                 {false, {{"Dominion", 1}}, true, nullptr},
                 {true, {{"Dominion", 1}}, false, nullptr}};
    for (const auto& c : cases) {
        const auto culling = With<CullingData>([&](auto& d) { d.IsVisible = c.visible; });
        Node({Summary(c.mining), Stationed(c.players), culling});
        const auto prefab = view->CurrentPrefab();
        EXPECT_EQ(prefab ? prefab->Name() : String(), c.shown ? String(c.shown) : String()) << c.shown;
    }
}

TEST_F(SpaceNodeResourceVisualizersTest, VisualizerFollowsItsObjectToAnotherNode) {
    const auto first = Node({Summary(true)});
    const auto view = Show<SpaceNodeMiningVisualizerController>(first);
    EXPECT_EQ(view->WatchedId(), EntityId("node"));
    const auto other = Push("other", {Summary(true)});
    const auto otherObject = SceneObject::Create("poi_other", SceneObject::Create("sector"));
    EntityComponent::Setup(*otherObject, other, *Services);
    view->GetSceneObject()->SetParent(otherObject);
    EXPECT_EQ(view->WatchedId(), EntityId("other"));
    view->GetSceneObject()->SetActive(false);
    EXPECT_TRUE(view->WatchedId().IsEmpty());
}

class OutboundFleetsTest : public SpaceNodeResourceVisualizersTest {
protected:
    Ref<SpaceNodeOutboundFleetVisualizerController> ShowDepartures() {
        const auto root = SceneObject::Create("sector");
        const auto object = SceneObject::Create("poi_planet", root);
        const auto view = object->AddComponent<SpaceNodeOutboundFleetVisualizerController>();
        view->OutboundDominionFleetPrefabName = "out_dom";
        view->OutboundCommonwealthFleetPrefabName = "out_cmw";
        view->OutboundFleetContainer = SceneObject::Create("Outbound", object);
        EntityComponent::Setup(*object, Node({}), *Services);
        StepFrames();
        return view;
    }

    static Ref<FleetDepartureSummaryData> Departure(Vector2 direction, float speed) {
        return With<FleetDepartureSummaryData>([&](auto& d) {
            d.FleetCount = 1;
            d.Direction = direction;
            d.Speed = speed;
            d.PrimaryUnitType = "unit_a";
            d.TotalStrength = Make<Generated::DataComponents::FleetStrengthData>();
        });
    }

    void Depart(int64_t end, std::vector<Ref<FleetDepartureSummaryData>> dominion,
                std::vector<Ref<FleetDepartureSummaryData>> commonwealth = {}) {
        FleetDeparturesData departures;
        departures.TimeRangeStart = end - 1000;
        departures.TimeRangeEnd = end;
        departures.DominionDepartures = std::move(dominion);
        departures.CommonwealthDepartures = std::move(commonwealth);
        const auto node = Store()->GetEntity(EntityId("node"));
        node->RemoveData<FleetDeparturesDisplayedSummaryData>();
        node->AddData(Make<FleetDeparturesDisplayedSummaryData>(departures));
        Store()->Update();
    }
};

TEST_F(OutboundFleetsTest, DeparturesOlderThanThirtySecondsOrSeenBeforeAreNotShown) {
    AdvanceTo(100000);
    const auto view = ShowDepartures();
    Depart(70000, {Departure({0, 1}, 5)});
    EXPECT_TRUE(view->ActiveOutboundFleets().empty()) << "exactly 30 s old";
    Depart(70001, {Departure({0, 1}, 5)});
    ASSERT_EQ(view->ActiveOutboundFleets().size(), 1u);
    Depart(70001, {Departure({0, 1}, 5)});
    EXPECT_EQ(view->ActiveOutboundFleets().size(), 1u) << "the same departures launch once";
}

// A group's label shows the departure's strength, rounded half to even, as the player's language writes an integer.
TEST_F(OutboundFleetsTest, AGroupsLabelShowsItsStrengthRoundedHalfToEven) {
    const auto localization =
        Services->Register<ILocalizationService, ILocalizationManager>(Make<BraskLocalizationManager>(*Services));
    for (const char* name : {"out_dom", "out_cmw"}) {
        const auto label = SceneObject::Create("Strength", (*Bundles->Templates.Find(name)));
        (*Bundles->Templates.Find(name))->GetComponent<OutboundFleetGroupGameObjectController>()->StrengthText =
            label->AddComponent<Engine::WorldText>();
    }
    const auto departure = [](double blaster, double torpedo) {
        auto each = Departure({0, 1}, 5);
        each->TotalStrength->DamageStrengths = {{DamageType::Blaster, blaster}, {DamageType::Torpedo, torpedo}};
        return each;
    };
    AdvanceTo(10000);
    const auto view = ShowDepartures();
    Depart(10000, {departure(1000, 234.5)}, {departure(1000, 235.5)});
    ASSERT_EQ(view->ActiveOutboundFleets().size(), 2u);
    EXPECT_EQ(view->ActiveOutboundFleets()[0]->StrengthText->Text(), localization->LocalizeInteger(1236));
    EXPECT_EQ(view->ActiveOutboundFleets()[1]->StrengthText->Text(), localization->LocalizeInteger(1234));
    EXPECT_EQ(localization->LocalizeInteger(1234), "1,234") << "in the language of the tests";
}

TEST_F(OutboundFleetsTest, AGroupFliesOutJumpsAndGoesBackToThePool) {
    AdvanceTo(10000);
    const auto view = ShowDepartures();
    Depart(10000, {Departure({0, 0}, 4)}, {Departure({3, 4}, 5)});
    ASSERT_EQ(view->ActiveOutboundFleets().size(), 2u);
    const auto cmw = view->ActiveOutboundFleets()[0];
    const auto dom = view->ActiveOutboundFleets()[1];
    EXPECT_EQ(cmw->Faction(), "Insurgency");
    EXPECT_EQ(dom->Faction(), "Dominion");
    EXPECT_EQ(dom->TravelDirection(), Vector3(1, 0, 0)) << "no direction flies along +x";
    EXPECT_EQ(cmw->TripDurationMillis(), 2000) << "10 / 5 whole seconds";
    EXPECT_EQ(dom->TripDurationMillis(), 2000) << "10 / 4 = 2.5, cut to 2 s";
    EXPECT_EQ(cmw->GetSceneObject()->Parent(), view->OutboundFleetContainer);

    AdvanceTo(11000);
    StepFrames();
    EXPECT_NEAR(cmw->GetTransform()->LocalPosition().x, 0.6f * 5, 1e-3);
    EXPECT_NEAR(cmw->GetTransform()->LocalPosition().z, 0.8f * 5, 1e-3);
    AdvanceTo(12000);
    StepFrames();
    EXPECT_TRUE(cmw->IsInHyperspace());
    AdvanceTo(13000);
    StepFrames();
    EXPECT_EQ(view->ActiveOutboundFleets().size(), 2u) << "a second in hyperspace is not yet gone";
    AdvanceTo(13001);
    StepFrames();
    EXPECT_TRUE(view->ActiveOutboundFleets().empty());
    EXPECT_THAT(Pool->Released, testing::UnorderedElementsAre("out_cmw", "out_dom"));
    EXPECT_EQ(Pool->Active, 0);
}

// A flight that would last under a whole second has no length to divide by: the group stands at the radius and jumps.
TEST_F(OutboundFleetsTest, AGroupWhoseFlightLastsUnderASecondJumpsAtOnceFromTheRadius) {
    AdvanceTo(10000);
    const auto view = ShowDepartures();
    Depart(10000, {Departure({1, 0}, 20)});
    ASSERT_EQ(view->ActiveOutboundFleets().size(), 1u);
    const auto group = view->ActiveOutboundFleets()[0];
    EXPECT_EQ(group->TripDurationMillis(), 0) << "10 / 20 = 0.5, cut to 0 s";
    StepFrames();
    EXPECT_TRUE(group->IsInHyperspace());
    EXPECT_NEAR(group->GetTransform()->LocalPosition().x, 10, 1e-3);
}

TEST_F(OutboundFleetsTest, CopiesStillOnTheirWayTakeTheNewestListsAndSparesGoBack) {
    AdvanceTo(10000);
    const auto view = ShowDepartures();
    Pool->HoldBack = true;
    Depart(9000, {Departure({1, 0}, 5), Departure({0, 1}, 5)});
    Depart(9500, {Departure({0, 1}, 5)});
    Pool->Deliver();
    ASSERT_EQ(view->ActiveOutboundFleets().size(), 1u) << "three copies came for one entry";
    EXPECT_EQ(Pool->Released, (std::vector<String>{"out_dom", "out_dom"}));

    view->OutboundDominionFleetPrefabName = "not_a_group";
    Pool->HoldBack = false;
    Depart(9800, {Departure({1, 0}, 5)});
    EXPECT_EQ(view->ActiveOutboundFleets().size(), 1u) << "a copy without the group's component goes back";

    Destroy(Store()->GetEntity(EntityId("node")));
    EXPECT_TRUE(view->ActiveOutboundFleets().empty());
    EXPECT_EQ(Pool->Active, 0);
}

TEST(StarFieldTest, StarsStayInTheBallAndFadeNearItsCentre) {
    const auto object = SceneObject::Create("Stars");
    const auto particles = object->AddComponent<Engine::ParticleSystem>();
    particles->EmissionRate = 0;
    particles->MaxParticles = 100;
    const auto stars = object->AddComponent<StarField>();
    stars->starsMax = 50;
    stars->starDistance = 10;
    stars->starClipDistance = 2;
    stars->UpdateStars();
    ASSERT_EQ(stars->Points().size(), 50u);
    EXPECT_EQ(particles->ParticleCount(), 50);

    object->GetTransform()->SetLocalPosition(Vector3(100, 0, 0));
    stars->UpdateStars();
    for (const auto& star : stars->Points()) {
        EXPECT_NEAR(glm::distance(star.Position, Vector3(100, 0, 0)), 10, 1e-3) << "put back on the ball";
    }

    // The first star on the clip sphere keeps its size and full alpha; the second at the centre vanishes.
    const auto points = stars->Points();
    object->GetTransform()->SetLocalPosition(points[0].Position + Vector3(2, 0, 0));
    stars->UpdateStars();
    EXPECT_EQ(stars->Points()[0].Tint.A, 255);
    EXPECT_NEAR(stars->Points()[0].Size, 0.35f, 1e-5);
    object->GetTransform()->SetLocalPosition(stars->Points()[1].Position);
    stars->UpdateStars();
    EXPECT_EQ(stars->Points()[1].Tint.A, 0);
    EXPECT_EQ(stars->Points()[1].Size, 0);
}

}  // namespace
}  // namespace Brask
