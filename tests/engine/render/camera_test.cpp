/*
 * Places cameras, a cube and spheres in a scene, steps frames and checks projection, draw order,
 * culling and visibility events. The fixture's camera serves each CameraTest, and the texture test
 * at the end needs no scene.
 */
#include "engine/render/camera.h"

#include "engine/render/i_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/visibility_query.h"
#include "engine/scene/probe.h"
#include "support/vector_matchers.h"

namespace Brask::Engine {
namespace {

class CameraTest : public ProbeFixture {
protected:
    Ref<Camera> m_camera = SceneObject::Create("camera")->AddComponent<Camera>();
};

TEST_F(CameraTest, PointsGoToTheScreenAndBack) {
    m_camera->GetTransform()->SetPosition({0, 10, 0});
    m_camera->GetTransform()->SetEulerAngles({90, 0, 0});
    // At a distance of 10, a 90 degree view reaches 10 * tan(45°) = 10 units from the centre, the
    // same as the orthographic size, so both projections share the expected values. On a screen of
    // 1280 by 720, x is 640 + 360 * 5 / 10 = 820, and z = 10 lies on the top edge at 720.
    m_camera->FieldOfView = 90;
    m_camera->OrthographicSize = 10;
    for (const bool orthographic : {false, true}) {
        m_camera->Orthographic = orthographic;
        EXPECT_THAT(m_camera->WorldToScreenPoint({5, 0, 10}), IsAt(820, 720, 10));
        EXPECT_THAT(m_camera->ScreenToWorldPoint({820, 720, 10}), IsAt(5, 0, 10));
        const Ray ray = m_camera->ScreenPointToRay({820, 720});
        EXPECT_THAT(ray.GetPoint(Plane().Raycast(ray).value()), IsAt(5, 0, 10));
        EXPECT_TRUE(m_camera->GetFrustum().Contains({5, 0, 9.9f}));
        EXPECT_FALSE(m_camera->GetFrustum().Contains({5, 0, 10.1f}));
        // The camera looks down from a height of 10, so this point is behind it.
        EXPECT_FALSE(m_camera->GetFrustum().Contains({0, 11, 0}));
    }
}

// The camera of least depth draws first and the others over it, in their order however they were made or changed.
TEST_F(CameraTest, CamerasDrawInTheOrderOfTheirDepth) {
    const auto over = SceneObject::Create("over")->AddComponent<Camera>();
    // m_camera keeps its default depth, which lies between 1 and -1.
    over->Depth = 1;
    const auto under = SceneObject::Create("under")->AddComponent<Camera>();
    under->Depth = -1;
    StepFrames();
    EXPECT_EQ(RenderWorld::Instance().Cameras, (std::vector<Ref<Camera>>{under, m_camera, over}));
    under->Depth = 2;
    StepFrames();
    EXPECT_EQ(RenderWorld::Instance().Cameras, (std::vector<Ref<Camera>>{m_camera, over, under}));
}

TEST_F(CameraTest, OnlyWhatIsInViewAndInTheMaskIsDrawnAndAbsurdPosesAreHarmless) {
    const auto probe = MakeProbe("a");
    probe->SetEnabled(false);
    const auto cube = probe->GetSceneObject()->AddComponent<MeshRenderer>();
    cube->SetMesh(Mesh::CreateCube());
    const auto drawsAt = [&](const Vector3& position) {
        // Reading the journal discards older entries, so afterwards it holds only what this step
        // brought.
        Probe::Journal();
        cube->GetTransform()->SetPosition(position);
        StepFrames();
        return GetRuntime().Renderer().Statistics().DrawCalls;
    };
    EXPECT_EQ(drawsAt({0, 0, -5}), 0);
    EXPECT_EQ(drawsAt({0, 0, 5}), 1);
    EXPECT_EQ(Probe::Journal(), "a.visible");
    // Clears bit 0, the cube's layer; the -1 further down sets every bit again.
    m_camera->CullingMask = ~1;
    EXPECT_EQ(drawsAt({0, 0, 5}), 0);
    EXPECT_FALSE(cube->IsVisible());

    m_camera->CullingMask = -1;
    // 3.4e38 is close to the largest float, so squaring it overflows to infinity.
    for (const float absurd : {NAN, Infinity, 3.4e38f}) {
        cube->GetTransform()->SetEulerAngles(Vector3(absurd));
        cube->GetTransform()->LookAt(Vector3(absurd));
        EXPECT_EQ(drawsAt(Vector3(absurd)), 0);
        cube->GetTransform()->SetParent(SceneObject::Create("parent")->GetTransform());
    }
    // A sensible position alone brings the cube back, so nothing of the absurd poses has stuck.
    EXPECT_EQ(drawsAt({0, 0, 5}), 1);
}

TEST_F(CameraTest, AVisibilityQueryReportsChangesOfViewAndBand) {
    const auto query = Make<VisibilityQuery>();
    query->SetTargetCamera(m_camera);
    query->SetDistanceReference(m_camera->GetTransform());
    // Band 0 ends at 50 and band 1 at 100. Distance counts to the sphere's near side: with a
    // radius of 10, a centre at 59 is 49 away and in band 0, while one at 111 is 101 away and in
    // band 2.
    query->DistanceBands = {50, 100};
    query->Spheres = {{{}, 10}};
    String heard;
    query->StateChanged = [&](const VisibilityEvent& event) {
        heard += fmt::format("{} {}>{}",
                             event.HasBecomeVisible() ? "appeared"
                             : event.IsVisible        ? "seen"
                                                      : "unseen",
                             event.PreviousDistance, event.CurrentDistance);
    };
    const auto moveTo = [&](float z) {
        query->Spheres[0].Center.z = z;
        StepFrames();
        return std::exchange(heard, "");
    };
    EXPECT_EQ(moveTo(80), "appeared 0>1");
    EXPECT_EQ(moveTo(81), "");
    EXPECT_EQ(moveTo(59), "seen 1>0");
    // Behind the camera but only 10 away, so the view changes and the band does not. The next move
    // changes only the band, and is reported although the sphere stays unseen.
    EXPECT_EQ(moveTo(-20), "unseen 0>0");
    EXPECT_EQ(moveTo(111), "unseen 0>2");
    query->Dispose();
    EXPECT_EQ(moveTo(20), "");
}

TEST(TextureTest, SurvivesPngAndRefusesDamage) {
    const auto texture = Make<Texture>(3, 2);
    // Four different channel values in a corner of a texture that is not square reveal swapped
    // channels or axes.
    texture->SetPixel(2, 0, {10, 20, 30, 40});
    Bytes file = texture->EncodePng();
    EXPECT_EQ(Texture::Decode(file)->GetPixels(), texture->GetPixels());
    file.resize(file.size() / 2);
    EXPECT_THROW(Texture::Decode(file), FormatError);
    EXPECT_THROW(Texture::Decode({}), FormatError);
    // 2 + INT32_MAX does not fit in an int, so a bounds check that simply adds them could wrap and
    // let this through.
    EXPECT_THROW(texture->GetPixels({2, 0, INT32_MAX, 1}), OutOfRangeError);
}

}  // namespace
}  // namespace Brask::Engine
