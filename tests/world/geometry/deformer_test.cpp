/*
 * Runs mesh deformers both through a mesh component, which gathers them from its ancestors and
 * hears of their changes, and directly on hand-made vertex data. A recording mesh writes each
 * notification into a journal that the tests empty between steps, so every expectation covers only
 * what happened since the last look. Changes to settings, to the list or to a transform are
 * noticed when a frame is stepped, whereas enabling, disabling and destroying are reported at
 * once. Direct calls pass entries of a position and mesh data, and the deformer changes the
 * vertices in place.
 */
#include <functional>

#include <gmock/gmock.h>

#include "engine/math/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"
#include "support/vector_matchers.h"
#include "world/geometry/mesh_deformers.h"

namespace Brask {
namespace {

using Engine::SceneObject;
using testing::ElementsAre;

/// A mesh that writes down what its base tells it.
class RecordingMesh final : public DeformableMesh {
public:
    std::vector<String> Journal;

private:
    // Called once for each place the deformer has in the list, so the journal shows duplicates as
    // repeated entries.
    void OnDeformerChanged(DeformerChangeType changeType, IMeshDeformer& /*deformer*/) override {
        Journal.push_back(EnumName(changeType));
    }
    void OnDeformerListChanged() override { Journal.push_back("list"); }
    void OnTransformed() override { Journal.push_back("moved"); }
};

/// Fails whenever it is asked to deform.
class FailingDeformer final : public MeshDeformer {
public:
    void Deform(std::span<DeformerData> data) override {
        // The vertices are emptied before the throw, so a mesh that showed half-finished data
        // would be caught with no vertices at all.
        for (auto& entry : data) entry.MeshData->Verts().clear();
        throw Error("no room");
    }
};

// Only vertices and triangles are filled. Normals, colours and UVs stay empty, which several tests
// rely on.
Ref<DeformableMeshData> MeshOf(std::vector<Vector3> verts, std::vector<uint32_t> tris = {}) {
    auto data = Make<DeformableMeshData>();
    data->Verts() = std::move(verts);
    data->Tris() = std::move(tris);
    return data;
}

class DeformerTest : public EngineFixture {
protected:
    /// Takes the journal and empties it.
    static std::vector<String> Take(RecordingMesh& mesh) { return std::exchange(mesh.Journal, {}); }
};

TEST_F(DeformerTest, TheStackRunsFromTheRootDownToTheMeshsOwnList) {
    const auto root = SceneObject::Create("root");
    const auto onRoot = root->AddComponent<TransformVertsDeformer>();
    // Neither this object nor the one holding the mesh's own deformer is an ancestor of the mesh,
    // so both can get into the stack only by being listed.
    const auto elsewhere = SceneObject::Create("elsewhere")->AddComponent<SmoothDeformer>();
    root->AddComponent<DeformerStack>()->Deformers = {elsewhere, onRoot, nullptr};
    const auto middle = SceneObject::Create("middle", root);
    const auto onMiddle = middle->AddComponent<RandomDeformer>();
    onMiddle->SetEnabled(false);
    const auto leaf = SceneObject::Create("leaf", middle);
    const auto mesh = leaf->AddComponent<RecordingMesh>();
    const auto own = SceneObject::Create("own")->AddComponent<TransformVertsDeformer>();
    mesh->Deformers = {own};

    const auto stack = mesh->GatherDeformers();
    // Three entries come from the root's stack, then one from the root itself, one from the middle
    // object and one from the mesh's own list. The root's stack comes first although it was added
    // after the deformer beside it. The size is asserted because the lines below index into the
    // result.
    ASSERT_EQ(stack.size(), 6u);
    EXPECT_EQ(stack[0], elsewhere);
    EXPECT_EQ(stack[1], onRoot);
    // An empty entry keeps its place, so whoever walks the gathered list has to test for null.
    EXPECT_FALSE(stack[2]);
    EXPECT_EQ(stack[3], onRoot) << "a deformer both in the root's stack and on the root is listed twice";
    EXPECT_EQ(stack[4], onMiddle) << "disabled deformers are listed too";
    EXPECT_EQ(stack[5], own);

    StepFrames();
    EXPECT_THAT(Take(*mesh), ElementsAre("list"));
    // The deformer listed twice reaches the mesh twice.
    onRoot->UpdateDeformed(DeformerChangeType::PropertiesChanged);
    EXPECT_THAT(Take(*mesh), ElementsAre("PropertiesChanged", "PropertiesChanged"));

    // Reordering the same deformers is a change of the stack.
    root->GetComponent<DeformerStack>()->Deformers = {onRoot, elsewhere, nullptr};
    StepFrames();
    EXPECT_THAT(Take(*mesh), ElementsAre("list"));
    // A second frame with the same order reports nothing, so the new list was remembered.
    StepFrames();
    EXPECT_THAT(Take(*mesh), ElementsAre());
}

TEST_F(DeformerTest, MovingAnAncestorIsOneTransformedCallAndADestroyedDeformerLeavesTheStack) {
    const auto root = SceneObject::Create("root");
    const auto deformer = root->AddComponent<TransformVertsDeformer>();
    const auto mesh = SceneObject::Create("mesh", root)->AddComponent<RecordingMesh>();
    StepFrames();
    EXPECT_THAT(Take(*mesh), ElementsAre("list"));

    // Only the root is turned; the mesh below it is never touched. Three frames follow to show
    // that the one turn is reported once and not again on each frame.
    root->GetTransform()->SetEulerAngles({0, 30, 0});
    StepFrames(3);
    EXPECT_THAT(Take(*mesh), ElementsAre("moved"));

    deformer->SetEnabled(false);
    deformer->SetEnabled(true);
    EXPECT_THAT(Take(*mesh), ElementsAre("Disabled", "Enabled"));
    // Destroying an enabled deformer disables it first, so two notifications arrive before any
    // frame runs. The list itself is found to be shorter only on the next frame.
    Engine::DestroyNow(deformer);
    EXPECT_THAT(Take(*mesh), ElementsAre("Disabled", "Destroyed"));
    StepFrames();
    EXPECT_THAT(Take(*mesh), ElementsAre("list"));
    EXPECT_TRUE(mesh->AllDeformers().empty());
}

TEST_F(DeformerTest, AStaticMeshIsDeformedFromItsAuthoredGeometryEachTime) {
    const auto object = SceneObject::Create("rock");
    object->GetTransform()->SetPosition({5, 0, 0});
    auto authored = Make<Engine::Mesh>();
    authored->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    authored->SetTriangles({0, 1, 2});
    const auto renderer = object->AddComponent<Engine::MeshRenderer>();
    // The renderer needs its mesh before the deformable component is added, since that component
    // takes the authored geometry from it and puts a mesh of its own in its place.
    renderer->SetMesh(authored);
    const auto lift = object->AddComponent<TransformVertsDeformer>();
    lift->Transformation = {0, 1, 0};
    const auto mesh = object->AddComponent<DeformableStaticMesh>();
    EXPECT_NE(renderer->GetMesh(), authored);

    StepFrames(2);
    lift->Transformation = {0, 2, 0};
    StepFrames(2);
    // Starting again from the authored vertices gives a height of 2; building on the previous
    // result would give 1 + 2 = 3. The vertices also stay local, without the object's x of 5.
    EXPECT_THAT(renderer->GetMesh()->Vertices(), ElementsAre(IsAt(0, 2, 0), IsAt(1, 2, 0), IsAt(0, 2, 1)));
    EXPECT_THAT(authored->Vertices()[0], IsAt(0, 0, 0));
    object->GetTransform()->SetPosition({6, 0, 0});
    StepFrames();
    EXPECT_THAT(renderer->GetMesh()->Vertices()[1], IsAt(1, 2, 0));

    // A deformer that fails stops the generation: its caller hears of it and the mesh keeps what it showed.
    mesh->Deformers = {object->AddComponent<FailingDeformer>()};
    StepFrames();  // The stack takes it up, and the frame's generation fails.
    // The failure inside the frame did not escape from the frame step, but a direct call passes it
    // on to the caller.
    EXPECT_THROW(mesh->Generate(), Error);
    EXPECT_THAT(renderer->GetMesh()->Vertices(), ElementsAre(IsAt(0, 2, 0), IsAt(1, 2, 0), IsAt(0, 2, 1)));
}

TEST_F(DeformerTest, MeshDataCopiesMergesAndMoves) {
    auto first = MeshOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3});
    first->UVs(0) = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    first->Colors() = std::vector<Engine::Color32>(4, Engine::Color32(255, 0, 0));
    auto second = MeshOf({{5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, {0, 1, 2});

    // The second mesh's indices are moved up by the 4 vertices before it, so its triangle 0, 1, 2
    // becomes 4, 5, 6.
    const auto merged = DeformableMeshData::Merge(std::vector<Ref<IDeformableMeshData>>{first, second});
    EXPECT_EQ(merged->Verts().size(), 7u);
    EXPECT_THAT(merged->Tris(), ElementsAre(0, 1, 2, 0, 2, 3, 4, 5, 6));
    // The second mesh has no UVs, yet the merged channel still holds one for each vertex. Colours
    // are treated differently: they are dropped when one of the meshes lacks them.
    EXPECT_EQ(merged->UVs(0).size(), 7u);
    EXPECT_TRUE(merged->Colors().empty());

    DeformableMeshData copy(*first);
    DeformableMeshData::Transform(copy, {0, 3, 0});
    EXPECT_THAT(copy.Verts()[2], IsAt(1, 3, 1));
    EXPECT_THAT(first->Verts()[2], IsAt(1, 0, 1));
    EXPECT_EQ(copy.Colors().size(), 4u);
    EXPECT_TRUE(copy.Normals().empty());
    // The argument is added to the vertices, so x from 0 to 1 becomes 10 to 11.
    const auto bounds = copy.CalculateBounds({10, 0, 0});
    EXPECT_THAT(bounds.Min(), IsAt(10, 3, 0));
    EXPECT_THAT(bounds.Max(), IsAt(11, 3, 1));

    first->UVs(3) = {{0, 3}, {1, 3}, {1, 3}, {0, 3}};
    const auto mesh = first->ToMesh();
    EXPECT_EQ(mesh->VertexCount(), 4);
    // The source has no normals; they are made during the conversion.
    EXPECT_EQ(mesh->Normals().size(), 4u);
    EXPECT_EQ(mesh->Uvs(3), first->UVs(3));
    EXPECT_EQ(DeformableMeshData(*mesh).Colors(), first->Colors());
    // UV channels run from 0 to 3.
    EXPECT_THROW(first->UVs(4), OutOfRangeError);
}

TEST_F(DeformerTest, AWeldSnapsEachVertexToTheNearestOfTheNextMeshWithinTheThreshold) {
    const auto weld = SceneObject::Create("weld")->AddComponent<DistanceWeldDefromer>();
    struct Case {
        float Gap;
        float ExpectedX;
    };
    // The default threshold lies between the two gaps. At 0.05 the target is at 9 + 1.05 = 10.05
    // in the world, so the vertex moves to local 0.05; at 0.2 it is out of reach and stays at 10.
    for (const Case& each : {Case{0.05f, 10.05f}, Case{0.2f, 10}}) {
        // The first mesh sits at x = 10 in the world, the second at 9: their vertices lie `Gap` apart.
        auto near = MeshOf({{0, 0, 0}, {0, 0, 5}});
        // The middle vertex is a decoy three gaps away, there to show that the nearest one wins.
        // Comparing local coordinates would put the meshes a whole unit further apart, so the
        // entry positions have to be counted in.
        auto target = MeshOf({{1 + each.Gap, 0, 0}, {1 + 3 * each.Gap, 0, 0}, {1 + each.Gap, 0, 5}});
        std::vector<DeformerData> data{{{10, 0, 0}, near}, {{9, 0, 0}, target}};
        weld->Deform(data);
        EXPECT_THAT(near->Verts(), ElementsAre(IsAt(each.ExpectedX - 10, 0, 0), IsAt(each.ExpectedX - 10, 0, 5)))
            << each.Gap;
        EXPECT_THAT(target->Verts()[0], IsAt(1 + each.Gap, 0, 0)) << "the last mesh is never changed";
    }
    auto alone = MeshOf({{0, 0, 0}});
    std::vector<DeformerData> single{{{0, 0, 0}, alone}};
    // Even a huge threshold does nothing here, because a single mesh has no next one to snap to.
    weld->Threshold = 100;
    weld->Deform(single);
    EXPECT_THAT(alone->Verts()[0], IsAt(0, 0, 0));
}

TEST_F(DeformerTest, RandomOffsetsRepeatFromTheSeedAndLeaveTheSharedSourceAlone) {
    const auto first = SceneObject::Create("a")->AddComponent<RandomDeformer>();
    const auto second = SceneObject::Create("b")->AddComponent<RandomDeformer>();
    first->Seed = second->Seed = 9;
    first->Amplitude = second->Amplitude = 0.5f;
    Engine::Random::Seed(3);
    const float shared = Engine::Random::Value();
    // Seeding again rewinds the shared source, so its next value must be the one just drawn. The
    // last check of the test fails if a deformer draws from that source or reseeds it.
    Engine::Random::Seed(3);

    auto a = MeshOf({{0, 0, 0}, {1, 0, 0}});
    auto b = MeshOf({{0, 0, 0}, {1, 0, 0}});
    std::vector<DeformerData> both{{{0, 0, 0}, a}, {{0, 0, 0}, b}};
    first->Deform(both);
    EXPECT_EQ(a->Verts(), b->Verts()) << "every entry gets the same offsets";
    auto c = MeshOf({{0, 0, 0}, {1, 0, 0}});
    std::vector<DeformerData> again{{{0, 0, 0}, c}};
    second->Deform(again);
    // Equal seeds and amplitudes give equal offsets, even on another deformer and in a later call.
    EXPECT_EQ(c->Verts(), a->Verts());
    EXPECT_NE(a->Verts()[0], Vector3(0));
    EXPECT_LE(glm::length(a->Verts()[0]), 0.5f);

    first->Amplitude = 0;
    auto d = MeshOf({{0, 0, 0}});
    std::vector<DeformerData> still{{{0, 0, 0}, d}};
    first->Deform(still);
    EXPECT_EQ(d->Verts()[0], Vector3(0));
    EXPECT_EQ(Engine::Random::Value(), shared);
}

TEST_F(DeformerTest, SmoothingPullsTowardsNeighboursAndCopesWithCoincidentOnes) {
    const auto smooth = SceneObject::Create("smooth")->AddComponent<SmoothDeformer>();
    // A raised centre vertex among four flat ones.
    auto fan = MeshOf({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}}, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1});
    // The address is kept only for comparison and is not read through once the array has been
    // replaced.
    const auto* before = fan->Verts().data();
    std::vector<DeformerData> data{{{0, 0, 0}, fan}};
    smooth->Deform(data);
    EXPECT_NE(fan->Verts().data(), before) << "a new array, even for an amount of 0";
    EXPECT_THAT(fan->Verts()[0], IsAt(0, 1, 0));

