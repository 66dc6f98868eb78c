/*
 * Tests the components and timeline clips that pose scene objects from other scene data: splines,
 * a panning game camera and a source transform. Most cases build objects in code, set a
 * component's public fields, call StepFrames so that the component acts, and then read the
 * resulting transform. The clip test instead hands a mixer its inputs directly and steps no
 * frames, while the last test loads its object from scene JSON. Expected values are worked out by
 * hand from simple geometry, so changing a helper's numbers changes what the cases expect.
 */
#include <gmock/gmock.h>

#include <glm/gtx/quaternion.hpp>

#include "cinematics/art/cinematic_skybox_constraint.h"
#include "cinematics/art/cinematic_slots.h"
#include "cinematics/art/spline_constraints.h"
#include "cinematics/register_types.h"
#include "engine/math/rotation.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"
#include "support/vector_matchers.h"
#include "world/cameras/game_camera.h"
#include "world/geometry/bezier_spline.h"

namespace Brask {
namespace {

using Engine::SceneObject;

class SceneArtTest : public EngineFixture {
protected:
    /// A straight spline from the origin to (100, 0, 0), its own parameter even along it; closed, it runs back.
    static Ref<BezierSpline> Line(bool closed = false) {
        const auto spline = SceneObject::Create("Line")->AddComponent<BezierSpline>();
        spline->Init();
        // The handles sit at thirds of the way, so the cubic's x control values are 0, 33.3, 66.7
        // and 100, which reduces to x = 100t. That is why a clip at 0.5 can be expected at x = 50
        // exactly.
        spline->AddKnot({0, 0, 0}, {-100.0f / 3, 0, 0}, {100.0f / 3, 0, 0});
        spline->AddKnot({100, 0, 0}, {200.0f / 3, 0, 0}, {400.0f / 3, 0, 0});
        spline->SetClosed(closed);
        return spline;
    }

