#include <gmock/gmock.h>

#include <gmock/gmock.h>

#include "boot/content/asset_bundle_instance.h"
#include "boot/content/asset_instantiator.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/operations/load_scene_operation.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/combat.h"
#include "components/messages/sectors.h"
#include "components/runtime/player_data.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/sector_data.h"
#include "components/runtime/space_node_data.h"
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
#include "foundation/pooling/asset_bundle_manager_events.h"
#include "network/errors/i_error_handler_service.h"
#include "network/view/visibility_service.h"
#include "processors/processor_fixture.h"
#include "processors/scene/culling_processors.h"
#include "processors/scene/pooled_streamed_prefab_processor.h"
#include "processors/scene/streamed_prefab_processor.h"
#include "processors/sectors/galaxy_processors.h"
#include "processors/sectors/sector_processors.h"
#include "services/game/world/i_overview_service.h"
#include "support/game/service_stand_ins.h"
#include "world/cameras/game_camera.h"
#include "world/cameras/touch_camera.h"

namespace Brask {

namespace {

/// A request that the test completes.
class ManualHandle final : public IAssetHandle {
public:
    const String& AssetName() const override { return m_name; }
    Ref<Object> Asset() const override { return m_asset; }
    Ref<Object> Placeholder() const override { return m_placeholder; }
    // The status follows from the asset alone: the handle is loading until Load() has set m_asset
    // and loaded from then on. It has no failed state, so these tests cover no failing load.
    AssetStatus Status() const override { return m_asset ? AssetStatus::Loaded : AssetStatus::Loading; }
    void UpdatePriority(int priority, bool) override { Priority = priority; }
    // The callback is stored and then called at once with the present status. A subscriber that
    // comes after Load() therefore learns of the asset without another raise, and has to cope with
    // being called while it is still registering.
    void AddOnStatusChange(OnAssetStatusChangeDelegate callback) override {
        m_changed.Add(callback);
        callback(this);
    }
    void RemoveOnStatusChange(const OnAssetStatusChangeDelegate& callback) override { m_changed.Remove(callback); }

    void Load() {
        // The asset is set before the event is raised, because subscribers read Status() and
        // Asset() from within the callback's call and must find the loaded state there.
        m_asset = Engine::SceneObject::Create("real");
        // The tag is what the tests recognise a copy of the asset by. The name will not do, since
        // a streamed object is renamed after its template, as the placeholder named "far" shows
        // further down.
        m_asset->SetTag("real");
        m_changed.Raise(this);
    }

    // Holds just the latest priority set. As the handle is shared by all requests, a later update
    // for one template overwrites what was set for another.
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
        // All requests get the same handle whatever asset they name, so this count is the only
        // trace of how many are still to be given back.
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
    // Requests less releases. A test that ends with 0 here has seen as many releases as requests;
    // a positive number would mean a handle was kept, a negative one that a handle was released
    // twice.
    int OpenRequests = 0;
};

class SceneProcessorsTest : public ProcessorFixture {
protected:
    // The entity gets no culling data, and without it counts as in view: its object is made and
    // lent until CullingData that says otherwise is pushed.
    Ref<RuntimeEntity> PushShown(const String& id) {
        return Push(id, {Make<StreamedPrefabData>(), Make<VisibilityData>()});
    }

    // Gives null both for an entity without SceneObjectData and for data without an object. A Ref
    // to an object that has been destroyed tests false as well, which is how the tests observe
    // destruction through a Ref they still hold.
    static Ref<Engine::SceneObject> ObjectOf(const Ref<RuntimeEntity>& entity) {
        const auto data = entity->Current<SceneObjectData>();
        return data ? data->SceneObject : nullptr;
    }

