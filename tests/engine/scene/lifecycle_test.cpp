/*
 * Checks when component hooks run and what may happen inside them: disabling, throwing, destroying
 * and moving objects. Most tests let probes write to the shared journal, step a known number of
 * frames and compare the text, so an earlier read decides what a later one contains. Other tests
 * follow routines and delayed calls through scaled time, let the runtime pace its own frames, and
 * restart the engine to see that nothing stays in memory.
 */
#include "engine/platform/device.h"
#include "engine/scene/probe.h"
#include "engine/scene/scheduler.h"
#include "engine/scene/time.h"

namespace Brask::Engine {
namespace {

using LifecycleTest = ProbeFixture;

TEST_F(LifecycleTest, HooksRunInOrder) {
    const auto a = SceneObject::Create("a");
    // Deactivated before it gets components, so neither probe wakes until the object is activated
    // below.
    a->SetActive(false);
    const auto probe = a->AddComponent<Probe>();
    SceneObject::Create("b", a)->AddComponent<Probe>();
    StepFrames();
    EXPECT_EQ(Probe::Journal(), "");

    a->SetActive(true);
    EXPECT_EQ(Probe::Journal(), "a.wake a.enable b.wake b.enable");
    // Attached out of order on purpose: the journal must follow the phases, with layout before
    // draw.
    FrameLoop::Attach(FramePhase::Input, [probe] { probe->Note("input"); });
    FrameLoop::Attach(FramePhase::Draw, [probe] { probe->Note("draw"); });
    FrameLoop::Attach(FramePhase::Layout, [probe] { probe->Note("layout"); });
    // Destruction waits until the end of the frame, so both objects still start and draw. The
    // second request must not run the hooks twice.
    Destroy(a);
    Destroy(a);
    EXPECT_TRUE(a);
    StepFrames();
    EXPECT_EQ(Probe::Journal(),
              "a.input a.start b.start a.frame b.frame a.late b.late a.layout a.draw "
              "a.disable b.disable a.destroy b.destroy");
    EXPECT_FALSE(a);
    EXPECT_FALSE(probe);
    // The reference tests false after destruction, but it still keeps the memory, so the name can
    // be read.
    EXPECT_EQ(probe->Name(), "a");
}

TEST_F(LifecycleTest, AComponentThatDisablesItselfWhileWakingStartsOnlyOnceEnabled) {
    // The plan must be in place before the component is attached, because waking happens during
    // the attachment.
    const auto probe = Make<Probe>();
    probe->Plans.Add("wake", [](Probe& self) { self.SetEnabled(false); });
    SceneObject::Create("a")->Attach(probe);
    StepFrames();
    EXPECT_EQ(Probe::Journal(), "a.wake");

    // Enabling and disabling are noted at once, but the start waits for the next frame and so
    // happens once, after the last change.
    for (const bool enabled : {true, false, true}) probe->SetEnabled(enabled);
    StepFrames();
    EXPECT_EQ(Probe::Journal(), "a.enable a.disable a.enable a.start a.frame a.late");
}

TEST_F(LifecycleTest, AFailingHookIsLoggedAndTheFrameGoesOn) {
    const LogCapture log;
    // The probe notes the hook before it runs the plan, so a.frame appears despite the exception.
    // b.frame and a.late show that neither the other probe nor the later hook is lost.
    MakeProbe("a")->Plans.Add("frame", [](Probe&) { throw Error("broken"); });
    MakeProbe("b");
    StepFrames();
    EXPECT_EQ(Probe::Journal(), "a.start b.start a.frame b.frame a.late b.late");
    EXPECT_THAT(log.Errors(), testing::ElementsAre(testing::Property(&String::Str, testing::HasSubstr("Probe on /a"))));
}

TEST_F(LifecycleTest, HooksMayDestroyTheirOwnObjectAndItsParent) {
    // Held weakly, and the strong references below end with their block, so the null result at the
    // end proves that the memory was released.
    WeakRef<Probe> child;
    {
        const auto parent = MakeProbe("a");
        child = MakeProbe("b", parent);
        MakeProbe("c", parent);
    }
    child->Plans.Add("frame", [](Probe& self) { DestroyNow(self.GetSceneObject()); });
    // Runs inside b's own destruction, while its parent can still be reached. That ends a and c in
    // the middle of the frame, so c gets no frame hook and there are no late hooks.
    child->Plans.Add("destroy", [](Probe& self) { DestroyNow(self.GetSceneObject()->Parent()); });
    StepFrames();
    EXPECT_EQ(Probe::Journal(),
              "a.start b.start c.start a.frame b.frame b.disable b.destroy a.disable c.disable a.destroy c.destroy");
    EXPECT_EQ(child.Lock().Get(), nullptr);
    EXPECT_TRUE(Scenes::AllRoots().empty());
}

TEST_F(LifecycleTest, AChildThatIsMovedOutDuringTheDestroySurvives) {
    const auto parent = MakeProbe("a");
    const auto child = MakeProbe("b", parent)->GetSceneObject();
    // By now b has been disabled along with its parent. Moving it out enables it again before it
    // hears of the new parent, and it gets no destroy hook.
    parent->Plans.Add("destroy", [child](Probe&) { child->SetParent(nullptr); });
    DestroyNow(parent->GetSceneObject());
    EXPECT_EQ(Probe::Journal(), "a.disable b.disable a.destroy b.enable b.parent");
    EXPECT_TRUE(child->ActiveInHierarchy());
}

TEST_F(LifecycleTest, ComponentsWithoutFrameHooksLeaveTheFrameLists) {
    class Idle : public Component {};
    for (int i = 0; i < 10; ++i) SceneObject::Create("idle")->AddComponent<Idle>();
    MakeProbe("busy");
    StepFrames();
    // The two are the frame and late hooks of the one Probe; the ten idle components add none.
    EXPECT_EQ(Scheduler::Instance().FrameHookCount(), 2);
}

// The first step runs inside StartRoutine, before any frame. The unnamed parameter is copied into
// the coroutine's state, so a suspended routine keeps the component alive that it runs on.
Routine Count(std::shared_ptr<int> steps, Ref<Component> /*held*/) {
    ++*steps;
    co_await NextFrame();
    ++*steps;
    co_await Seconds(1);
    ++*steps;
}

TEST_F(LifecycleTest, RoutinesOutliveDisablingButNotDeactivating) {
    const auto probe = MakeProbe("a");
    const auto steps = std::make_shared<int>();
    probe->StartRoutine(Count(steps, probe));
    EXPECT_EQ(*steps, 1);
    probe->SetEnabled(false);
    // The second step comes with the next frame and the wait of one second is still open after
    // 0.9. Another 0.2 ends it.
    StepSeconds(0.9);
    EXPECT_EQ(*steps, 2);
    EXPECT_EQ(probe->RoutineCount(), 1);
    StepSeconds(0.2);
    EXPECT_EQ(*steps, 3);
    EXPECT_EQ(probe->RoutineCount(), 0);

    const auto handle = probe->StartRoutine(Count(steps, probe));
    probe->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(handle->IsRunning());
    // On an inactive object a routine doesn't even take its first step. The count of 4 therefore
    // comes from the routine started just before the deactivation.
    EXPECT_FALSE(probe->StartRoutine(Count(steps, probe))->IsRunning());
    StepSeconds(2);
    EXPECT_EQ(*steps, 4);
}

TEST_F(LifecycleTest, DelayedCallsAndDestroysFollowScaledTime) {
    const auto probe = MakeProbe("a");
    Time::SetScale(0.5f);
    // Each frame of 0.25 counts as 0.125 at half speed, so 7 frames reach 0.875. The calls fall at
    // 0.25 and 0.75; the next, at 1.25, is cut off by the destruction at 1.
    probe->CallAfter(0.25f, [probe] { ++probe->Number; }, 0.5f);
    Destroy(probe, 1);
    StepFrames(7, 0.25);
    EXPECT_EQ(probe->Number, 2);
    EXPECT_TRUE(probe);
    StepFrames(9, 0.25);
    EXPECT_EQ(probe->Number, 2);
    EXPECT_FALSE(probe);
    EXPECT_TRUE(probe->GetSceneObject());

    StepFrames(1, 10);
    // The long frame is capped first and then scaled, while the unscaled time keeps the full 10
    // seconds.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::MaximumDeltaTime / 2);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 10);
    EXPECT_EQ(Time::FrameNumber(), 17);
}

TEST_F(LifecycleTest, RunPacesItsFramesAndQuitsInOrder) {
    const auto probe = MakeProbe("a");
    GetRuntime().SetPaused(true);
    GetRuntime().SetPaused(false);
    EXPECT_EQ(Probe::Journal(), "a.pause a.resume");

    Time::SetTargetFrameRate(20);
    // At 20 frames a second, frame 21 comes 20 intervals after the first, which is one second.
    // Emptying the journal at each frame's end leaves just what quitting adds.
    FrameLoop::Attach(FramePhase::End, [] {
        Probe::Journal();
        if (Time::FrameNumber() == 21) Runtime::Instance().Quit(3);
    });
    GetRuntime().Run();
    EXPECT_NEAR(Time::RealTime(), 1, 1e-3);
    EXPECT_EQ(GetRuntime().ExitCode(), 3);
    EXPECT_EQ(Probe::Journal(), "a.quit a.disable a.destroy");
}

TEST_F(LifecycleTest, ALaunchParameterRaisesTheFrameRateThatTheGameAsksForButNotAPausedOnes) {
    Device::LaunchParameters().Set("frame_rate_floor", "80");
    Time::SetTargetFrameRate(20);
    FrameLoop::Attach(FramePhase::End, [] {
        // At the floor of 80, frame 81 comes after one second; at the requested 20 it would take
        // four. The 10 paused frames then fill another second, so the floor doesn't apply to them.
        if (Time::FrameNumber() == 81) Runtime::Instance().SetPaused(true);
        if (Time::FrameNumber() == 91) Runtime::Instance().Quit();
    });
    GetRuntime().Run();
    // 80 frames in the first second, 10 in the paused one.
    EXPECT_NEAR(Time::RealTime(), 2, 1e-3);
}

TEST_F(LifecycleTest, TheEngineRestartsWithNothingLeftOver) {
    for (int run = 0; run < 3; ++run) {
        // Weak, so that the test itself keeps neither probe alive when it checks for null after
        // the restart.
        WeakRef<Probe> first, second;
        GetRuntime().Start(
            {.BeforeFirstScene = [&] { first = MakeProbe("a"); }, .AfterFirstScene = [&] { second = MakeProbe("b"); }});
        // Sets up what could keep the probes alive: an object spared by scene loads, two probes
        // that refer to each other, a suspended routine and a pending call that hold their own
        // component. The restart has to break all of these.
        first->GetSceneObject()->KeepAcrossSceneLoads();
        first->Other = second.Lock();
        second->Other = first.Lock();
        first->StartRoutine(Count(std::make_shared<int>(), first.Lock()));
        first->CallAfter(100, [held = first.Lock()] {});
        StepFrames(2);
        // Two in every run, so the frame count starts again with the engine.
        EXPECT_EQ(Time::FrameNumber(), 2);

        RestartEngine();
        EXPECT_EQ(first.Lock().Get(), nullptr);
        EXPECT_EQ(second.Lock().Get(), nullptr);
    }
}

}  // namespace
}  // namespace Brask::Engine
