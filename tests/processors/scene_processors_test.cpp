#include <gmock/gmock.h>

#include "boot/content/asset_bundle_instance.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/operations/load_scene_operation.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/sectors.h"
#include "components/runtime/player_data.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/sector_data.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "contracts/boot/i_downloader.h"
#include "engine/render/camera.h"
#include "engine/scene/engine_object.h"
#include "engine/scene/scene_object.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/frame/i_application_manager.h"
#include "network/errors/i_error_handler_service.h"
#include "processors/processor_fixture.h"
#include "processors/scene/culling_processors.h"
#include "processors/scene/pooled_streamed_prefab_processor.h"
#include "processors/scene/streamed_prefab_processor.h"
#include "processors/sectors/galaxy_processors.h"
#include "services/game/world/i_overview_service.h"
#include "world/cameras/game_camera.h"

namespace Brask {

namespace {

/// A request that the test completes.
class ManualHandle final : public IAssetHandle {
public:
    const String& AssetName() const override { return m_name; }
    Ref<Object> Asset() const override { return m_asset; }
    Ref<Object> Placeholder() const override { return m_placeholder; }
    AssetStatus Status() const override { return m_asset ? AssetStatus::Loaded : AssetStatus::Loading; }
    void UpdatePriority(int priority, bool) override { Priority = priority; }
    void AddOnStatusChange(OnAssetStatusChangeDelegate callback) override {
        m_changed.Add(callback);
        callback(this);
    }
    void RemoveOnStatusChange(const OnAssetStatusChangeDelegate& callback) override { m_changed.Remove(callback); }

    void Load() {
        m_asset = Engine::SceneObject::Create("real");
        m_asset->SetTag("real");
        m_changed.Raise(this);
    }

    int Priority = 0;

private:
    String m_name;
    Ref<Engine::SceneObject> m_asset;
    Ref<Engine::SceneObject> m_placeholder = Engine::SceneObject::Create("placeholder");
    Event<const Ref<IAssetHandle>&> m_changed;
};

/// Answers every request with one handle.
class OneAssetBundles final : public IAssetBundleManager {
public:
    Ref<IAssetHandle> RequestAssetOfType(const String&, const ReferenceType&, int) override {
        ++OpenRequests;
        return Handle;
    }
    void ReleaseAssetHandle(const Ref<IAssetHandle>&) override { --OpenRequests; }

    void Initialize(const Ref<IApplicationManager>&, const Ref<IDownloader>&, const String&,
                    const Ref<Brask::AssetManifestInstance>&, const Ref<IErrorHandlerService>&) override {}
    Ref<Brask::AssetManifestInstance> AssetManifestInstance() const override { return {}; }
    std::vector<Ref<IAssetBundleInstance>> DownloadBundlesWithTags(const std::vector<String>&,
                                                                   DownloadPriority) override {
        return {};
    }
    bool IsAssetAccessible(std::string_view) const override { return true; }
    std::vector<String> FindAssets(std::string_view) const override { return {}; }
    AssetHandles LoadAllAssetsFromBundlesWithBundleName(const std::vector<String>&) override { return {}; }
    AssetHandles LoadAllAssetsFromBundlesWithTags(const std::vector<String>&) override { return {}; }
    void LoadAllPlaceholderAssets() override {}
    Ref<LoadSceneOperation> LoadScene(const String&, const LoadSceneParams&, int) override { return {}; }
    void UnloadScene(const String&) override {}
    void UnloadSceneDelayed(const String&) override {}
    bool AreTemporaryResourcesAllocated() const override { return false; }
    void InitiateUnloadUnusedAssets() override {}

    Ref<ManualHandle> Handle = Make<ManualHandle>();
    int OpenRequests = 0;
};

class SceneProcessorsTest : public ProcessorFixture {
protected:
    Ref<RuntimeEntity> PushShown(const String& id) {
        return Push(id, {Make<StreamedPrefabData>(), Make<VisibilityData>()});
    }