    Ref<OneAssetBundles> Bundles = Services->Register<IAssetBundleManager>(Make<OneAssetBundles>());
    Ref<CountingViews> Views = Services->Register<IViewService>(Make<CountingViews>());
};

TEST_F(SceneProcessorsTest, ObjectsAreNamedAfterTheirTemplateAndAsteroidsAlsoAfterTheirId) {
    // The entities n2 and n3 share a template and still get different names, because the id is
    // appended for the "poi_asteroid" and "poi_FPO" templates here. The "pln_castellan" case shows
    // the bare template name being kept.
    const struct {
        const char* Id;
        const char* Template;
        const char* Name;
    } cases[] = {{"n1", "pln_castellan", "pln_castellan"},
                 {"n2", "poi_asteroid_ferralloy", "poi_asteroid_ferralloy_n2"},
                 {"n3", "poi_asteroid_ferralloy", "poi_asteroid_ferralloy_n3"},
                 {"n4", "poi_FPO_outpost", "poi_FPO_outpost_n4"}};
    // The definitions are empty, since the expected names are made up of nothing but the
    // template's id and the entity's.
    for (const char* name : {"pln_castellan", "poi_asteroid_ferralloy", "poi_FPO_outpost"}) Define(name, {});
    for (const auto& each : cases) {
        const auto entity = Push(each.Id, {Make<VisibilityData>()}, each.Template);
        EXPECT_EQ(StreamedPrefabProcessor::SceneObjectNameOf(*entity), String(each.Name));
    }
}

// Follows one pooled object through its whole life: a placeholder while the asset loads, the real
// object in its place, a return to the pool when its entity is culled, a second loan, and
// destruction with the processor.
TEST_F(SceneProcessorsTest, PooledObjectsReplacePlaceholdersAndAreLentAgain) {
    Start<StreamedPrefabProcessor>();
    const auto pooled = Start<PooledStreamedPrefabProcessor>();
    const auto first = PushShown("first");
    const auto placeholder = ObjectOf(first);
    EXPECT_EQ(first->Current<PooledAssetData>()->State, PooledAssetState::Placeholder);
    EXPECT_EQ(Bundles->Handle->Priority, 1000);
    EXPECT_TRUE(TAFBrask::IsLoadingInProgressGame());

    // The load only raises the handle's event. The frames stepped afterwards give the swap and the
    // placeholder's destruction time to take effect before both are checked.
    Bundles->Handle->Load();
    StepFrames();
    const auto real = ObjectOf(first);
    EXPECT_EQ(real->Tag(), "real");
    EXPECT_FALSE(placeholder);
    EXPECT_FALSE(TAFBrask::IsLoadingInProgressGame());

    // Culling data as it is first made says not visible, so pushing it takes the object from
    // "first" and switches it off. Had it stayed with "first", the pool would have needed a new
    // object for "second" below.
    Push("first", {Make<CullingData>()});
    EXPECT_FALSE(real->ActiveSelf());
    const auto second = PushShown("second");
    EXPECT_EQ(ObjectOf(second), real);
    // A lent object must be bound to its new entity. Otherwise the component on it would still
    // lead to "first", which no longer shows it.
    EXPECT_EQ(real->GetComponent<EntityComponent>()->Entity, second);
    EXPECT_EQ(pooled->TAFGetTotalVisibleObjects(), 1);

    // "second" still holds the object here, so this shows that removing the processor destroys
    // lent objects too and not just the free ones.
    Store()->RemoveProcessor(pooled);
    StepFrames();
    EXPECT_FALSE(real);
    EXPECT_EQ(Bundles->OpenRequests, 0);
}

// A pooled template's request is urgent while an entity in view waits for it, until the last of them leaves view.
// Once it has loaded, the pool keeps what it made: a newcomer gets an object at once, an entity that goes gives its
// object back for the next one, and the pool lets its free objects go when the bundles unload what they cache.
TEST_F(SceneProcessorsTest, APooledTemplateIsUrgentWhileAnEntityWaitsAndItsObjectsOutliveTheirEntities) {
    Start<StreamedPrefabProcessor>();
    const auto pooled = Start<PooledStreamedPrefabProcessor>();
    // Makes new culling data at each call, so that every push hands the store a change of its own
    // and no data is altered behind its back.
    const auto inView = [](bool shown) { return With<CullingData>([&](auto& d) { d.IsVisible = shown; }); };
    const auto first = Push("first", {Make<StreamedPrefabData>(), Make<VisibilityData>(), inView(true)});
    const auto second = Push("second", {Make<StreamedPrefabData>(), Make<VisibilityData>(), inView(true)});
    EXPECT_EQ(Bundles->Handle->Priority, 1000);
    // Both entities wait on the same request, so the priority may fall only when the last one
    // stops waiting. One of two leaving keeps it at 1000; the second one leaving brings it to 0.
    Push("first", {inView(false)});
    EXPECT_EQ(Bundles->Handle->Priority, 1000) << "the second still waits";
    EXPECT_EQ(first->Current<PooledAssetData>()->State, PooledAssetState::Culled);
    EXPECT_FALSE(first->ContainsData<SceneObjectData>()) << "its placeholder went";
    Push("second", {inView(false)});
    EXPECT_EQ(Bundles->Handle->Priority, 0);

    // The asset arrives while neither entity is in view. The request is given back all the same,
    // and the pool can still make objects afterwards, as the next push shows without any further
    // load.
    Bundles->Handle->Load();
    EXPECT_EQ(Bundles->OpenRequests, 0) << "a stub stands in for the handle";
    Push("first", {inView(true)});
    const auto object = ObjectOf(first);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Tag(), "real");
    // The object is checked after a few frames because destruction might otherwise still be
    // pending. It survives its entity, switched off, and goes to "second" when that comes into
    // view.
    Destroy(first);
    StepFrames();
    EXPECT_TRUE(object) << "kept for the next one";
    EXPECT_FALSE(object->ActiveSelf());
    Push("second", {inView(true)});
    EXPECT_EQ(ObjectOf(second), object);
    EXPECT_EQ(pooled->TAFGetTotalVisibleObjects(), 1);

