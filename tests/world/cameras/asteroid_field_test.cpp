/*
 * Checks which debris positions of a field hold a pooled piece as the camera moves and the field
 * is switched on and off. The fixture first builds the camera and the pool, then a test makes a
 * field and lets frames run, since placing happens as frames pass. Results are read from both
 * ends: the slots of the field and the free list of the pool, which together must account for the
 * ten pieces of one growth step.
 */
#include "world/cameras/asteroid_field_visibility.h"

#include <gmock/gmock.h>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"
#include "world/cameras/game_camera.h"

namespace Brask {
namespace {

using Engine::SceneObject;

/// A game camera at the origin looking along +z, a debris pool, and a field whose pieces lie ahead of the camera,
/// behind it and exactly at the greatest distance.
class AsteroidFieldTest : public EngineFixture {
protected:
    // The rig stays inactive until its camera is assigned, so that GameCamera wakes with
    // CameraComponent already set.
    AsteroidFieldTest() {
        const auto rig = SceneObject::Create("CameraRig");
        rig->SetActive(false);
        Camera = SceneObject::Create("Camera", rig)->AddComponent<Engine::Camera>();
        // Lies beyond MAX_DIST, so the piece at exactly that distance is refused by the distance
        // limit and not by the far plane.
        Camera->FarClipPlane = 10000;
        const auto game = rig->AddComponent<GameCamera>();
        game->CameraComponent = Camera;
        rig->SetActive(true);

        const auto piece = SceneObject::Create("debris");
        piece->SetActive(false);
        Pool = SceneObject::Create("DebrisPool")->AddComponent<AsteroidDebrisPool>();
        Pool->Template = piece;
    }

    // Positions, box and pool are set while the object is inactive, and one frame has run by the
    // time the field is returned. A test that needs another camera pose must therefore set it
    // before calling this.
    Ref<AsteroidFiledVisiblity> Field(bool withPool) {
        const auto object = SceneObject::Create("Field");
        object->SetActive(false);
        object->AddComponent<Engine::MeshRenderer>();
        auto field = object->AddComponent<AsteroidFiledVisiblity>();
        field->DebrisPositions = {{0, 0, 100}, {0, 0, -100}, {0, 0, AsteroidFiledVisiblity::MAX_DIST}, {5, 0, 200}};
        field->Bounds = Engine::Bounds(Vector3(0), Vector3(2));
        if (withPool) field->DebrisPool = Pool;
        object->SetActive(true);
        StepFrames();
        return field;
    }

    // Slots follow the order of DebrisPositions, so the flags can be compared by index.
    std::vector<bool> Placed(const AsteroidFiledVisiblity& field) const {
        std::vector<bool> placed;
        for (const auto& piece : field.UsedDebris) placed.push_back(static_cast<bool>(piece));
        return placed;
    }

    // Turning alone would leave the camera at the origin, where the field stands. From z = -1000,
    // facing -z, the whole field lies behind it.
    void LookBack() {
        Camera->GetTransform()->SetEulerAngles({0, 180, 0});
        Camera->GetTransform()->SetPosition({0, 0, -1000});
        StepFrames(2);
    }

    Ref<Engine::Camera> Camera;
    Ref<AsteroidDebrisPool> Pool;
};

TEST_F(AsteroidFieldTest, PoolGrowsByTenWhenEmptyAndTakesPiecesBack) {
    const auto piece = Pool->Checkout();
    ASSERT_TRUE(piece);
    EXPECT_EQ(Pool->PoolObjects.size(), 9u);
    EXPECT_TRUE(piece->ActiveSelf());
    // Ten children but nine free: a piece that is checked out stays under the pool until its user
    // moves it.
    EXPECT_EQ(Pool->GetSceneObject()->ChildCount(), 10);

    Pool->Checkin(piece);
    EXPECT_EQ(Pool->PoolObjects.size(), 10u);
    EXPECT_TRUE(piece->ActiveSelf()) << "parked pieces are not deactivated";
    EXPECT_EQ(piece->Parent(), Pool->GetSceneObject());
}

TEST_F(AsteroidFieldTest, PlacesPiecesOnlyNearTheCameraAndInView) {
    const auto field = Field(true);
    EXPECT_TRUE(field->IsFieldVisible());
    EXPECT_TRUE(field->GetComponent<Engine::MeshRenderer>()->Enabled());
    EXPECT_THAT(Placed(*field), testing::ElementsAre(true, false, false, true)) << "behind, and exactly 4000 away";
    const auto& placed = field->UsedDebris[0];
    EXPECT_EQ(placed->Parent(), field->GetSceneObject());
    EXPECT_NEAR(glm::distance(placed->GetTransform()->Position(), Vector3(0, 0, 100)), 0, 1e-3);

    // Turned away: the field leaves the view and all of its pieces go back.
    LookBack();
    EXPECT_FALSE(field->IsFieldVisible());
    EXPECT_FALSE(field->GetComponent<Engine::MeshRenderer>()->Enabled());
    EXPECT_THAT(Placed(*field), testing::Each(false));
    EXPECT_EQ(field->ActiveDebrisCount(), 0);
    // Two of the ten pieces were placed, leaving eight free; both must return to make ten again.
    EXPECT_EQ(Pool->PoolObjects.size(), 10u);
}

TEST_F(AsteroidFieldTest, AboveTheHeightLimitPlacesNothingNew) {
    Camera->FarClipPlane = 20000;
    // One unit over the limit, looking straight down at the field.
    Camera->GetTransform()->SetPosition({0, AsteroidFiledVisiblity::MAX_CAMERA_HEIGHT + 1, 0});
    Camera->GetTransform()->SetEulerAngles({90, 0, 0});
    const auto field = Field(true);
    EXPECT_TRUE(field->IsFieldVisible()) << "the box of the field is still in view from high up";
    EXPECT_EQ(field->ActiveDebrisCount(), 0);
}

TEST_F(AsteroidFieldTest, FieldWithoutPoolOnlyShowsAndHidesItsMesh) {
    const auto field = Field(false);
    EXPECT_EQ(field->ActiveDebrisCount(), 0);
    EXPECT_TRUE(field->UsedDebris.empty());
    // The pool of the fixture exists but was not given to the field, so nothing made it grow.
    EXPECT_EQ(Pool->GetSceneObject()->ChildCount(), 0);
}

TEST_F(AsteroidFieldTest, DisablingReturnsPiecesAndEnablingAgainKeepsTheBoxSize) {
    const auto field = Field(true);
    const Vector3 size = field->Bounds.Size();
    field->SetEnabled(false);
    // No frame runs in between: the pieces go back during SetEnabled itself.
    EXPECT_EQ(field->ActiveDebrisCount(), 0);
    EXPECT_EQ(Pool->PoolObjects.size(), 10u) << "placed pieces went back to the pool";

    field->SetEnabled(true);
    // Placing needs a frame again, unlike returning.
    StepFrames();
    EXPECT_EQ(field->Bounds.Size(), size);
    EXPECT_THAT(Placed(*field), testing::ElementsAre(true, false, false, true));
}

}  // namespace
}  // namespace Brask