    static Ref<Engine::SceneObject> ObjectOf(const Ref<RuntimeEntity>& entity) {
        const auto data = entity->Current<SceneObjectData>();
        return data ? data->SceneObject : nullptr;
    }

    Ref<OneAssetBundles> Bundles = Services->Register<IAssetBundleManager>(Make<OneAssetBundles>());
};

TEST_F(SceneProcessorsTest, ObjectsAreNamedAfterTheirTemplateAndAsteroidsAlsoAfterTheirId) {
    const struct {
        const char* Id;
        const char* Template;
        const char* Name;
    } cases[] = {{"n1", "pln_castellan", "pln_castellan"},
                 {"n2", "poi_asteroid_ferralloy", "poi_asteroid_ferralloy_n2"},
                 {"n3", "poi_asteroid_ferralloy", "poi_asteroid_ferralloy_n3"},
                 {"n4", "poi_FPO_outpost", "poi_FPO_outpost_n4"}};
    for (const char* name : {"pln_castellan", "poi_asteroid_ferralloy", "poi_FPO_outpost"}) Define(name, {});
    for (const auto& each : cases) {
        const auto entity = Push(each.Id, {Make<VisibilityData>()}, each.Template);
        EXPECT_EQ(StreamedPrefabProcessor::SceneObjectNameOf(*entity), String(each.Name));
    }
}

TEST_F(SceneProcessorsTest, PooledObjectsReplacePlaceholdersAndAreLentAgain) {
    Start<StreamedPrefabProcessor>();
    const auto pooled = Start<PooledStreamedPrefabProcessor>();
    const auto first = PushShown("first");
    const auto placeholder = ObjectOf(first);
    EXPECT_EQ(first->Current<PooledAssetData>()->State, PooledAssetState::Placeholder);
    EXPECT_EQ(Bundles->Handle->Priority, 1000);
    EXPECT_TRUE(TAFBrask::IsLoadingInProgressGame());

    Bundles->Handle->Load();
    StepFrames();
    const auto real = ObjectOf(first);
    EXPECT_EQ(real->Tag(), "real");
    EXPECT_FALSE(placeholder);
    EXPECT_FALSE(TAFBrask::IsLoadingInProgressGame());

    Push("first", {Make<CullingData>()});
    EXPECT_FALSE(real->ActiveSelf());
    const auto second = PushShown("second");
    EXPECT_EQ(ObjectOf(second), real);
    EXPECT_EQ(real->GetComponent<EntityComponent>()->Entity, second);
    EXPECT_EQ(pooled->TAFGetTotalVisibleObjects(), 1);

    Store()->RemoveProcessor(pooled);
    StepFrames();
    EXPECT_FALSE(real);
    EXPECT_EQ(Bundles->OpenRequests, 0);
}

TEST_F(SceneProcessorsTest, StreamedEntitiesGiveTheirHandlesBack) {
    StreamedPrefabProcessor::PrefabShouldBePooledFilter() = Pattern("pooled");
    Start<StreamedPrefabProcessor>();
    const auto staying = PushShown("staying"), leaving = PushShown("leaving");
    Remove<VisibilityData>(leaving);
    Bundles->Handle->Load();
    Store()->Update();
    EXPECT_EQ(ObjectOf(staying)->Tag(), "real");
    EXPECT_FALSE(ObjectOf(leaving));
    EXPECT_EQ(Bundles->OpenRequests, 0);
}

TEST_F(SceneProcessorsTest, SectorsAreRatedAgainstTheRichestSeen) {
    const auto galaxy = Make<GalaxySectorProcessor>(*Services);
    galaxy->InitializeWithRootSceneObject(Engine::SceneObject::Create("map"));
    Store()->AddProcessor(galaxy);
    const auto sectorWith = [&](const String& name, float amount) {
        Define(name, {With<SectorDefinitionData>([&](auto& d) {
                   d.SectorResources =
                       With<SectorResourceData>([&](auto& r) { r.ResourceCounts.Add("chromium", amount); });
               })});
        return Push(name, {}, name);
    };
    const auto poor = sectorWith("poor", 60), middling = sectorWith("middling", 150);
    const auto rich = sectorWith("rich", 300);
    EXPECT_EQ(rich->Current<SectorResourceInstanceData>()->ResourceLevel.At("chromium"), SectorResourceLevels::High);
    Destroy(rich);
    EXPECT_EQ(poor->Current<SectorResourceInstanceData>()->ResourceLevel.At("chromium"), SectorResourceLevels::Low);
    EXPECT_EQ(middling->Current<SectorResourceInstanceData>()->ResourceLevel.At("chromium"),
              SectorResourceLevels::Medium);
    const auto barren = sectorWith("barren", 0);
    EXPECT_TRUE(barren->Current<SectorResourceInstanceData>()->ResourceLevel.IsEmpty());
    EXPECT_TRUE(barren->Current<SelectableInstanceData>()->Selectable);
    EXPECT_EQ(barren->Current<SceneObjectParentData>()->Parent, galaxy->GalaxyMapContainer());
    Store()->RemoveProcessor(galaxy);
    EXPECT_FALSE(poor->ContainsData<SectorResourceInstanceData>());
    EXPECT_FALSE(poor->ContainsData<SelectableInstanceData>());
    EXPECT_FALSE(poor->ContainsData<SceneObjectParentData>());
}

/// Frames every sector from one distance.
class FixedOverview final : public IOverviewService {
public:
    bool OverviewActive() const override { return false; }
    void SetOverviewType(OverviewTypes) override {}
    float GetOverviewDistance() const override { return 10'000; }
    void OnUpdate() override {}
};

TEST_F(SceneProcessorsTest, AFleetGroupIsCulledAsItTravelsIntoView) {
    Services->Register<IOverviewService>(Make<FixedOverview>());
    Start<FleetCullingProcessor>();
    const auto group = Push("group", {With<FleetGroupSummaryData>([](auto& d) {
                                d.Destination = With<SectorPositionData>([](auto& at) { at.Position = {0, 500}; });
                                d.ArrivalTime = 10'000;
                                d.Speed = 500;
                            })});
    const auto camera = Engine::SceneObject::Create("camera");
    camera->AddComponent<GameCamera>()->CameraComponent = camera->AddComponent<Engine::Camera>();
    for (int64_t time : {0, 10'000}) {
        AdvanceTo(time);
        StepFrames();
        EXPECT_EQ(group->Current<CullingData>()->IsVisible, time > 0);
    }
}

TEST_F(SceneProcessorsTest, ParkedFleetsShareAPedestalWhileTheirSectorIsLoaded) {
    Start<GalaxyStationedFleetProcessor>();
    const auto parked = With<FleetStationedData>([](auto& d) { d.Sector = RefTo("sector"); });
    const auto first = Push("first", {parked}), second = Push("second", {Make<FleetStationedData>(*parked)});
    const auto shape = Engine::SceneObject::Create("shape");
    shape->SetActive(false);
    const auto container = Engine::SceneObject::Create("poi_container", shape);
    container->GetTransform()->SetLocalScale(Vector3(2));
    const auto sector =
        Push("sector", {Make<SectorSummaryData>(), With<SceneObjectData>([&](auto& d) { d.SceneObject = shape; })});

    Destroy(first);
    StepFrames();
    ASSERT_EQ(container->ChildCount(), 1);
    EXPECT_EQ(container->GetChild(0)->GetTransform()->LocalScale(), Vector3(0.5f));
    Remove<SceneObjectData>(sector);
    StepFrames();
    EXPECT_EQ(container->ChildCount(), 0);
}

// A planet that comes once its sector's shape is there gets its point of interest in the shape, once however many ask,
// and loses it as it leaves; other nodes get none, and a shape without a container for them is refused.
TEST_F(SceneProcessorsTest, APlanetThatComesLaterGetsItsPointInItsSectorsShape) {
    using Type = SpaceNodeTemplateData::NodeTypeEnum;
    Define("planet_tpl", {With<SpaceNodeTemplateData>([](auto& d) { d.NodeType = Type::Planet; })});
    Define("rock_tpl", {With<SpaceNodeTemplateData>([](auto& d) { d.NodeType = Type::Asteroid; })});
    const auto shape = Engine::SceneObject::Create("shape");
    shape->SetActive(false);
    const auto container = Engine::SceneObject::Create("poi_container", shape);
    Push("sector", {With<SceneObjectData>([&](auto& d) { d.SceneObject = shape; })});
    Push("bare", {With<SceneObjectData>([](auto& d) { d.SceneObject = Engine::SceneObject::Create("bare"); })});
    Start<GalaxySpaceNodeProcessor>();
    const auto node = [&](const char* id, const char* sector, const char* nodeTemplate) {
        Define(String(id) + "_def", {});
        return Push(id,
                    {With<SpaceNodeSummaryData>([&](auto& d) { d.Sector = RefTo(sector); }), Make<PositionData>(),
                     With<SpaceNodeDefinitionData>([&](auto& d) { d.SpaceNodeTemplate = nodeTemplate; })},
                    String(id) + "_def");
    };
    const auto points = [&] {
        std::vector<String> names;
        for (const auto& child : container->Children()) {
            if (!child->IsDestroyed()) names.push_back(child->Name());
        }
        return names;
    };
    const auto home = node("home", "sector", "planet_tpl");
    node("rock", "sector", "rock_tpl");
    EXPECT_EQ(points(), std::vector<String>{"poi_home_def"});
    GalaxySpaceNodeProcessor::CreateSpaceNodeObject(home, *Services);
    EXPECT_EQ(points(), std::vector<String>{"poi_home_def"}) << "as the shape starts, too";
    Destroy(home);
    StepFrames();
    EXPECT_TRUE(points().empty());
    EXPECT_THROW(node("stray", "bare", "planet_tpl"), InvalidOperationError);
}

// While a sector's shape is away its fleets wait: the shape's return brings a pedestal back for each place where fleets
// still stand, and none for a fleet that left meanwhile. The pedestals go into the first "poi_container" below the
// shape.
TEST_F(SceneProcessorsTest, TheFleetsOfASectorWhoseShapeIsAwayWaitForIt) {
    Start<GalaxyStationedFleetProcessor>();
    const auto at = [](const char* node, float x) {
        return With<FleetStationedData>([&](auto& d) {
            d.Sector = RefTo("sector");
            d.Node = RefTo(node);
            d.NodePosition = {x, 0};
        });
    };
    const auto shape = Engine::SceneObject::Create("shape");
    shape->SetActive(false);
    const auto container = Engine::SceneObject::Create("poi_container", Engine::SceneObject::Create("art", shape));
    const auto shown = [&] {
        std::vector<float> places;
        for (const auto& pedestal : container->Children()) {
            if (!pedestal->IsDestroyed()) places.push_back(pedestal->GetTransform()->LocalPosition().x);
        }
        return places;
    };
    const auto loaded = [&] { return With<SceneObjectData>([&](auto& d) { d.SceneObject = shape; }); };
    const auto sector = Push("sector", {Make<SectorSummaryData>(), loaded()});
    const auto first = Push("first", {at("a", 1)}), second = Push("second", {at("a", 1)});
    const auto third = Push("third", {at("b", 4)});
    StepFrames();
    EXPECT_THAT(shown(), testing::UnorderedElementsAre(1, 4));

    Remove<SceneObjectData>(sector);
    StepFrames();
    EXPECT_TRUE(shown().empty());
    Push("late", {at("c", 6)});
    Destroy(third);
    StepFrames();
    EXPECT_TRUE(shown().empty());
    Push("sector", {loaded()});
    StepFrames();
    EXPECT_THAT(shown(), testing::UnorderedElementsAre(1, 6));
    Destroy(first);
    StepFrames();
    EXPECT_THAT(shown(), testing::UnorderedElementsAre(1, 6));
    Destroy(second);
    StepFrames();
    EXPECT_THAT(shown(), testing::UnorderedElementsAre(6));
}

}  // namespace

}  // namespace Brask