    // The object has to be back in the pool before the event is raised, since the event frees what
    // the pool has lying idle.
    Push("second", {inView(false)});
    AssetBundleManagerEvents::UnloadCachedAssets().Raise();
    StepFrames();
    EXPECT_FALSE(object);
    EXPECT_EQ(pooled->TAFGetTotalVisibleObjects(), 0);
}

TEST_F(SceneProcessorsTest, StreamedEntitiesGiveTheirHandlesBack) {
    // The filter belongs to the class and not to a processor, so it can be set before one starts
    // and holds from the first entity on. The pattern "pooled" matches nothing in this test, which
    // leaves its entities to the streamed processor.
    StreamedPrefabProcessor::PrefabShouldBePooledFilter() = Pattern("pooled");
    Start<StreamedPrefabProcessor>();
    const auto staying = PushShown("staying"), leaving = PushShown("leaving");
    // This entity gives up its visibility while its request is still open, so its handle must come
    // back by that way and not through the load. The other one's handle comes back once its object
    // is made, and the final count of 0 covers both.
    Remove<VisibilityData>(leaving);
    Bundles->Handle->Load();
    // Without the pool, the load alone does not swap the object; an update of the store has to run
    // first.
    Store()->Update();
    EXPECT_EQ(ObjectOf(staying)->Tag(), "real");
    EXPECT_FALSE(ObjectOf(leaving));
    EXPECT_EQ(Bundles->OpenRequests, 0);
}

// Templates asked for while no touch camera looks at the map wait to be rated; once one looks, the nearest entity's
// object is made first. A space node's object stays hidden until culling shows it, and every object hangs where its
// entity asks, under the processor's root otherwise.
TEST_F(SceneProcessorsTest, RequestsWaitForACameraAndTheNearestObjectIsMadeFirst) {
    StreamedPrefabProcessor::PrefabShouldBePooledFilter() = Pattern("pooled");
    const auto streamed = Start<StreamedPrefabProcessor>();
    // Each entity gets a definition under its own id, so that the objects are named "far" and
    // "near" and count as separate templates. The list is taken by value because the helper adds
    // to it.
    const auto placed = [&](const String& id, float x, DataList more = {}) {
        Define(id, {});
        more.push_back(Make<StreamedPrefabData>());
        more.push_back(Make<VisibilityData>());
        more.push_back(With<TransformData>([&](auto& d) { d.Position = Vector3(x, 0, 0); }));
        return Push(id, more, id);
    };
    // The farther entity is pushed first on purpose. If objects were made in order of arrival,
    // "far" would come first among the root's children, and the check on their order below would
    // fail.
    const auto far = placed("far", 5000, {Make<SpaceNodeDefinitionData>()}), near = placed("near", 100);
    EXPECT_EQ(far->Current<StreamedAssetData>()->Priority, 0);
    EXPECT_EQ(ObjectOf(far)->Name(), "far") << "the placeholder stands in";
    const auto root = ObjectOf(far)->Parent();
    // The asset is there from now on, yet no real object is made, because the requests have not
    // been rated without a camera to measure from.
    Bundles->Handle->Load();

    const auto rig = Engine::SceneObject::Create("Rig");
    const auto game = rig->AddComponent<GameCamera>();
    game->CameraComponent = rig->AddComponent<Engine::Camera>();
    StepFrames();
    // A game camera alone gives no position. The value is empty until a touch camera is set on it,
    // and it stays empty even though frames have been stepped.
    EXPECT_FALSE(StreamedPrefabProcessor::GetCameraPosition()) << "a camera that no touch camera steers";
    game->TouchCameraComponent = rig->AddComponent<TouchCamera>();
    StepFrames();
    // An assertion rather than an expectation, since all that follows is measured from this point:
    // "near" is 100 away from the origin and "far" 5000.
    ASSERT_EQ(StreamedPrefabProcessor::GetCameraPosition(), Vector3(0)) << "it looks at the origin";
    EXPECT_TRUE(TAFBrask::IsLoadingInProgressGame());
    // The frames before this have found the camera, but loading still counts as in progress. It
    // takes the store's update to rate the requests and make the objects.
    Store()->Update();
    EXPECT_FALSE(TAFBrask::IsLoadingInProgressGame());
    StepFrames();
    std::vector<Ref<Engine::SceneObject>> made;
    for (int i = 0; i < root->ChildCount(); ++i) {
        // A destroyed child tests false and is left out, so the list holds the living objects in
        // the order in which they were put under the root.
        if (const auto child = root->GetChild(i)) made.push_back(child);
    }
    EXPECT_EQ(made, (std::vector{ObjectOf(near), ObjectOf(far)})) << "the placeholders are gone, the nearer one first";
    EXPECT_EQ(ObjectOf(near)->Tag(), "real");
    // 2^31 - 128 - 10,000 lies 10,128 below 2^31. Floats of this size are 128 apart, so the value
    // moves to the nearest step, 79 * 128 = 10,112 below 2^31, which is 2,147,473,536. A sum in
    // integers would give 2,147,473,520.
    EXPECT_EQ(Bundles->Handle->Priority, 2147473536) << "2^31 - 128 less the square of 100, in single precision";
    EXPECT_FALSE(ObjectOf(far)->ActiveSelf()) << "a space node waits for culling";
    Push("far", {With<CullingData>([](auto& d) { d.IsVisible = true; })});
    EXPECT_TRUE(ObjectOf(far)->ActiveSelf());

    const auto holder = Engine::SceneObject::Create("holder");
    // Parent and position arrive in one push. The object must end at (7, 0, 0) in the holder's
    // space, so the position is to be read as local to the new parent.
    Push("near", {With<SceneObjectParentData>([&](auto& d) { d.Parent = holder; }),
                  With<TransformData>([](auto& d) { d.Position = Vector3(7, 0, 0); })});
    EXPECT_EQ(ObjectOf(near)->Parent(), holder);
    EXPECT_EQ(ObjectOf(near)->GetTransform()->LocalPosition(), Vector3(7, 0, 0));
    Remove<SceneObjectParentData>(near);
    Push("near", {With<TransformData>([](auto& d) { d.Position = Vector3(8, 0, 0); })});
    EXPECT_EQ(ObjectOf(near)->Parent(), root) << "back under the root without a parent of its own";

    // As the galaxy map leaves and comes back with the same processors.
    Store()->RemoveProcessor(streamed);
    StepFrames();
    // The root goes with the processor, and the objects under it go too, so the entity may not
    // keep data that still points at one.
    EXPECT_FALSE(root);
    EXPECT_FALSE(near->ContainsData<SceneObjectData>());
    EXPECT_EQ(Bundles->OpenRequests, 0);
    // A processor that has been removed is initialised again before it is added back; only then
    // does it have a root to hang its objects under.
    streamed->Initialize();
    Store()->AddProcessor(streamed);
    // No second Load() is needed: the handle is still loaded and says so as soon as a callback is
    // added. Two updates are allowed for the request and the making of the object.
    Store()->Update();
    Store()->Update();
    ASSERT_TRUE(ObjectOf(near));
    EXPECT_EQ(ObjectOf(near)->Tag(), "real");
    ASSERT_TRUE(ObjectOf(near)->Parent()) << "under a root of its own again";
    EXPECT_EQ(ObjectOf(near)->Parent()->Name(), StreamedPrefabProcessor::GAME_OBJECT_NAME);
}

TEST_F(SceneProcessorsTest, SectorsAreRatedAgainstTheRichestSeen) {
    // Built by hand because the root object must be handed over before the store gets the
    // processor, whose sectors are hung into the map made from it.
    const auto galaxy = Make<GalaxySectorProcessor>(*Services);
    galaxy->InitializeWithRootSceneObject(Engine::SceneObject::Create("map"));
    Store()->AddProcessor(galaxy);
    const auto sectorWith = [&](const String& name, float amount) {
        // The name serves as the id of both the definition and the entity, so each sector has a
        // resource amount of its own.
        Define(name, {With<SectorDefinitionData>([&](auto& d) {
                   d.SectorResources =
                       With<SectorResourceData>([&](auto& r) { r.ResourceCounts.Add("chromium", amount); });
               })});
        return Push(name, {}, name);
    };
    // Measured against 300 the amounts are 0.2, 0.5 and 1, hence low, medium and high. "poor" was
    // itself the richest when it arrived, so its level has to be worked out again as richer
    // sectors come.
    const auto poor = sectorWith("poor", 60), middling = sectorWith("middling", 150);
    const auto rich = sectorWith("rich", 300);
    EXPECT_EQ(rich->Current<SectorResourceInstanceData>()->ResourceLevel.At("chromium"), SectorResourceLevels::High);
    // The greatest amount seen outlives its sector. If it fell back to 150 here, "middling" would
    // be the richest at a ratio of 1 and could not stay medium.
    Destroy(rich);
    EXPECT_EQ(poor->Current<SectorResourceInstanceData>()->ResourceLevel.At("chromium"), SectorResourceLevels::Low);
    EXPECT_EQ(middling->Current<SectorResourceInstanceData>()->ResourceLevel.At("chromium"),
              SectorResourceLevels::Medium);
    // An amount of 0 gets no level at all rather than a low one, though the definition lists the
    // resource. The sector can still be selected and hangs in the map like the others.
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
    // The limits expected by the culling tests follow from this number: 5000 and 10,000 as bands
    // of an asteroid field, and 9600 for an asteroid node of radius 300.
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
    // The times must run forwards, as the same group is followed. At 0 it is still on its way and
    // out of view; at 10,000, its arrival time, it has reached its destination and is seen, which
    // is what time > 0 stands for.
    for (int64_t time : {0, 10'000}) {
        AdvanceTo(time);
        StepFrames();
        EXPECT_EQ(group->Current<CullingData>()->IsVisible, time > 0);
    }
}

// A node is subscribed once while it is selected and let go with its data when it is not. While the views subscribe
// everything again no selection takes, and at their end the nodes subscribed here are let go with their data kept,
// until they change again. The shown sector keeps its nodes, its planets and, among the planets, its capital.
TEST_F(SceneProcessorsTest, ASelectedNodeIsSubscribedOnceAndTheSectorKeepsItsNodesPlanetsAndCapital) {
    // The capital is found through a chain: the sector's definition names "pln_capital", whose
    // definition names the template "planet", whose type makes the node a planet. A node has to
    // match at each step to become the capital.
    Define("sec_a", {With<SectorDefinitionData>([](auto& d) { d.CapitalSpaceNode = "pln_capital"; })});
    Define("planet", {With<SpaceNodeTemplateData>([](auto& d) { d.NodeType = SpaceNodeData::NodeTypeEnum::Planet; })});
    Define("pln_capital", {With<SpaceNodeDefinitionData>([](auto& d) { d.SpaceNodeTemplate = "planet"; })});
    const auto sector = Push("A", {}, "sec_a");
    Start<SectorSpaceNodeProcessor>(RefTo("A"));
    const auto summary = [](std::string_view sectorId) {
        return With<SpaceNodeSummaryData>([&](auto& d) { d.Sector = RefTo(sectorId); });
    };
    const auto placed = With<PositionData>([](auto& d) { d.Position = {5, 7}; });
    // Has the capital's template but no position. It is listed among the sector's nodes, yet kept
    // out of the planets and so out of the capital's place.
    const auto unplaced = Push("unplaced", {summary("A")}, "pln_capital");
    // Reads the data afresh at each use, so a check sees what the sector holds now even if the
    // processor has put new data in place of the old.
    const auto nodes = [&] { return sector->Current<SectorSpaceNodeData>(); };
    EXPECT_FALSE(nodes()->Capital) << "no planet without its place";
    const auto capital = Push("capital", {summary("A"), placed}, "pln_capital");
    // Belongs to sector B while the processor was started for A. It must stay out of A's lists but
    // can still be selected, and its selection is handled below.
    const auto elsewhere = Push("elsewhere", {summary("B"), placed}, "pln_capital");
    EXPECT_THAT(nodes()->SpaceNodes.ToVector(), testing::ElementsAre(unplaced, capital));
    EXPECT_THAT(nodes()->Planets.ToVector(), testing::ElementsAre(capital));
    EXPECT_EQ(nodes()->Capital, capital);
    EXPECT_TRUE(elsewhere->Current<SelectableInstanceData>()->Selectable);

    Push("elsewhere", {Make<SelectedInstanceData>()});
    // The same selection pushed a second time must not lead to a second request, so the log holds
    // one "node elsewhere" and then the leave.
    Push("elsewhere", {Make<SelectedInstanceData>()});
    Remove<SelectedInstanceData>(elsewhere);
    EXPECT_THAT(Views->TakeAsked(), testing::ElementsAre("node elsewhere", "leave and clear node elsewhere"));

    Views->OnResubscribeStart.Raise();
    Push("capital", {Make<SelectedInstanceData>()});
    Views->OnResubscribeComplete.Raise();
    EXPECT_TRUE(Views->TakeAsked().empty()) << "a selection while the views subscribe again waits";
    // The position has the same values in a new object. The push counts as a change of the node,
    // and that makes the waiting selection take effect, now that the views are done.
    Push("capital", {Make<PositionData>(*placed)});
    // The completion is raised again to let go of the node subscribed since. The entry reads
    // "leave" without "clear", in contrast to the deselected node above, whose data went too.
    Views->OnResubscribeComplete.Raise();
    EXPECT_THAT(Views->TakeAsked(), testing::ElementsAre("node capital", "leave node capital"));

    Destroy(capital);
    EXPECT_THAT(nodes()->SpaceNodes.ToVector(), testing::ElementsAre(unplaced));
    EXPECT_TRUE(nodes()->Planets.IsEmpty());
}

// Sectors are shown while they are held; a node is shown when its sector is seen as the node arrives, and is not
// asked again later. A map position stands in the scene at (x, 0, y), and a node that leaves every subscription view
// loses its combat round's summary.
TEST_F(SceneProcessorsTest, SectorsAndTheNodesOfSeenSectorsAreShownWhereTheirMapPutsThem) {
    const auto visibility = Services->Register<IVisibilityService>(Make<VisibilityService>());
    visibility->AddVisibleSector(EntityId("A"));
    const auto sectors = Start<SectorVisibilityProcessor>();
    const auto nodes = Start<PoiVisibilityProcessor>();
    Start<PositionProcessor>();
    Start<SpaceNodeSubscriptionProcessor>();
    Define("sec_a", {Make<SectorDefinitionData>()});
    const auto sectorA = Push("A", {}, "sec_a");
    EXPECT_TRUE(sectorA->ContainsData<VisibilityData>());
    const auto in = [](const char* sector) {
        return With<SpaceNodeSummaryData>([&](auto& d) { d.Sector = RefTo(sector); });
    };
    const auto seen = Push("seen", {in("A")}), unseen = Push("unseen", {in("B")});
    EXPECT_TRUE(seen->ContainsData<VisibilityData>());
    EXPECT_FALSE(unseen->ContainsData<VisibilityData>());
    visibility->AddVisibleSector(EntityId("B"));
    // The summary is pushed again after B has become visible, to show that neither the sector's
    // change nor an update of a known node repeats the check made on arrival.
    Push("unseen", {in("B")});
    EXPECT_FALSE(unseen->ContainsData<VisibilityData>()) << "until it is offered again";

    Push("seen", {With<PositionData>([](auto& d) { d.Position = {5, 7}; })});
    EXPECT_EQ(seen->Current<TransformData>()->Position, Vector3(5, 0, 7));
    Push("seen", {Make<SubscriptionViewData>(), Make<CombatRoundSummaryData>()});
    // This was the entity's only subscription view, so with it the last reason to keep the combat
    // summary is gone.
    Remove<SubscriptionViewData>(seen);
    EXPECT_FALSE(seen->ContainsData<CombatRoundSummaryData>());

    // The map's processors go as it is left, and what they showed is shown no more.
    Store()->RemoveProcessor(sectors);
    Store()->RemoveProcessor(nodes);
    EXPECT_FALSE(sectorA->ContainsData<VisibilityData>());
    EXPECT_FALSE(seen->ContainsData<VisibilityData>());
}

/// Sees through a world camera, with the overview 10,000 units away.
class CullingTest : public SceneProcessorsTest {
protected:
    // Runs after the members of the base fixture are set up and before the test body, so the
    // overview and the camera are there when a test starts its culling processor.
    CullingTest() {
        Services->Register<IOverviewService>(Make<FixedOverview>());
        const auto camera = Engine::SceneObject::Create("camera");
        camera->AddComponent<GameCamera>()->CameraComponent = camera->AddComponent<Engine::Camera>();
    }

    static const Ref<Engine::VisibilityQuery>& QueryOf(const Ref<RuntimeEntity>& entity) {
        // The entity must have culling data already. The reference leads into that data, so use it
        // at once and do not keep it across a push or removal that replaces it.
        return entity->Current<CullingData>()->CullGroup;
    }
    /// As the query tells of a sphere that is in view or not, and was or not, in that band after the band before.
    static void Seen(const Ref<RuntimeEntity>& entity, bool isVisible, bool wasVisible, int band, int bandBefore) {
        // The bands are indexes into the query's DistanceBands. For limits of 5000, 10,000 and
        // infinity, band 0 reaches to 5000, band 1 to 10,000 and band 2 covers the rest.
        Engine::VisibilityEvent event;
        event.IsVisible = isVisible;
        event.WasVisible = wasVisible;
        event.CurrentDistance = band;
        event.PreviousDistance = bandBefore;
        QueryOf(entity)->StateChanged(event);
    }
};

// An asteroid field counts as seen only once it is in view within half the overview's distance, and is subscribed
// then. Out of view, it is given up after a minute, and only beyond the five that left view last.
TEST_F(CullingTest, AnAsteroidFieldIsSubscribedWhenNearAndGivenUpAMinuteAfterItLeavesBeyondTheFiveLatest) {
    const auto asteroids = Start<AsteroidFieldCullingProcessor>();
    std::vector<Ref<RuntimeEntity>> fields;
    // Seven fields are two more than the five that may linger, which leaves room for one to come
    // back into view and one to be given up.
    for (int i = 0; i < 7; ++i) {
        fields.push_back(Push(fmt::format("f{}", i), {With<AsteroidFieldSummaryData>([](auto& d) {
                                  // Far beyond the camera's reach, so that only the test tells what it sees.
                                  d.BoundingSpheres = {Vector4(1e7f, 1e7f, 1e7f, 50)};
                              })}));
    }
    EXPECT_EQ(QueryOf(fields[0])->DistanceBands,
              (std::vector<float>{5000, 10000, std::numeric_limits<float>::infinity()}));

    Seen(fields[0], true, false, 1, 2);
    EXPECT_FALSE(fields[0]->Current<CullingData>()->IsVisible) << "too far away";
    // The sphere was in view before and still is; only its band changes from 1 to 0. The processor
    // must therefore act on a change of distance too, not just on one of visibility.
    Seen(fields[0], true, true, 0, 1);
    EXPECT_TRUE(fields[0]->Current<CullingData>()->IsVisible);
    for (int i = 1; i < 7; ++i) Seen(fields[i], true, false, 0, 0);
    EXPECT_THAT(Views->TakeAsked(), testing::ElementsAre("field f0", "field f1", "field f2", "field f3", "field f4",
                                                         "field f5", "field f6"));

    // The fields leave one second apart: f0 at second 0, f1 at 1, and so on to f6 at 6. The loop
    // ends at second 7, when f6 is reported in view again.
    for (const auto& field : fields) {
        Seen(field, false, true, 0, 0);
        StepSeconds(1);
    }
    Seen(fields[6], true, false, 0, 0);
    EXPECT_THAT(Views->TakeAsked(), testing::ElementsAre("field f6")) << "back in view before its minute";
    // This reaches second 57. Even f0, the first to leave, has been out of view for less than 60
    // seconds.
    StepSeconds(50);
    Store()->Update();
    EXPECT_TRUE(Views->TakeAsked().empty()) << "not yet a minute";
    // At second 62, f0 has been away for 62 seconds and f1 for 61, so both are past the minute.
    // Only f0 goes, because f1 to f5 are the latest five out of view now that f6 is back; had f6
    // stayed away, f1 would have fallen out of the five as well.
    StepSeconds(5);
    Store()->Update();
    EXPECT_THAT(Views->TakeAsked(), testing::ElementsAre("leave field f0")) << "f1 to f5 are the five latest";

    Store()->RemoveProcessor(asteroids);
    EXPECT_EQ(Views->TakeAsked().size(), 7u) << "every field is given up, subscribed or not";
    EXPECT_FALSE(fields[3]->ContainsData<CullingData>());
}

// A field the server sends without bounding spheres has nothing to cull by: it gets no query and is never subscribed.
TEST_F(CullingTest, AnAsteroidFieldWithoutSpheresIsNotCulled) {
    Start<AsteroidFieldCullingProcessor>();
    const auto bare = Push("bare", {Make<AsteroidFieldSummaryData>()});
    // Time and an update are let pass so that a subscription made late would show up too.
    StepSeconds(1);
    Store()->Update();
    const auto culling = bare->Current<CullingData>();
    // Passes both for an entity without culling data and for one whose data has no query, as
    // either means that nothing is culled.
    EXPECT_FALSE(culling && culling->CullGroup);
    EXPECT_TRUE(Views->TakeAsked().empty());
}

// A space node of the asteroid kind is culled just short of the overview's distance; a planet is seen from anywhere.
TEST_F(CullingTest, AnAsteroidNodeIsCulledJustShortOfTheOverviewAndAPlanetNever) {
    Start<SpaceNodeCullingProcessor>();
    const auto node = [&](const String& id, SpaceNodeTemplateData::NodeTypeEnum type) {
        // The template is named after the node, so two nodes of different kinds do not share one.
        // Both get the same radius, which leaves the kind as the reason for their different bands.
        Define(id + "_template", {With<SpaceNodeTemplateData>([&](auto& d) {
                   d.NodeType = type;
                   d.CullingRadius = 300;
               })});
        return Push(id, {With<SpaceNodeDefinitionData>([&](auto& d) { d.SpaceNodeTemplate = id + "_template"; }),
                         With<PositionData>([](auto& d) { d.Position = {5, 7}; })});
    };
    const auto rock = node("rock", SpaceNodeTemplateData::NodeTypeEnum::Asteroid),
               planet = node("planet", SpaceNodeTemplateData::NodeTypeEnum::Planet);
    // The limit is the overview's 10,000 less the radius of 300 and a further 100, so 9600.
    EXPECT_EQ(QueryOf(rock)->DistanceBands, std::vector<float>{10000 - 300 - 100});
    // No bands means no limit by distance, so the planet depends on the view alone. Its sphere
    // still sits at the node's map position, with the template's radius.
    EXPECT_TRUE(QueryOf(planet)->DistanceBands.empty());
    EXPECT_EQ(QueryOf(planet)->Spheres.at(0).Center, Vector3(5, 0, 7));
    EXPECT_EQ(QueryOf(planet)->Spheres.at(0).Radius, 300);
    Seen(planet, true, false, 0, 0);
    EXPECT_TRUE(planet->Current<CullingData>()->IsVisible);
}

TEST_F(SceneProcessorsTest, ParkedFleetsShareAPedestalWhileTheirSectorIsLoaded) {
    Start<GalaxyStationedFleetProcessor>();
    const auto parked = With<FleetStationedData>([](auto& d) { d.Sector = RefTo("sector"); });
    // The second fleet gets a copy with the same values, so both stand at one place without
    // sharing one data object.
    const auto first = Push("first", {parked}), second = Push("second", {Make<FleetStationedData>(*parked)});
    const auto shape = Engine::SceneObject::Create("shape");
    shape->SetActive(false);
    const auto container = Engine::SceneObject::Create("poi_container", shape);
    // The scale of 2 is there to be undone: a pedestal with a local scale of 0.5 ends up at 2 *
    // 0.5 = 1, its own size, whatever the container's scale.
    container->GetTransform()->SetLocalScale(Vector3(2));
    // The sector comes after its fleets, so the pedestal has to be made for fleets that are
    // waiting already. The shape is inactive, which must not prevent that.
    const auto sector =
        Push("sector", {Make<SectorSummaryData>(), With<SceneObjectData>([&](auto& d) { d.SceneObject = shape; })});

    // One of two fleets leaves and the pedestal stays, because the other still stands there. A
    // count of 1 also shows that the two never got one each.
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
    // Its shape has no "poi_container" below it, which sets up the refusal checked at the end.
    Push("bare", {With<SceneObjectData>([](auto& d) { d.SceneObject = Engine::SceneObject::Create("bare"); })});
    Start<GalaxySpaceNodeProcessor>();
    const auto node = [&](const char* id, const char* sector, const char* nodeTemplate) {
        // A definition per node gives the expected name of the point: "poi_" and the definition's
        // id, so "home" becomes "poi_home_def".
        Define(String(id) + "_def", {});
        return Push(id,
                    {With<SpaceNodeSummaryData>([&](auto& d) { d.Sector = RefTo(sector); }), Make<PositionData>(),
                     With<SpaceNodeDefinitionData>([&](auto& d) { d.SpaceNodeTemplate = nodeTemplate; })},
                    String(id) + "_def");
    };
    const auto points = [&] {
        std::vector<String> names;
        for (const auto& child : container->Children()) {
            // A destroyed child can remain in the list for a while, so it is left out by its flag
            // and not by its absence.
            if (!child->IsDestroyed()) names.push_back(child->Name());
        }
        return names;
    };
    const auto home = node("home", "sector", "planet_tpl");
    node("rock", "sector", "rock_tpl");
    EXPECT_EQ(points(), std::vector<String>{"poi_home_def"});
    // Asks for the same point a second time through the static function. It has to find the
    // existing one, or the list would hold the name twice.
    GalaxySpaceNodeProcessor::CreateSpaceNodeObject(home, *Services);
    EXPECT_EQ(points(), std::vector<String>{"poi_home_def"}) << "as the shape starts, too";
    Destroy(home);
    StepFrames();
    EXPECT_TRUE(points().empty());
    // The error comes out of the push itself, so whoever offers the planet to the store is the one
    // who sees it.
    EXPECT_THROW(node("stray", "bare", "planet_tpl"), InvalidOperationError);
}

// While a sector's shape is away its fleets wait: the shape's return brings a pedestal back for each place where fleets
// still stand, and none for a fleet that left meanwhile. The pedestals go into the first "poi_container" below the
// shape.
TEST_F(SceneProcessorsTest, TheFleetsOfASectorWhoseShapeIsAwayWaitForIt) {
    Start<GalaxyStationedFleetProcessor>();
    // Node and position together describe the place. Fleets given the same pair share a pedestal,
    // and the x coordinate alone is enough to tell the places apart in the checks.
    const auto at = [](const char* node, float x) {
        return With<FleetStationedData>([&](auto& d) {
            d.Sector = RefTo("sector");
            d.Node = RefTo(node);
            d.NodePosition = {x, 0};
        });
    };
    const auto shape = Engine::SceneObject::Create("shape");
    shape->SetActive(false);
    // The container sits two levels down, under "art", so it can be found only by a search through
    // all levels and not among the shape's direct children.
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
    // Three fleets at two places give two pedestals. The order is left open, as it carries no
    // meaning.
    EXPECT_THAT(shown(), testing::UnorderedElementsAre(1, 4));
    for (const auto& pedestal : container->Children()) {
        const auto instantiator = pedestal->GetComponent<AssetInstantiator>();
        ASSERT_TRUE(instantiator);
        EXPECT_EQ(instantiator->PrefabName(), "gal_StationedFleetPedestal_pfb") << "what a pedestal shows";
    }

    // Only the entity's data goes; the shape itself lives on in the test. That is why the
    // container can still be read and has to be emptied by the processor.
    Remove<SceneObjectData>(sector);
    StepFrames();
    EXPECT_TRUE(shown().empty());
    // While the shape is away, one fleet arrives at 6 and the one at 4 leaves. Both changes must
    // be remembered without a scene object to show them on.
    Push("late", {at("c", 6)});
    Destroy(third);
    StepFrames();
    EXPECT_TRUE(shown().empty());
    // The pedestals are rebuilt from the fleets standing now: "first" and "second" at 1 and "late"
    // at 6. A place at 4 would mean that "third" had not been forgotten.
    Push("sector", {loaded()});
    StepFrames();
    EXPECT_THAT(shown(), testing::UnorderedElementsAre(1, 6));
    // The shared place must keep count after the rebuild too: it stays while "second" is there and
    // goes with it.
    Destroy(first);
    StepFrames();
    EXPECT_THAT(shown(), testing::UnorderedElementsAre(1, 6));
    Destroy(second);
    StepFrames();
    EXPECT_THAT(shown(), testing::UnorderedElementsAre(6));
}

}  // namespace

}  // namespace Brask
