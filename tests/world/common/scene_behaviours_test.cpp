/*
 * Runs small scene components through engine frames and checks what they leave behind: waypoint
 * agents and the formations built on them, animator helpers, billboards and look-ats, particles
 * and a beam. Objects whose components need their fields on waking are created inactive, filled in
 * and then switched on. Where fields are set on an object that is already active, the component
 * reads them only when a later frame runs or a method is called. Random results are pinned by
 * equal range ends or a seed, or checked against limits.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_graph.h"
#include "engine/animation/animator.h"
#include "engine/math/random.h"
#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"
#include "world/cameras/game_camera.h"
#include "world/common/animation_event_controller.h"
#include "world/common/animation_variation.h"
#include "world/common/animator_params.h"
#include "world/common/destroy_self_particle.h"
#include "world/common/facing.h"
#include "world/common/resetable_animator.h"
#include "world/common/waypoint_agent.h"
#include "world/fleets/activity_view_effects.h"

namespace Brask {
namespace {

using Engine::SceneObject;

class SceneBehavioursTest : public EngineFixture {
protected:
    /// A path of waypoints at those points, each stopping or not.
    Ref<SceneObject> PathOf(std::vector<Vector3> points, bool stop, float stopRange = 2) {
        auto path = SceneObject::Create("Path");
        for (size_t i = 0; i < points.size(); ++i) {
            // The waypoints are children of the path object, and the agent visits them in the
            // order they are made here.
            const auto point = SceneObject::Create(fmt::format("wp{}", i), path);
            point->GetTransform()->SetPosition(points[i]);
            const auto waypoint = point->AddComponent<Waypoint>();
            waypoint->b_ShouldStop = stop;
            // Both ends of the range are equal, so a pause lasts exactly 1 s and not a random
            // time.
            waypoint->StopTime = {1, 1};
            waypoint->StopRange = stopRange;
        }
        return path;
    }

    Ref<WaypointAgent> Agent(const Ref<SceneObject>& path, float speed, Ref<Engine::AnimationGraph> graph = nullptr) {
        const auto object = SceneObject::Create("Agent");
        // Off until the path and the speeds are set, so that the agent wakes with them. The
        // Animator is added only when a graph is given, so other agents run without one.
        object->SetActive(false);
        if (graph) object->AddComponent<Engine::Animator>()->SetGraph(graph);
        auto agent = object->AddComponent<WaypointAgent>();
        agent->Path = path->GetTransform();
        agent->AgentSpeed = speed;
        agent->TurnSpeed = 100;
        object->SetActive(true);
        return agent;
    }

    static Ref<Engine::AnimationGraph> GraphWith(std::vector<Engine::AnimatorParameter> parameters) {
        auto graph = Make<Engine::AnimationGraph>();
        graph->Parameters = std::move(parameters);
        // This first state is the one to which tests attach clips, behaviours and transitions
        // through States.front().
        graph->States.push_back({"Idle"});
        return graph;
    }
};

TEST_F(SceneBehavioursTest, AgentPausesAtStoppingWaypointsAndCirclesThePath) {
    const auto agent = Agent(PathOf({{0, 0, 10}, {10, 0, 10}}, true), 20,
                             GraphWith({{"m_isPathing", Engine::AnimatorParameterType::Bool, 1}}));
    const auto animator = agent->GetComponent<Engine::Animator>();
    // The agent starts at the origin, 10 away from the first waypoint. At speed 20 it needs
    // roughly 0.4 s to come within the stop range of 2, so the 5 s only keep a failure from
    // running on.
    ASSERT_TRUE(StepUntil([&] { return !agent->IsPathing(); }, 5));
    // The index moves on as the pause begins: while the agent waits at waypoint 0, it already
    // names waypoint 1.
    EXPECT_EQ(agent->CurrentWaypoint(), 1);
    EXPECT_FALSE(animator->GetBool("m_isPathing"));
    EXPECT_NEAR(glm::distance(agent->GetTransform()->Position(), Vector3(0, 0, 10)), 0, 2);

    StepSeconds(1.1);
    EXPECT_TRUE(agent->IsPathing()) << "the pause of 1 s is over";
    EXPECT_TRUE(animator->GetBool("m_isPathing"));
    ASSERT_TRUE(StepUntil([&] { return agent->CurrentWaypoint() == 0; }, 5)) << "the first after the last";
}

TEST_F(SceneBehavioursTest, AgentThatNeverStopsSkipsWaypointsWithinRange) {
    // Both waypoints lie within the range of the start, so the agent passes one a frame and never pauses.
    const auto agent = Agent(PathOf({{0, 0, 1}, {1, 0, 1}, {0, 0, 50}}, false, 5), 0);
    StepFrames();
    EXPECT_EQ(agent->CurrentWaypoint(), 1);
    StepFrames();
    EXPECT_EQ(agent->CurrentWaypoint(), 2);
    StepFrames(30);
    EXPECT_EQ(agent->CurrentWaypoint(), 2) << "speed 0 turns towards the far waypoint but never arrives";
    EXPECT_TRUE(agent->IsPathing());
    EXPECT_NEAR(glm::length(agent->GetTransform()->Position()), 0, 1e-4);
}

TEST_F(SceneBehavioursTest, AgentWithoutPathStaysIdle) {
    LogCapture log;
    const auto object = SceneObject::Create("Agent");
    // Added to an active object, the agent wakes without a Path. It must say so in the log and
    // keep an empty list of waypoints.
    const auto agent = object->AddComponent<WaypointAgent>();
    StepFrames();
    EXPECT_TRUE(agent->WaypointPositions().empty());
    EXPECT_TRUE(log.Contains("Path null or no path children"));
}

TEST_F(SceneBehavioursTest, FormationGrowsOutwardsFromItsFirstObject) {
    const auto box = [](const char* name) {
        auto object = SceneObject::Create(name);
        object->SetActive(false);
        object->AddComponent<Engine::MeshRenderer>()->SetMesh(Engine::Mesh::CreateCube());
        object->GetTransform()->SetLocalScale(Vector3(2));
        return object;
    };
    const auto path = PathOf({{30, 0, 40}, {0, 0, 0}}, true);
    const auto agent = Agent(path, 0);
    // The agent is already awake and the templates are set after the component is added. That is
    // in time, because the formation is laid out when the first frame runs.
    const auto formation = agent->GetSceneObject()->AddComponent<FormationController>();
    formation->ObjectPrefabs = {box("a"), box("b"), box("c")};
    // The seed makes the random growth repeatable, while the checks below accept any draw within
    // the limits.
    Engine::Random::Seed(7);
    StepFrames();

    // Laying out the formation moves the agent to its first waypoint; with speed 0 it cannot have
    // travelled there.
    EXPECT_NEAR(glm::distance(agent->GetTransform()->Position(), Vector3(30, 0, 40)), 0, 1e-4);
    ASSERT_EQ(formation->SpawnList().size(), 3u);
    const auto& positions = formation->Area()->Positions();
    ASSERT_EQ(positions.size(), 3u);
    for (size_t i = 1; i < positions.size(); ++i) {
        const Vector3 step = positions[i] - positions[i - 1];
        // Counts the components that grew. With one growing and the others unchanged, the sum
        // below is the growth itself: a step from (0, 0, 0) to (0, 5, 0) counts 1 and gives 5, a
        // whole number between 2 and 11.
        const int grown = (step.x > 0) + (step.y > 0) + (step.z > 0);
        EXPECT_EQ(grown, 1) << "one dimension grows at each step";
        const float amount = step.x + step.y + step.z;
        EXPECT_GE(amount, 2);
        EXPECT_LE(amount, 11);
        EXPECT_EQ(amount, std::floor(amount));
    }
    // Copies are placed relative to the middle of the area, so the group stays centred on the
    // agent whichever way it grew.
    EXPECT_EQ(formation->SpawnList()[2]->GetTransform()->LocalPosition(),
              positions[2] - formation->Area()->CenterOfArea());
}

TEST_F(SceneBehavioursTest, FormationOfOneSitsAtItsOrigin) {
    const auto agent = Agent(PathOf({{5, 0, 5}}, true), 0);
    const auto formation = agent->GetSceneObject()->AddComponent<FormationController>();
    const auto ship = SceneObject::Create("ship");
    ship->SetActive(false);
    // An offset that the formation has to overwrite. A single object is itself the middle of the
    // area, so its position less the centre is zero.
    ship->GetTransform()->SetLocalPosition({3, 3, 3});
    ship->AddComponent<Engine::MeshRenderer>()->SetMesh(Engine::Mesh::CreateCube());
    formation->ObjectPrefabs = {ship};
    StepFrames();
    ASSERT_EQ(formation->SpawnList().size(), 1u);
    EXPECT_EQ(formation->SpawnList()[0]->GetTransform()->LocalPosition(), Vector3(0));
}

TEST_F(SceneBehavioursTest, FormationThatCannotBeLaidOutSaysWhyAndStops) {
    const auto ship = [](bool drawn) {
        auto object = SceneObject::Create("ship");
        object->SetActive(false);
        // Away from the origin, so that a copy which was never placed can be told from one that
        // was put in the middle of a formation.
        object->GetTransform()->SetLocalPosition({3, 0, 3});
        if (drawn) object->AddComponent<Engine::MeshRenderer>()->SetMesh(Engine::Mesh::CreateCube());
        return object;
    };
    // One way for the layout to fail: what is missing, the message it must log, and how many
    // copies exist by then.
    struct Case {
        const char* problem;
        bool hasAgent;
        std::vector<Vector3> waypoints;
        std::vector<Ref<SceneObject>> prefabs;
        const char* message;
        size_t copies;
    };
    const std::vector<Case> cases = {
        {"no agent", false, {}, {ship(true)}, "Could not find a WaypointAgent", 0},
        {"a path without waypoints", true, {}, {ship(true)}, "Could not find a Waypoint to initialize position to", 0},
        {"no templates", true, {{5, 0, 5}}, {}, "ObjectPrefabs array is empty", 0},
        {"nothing drawn",
         true,
         {{5, 0, 5}},
         {ship(false), ship(true)},
         "Spawn list at 0 does not have a Renderer in its hierarchy",
         2},
    };
    // The first three cases stop before a copy is made. In the last, both copies exist when the
    // first is found to have no renderer, and they stay in the spawn list although no area is
    // made.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        LogCapture log;
        const auto object =
            c.hasAgent ? Agent(PathOf(c.waypoints, true), 0)->GetSceneObject() : SceneObject::Create("Formation");
        const auto formation = object->AddComponent<FormationController>();
        formation->ObjectPrefabs = c.prefabs;
        // Two frames for a message expected once: the formation must give up and not try again in
        // the next frame.
        StepFrames(2);
        EXPECT_EQ(log.Count(c.message), 1);
        EXPECT_FALSE(formation->Area());
        ASSERT_EQ(formation->SpawnList().size(), c.copies);
        for (const auto& copy : formation->SpawnList()) {
            EXPECT_EQ(copy->GetTransform()->LocalPosition(), Vector3(3, 0, 3)) << "left where it was made";
        }
        // Removed at once, so that the formation of one case does not run in the frames of the
        // next.
        Engine::DestroyNow(object);
    }
}

TEST_F(SceneBehavioursTest, AnimatorParamsApplyTriggersBeforeIntegersAndHashOnce) {
    const auto animator = SceneObject::Create("a")->AddComponent<Engine::Animator>();
    animator->SetGraph(GraphWith({{"Go"}, {"Jump"}, {"Level", Engine::AnimatorParameterType::Int}}));
    AnimatorParams params;
    for (const char* name : {"Go", "Jump"}) {
        params.Triggers.push_back(Make<AnimatorTriggerParam>());
        params.Triggers.back()->Name = name;
    }
    params.Ints.push_back(Make<AnimatorIntParam>());
    params.Ints.back()->Name = "Level";
    params.Ints.back()->Value = 3;
    params.ApplyParams(*animator);
    // GetBool also tells whether a trigger is set. No transition in this graph uses these two, so
    // they are still set when read.
    EXPECT_TRUE(animator->GetBool("Go"));
    EXPECT_TRUE(animator->GetBool("Jump"));
    EXPECT_EQ(animator->GetInteger("Level"), 3);

    // The hash stays the one from the first ApplyParams, so a later rename does not change which
    // parameter is written. Another name needs a new param object.
    params.Ints.back()->Name = "Other";
    params.ApplyParams(*animator);
    EXPECT_EQ(params.Ints.back()->NameHash(), Engine::Animator::StringToHash("Level")) << "worked out once";
}

TEST_F(SceneBehavioursTest, PoolHandsOutFreeAnimatorsInOrder) {
    const auto resetable = SceneObject::Create("fx");
    resetable->SetActive(false);
    const auto poolObject = SceneObject::Create("pool");
    poolObject->SetActive(false);
    const auto pool = poolObject->AddComponent<ResetableAnimatorPool>();
    // The pool makes its five animators from the template as it wakes, so the template is set
    // while the pool is still off.
    pool->Template = resetable->AddComponent<ResetableAnimator>();
    poolObject->SetActive(true);
    ASSERT_EQ(pool->Animators().size(), 5u);
    EXPECT_EQ(pool->GetFree(), pool->Animators()[0]);
    // With all five in use, GetFree returns an empty reference and does not make a sixth, so
    // callers have to check the result.
    for (const auto& animator : pool->Animators()) animator->InUse();
    EXPECT_FALSE(pool->GetFree());

    int resets = 0;
    // Freed out of turn: with 0, 1, 2 and 4 still taken, index 3 is the only one GetFree can
    // return.
    pool->Animators()[3]->OnReset.Add([&](const Ref<ResetableAnimator>&) { ++resets; });
    pool->Animators()[3]->AnimationReset();
    EXPECT_EQ(pool->GetFree(), pool->Animators()[3]);
    EXPECT_EQ(resets, 1);
}

// The behaviours of an animation state: a random delay holds the animator still for its time, an idle of four is
// picked, and the animated object's resettable animator is free while the state runs and taken once it is left.
TEST_F(SceneBehavioursTest, StateBehavioursHoldTheAnimatorPickAnIdleAndFreeItsAnimatorWhileTheStateRuns) {
    // The idle index starts at 99, outside the four idles, so a value from 0 to 3 shows that
    // RandomAnim has written it.
    auto graph = GraphWith({{"Leave"}, {RandomAnim::IdleIndexParameter, Engine::AnimatorParameterType::Int, 99}});
    const auto delay = Make<StateRandomDelay>();
    // Equal ends give a delay of exactly 0.5 s. The animator is still held after two frames and
    // runs again 0.6 s later.
    delay->DelayRange = {0.5f, 0.5f};
    graph->States.front().Behaviours = {delay, Make<RandomAnim>(), Make<ResetStateBehaviour>()};
    // The trigger is the only way out of the first state, so that state runs until the test sets
    // it.
    graph->States.front().Transitions.push_back({"Busy", {{"Leave"}}});
    graph->States.push_back({"Busy"});
    const auto object = SceneObject::Create("fx");
    object->SetActive(false);
    const auto resetable = object->AddComponent<ResetableAnimator>();
    // Taken beforehand, as otherwise finding it free later would say nothing about the state's
    // behaviour.
    resetable->InUse();
    int resets = 0;
    resetable->OnReset.Add([&](const Ref<ResetableAnimator>&) { ++resets; });
    const auto animator = object->AddComponent<Engine::Animator>();
    animator->SetGraph(graph);
    object->SetActive(true);
    StepFrames(2);
    EXPECT_EQ(animator->Speed(), 0) << "held for its delay";
    const int idle = animator->GetInteger(RandomAnim::IdleIndexParameter);
    EXPECT_TRUE(idle >= 0 && idle <= 3) << idle;
    EXPECT_TRUE(resetable->IsFree);
    EXPECT_EQ(resets, 1);

    StepSeconds(0.6);
    EXPECT_EQ(animator->Speed(), 1) << "the delay is over";
    animator->SetTrigger("Leave");
    StepFrames(2);
    EXPECT_FALSE(resetable->IsFree) << "taken once its state is left";
}

TEST_F(SceneBehavioursTest, ToggleTargetIgnoresIndicesOutsideTheList) {
    const auto controller = SceneObject::Create("c")->AddComponent<AnimationEventController>();
    // Slot 0 holds an object and slot 1 is empty, so -1, 1 and 2 stand for below the list, an
    // empty entry and just past the end. None of them may fail or switch the object in slot 0.
    controller->Targets = {SceneObject::Create("t0"), nullptr};
    for (const int index : {-1, 1, 2}) controller->ToggleTarget(index);
    EXPECT_TRUE(controller->Targets[0]->ActiveSelf());
    controller->ToggleTarget(0);
    EXPECT_FALSE(controller->Targets[0]->ActiveSelf());
}

TEST_F(SceneBehavioursTest, BillboardsAndLookAtsTurnAsTheirRulesSay) {
    const auto rig = SceneObject::Create("Rig");
    rig->SetActive(false);
    const auto camera = SceneObject::Create("Camera", rig)->AddComponent<Engine::Camera>();
    // The billboards below are given no camera themselves. The one set here, while the rig is off,
    // is the only camera in the scene.
    rig->AddComponent<GameCamera>()->CameraComponent = camera;
    rig->SetActive(true);
    camera->GetTransform()->SetPosition({0, 50, 0});
    camera->GetTransform()->SetEulerAngles({90, 0, 0});

    const auto axis = SceneObject::Create("axis");
    axis->GetTransform()->SetEulerAngles({0, 40, 0});
    axis->AddComponent<AxisAlignedBillboard>();
    const auto atmosphere = SceneObject::Create("atmosphere");
    // From here the camera at (0, 50, 0) lies in the direction (0, 50, 50), so this billboard has
    // to tilt up by 45 degrees, which the axis billboard would not do.
    atmosphere->GetTransform()->SetPosition({0, 0, -50});
    atmosphere->AddComponent<AtmosphereBillboard>();
    const auto screen = SceneObject::Create("screen")->AddComponent<ScreenAlignedBillboard>();
    const auto target = SceneObject::Create("target");
    target->GetTransform()->SetPosition({10, 10, 10});
    const auto locked = SceneObject::Create("locked")->AddComponent<LookAtObject>();
    // Locked to y, the look-at turns in yaw only. Seen from the origin, the target's equal x and z
    // give 45 degrees, and its height of 10 must not add any pitch.
    locked->_lockOnAxis = LockAxis::Y;
    locked->SetObjectToLookAt(target->GetTransform());
    StepFrames(2);

    EXPECT_NEAR(glm::dot(axis->GetTransform()->Rotation(), Quaternion(1, 0, 0, 0)), 1, 1e-5)
        << "a camera straight down gives no direction, so the identity";
    const Vector3 toCamera = glm::normalize(Vector3(0, 50, 50));
    EXPECT_NEAR(glm::dot(atmosphere->GetTransform()->Forward(), toCamera), 1, 1e-4);
    // The absolute value is taken because a quaternion and its negative describe the same
    // rotation.
    EXPECT_NEAR(std::abs(glm::dot(screen->GetTransform()->Rotation(), camera->GetTransform()->Rotation())), 1, 1e-5);
    const Vector3 euler = locked->GetTransform()->EulerAngles();
    EXPECT_NEAR(euler.x, 0, 1e-3);
    EXPECT_NEAR(euler.z, 0, 1e-3);
    EXPECT_NEAR(euler.y, 45, 1e-2);

    // Under a camera tilted down and turned by 40 degrees, the axis billboard faces the camera's forward with its
    // vertical part removed: upright, and turned about the vertical only.
    camera->GetTransform()->SetEulerAngles({35, 40, 0});
    StepFrames();
    Vector3 level = camera->GetTransform()->Forward();
    level.y = 0;
    EXPECT_NEAR(glm::dot(axis->GetTransform()->Forward(), glm::normalize(level)), 1, 1e-5);
    // The camera's yaw of 40 is kept while its pitch of 35 is gone.
    const Vector3 upright = axis->GetTransform()->EulerAngles();
    EXPECT_NEAR(upright.x, 0, 1e-3);
    EXPECT_NEAR(upright.z, 0, 1e-3);
    EXPECT_NEAR(upright.y, 40, 1e-2);
}

TEST_F(SceneBehavioursTest, AttractorRemovesArrivedParticlesAndCapsSpeed) {
    const auto effect = SceneObject::Create("fx")->AddComponent<Engine::ParticleSystem>();
    // The effect must not add particles of its own, since the three set below are counted.
    effect->PlayOnAwake = false;
    effect->MaxParticles = 3;
    const auto target = SceneObject::Create("target");
    const auto attractor = effect->GetSceneObject()->AddComponent<ParticleAttractor>();
    attractor->AttractedParticleSystem = effect;
    attractor->Target = target->GetTransform();
    // This one lies exactly at the stop distance of 2 and the last at 1.9, just within it. The
    // edge does not yet count as arrived, so only the last is removed.
    const Engine::Particle still{.Position = {0, 0, 2}, .RemainingLifetime = 10};
    // Faster than MaxSpeed and moving across the line to the target, so that the cap and the pull
    // can be told apart: the cap shortens y, and a pull would show in z.
    const Engine::Particle fast{.Position = {0, 0, 10}, .Velocity = {0, 5, 0}, .RemainingLifetime = 10};
    const Engine::Particle inside{.Position = {0, 0, 1.9f}, .RemainingLifetime = 10};
    effect->SetParticles(std::vector{still, fast, inside});
    StepFrames();

    const auto& left = effect->Particles();
    ASSERT_EQ(left.size(), 2u) << "the one inside the stop zone is gone";
    EXPECT_LT(left[0].Velocity.z, 0) << "exactly at the stop zone it is still pulled";
    EXPECT_NEAR(glm::length(left[1].Velocity), attractor->MaxSpeed, 1e-4);
    EXPECT_NEAR(left[1].Velocity.z, 0, 1e-6) << "no pull in the frame it is slowed";
}

TEST_F(SceneBehavioursTest, MiningBeamEndsOnWhatLiesAheadOrCollapses) {
    const auto rock = SceneObject::Create("rock");
    rock->GetTransform()->SetPosition({0, 0, 10});
    rock->AddComponent<Engine::BoxCollider>()->Size = Vector3(2);
    const auto emitter = SceneObject::Create("emitter");
    emitter->SetActive(false);
    const auto beam = emitter->AddComponent<MiningRaycaster>();
    beam->CastARay = true;
    beam->MaxDistance = 20;
    beam->ImpactEffect = SceneObject::Create("impact");
    beam->LaserBeam = SceneObject::Create("laser")->AddComponent<Engine::LineRenderer>();
    beam->LaserBeam->SetPositionCount(2);
    emitter->SetActive(true);
    StepFrames();
    // The rock is 2 deep around z 10, so its near face is at 9. The beam and the impact effect end
    // on that face and not at the rock's centre.
    EXPECT_NEAR(beam->LaserBeam->GetPosition(1).z, 9, 1e-4);
    EXPECT_NEAR(beam->ImpactEffect->GetTransform()->Position().z, 9, 1e-4);

    // A reach of 5 stops short of the face at 9. The end point then falls back to the origin,
    // where the emitter stands.
    beam->MaxDistance = 5;
    StepFrames();
    EXPECT_EQ(beam->LaserBeam->GetPosition(1), Vector3(0)) << "nothing within reach: the beam collapses";
    EXPECT_EQ(beam->ImpactEffect->GetTransform()->Position(), Vector3(0)) << "and its impact with it";

    // With the reach back at 20 the rock could be hit again, so an end point still at zero shows
    // that nothing is updated while CastARay is off.
    beam->CastARay = false;
    beam->MaxDistance = 20;
    StepFrames();
    EXPECT_EQ(beam->LaserBeam->GetPosition(1), Vector3(0)) << "left where it was";
}

TEST_F(SceneBehavioursTest, TheLookAtsFindTheirTargetByNameOrTheMainCameraAndLookOnceOrEveryFrame) {
    const auto cameraObject = SceneObject::Create("Camera");
    // The tag is how a LookAtCamera with no camera set finds this one.
    cameraObject->SetTag(Engine::Camera::MainTag);
    cameraObject->AddComponent<Engine::Camera>();
    cameraObject->GetTransform()->SetPosition({0, 0, 10});
    const auto target = SceneObject::Create("Beacon");
    target->GetTransform()->SetPosition({10, 0, 0});

    // Each finds its target as it wakes, so it is named before.
    const auto lookingAt = [](const char* name, const char* targetName) {
        const auto object = SceneObject::Create(name);
        object->SetActive(false);
        const auto lookAt = object->AddComponent<LookAt>();
        lookAt->TargetName = targetName;
        object->SetActive(true);
        return lookAt;
    };
    const auto byName = lookingAt("byName", "Beacon");
    const auto nameless = lookingAt("nameless", "NoSuchObject");
    const auto once = SceneObject::Create("once")->AddComponent<LookAtCamera>();
    // Set after the component was added to an active object, yet still in time, because the single
    // look happens as the component starts in the first frame.
    once->lookOnlyOnAwake = true;
    const auto always = SceneObject::Create("always")->AddComponent<LookAtCamera>();
    StepFrames(2);

    // The objects that look all stand at the origin, so the direction to a point is the point
    // itself, normalized. A result of 1 means that the object faces it exactly.
    const auto facing = [](const Ref<Engine::Component>& component, const Vector3& point) {
        return glm::dot(component->GetTransform()->Forward(), glm::normalize(point));
    };
    EXPECT_NEAR(facing(byName, {10, 0, 0}), 1, 1e-4) << "the object named in the scene";
    EXPECT_NEAR(glm::dot(nameless->GetTransform()->Rotation(), Quaternion(1, 0, 0, 0)), 1, 1e-6)
        << "no object of that name: it keeps its rotation";
    EXPECT_NEAR(facing(once, {0, 0, 10}), 1, 1e-4) << "no camera set: the main camera";
    EXPECT_NEAR(facing(always, {0, 0, 10}), 1, 1e-4);

    // Not straight above: the small z keeps the direction off the vertical, where a heading is no
    // longer defined.
    target->GetTransform()->SetPosition({0, 10, 0.001f});
    cameraObject->GetTransform()->SetPosition({-10, 0, 0});
    StepFrames();
    EXPECT_NEAR(facing(byName, {0, 10, 0.001f}), 1, 1e-3) << "it follows its target every frame";
    EXPECT_NEAR(facing(always, {-10, 0, 0}), 1, 1e-4) << "it follows the camera every frame";
    EXPECT_NEAR(facing(once, {0, 0, 10}), 1, 1e-4) << "it looked once, as it started";
}

TEST_F(SceneBehavioursTest, TheAnimationVariationsSetTheirAnimatorOrRendererAsTheyStart) {
    auto clip = Make<Engine::AnimationClip>();
    // The clip has no curves, so its one event at 4 s gives it its length, on which the limits in
    // seconds below rest.
    clip->Events.push_back({.Time = 4, .Method = "None"});
    auto graph = GraphWith({});
    graph->States.push_back({.Name = "Spin", .Clip = clip});
    graph->States.front().Clip = clip;

    // The speed adjuster gives its target its speed when it starts, and without a target does nothing.
    const auto adjusted = SceneObject::Create("adjusted");
    const auto animator = adjusted->AddComponent<Engine::Animator>();
    animator->SetGraph(graph);
    adjusted->AddComponent<AnimatorSpeedAdjuster>()->TargetAnimator = animator;
    adjusted->GetComponent<AnimatorSpeedAdjuster>()->AdjustedSpeed = 0.25f;
    // This one has no target, and the animator above must still read 0.25 afterwards, not 3.
    SceneObject::Create("untargeted")->AddComponent<AnimatorSpeedAdjuster>()->AdjustedSpeed = 3;
    StepFrames();
    EXPECT_FLOAT_EQ(animator->Speed(), 0.25f);

    // Copies of one template start their state, or their named clip, at random points of it, within its length.
    std::vector<float> replayed, legacy;
    std::vector<Ref<Engine::Material>> chosen;
    const std::vector materials{Make<Engine::Material>(Engine::Shader::Find(Engine::ShaderNames::Lit)),
                                Make<Engine::Material>(Engine::Shader::Find(Engine::ShaderNames::Lit))};
    // Twelve copies are enough for the start times to spread and for both materials to come up,
    // which a single copy could not show.
    for (int copy = 0; copy < 12; ++copy) {
        const auto object = SceneObject::Create("copy");
        object->SetActive(false);
        object->AddComponent<Engine::Animator>()->SetGraph(graph);
        object->AddComponent<RandomStartTime>();
        const auto clipObject = SceneObject::Create("legacy");
        clipObject->SetActive(false);
        const auto clipAnimator = clipObject->AddComponent<Engine::Animator>();
        clipAnimator->SetGraph(graph);
        const auto startLegacy = clipObject->AddComponent<RandomStartTimeLegacy>();
        startLegacy->AnimationComponent = clipAnimator;
        // Spin is not the first state of the graph, so finding the animator in it shows that the
        // component started the state it was given by name.
        startLegacy->AnimationName = "Spin";
        const auto renderer = SceneObject::Create("rock")->AddComponent<Engine::MeshRenderer>();
        const auto pick = renderer->GetSceneObject()->AddComponent<RandomMaterial>();
        pick->targetRenderer = renderer;
        pick->materials = materials;
        object->SetActive(true);
        clipObject->SetActive(true);
        StepFrames();
        replayed.push_back(object->GetComponent<Engine::Animator>()->CurrentState().NormalizedTime);
        EXPECT_EQ(clipAnimator->CurrentState().Name, "Spin");
        // Turned back into seconds: a normalized time of 0.5 in the clip of 4 s is 2 s. A start
        // drawn as a normalized time would stay near 1 at most, which the check for more than 1.1
        // rules out.
        legacy.push_back(clipAnimator->CurrentState().NormalizedTime * clipAnimator->CurrentState().Length);
        chosen.push_back(renderer->SharedMaterial());
    }
    for (const auto& times : {replayed, legacy}) {
        EXPECT_GT(*std::ranges::max_element(times) - *std::ranges::min_element(times), 0.1f) << "not in step";
        EXPECT_GE(*std::ranges::min_element(times), 0);
    }
    // The limits lie 0.1 above 1 and 4 because a frame has already played since the random start.
    EXPECT_LE(*std::ranges::max_element(replayed), 1.1f) << "a normalized time";
    EXPECT_GT(*std::ranges::max_element(legacy), 1.1f) << "seconds of the clip, not a normalized time";
    EXPECT_LE(*std::ranges::max_element(legacy), 4.1f);
    // The two counts add up to 12 only if each copy was given one of the two materials.
    EXPECT_EQ(std::ranges::count(chosen, materials[0]) + std::ranges::count(chosen, materials[1]), 12);
    EXPECT_GT(std::ranges::count(chosen, materials[0]), 0);
    EXPECT_GT(std::ranges::count(chosen, materials[1]), 0);

    const auto kept = Make<Engine::Material>(Engine::Shader::Find(Engine::ShaderNames::Lit));
    const auto renderer = SceneObject::Create("plain")->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(kept);
    // With an empty list there is nothing to pick from, so the component has to leave the renderer
    // as it is.
    renderer->GetSceneObject()->AddComponent<RandomMaterial>()->targetRenderer = renderer;
    StepFrames();
    EXPECT_EQ(renderer->SharedMaterial(), kept) << "no materials to choose from";
}

TEST_F(SceneBehavioursTest, AParticleEffectThatEndsItselfGoesWhenItsDurationIsOver) {
    const auto effect = SceneObject::Create("burst");
    effect->SetActive(false);
    effect->AddComponent<Engine::ParticleSystem>()->Duration = 2;
    effect->AddComponent<DestroySelfParticle>();
    effect->SetActive(true);
    // 1.9 s falls just short of the duration of 2 s, and the 0.2 s that follow pass it.
    StepSeconds(1.9);
    EXPECT_TRUE(effect) << "still playing";
    StepSeconds(0.2);
    // The test still holds its reference, which tests as false once the object behind it has been
    // destroyed.
    EXPECT_FALSE(effect);

    const auto bare = SceneObject::Create("bare");
    // Without a ParticleSystem there is no duration to wait for, so the object goes in its first
    // frame.
    bare->AddComponent<DestroySelfParticle>();
    StepFrames();
    EXPECT_FALSE(bare) << "no effect lasts no time";
}

}  // namespace
}  // namespace Brask
