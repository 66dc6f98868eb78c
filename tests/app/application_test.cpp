/*
 * Checks the application manager and crash mark, the state tree, flows, the loading watch and the
 * choice of a first session's start screen. The application tests step or run the engine through
 * EngineFixture, while the state and flow tests call Update by hand and one loading test moves a
 * stepped clock. Many tests collect what happened in a local list or counter that callbacks
 * capture by reference, then compare the whole order at once. Loading predicates, the navigation
 * state name and the clock are reached through static names, so a test that adds predicates takes
 * them back before it ends.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/crash_sentinal.h"
#include "app/states/game_states.h"
#include "components/messages/jobs.h"
#include "components/messages/player_base.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_login_service.h"
#include "core/clock.h"
#include "core/routine.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "flow/flow.h"
#include "flow/scene_steps.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/event_dispatcher.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/persistence/persistent_data.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "services/game/game_services_fixture.h"
#include "services/game/player/local_player_service.h"
#include "states/state.h"
#include "states/stately/stately_state.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

using testing::ElementsAre;

using ApplicationManagerTest = EngineFixture;

TEST_F(ApplicationManagerTest, CallbacksStartInTheSecondFrameAndSurviveOneThatThrows) {
    ApplicationManager::InitializeOnLoadBeforeScene();
    const auto manager = ApplicationManager::Instance();
    std::vector<int> calls;
    // Kept in a variable because Remove is given the very Action that was added. A -1 in the list
    // would show that it ran after its removal.
    const Action removed = [&] { calls.push_back(-1); };
    manager->OnLateUpdate.Add([&] { calls.push_back(2); });
    // Registered ahead of the other two update callbacks, so it removes one that is still waiting
    // for its turn in the same round and then throws. The callback that records 1 comes last and
    // shows that neither act stops the round.
    manager->OnUpdate.Add([&] {
        manager->OnUpdate.Remove(removed);
        throw Error("a faulty callback");
    });
    manager->OnUpdate.Add(removed);
    manager->OnUpdate.Add([&] { calls.push_back(1); });
    StepFrames();
    // Checks just the update callback; whether the late update ran in this first frame is left
    // open. Clearing the list afterwards makes the next check cover the second frame alone.
    EXPECT_THAT(calls, testing::Not(testing::Contains(1)));
    calls.clear();
    StepFrames();
    EXPECT_THAT(calls, ElementsAre(1, 2));
}

// The crash mark is a file that exists while the game is in front. Losing focus or pausing deletes
// it and coming back writes it again, so a file found at the next start means that the last run
// ended in the foreground.
TEST_F(ApplicationManagerTest, OnlyARunThatEndsInTheForegroundCountsAsACrash) {
    ApplicationManager::InitializeOnLoadBeforeScene();
    int quits = 0;
    ApplicationManager::Instance()->OnQuit.Add([&] { ++quits; });
    StepFrames();
    GetRuntime().SetFocused(false);
    EXPECT_FALSE(PersistentData::Exists(CrashSentinal::SENTINAL_CONFIG_FILE));
    GetRuntime().SetFocused(true);
    // A pause leaves the foreground too, and is told; the return marks the run again.
    std::vector<bool> paused;
    // Added after the focus changes above, so the list holds just the pause and the return from
    // it.
    ApplicationManager::Instance()->OnPause.Add([&](bool isPaused) { paused.push_back(isPaused); });
    GetRuntime().SetPaused(true);
    EXPECT_FALSE(PersistentData::Exists(CrashSentinal::SENTINAL_CONFIG_FILE));
    GetRuntime().SetPaused(false);
    EXPECT_TRUE(PersistentData::Exists(CrashSentinal::SENTINAL_CONFIG_FILE));
    EXPECT_THAT(paused, ElementsAre(true, false));
    // The restart comes while the game is in front and the file exists, so the file outlives the
    // run even though OnQuit is raised once.
    RestartEngine();
    EXPECT_EQ(quits, 1);
    ApplicationManager::InitializeOnLoadBeforeScene();
    // Initializing the manager does not set the answer by itself; CheckIfCrashDetected has to run
    // before HasCrashed can report the earlier run.
    EXPECT_FALSE(CrashSentinal::HasCrashed());
    CrashSentinal::CheckIfCrashDetected();
    EXPECT_TRUE(CrashSentinal::HasCrashed());
}

// The screen turns only as the device's own setting allows (a desktop never allows it), from the first frame and
// again whenever the game comes back to the front.
TEST_F(ApplicationManagerTest, TheScreenFollowsTheDevicesRotationSettingFromTheFirstFrameAndOnReturn) {
    // Turned on first, so that finding it off after one frame proves that the manager changed it.
    // It is turned on again below for the same reason, before focus is lost.
    Engine::Screen::SetAutoRotation(true);
    ApplicationManager::InitializeOnLoadBeforeScene();
    StepFrames();
    EXPECT_FALSE(Engine::Screen::AutoRotation()) << "the first frame";
    Engine::Screen::SetAutoRotation(true);
    GetRuntime().SetFocused(false);
    EXPECT_TRUE(Engine::Screen::AutoRotation()) << "left alone while away";
    GetRuntime().SetFocused(true);
    EXPECT_FALSE(Engine::Screen::AutoRotation()) << "back in front";
}

TEST_F(ApplicationManagerTest, LeavingTheGameOnTheDesktopEndsTheRunAsClosingTheWindowDoes) {
    ApplicationManager::InitializeOnLoadBeforeScene();
    int quits = 0;
    ApplicationManager::Instance()->OnQuit.Add([&] { ++quits; });
    ApplicationManager::Instance()->OnUpdate.Add([] {
        // Ends the run from inside a callback in frame 3, which is what lets Run return below.
        if (Engine::Time::FrameNumber() == 3) ApplicationManager::Instance()->SendToBackground("the quit confirmation");
    });
    GetRuntime().Run();
    EXPECT_EQ(GetRuntime().ExitCode(), 0);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(PersistentData::Exists(CrashSentinal::SENTINAL_CONFIG_FILE)) << "an orderly end";
}

TEST_F(ApplicationManagerTest, ASteppedTaskEndsWithItsResult) {
    ApplicationManager::InitializeOnLoadBeforeScene();
    // The task passes itself to the routine, because its result is set through self->Return and
    // not by the routine's own return.
    auto task = ApplicationManager::Instance()->StartSteppedTask<int>([](Ref<SteppedTask<int>> self) -> Routine {
        co_await NextFrame();
        self->Return(7);
        // Return(7) finishes the task, so the routine is not resumed after this wait. The three
        // frames stepped below would be enough to reach the throw if it were.
        co_await NextFrame();
        throw Error("never reached");
    });
    // The task counts as loading from the moment it is started, before any frame has been stepped,
    // and stops counting once it has its result.
    EXPECT_TRUE(TAFBrask::IsLoadingInProgressGame());
    StepFrames(3);
    EXPECT_EQ(task->Value(), 7);
    EXPECT_FALSE(TAFBrask::IsLoadingInProgressGame());
}

// Logs "+name" on entry and "-name" on leaving. It keeps a reference to the caller's list, so the
// list must outlive the state; the test declares it before the states for that reason.
class Step final : public HierarchicalState<State> {
public:
    Step(State& parent, String name, std::vector<String>& calls)
        : HierarchicalState(parent), m_name(name), m_calls(calls) {}

private:
    void OnEnter() override { m_calls.push_back("+" + m_name); }
    void OnLeave() override { m_calls.push_back("-" + m_name); }
    // Just the state named "boot" accepts Restart. Its child "first" answers false, which sends
    // the event up to the parent.
    bool OnEvent(const Ref<StateEvent>& event) override { return m_name == "boot" && event.Is<Restart>(); }

    String m_name;
    std::vector<String>& m_calls;
};

TEST(State, EntersDefaultsInOnePassAndClimbsForTransitionsAndEvents) {
    auto services = Make<ServiceContext>();
    services->Register<IEventDispatcherService>(Make<EventDispatcherService>());
    std::vector<String> calls;
    auto root = Make<State>(services);
    auto boot = Make<Step>(*root, "boot", calls);
    root->AddTransition("enter_boot", boot);
    root->AddTransition("enter_game", Make<Step>(*root, "game", calls));
    boot->SetDefaultTransition("first", Make<Step>(*boot, "first", calls));

    root->DoTransition("ENTER_BOOT");
    // One Update enters both boot and its default child, so the active state is now "first", two
    // levels below the root.
    root->Update(0);
    // Asked of "first", which declines, then accepted by boot. Reset is accepted by no state on
    // the way up, so the next call gives false.
    EXPECT_TRUE(root->ActiveState()->TriggerEvent(Make<Restart>()));
    EXPECT_FALSE(root->ActiveState()->TriggerEvent(Make<Reset>()));
    EXPECT_THROW(root->ActiveState()->DoTransition("nowhere"), TransitionNotFoundException);
    // Neither "first" nor boot knows this name; the search climbs to the root, where it was added.
    // The leaving order below is therefore child before parent: "-first", "-boot", then "+game".
    root->ActiveState()->DoTransition("enter_game");
    root->Update(0);
    EXPECT_THAT(calls, ElementsAre("+boot", "+first", "-first", "-boot", "+game"));
}

/// A state that may ask for a switch of its own as it is entered.
class Entering final : public HierarchicalState<State> {
public:
    Entering(State& parent, String name, std::vector<String>& calls, String onEnter = {})
        : HierarchicalState(parent), m_name(name), m_calls(calls), m_onEnter(std::move(onEnter)) {}

private:
    void OnEnter() override {
        m_calls.push_back("+" + m_name);
        // Runs inside the entry itself, so the request is already there when the state's child is
        // chosen and takes precedence over the default. Without a name the default stands.
        if (!m_onEnter.IsNullOrEmpty()) DoTransition(m_onEnter);
    }
    void OnLeave() override { m_calls.push_back("-" + m_name); }

    String m_name;
    std::vector<String>& m_calls;
    String m_onEnter;
};

// A switch asked of a state outside the active chain waits for its next entry, in place of its default; a state that
// asks for a child as it is entered gets that child, not its default; names are found in any case, once each.
TEST(State, APendingSwitchOrOneAskedOnEntryTakesThePlaceOfTheDefault) {
    auto services = Make<ServiceContext>();
    services->Register<IEventDispatcherService>(Make<EventDispatcherService>());
    std::vector<String> calls;
    auto root = Make<State>(services);
    auto boot = Make<Entering>(*root, "boot", calls);
    // Has both a default, "enter_base", and a request on entry, "enter_map". The log shows "+map"
    // and no "+base".
    auto game = Make<Entering>(*root, "game", calls, "enter_map");
    root->AddTransition("enter_boot", boot);
    root->AddTransition("enter_game", game);
    boot->SetDefaultTransition("first", Make<Entering>(*boot, "first", calls));
    boot->AddTransition("second", Make<Entering>(*boot, "second", calls));
    game->SetDefaultTransition("enter_base", Make<Entering>(*game, "base", calls));
    game->AddTransition("enter_map", Make<Entering>(*game, "map", calls));

    root->DoTransition("enter_game");
    root->Update(0);
    // At this point game is active and boot is not, so the request stays with boot. When the root
    // then switches to boot, "+second" follows "+boot" and "first" is not entered.
    boot->DoTransition("SECOND");
    root->DoTransition("enter_boot");
    root->Update(0);
    EXPECT_THAT(calls, ElementsAre("+game", "+map", "-map", "-game", "+boot", "+second"));

    // Differs from the existing "enter_game" just in case, so it counts as a duplicate. The
    // refusal leaves the old entry untouched, as the next check shows.
    EXPECT_THROW(root->AddTransition("ENTER_GAME", boot), Error);
    EXPECT_EQ(root->TryGetTransitionState("enter_game"), game) << "the first entry stays";
    try {
        root->RemoveTransition("nowhere");
        ADD_FAILURE() << "an absent name is not removed";
    } catch (const TransitionNotFoundException& error) {
        EXPECT_STREQ(error.what(), "Failed to find transition: nowhere");
    }
    // The Try form reports an absent name by false where RemoveTransition throws.
    EXPECT_FALSE(root->TryRemoveTransition("nowhere"));
    EXPECT_TRUE(root->TryRemoveTransition("Enter_Game"));
    EXPECT_THROW(root->DoTransition("enter_game"), TransitionNotFoundException);
}

TEST(Flow, NestedFlowsRunOnceAndAFailureEndsThem) {
    auto services = Make<ServiceContext>();
    auto flows = services->Register<IFlowService>(Make<FlowService>());
    auto outer = Make<Flow>(*services), inner = Make<Flow>(*services);
    inner->AddDelay(100);
    outer->AddStep(inner);
    // Has no animator to work on, so it fails as soon as it starts. The huge delay after it would
    // keep the flow running if that failure did not end it.
    outer->Add<SetAnimatorBoolParameterStep>(nullptr, "NoAnimator", true);
    outer->AddDelay(1e9f);
    std::vector<StepFinishType> ends;
    outer->Start([&](StepFinishType end) { ends.push_back(end); });
    // Updates take seconds and delays milliseconds: three updates count 40, 80 and 120, and the
    // third passes 100. If the nested flow were updated twice per round, it would reach 160 on the
    // second update and the check for no end yet would fail.
    flows->Update(0.04f);
    flows->Update(0.04f);
    EXPECT_TRUE(ends.empty());
    flows->Update(0.04f);
    EXPECT_THAT(ends, ElementsAre(StepFinishType::Failed));
}

TEST(TAFBrask, WaitingForLoadingNeedsOneWholeQuietPeriod) {
    // From here time moves by Clock::Step alone, so the periods below do not depend on how fast
    // the test runs.
    Clock::UseStepped(Clock::UtcNow());
    const auto held = Make<TAFBrask::Timeout>(TimeSpan::FromSeconds(0.5));
    auto& timeout = *held;
    EXPECT_FALSE(TAFBrask::TAFWaitUntilLoadingCompleted(timeout)) << "the first round starts the period";
    Clock::Step(0.5);
    // Exactly 0.5 seconds have passed, so reaching the limit is enough.
    EXPECT_TRUE(TAFBrask::TAFWaitUntilLoadingCompleted(timeout));

    bool loading = true;
    int laterAsked = 0;
    // Subscribe returns a function that takes the predicate out again. Both are called at the end,
    // since the predicates refer to local variables that die with the test.
    const auto first = TAFBrask::IsLoadingInProgress.Subscribe([&] { return loading; });
    const auto later = TAFBrask::IsLoadingInProgress.Subscribe([&] { return ++laterAsked, false; });
    EXPECT_FALSE(TAFBrask::TAFWaitUntilLoadingCompleted(timeout));
    EXPECT_EQ(laterAsked, 0) << "the first that reports loading is the last asked";
    loading = false;
    // Time counts from the last report of loading: 0.4 is short of 0.5, though 0.9 has passed
    // since the first round. The further 0.1 completes the period, so the quiet round between did
    // not restart it.
    Clock::Step(0.4);
    EXPECT_FALSE(TAFBrask::TAFWaitUntilLoadingCompleted(timeout)) << "a report restarts the whole period";
    Clock::Step(0.1);
    EXPECT_TRUE(TAFBrask::TAFWaitUntilLoadingCompleted(timeout));
    first();
    later();
    EXPECT_FALSE(TAFBrask::IsLoadingInProgressGame());
}

/// A part of the game that reports loading by one of its operations.
class Loader final : public Object {
public:
    bool IsLoading() const { return Loading; }
    // Stays true throughout, so the overall answer changes just through adding and removing.
    bool Loading = true;
};

TEST(TAFBrask, LoadingPredicatesAreKeptOncePerAdditionAndRemovedByTheirObjectAndOperation) {
    const auto loader = Make<Loader>();
    const auto other = Make<Loader>();
    TAFBrask::IsLoadingInProgress.Add(Bind(loader, &Loader::IsLoading));
    TAFBrask::IsLoadingInProgress.Add(Bind(loader, &Loader::IsLoading));
    // Same operation on another object, so it matches neither addition. The later removals do
    // match, though each builds a new binding, because object and operation are what is compared.
    TAFBrask::IsLoadingInProgress.Remove(Bind(other, &Loader::IsLoading));
    EXPECT_TRUE(TAFBrask::IsLoadingInProgressGame()) << "removing one never added changes nothing";
    TAFBrask::IsLoadingInProgress.Remove(Bind(loader, &Loader::IsLoading));
    EXPECT_TRUE(TAFBrask::IsLoadingInProgressGame()) << "one removal leaves the second addition";
    TAFBrask::IsLoadingInProgress.Remove(Bind(loader, &Loader::IsLoading));
    EXPECT_FALSE(TAFBrask::IsLoadingInProgressGame());
}

TEST(TAFBrask, TheEnteredStateIsRecordedOnceAndForgottenBeforeATest) {
    TAFBrask::RespondNavStateEnter("Base");
    TAFBrask::RespondNavStateEnter("Base");
    EXPECT_EQ(TAFBrask::PreviousNavStateName(), "Base");
    // The name would otherwise carry over from one automated test to the next, as it is kept
    // statically.
    TAFBrask::BeforeTestStarted();
    EXPECT_EQ(TAFBrask::PreviousNavStateName(), "");
}

using GameStateLoadingTest = GameServicesFixture;

TEST_F(GameStateLoadingTest, AFirstSessionGoesOnWhereItsFirstTaskInProgressSays) {
    using Screen = GameStateLoading::StartScreen;
    const auto localPlayer = Services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*Services));
    const EntityId playerId("local-player");
    localPlayer->SetLocalPlayerId(playerId);
    EXPECT_EQ(GameStateLoading::FTUEStartScreen(*Services), Screen::Base) << "no player yet";

    // This is the player's own component, so later changes to its list are seen by the next
    // FTUEStartScreen call without another update.
    const auto tasks = Entities()->CreateEntity(playerId)->AddOrModify<PlayerTasksUpdateData>();
    EXPECT_EQ(GameStateLoading::FTUEStartScreen(*Services), Screen::Base) << "no task in progress";
    Define<TaskDefinitionData>("visit_galaxy")->FtueInitialState = Screen::Galaxy;
    Define<TaskDefinitionData>("visit_sector")->FtueInitialState = Screen::Sector;
    // Order matters: the first entry decides. Erasing from the front makes visit_galaxy, then
    // visit_sector, then the undefined task the deciding one, giving Galaxy, Sector and Base.
    for (const char* name : {"visit_galaxy", "visit_sector", "unknown"}) {
        auto task = Make<TaskJobInfoData>();
        task->Task = name;
        tasks->InProgress.push_back(task);
    }
    EXPECT_EQ(GameStateLoading::FTUEStartScreen(*Services), Screen::Galaxy);
    tasks->InProgress.erase(tasks->InProgress.begin());
    EXPECT_EQ(GameStateLoading::FTUEStartScreen(*Services), Screen::Sector);
    tasks->InProgress.erase(tasks->InProgress.begin());
    EXPECT_EQ(GameStateLoading::FTUEStartScreen(*Services), Screen::Base) << "a task without a definition";

    // A start in a sector opens the sector of the base's node.
    EXPECT_EQ(GameStateLoading::HomeSectorId(*Services), "") << "no base yet";
    auto base = Make<PlayerBaseUpdateData>();
    // Just a reference by id. HomeSectorId follows it from the player's base to the entity "home"
    // and reads the sector from that node's summary, so it has no answer until that entity exists.
    base->HomePOI = RuntimeEntityRef(EntityId("home"));
    Entities()->UpdateEntityData(playerId, nullptr, {base});
    EXPECT_EQ(GameStateLoading::HomeSectorId(*Services), "") << "the base's node is not in the store";
    auto summary = Make<SpaceNodeSummaryData>();
    summary->Sector = RuntimeEntityRef(EntityId("sec_home"));
    Entities()->CreateEntity(EntityId("home"), nullptr, {summary});
    EXPECT_EQ(GameStateLoading::HomeSectorId(*Services), "sec_home");
}

/// Logged into the game or not, as the test says.
class LoginSwitch final : public ILoginService {
public:
    void CreateAccountLocally(const String&, const String&) override {}
    void CreateGameSession(const Ref<BraskAccount>&, ResultCallback) override {}
    bool IsLoggedIntoGame() const override { return IsLoggedIn; }
    void GenerateGameLoginTelemetry(const String&, const String&) override {}
    void GenerateGameLogoutTelemetry(const String&, const String&) override {}

    bool IsLoggedIn = false;
};

// The game updates the entity store only while the player is logged into the game (or in the first session), and its
// flows always.
TEST_F(GameStateLoadingTest, TheGameRunsTheEntityStoreOnlyWhileLoggedInAndItsFlowsAlways) {
    // Register hands back the concrete type, which is why the test can set IsLoggedIn through it.
    const auto login = Services->Register<ILoginService>(Make<LoginSwitch>());
    const auto flows = Services->Register<IFlowService>(Make<FlowService>());
    const auto object = Engine::SceneObject::Create("Game");
    const auto game = object->AddComponent<GameState>();
    const auto context = Make<StatelyContext>(Make<PropertyBlock>());
    context->Services = Services;
    game->Initialize(context, object->AddComponent<StatelyState>());

    for (const bool isLoggedIn : {false, true}) {
        SCOPED_TRACE(isLoggedIn ? "logged in" : "not logged in");
        login->IsLoggedIn = isLoggedIn;
        Entities()->CreateEntity(EntityId("gone"));
        // Just queues the removal; the entity goes when the store is next updated, which makes its
        // absence a sign that the update ran.
        Entities()->QueueDestroy(EntityId("gone"));
        int ends = 0;
        const auto wait = Flow::DelayCall(100, [&](StepFinishType) { ++ends; }, *Services);
        // 0.2 seconds is 200 ms, past the delay of 100, so the flow ends within this single update
        // in both rounds.
        game->OnStateUpdate(0.2f);
        EXPECT_EQ(Entities()->GetEntity(EntityId("gone")) == nullptr, isLoggedIn);
        EXPECT_EQ(ends, 1);
        // Carries out the removal still queued from the round without login, so that the next
        // round can create "gone" afresh.
        Entities()->Update();
    }
}

}  // namespace
}  // namespace Brask