    /// The degrees that a rotation turns by, about whichever axis.
    static float DegreesOf(const Quaternion& rotation) { return glm::degrees(glm::angle(rotation)); }
};

TEST_F(SceneArtTest, AConstraintWrapsItsPercentOnAClosedSplineAndClampsItOnAnOpenOne) {
    const struct {
        bool Closed;
        float Percent;
        // Percent counts in hundredths, while At is the 0 to 1 parameter that GetPoint takes. On
        // the closed spline 150 wraps to 50, so 0.5, and -25 wraps to 75, so 0.75; the open one
        // holds them to 1 and 0.
        float At;
    } cases[] = {{false, 150, 1}, {true, 150, 0.5f}, {true, -25, 0.75f}, {false, -25, 0}, {false, 40, 0.4f}};
    for (const auto& each : cases) {
        const auto spline = Line(each.Closed);
        const auto constraint = SceneObject::Create("Ship")->AddComponent<SplineConstraint>();
        constraint->Spline = spline;
        constraint->PositionPercent = each.Percent;
        StepFrames();
        const Vector3 position = constraint->GetTransform()->Position();
        EXPECT_LT(glm::distance(position, spline->GetPoint(each.At)), 0.01f) << each.Closed << " " << each.Percent;
    }

    // At the very end, the spline's last stretch gives the way it faces.
    const auto constraint = SceneObject::Create("Ship")->AddComponent<SplineConstraint>();
    constraint->Spline = Line();
    constraint->PositionPercent = 99.995f;
    StepFrames();
    EXPECT_THAT(constraint->GetTransform()->Forward(), IsAt(1, 0, 0));

    // The offset turns it in its own space; of several splines the selected one counts, its index held to the list.
    constraint->RotationOffset = {0, 90, 0};
    StepFrames();
    // The absolute value accepts either sense of the quarter turn, since forward moves from x to
    // +z or -z.
    EXPECT_GT(std::abs(constraint->GetTransform()->Forward().z), 0.999f) << "a quarter turn about its own up";
    const auto high = SceneObject::Create("High")->AddComponent<BezierSpline>();
    high->Init();
    // These handles are only 10 long, so the parameter is not even along this spline. The check
    // uses just its start, where that makes no difference.
    high->AddKnot({0, 50, 0}, {-10, 50, 0}, {10, 50, 0});
    high->AddKnot({100, 50, 0}, {90, 50, 0}, {110, 50, 0});
    constraint->UseMultipleSplines = true;
    constraint->Splines = {Line(), high};
    // Index 7 in a list of two is held to 1, the high spline; its height of 50 tells it apart from
    // the line, whose start is the origin.
    constraint->SelectedSpline = 7;
    constraint->PositionPercent = 0;
    StepFrames();
    EXPECT_THAT(constraint->GetTransform()->Position(), IsAt(0, 50, 0));
    // The single Spline is still assigned and would give the origin at 0 percent, so staying at
    // (1, 2, 3) also shows that an empty list does not fall back to it.
    constraint->Splines.clear();
    constraint->GetTransform()->SetPosition({1, 2, 3});
    StepFrames();
    EXPECT_THAT(constraint->GetTransform()->Position(), IsAt(1, 2, 3)) << "no spline: left where it is";
}

// Each clip blends from the pose that the clips before it left, by its weight; a clip of no length counts nothing.
TEST_F(SceneArtTest, SplineClipsBlendInTurnFromThePoseTheEarlierOnesLeft) {
    const auto ship = SceneObject::Create("Ship")->GetTransform();
    const auto clip = [](const Ref<BezierSpline>& spline, float start, float end) {
        const auto playable = Make<SplineConstraintPlayable>();
        playable->Spline = spline;
        playable->StartPercent = start;
        playable->EndPercent = end;
        return Ref<Object>(playable);
    };
    const auto line = Line();
    const Ref<Object> middle = clip(line, 0.2f, 0.8f);
    const Ref<Object> end = clip(line, 1, 1);
    const Ref<Object> start = clip(line, 0, 0);
    const Ref<Object> unbound = clip(nullptr, 0, 0);
    const struct {
        const char* Case;
        // Each input reads weight, time, length, clip. Time 5 of 10 takes the middle clip to 0.2 +
        // 0.5 * 0.6 = 0.5, so x = 50. The end clip at weight 0.5 then goes half the way from 50 to
        // 100, giving 75.
        std::vector<Engine::MixerInput> Inputs;
        Vector3 At;
    } cases[] = {
        {"one clip halfway", {{1, 5, 10, middle}}, {50, 0, 0}},
        {"the second blends from the first", {{1, 5, 10, middle}, {0.5f, 0, 10, end}}, {75, 0, 0}},
        {"half of the first", {{0.5f, 5, 10, middle}}, {25, 20, 0}},
        {"no length, no spline", {{1, 0, 0, start}, {1, 5, 10, unbound}}, {0, 40, 0}},
    };
    for (const auto& each : cases) {
        // The blend starts from the pose the ship already has, so every case needs the same one.
        // At weight 0.5 the first clip goes halfway from (0, 40, 0) to (50, 0, 0), which is (25,
        // 20, 0).
        ship->SetPosition({0, 40, 0});
        ship->SetRotation(Quaternion(1, 0, 0, 0));
        Make<SplineConstraintMixer>()->ProcessFrame(ship, each.Inputs, 0);
        EXPECT_THAT(ship->Position(), IsAt(each.At.x, each.At.y, each.At.z)) << each.Case;
    }
    // This sees only the last case, whose inputs are both skipped, so the identity rotation set
    // before it must survive.
    EXPECT_THAT(ship->Forward(), IsAt(0, 0, 1)) << "the pose it had";
}

// The skybox turns about its camera's up by a degree for every `RollSpeed` units that the game camera pans along x,
// and about its camera's facing for those along z.
TEST_F(SceneArtTest, TheSkyboxRollsByHowFarTheGameCameraPanned) {
    const auto rig = SceneObject::Create("Rig");
    const auto game = rig->AddComponent<GameCamera>();
    game->CameraComponent = SceneObject::Create("Camera", rig)->AddComponent<Engine::Camera>();
    const auto camera = game->CameraComponent->GetTransform();
    const auto skyboxCamera = SceneObject::Create("SkyboxCamera")->GetTransform();
    const auto up = SceneObject::Create("Up")->GetTransform();
    up->SetPosition({0, 1, 0});
    const auto roll = SceneObject::Create("Skybox")->AddComponent<SkyboxRoll>();
    roll->SkyboxCamera = skyboxCamera;
    roll->CameraUp = up;
    const auto sky = roll->GetTransform();

    // RollSpeed is left at its default, and the expected degrees rely on that being 10000 units
    // per degree.
    camera->SetPosition({10000, 0, 0});
    StepFrames();
    EXPECT_NEAR(DegreesOf(sky->Rotation()), 1, 1e-3) << "the first frame rolls by the whole position";
    EXPECT_THAT(glm::axis(sky->Rotation()), IsAt(0, 1, 0));
    // The roll adds up from frame to frame: 20000 further units add 2 degrees to the 1 already
    // there.
    camera->SetPosition({30000, 0, 0});
    StepFrames();
    EXPECT_NEAR(DegreesOf(sky->Rotation()), 3, 1e-3);
    StepFrames();
    EXPECT_NEAR(DegreesOf(sky->Rotation()), 3, 1e-3) << "still";

    // Keeping x at 30000 leaves a pan along z alone, and resetting the sky's rotation drops the 3
    // degrees gathered so far, so the 2 degrees measured come from -20000 / 10000.
    camera->SetPosition({30000, 0, -20000});
    sky->SetRotation(Quaternion(1, 0, 0, 0));
    skyboxCamera->SetRotation(Engine::FromEuler({30, 0, 0}));
    StepFrames();
    EXPECT_NEAR(DegreesOf(sky->Rotation()), 2, 1e-3);
    EXPECT_THAT(glm::axis(sky->Rotation()), IsAt(1, 0, 0)) << "negative degrees about the facing's opposite";
}

TEST_F(SceneArtTest, TheSkyboxCameraTurnsAsItsSourceDoes) {
    const auto source = SceneObject::Create("Camera")->GetTransform();
    const auto sky = SceneObject::Create("SkyCamera")->GetTransform();
    const auto constraint = SceneObject::Create("Constraint")->AddComponent<CinematicSkyboxConstraint>();
    constraint->SourceTransform = source;
    constraint->DestinationTransform = sky;
    source->SetRotation(Engine::FromEuler({10, 20, 0}));
    StepFrames();
    // The inverse of one rotation times the other leaves the turn between them, which is zero
    // degrees when they match.
    EXPECT_NEAR(DegreesOf(glm::inverse(source->Rotation()) * sky->Rotation()), 0, 1e-3);
}

TEST_F(SceneArtTest, ADistanceRendererMarkerIsPlacedByNameAndHoldsNoData) {
    // Registration comes before loading because the scene names its component type by a string.
    RegisterCinematicsTypes(Engine::ContentTypes());
    LoadScene(R"({"objects": [{"name": "Ship", "components": [{"type": "CameraDistanceRenderer"}]}]})");
    const auto ship = Engine::SceneObject::Find("Ship");
    ASSERT_TRUE(ship);
    ASSERT_TRUE(ship->GetComponent<CameraDistanceRenderer>());
    const Vector3 before = ship->GetTransform()->Position();
    StepFrames(3);
    EXPECT_EQ(ship->GetTransform()->Position(), before) << "it does nothing at run time";
    EXPECT_EQ(ship->Components().size(), 2u) << "its transform and the marker";
    // The same type loaded without fields above, so what is refused here is the Distance entry.
    EXPECT_ANY_THROW(LoadScene(
        R"({"objects": [{"name": "Other", "components": [{"type": "CameraDistanceRenderer", "fields": {"Distance": 3}}]}]})"))
        << "it has no field to set";
}

}  // namespace
}  // namespace Brask