    smooth->Amount = 0.5f;
    smooth->Deform(data);
    EXPECT_LT(fan->Verts()[0].y, 0.9f);
    EXPECT_GT(fan->Verts()[0].y, 0);

    // Farther neighbours pull harder, each by its share of the distances from where the vertex was: a 1 away pulls by
    // a quarter, then b 3 away by three quarters.
    smooth->Amount = 1;
    auto uneven = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 0, 3}}, {0, 1, 2});
    std::vector<DeformerData> weighed{{{0, 0, 0}, uneven}};
    smooth->Deform(weighed);
    // The distances sum to 4. A quarter of the way to a gives x = 0.25; three quarters of the way
    // from there to b leaves x = 0.0625 and brings z to 2.25.
    EXPECT_THAT(uneven->Verts()[0], IsAt(0.0625f, 0, 2.25f));

    // All distances are zero here, so dividing by their sum would turn the vertices into NaN.
    auto collapsed = MeshOf({{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {0, 1, 2});
    std::vector<DeformerData> flat{{{0, 0, 0}, collapsed}};
    smooth->Deform(flat);
    EXPECT_THAT(collapsed->Verts(), ElementsAre(IsAt(2, 2, 2), IsAt(2, 2, 2), IsAt(2, 2, 2)));
}

TEST_F(DeformerTest, ATranslationAnnouncesOnlyChangesBeyondTheTolerance) {
    const auto object = SceneObject::Create("grid");
    const auto shift = object->AddComponent<TransformVertsDeformer>();
    const auto mesh = object->AddComponent<RecordingMesh>();
    StepFrames();
    shift->Transformation = {0, 2, 0};
    // Drops the entry for the new list from the first frame, leaving only what the changed
    // translation causes.
    mesh->Journal.clear();
    StepFrames();
    EXPECT_THAT(Take(*mesh), ElementsAre("PropertiesChanged"));

    shift->Transformation = {0, 2.000001f, 0};
    StepFrames();
    EXPECT_THAT(Take(*mesh), ElementsAre());
    auto data = MeshOf({{1, 1, 1}});
    std::vector<DeformerData> entry{{{0, 0, 0}, data}};
    shift->Deform(entry);
    // The height is exactly 1 + 2, not 3.000001: the deformer applies the translation it last
    // announced, so what it does matches what its listeners were told.
    EXPECT_EQ(data->Verts()[0], Vector3(1, 3, 1));

    shift->SetEnabled(false);
    // A disabled deformer leaves the data alone even when called directly; otherwise the height
    // would now be 5.
    shift->Deform(entry);
    EXPECT_EQ(data->Verts()[0], Vector3(1, 3, 1));
}

TEST_F(DeformerTest, EachDeformerAnnouncesEveryChangeOfItsSettingsOnce) {
    const auto object = SceneObject::Create("ground");
    const auto weld = object->AddComponent<DistanceWeldDefromer>();
    // All four share one object, so moving it reaches each of them, and only the magnet, whose
    // pull depends on its place, may announce that.
    const auto magnet = object->AddComponent<MagnetDeformer>();
    const auto random = object->AddComponent<RandomDeformer>();
    const auto smooth = object->AddComponent<SmoothDeformer>();
    // Shared, as the deformers outlive the test's frame and announce their end.
    const auto announced = std::make_shared<std::vector<String>>();
    const std::pair<Ref<MeshDeformer>, const char*> deformers[] = {
        {weld, "weld"}, {magnet, "magnet"}, {random, "random"}, {smooth, "smooth"}};
    for (const auto& [deformer, name] : deformers) {
        deformer->Changed.Add([announced, name](DeformerChangeType type, IMeshDeformer&) {
            // Other kinds of change, such as the one sent on destruction, are left out of the
            // record.
            if (type == DeformerChangeType::PropertiesChanged) announced->push_back(name);
        });
    }
    struct Case {
        const char* What;
        std::function<void()> Change;
        std::vector<String> Expected;
    };
    const Case cases[] = {
        // The weld's record starts below every threshold; the others' at their defaults.
        {"the first frame", [] {}, {"weld"}},
        {"nothing", [] {}, {}},
        {"the threshold", [&] { weld->Threshold = 0.2f; }, {"weld"}},
        {"the threshold within the tolerance", [&] { weld->Threshold = 0.2f * (1 + 5e-7f); }, {}},
        {"the radius", [&] { magnet->Radius = 3; }, {"magnet"}},
        {"the intensity", [&] { magnet->Intensity = 0.5f; }, {"magnet"}},
        {"the place", [&] { object->GetTransform()->SetPosition({1, 0, 0}); }, {"magnet"}},
        {"the amplitude", [&] { random->Amplitude = 2; }, {"random"}},
        {"the seed", [&] { random->Seed = 4; }, {"random"}},
        {"the amount", [&] { smooth->Amount = 0.3f; }, {"smooth"}},
        {"the amount within the tolerance", [&] { smooth->Amount = 0.3f * (1 - 5e-7f); }, {}},
    };
    // The cases build on one another and must stay in this order: each tolerance case is measured
    // against the value set by the case before it.
    for (const Case& each : cases) {
        each.Change();
        StepFrames();
        EXPECT_EQ(std::exchange(*announced, {}), each.Expected) << each.What;
    }
}

TEST_F(DeformerTest, AMagnetPullsWhatIsWithinItsRadiusAndNotPastIt) {
    const auto magnetObject = SceneObject::Create("magnet");
    magnetObject->GetTransform()->SetPosition({10, 0, 0});
    const auto magnet = magnetObject->AddComponent<MagnetDeformer>();
    magnet->Radius = 4;
    magnet->Intensity = 0.5f;
    // Magnet and mesh both sit at x = 10, so these coordinates are also the offsets from the
    // magnet. The first vertex is pulled by 0.5 * (1 - 1 / 4) = 0.375 and ends at -0.625.
    auto data = MeshOf({{-1, 0, 0}, {-8, 0, 0}, {0, 0, 0}});
    std::vector<DeformerData> entry{{{10, 0, 0}, data}};
    magnet->Deform(entry);
    // 1 from the centre: a pull of 0.5 of three quarters; 8 away: untouched; at the centre: stays there.
    EXPECT_THAT(data->Verts(), ElementsAre(IsAt(-0.625f, 0, 0), IsAt(-8, 0, 0), IsAt(0, 0, 0)));

    magnet->Intensity = 5;
    magnet->Deform(entry);
    // The pull is limited to the whole distance. Unlimited, an intensity of 5 would carry the
    // vertex through the centre to about 2 on the far side.
    EXPECT_THAT(data->Verts()[0], IsAt(0, 0, 0));
}

}  // namespace
}  // namespace Brask
