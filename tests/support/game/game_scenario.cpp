/*
 * Runs a whole client inside the test process against a development server, under a clock that
 * moves when the scenario steps it. A frame is the unit of progress: waiting is stepping frames
 * until a condition holds, and taps and typing first wait for their widget to show and come to
 * rest. Start must come before any step, since stepping uses the application it creates. Failures
 * carry a log of recent screen moves, the last wait's figures and the errors logged.
 */
#include "support/game/game_scenario.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "app/application_state.h"
#include "boot/content/packages/i_data_packages_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_login_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/clock.h"
#include "core/global.h"
#include "devserver/game_backend.h"
#include "engine/assets/resources.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/pointer_event.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/selectable.h"
#include "engine/net/http.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/tasks/tasks_processor.h"
#include "services/account/auth/auth_service.h"
#include "services/account/auth/brask_account.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "states/stately/stately_state.h"
#include "ui/binding/controls/button_controls.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {
namespace {

/// The processor's time that this process, all its threads together, has had.
double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

// The callback captures the shared code store and not the scenario, and takes the store's lock for
// each write, as the methods that read or clear it do.
GameScenario::GameScenario()
    : m_server({m_folder / "server", Engine::Resources::Folder() / "../server",
                [codes = m_codes](const String& email, const String& code) {
                    std::scoped_lock lock(codes->Mutex);
                    codes->ByEmail[email.Str()] = code.Str();
                }}) {
    m_server.Start();
    // From here game time stands still between steps, beginning at the real time of this call.
    Clock::UseStepped(Clock::UtcNow());
}

// The client goes before the server it talks to, and the system clock comes back last, for
// whatever runs next in this process.
GameScenario::~GameScenario() {
    Close();
    m_server.Stop();
    Clock::UseSystem();
}

// May be called again for a restart: the old client is closed and the globals torn down before the
// new one is built. The data folder is named after the device, so a restart on the same device
// finds what the earlier client stored, and another device name gives a separate folder.
void GameScenario::Start(Engine::DisplayMode display) {
    Close();
    TearDownGlobals();
    m_log.Reattach();
    ApplicationOptions options;
    // A client that draws may draw in a real window instead, at another size, to be watched or to have its frames
    // looked at: BRASK_TEST_WINDOW=1 (with a display) and BRASK_TEST_SIZE=1680x720.
    const bool windowed = std::getenv("DISPLAY") && std::getenv("BRASK_TEST_WINDOW");
    // The window replaces offscreen drawing and nothing else; a client started without a display
    // stays without one whatever the environment says.
    options.Runtime.Display =
        display == Engine::DisplayMode::Offscreen && windowed ? Engine::DisplayMode::Window : display;
    if (const char* size = std::getenv("BRASK_TEST_SIZE"); size && display != Engine::DisplayMode::None) {
        // Both numbers must parse: "1680x720" yields two and passes, while "1680" yields one and
        // throws.
        if (std::sscanf(size, "%dx%d", &options.Runtime.Width, &options.Runtime.Height) != 2)
            throw ArgumentError(
                fmt::format("BRASK_TEST_SIZE is \"{}\", not a width and a height such as 1280x720", size));
    }
    // A scenario looks at the frames it saves, and at no other.
    options.Runtime.DrawsOnlyWhenAsked = true;
    options.Server = m_server.Url("");
    options.DataDir = m_folder / m_device;
    // New players start as players who have finished the first session, unless the scenario plays it.
    if (!m_playsFirstSession) options.LaunchParameters.Set(AuthService::SKIP_FIRST_SESSION, "true");
    // Runs after the defaults are set and before the application is built, so it can override any
    // of them.
    Configure(options);
    m_application.emplace(options);
    // What belongs to one client starts afresh. The list of screen moves is kept, so a failure
    // after a restart still shows what came before it.
    m_frame = 0;
    m_baseTutorialRead = false;
    m_lastScreen.clear();
    m_screens.push_back(fmt::format("the client started on device {}", m_device));
}

void GameScenario::Close() {
    m_application.reset();
}

// Ten milliseconds of game time and one frame, so a hundred steps make a game second. The clock
// moves first, so that the frame sees the new time. The per-frame hook runs after the frame and
// must not assume that it runs outside a wait, because waits step through here too.
void GameScenario::Step() {
    Clock::Step(0.01);
    m_application->Runtime().RunFrame();
    ++m_frame;
    RecordScreens();
    if (m_eachFrame) m_eachFrame();
    // Comes last because it may itself run many steps, each of which comes through this method
    // again.
    ReadTheTutorialAsTheBaseLoads();
}

void GameScenario::RecordScreens() {
    constexpr size_t Kept = 16;
    for (const char* graph : {"base", "global"}) {
        const String state = StateOf(graph);
        String& last = m_lastScreen[graph];
        // Only changes are noted, so a long stay on one screen does not push earlier moves out of
        // the short list.
        if (state == last) continue;
        last = state;
        m_screens.push_back(fmt::format("frame {}: {} in \"{}\"", m_frame, graph, state.Str()));
        if (m_screens.size() > Kept) m_screens.pop_front();
    }
}

void GameScenario::Step(int frames) {
    for (int frame = 0; frame < frames; ++frame) Step();
}

// Game time jumps in one go and a single frame follows: Pass(60) moves the clock by 60.01 seconds
// but runs one frame, not six thousand. Timers that need several frames to play out need further
// steps.
void GameScenario::Pass(double seconds) {
    Clock::Step(seconds);
    Step();
}

// Runs at least one frame before it first looks at the condition, even if that holds already. The
// condition is called once a frame and may act on the game as well as look at it. False means that
// the wait ran out; nothing fails here, so the caller must check the result.
bool GameScenario::Await(const std::function<bool()>& condition) {
    constexpr int MinimumFrames = 800;
    constexpr double MostSeconds = 20;
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const double startWorked = ProcessorSeconds();
    for (int frame = 1;; ++frame) {
        Step();  // a frame, which also delivers the network's callbacks
        const bool holds = condition();
        const double seconds = duration<double>(steady_clock::now() - start).count();
        const double worked = ProcessorSeconds() - startWorked;
        // Kept before either return, so that the log can tell a wait that ran out of frames from
        // one starved of processor time.
        m_lastWait = {frame, seconds, worked};
        if (holds) return true;
        // Given up only once the game, its server and its workers have also had that long of the processor's time:
        // a machine busy with other work runs them slower, and they still get there.
        if (frame >= MinimumFrames && seconds > MostSeconds && worked > MostSeconds) return false;
        // The game's own timers need nothing but frames, but the server, the network and the workers need their turn
        // on a busy machine: the next frame comes as soon as one of them reports to the main thread, or after a
        // millisecond.
        Engine::MainThreadQueue::Instance()->WaitForPost(milliseconds(1));
    }
}

// Lets up to the given number of game seconds go by, one at a time. Before each jump it waits
// until no request is pending, so game time does not leap while an answer is on its way. With zero
// seconds it settles once and tests the condition.
bool GameScenario::PassUntil(const std::function<bool()>& condition, int seconds) {
    const auto settled = [&] { return condition() || Engine::HttpClient::Instance().PendingCount() == 0; };
    for (int second = 0; second < seconds; ++second) {
        // Settled means either that the condition holds or that the network is quiet; false here
        // means neither came in time.
        if (!Await(settled)) return false;
        if (condition()) return true;
        Pass(1);
    }
    // The last jump has not been judged yet, and the requests it set off may be what makes the
    // condition true.
    return Await(settled) && condition();
}

// The match is exact, including case and spaces, against the first text found under each button.
// Several buttons with the same text give several paths.
std::vector<std::string> GameScenario::ButtonsReading(std::string_view text) {
    std::vector<std::string> found;
    for (const auto& button : Engine::Scenes::FindComponents<Engine::Button>()) {
        const auto label = button->GetComponentInChildren<Engine::CanvasText>();
        if (label && label->Text().Str() == text) found.push_back(button->GetSceneObject()->Path().Str());
    }
    return found;
}

namespace {
/// What a player taps to get past a tutorial page, a hint or a dialogue line of the live game.
constexpr std::string_view Guidance[] = {"TutorialPanel/Card/AdvanceTutorialButton",
                                         "TutorialHintPanel/Hint/AdvanceTutorialButton",
                                         "DialogueMenu/Box/Buttons/NextButton"};
}  // namespace

void GameScenario::ReadGuidanceInTheWay() {
    for (const std::string_view guide : Guidance) {
        if (!CanSee(guide)) continue;
        AwaitRest(guide);
        // Looked for again, because a guide may close by itself during the frames spent waiting
        // for it to rest.
        if (CanSee(guide)) Ui().Tap(guide);
    }
}

// Taps away the tutorial that opens with the base, once per started client. It returns after a run
// of quiet frames or when one of its limits is reached, and reports nothing in either case.
void GameScenario::ReadTheTutorialAsTheBaseLoads() {
    if (m_baseTutorialRead || m_inGesture || !m_readsGuidance || m_playsFirstSession || !IsIn("base", "DefaultBase"))
        return;
    // Set first, so that the frames run below do not come back here.
    m_baseTutorialRead = true;
    const auto tutorials = Services().TryGetServiceProvider<ITutorialService>();
    const auto entities = Services().EntityManager();
    const auto tasks = entities ? entities->GetProcessor<TasksProcessor>() : nullptr;
    // The flag is already set, so a client without this service is not asked again until the next
    // start.
    if (!tutorials) return;
    // A task starts its tutorial in the frame after it arrives, and the tasks come with the player's state, mostly
    // before the base shows. A player whose tasks have not come waits a moment for them. A page that never comes
    // within reach (under a menu that a scenario opened) is left to the scenario.
    constexpr int QuietFrames = 20, FramesWithoutTasks = 200, MostFramesUnreached = 300, MostTaps = 10;
    // A busy machine runs many frames before the server's answers come: the tasks are waited for by the clock too.
    const auto start = std::chrono::steady_clock::now();
    // Both limits must pass: 200 frames that took two seconds are not enough, nor are ten seconds
    // with 50 frames.
    const auto waitedForTasks = [&](int frame) {
        return frame >= FramesWithoutTasks && std::chrono::steady_clock::now() - start > std::chrono::seconds(10);
    };
    // Twenty quiet frames in a row end the loop; one frame with a tutorial or a moving panel sets
    // that count back to zero. The unreached count starts again after each guide found, while the
    // taps add up over the whole loop.
    for (int quiet = 0, frame = 0, unreached = 0, taps = 0;
         quiet < QuietFrames && unreached < MostFramesUnreached && taps < MostTaps; ++frame) {
        if (tutorials->IsShowingTutorial()) {
            quiet = 0;
            const auto shown = std::ranges::find_if(Guidance, [](std::string_view guide) { return CanSee(guide); });
            if (shown != std::end(Guidance)) {
                AwaitRest(*shown);
                if (CanSee(*shown)) Ui().Tap(*shown);
                // Counted even when the guide went before the tap, so guides that come and go
                // cannot keep the loop running.
                ++taps;
                unreached = 0;
                // No step is needed on this path, as waiting for the guide to rest has already run
                // frames.
                continue;
            }
            ++unreached;
        } else {
            // Finished tasks count as well, so a player with nothing in progress is still known to
            // have tasks.
            const bool tasksCame = tasks && tasks->NumInProgress() + tasks->NumCompleted() > 0;
            quiet = (tasksCame || waitedForTasks(frame)) && !AnyPanelMoves() ? quiet + 1 : 0;
        }
        Step();
        Engine::MainThreadQueue::Instance()->WaitForPost(std::chrono::milliseconds(1));
    }
}

bool GameScenario::AwaitWidget(std::string_view path) {
    // A path that is itself a guide turns the reading off; otherwise the wait would tap away the
    // very widget the caller wants.
    const bool reads = m_readsGuidance && !m_playsFirstSession &&
                       std::ranges::none_of(Guidance, [&](std::string_view guide) { return path.starts_with(guide); });
    return Await([&] {
        if (CanSee(path)) return true;
        if (reads) ReadGuidanceInTheWay();
        return false;
    });
}

void GameScenario::Tap(std::string_view path) {
    // A fatal assertion returns from this method but not from the test that called it, so the
    // scenario goes on with its next line unless it checks for failure.
    ASSERT_TRUE(AwaitTappable(path)) << path << " never showed: " << UiDriver::WhatIsHit(path) << "; " << Log();
    Ui().Tap(path);
}

// Turns the wheel until a button with this action on this model can be reached, at most twelve
// notches with five frames after each. Running out of notches is no failure here; a following tap
// on the action reports it.
void GameScenario::ScrollToAction(std::string_view list, std::string_view key, std::string_view action) {
    constexpr int MostNotches = 12;
    const auto model = FindModel(key);
    ASSERT_TRUE(model) << "there is no model at " << key;
    const auto reachable = [&] {
        return std::ranges::any_of(Engine::Scenes::FindComponents<ButtonControl>(), [&](const auto& each) {
            // Compared by model and not by key, since rows share their action names and differ in
            // what they are bound to.
            return each->ActionName == action && each->DataContext() == model &&
                   UiDriver::CanReach(*each->GetSceneObject());
        });
    };
    for (int notch = 0; notch < MostNotches && !reachable(); ++notch) {
        Ui().Wheel(list, -1);
        Step(5);
    }
}

// Finds the button by what it does and what it is bound to, not by its path, so it works on lists
// whose rows have no fixed names.
void GameScenario::TapAction(std::string_view key, std::string_view action) {
    constexpr int StillFrames = 3;
    // The model that the key names now: a list that sorts itself may move it to another place while the button
    // settles.
    const auto model = FindModel(key);
    ASSERT_TRUE(model) << "there is no model at " << key;
    const auto findButton = [&]() -> Ref<ButtonControl> {
        for (const auto& each : Engine::Scenes::FindComponents<ButtonControl>()) {
            const auto selectable = each->GetComponent<Engine::Selectable>();
            if (each->Result == ButtonResult::DataAction && each->ActionName == action &&
                each->DataContext() == model && (!selectable || selectable->IsInteractable()) &&
                UiDriver::CanReach(*each->GetSceneObject())) {
                return each;
            }
        }
        return nullptr;
    };
    Ref<ButtonControl> button;
    std::optional<Vector2> last;
    int still = 0;
    // The first sighting sets the count to zero and three equal ones follow, so the same button
    // must be found at the same point in four frames running. Another button, a shifted point or a
    // moving panel starts it again.
    const bool atRest = Await([&] {
        // No button takes a press while any panel comes or goes.
        const bool moving = AnyPanelMoves();
        const auto found = moving ? nullptr : findButton();
        // Guidance is read when no panel moves and the button still cannot be reached, as a guide
        // may be what covers it.
        if (!found && !moving && m_readsGuidance && !m_playsFirstSession) ReadGuidanceInTheWay();
        const auto point = found ? std::optional(UiDriver::PointOn(*found->GetSceneObject())) : std::nullopt;
        still = found && found == button && point == last ? still + 1 : 0;
        button = found;
        last = point;
        return still >= StillFrames;
    });
    if (!atRest) {
        // The buttons of that action, for the failure to say what became of them.
        std::string seen;
        // Inactive buttons are included, so the message can tell a hidden button from a covered
        // one or one bound to another model.
        for (const auto& each : Engine::Scenes::FindComponents<ButtonControl>(Engine::Include::Inactive)) {
            if (each->ActionName != action) continue;
            const auto bound = each->DataContext();
            const auto& object = *each->GetSceneObject();
            const char* state = !object.ActiveInHierarchy()   ? " (inactive)"
                                : !UiDriver::CanReach(object) ? " (covered)"
                                                              : "";
            seen += fmt::format("; {}{} on {}{}", object.Path(), state, bound ? bound->Name() : String("nothing"),
                                bound == model ? " (the model)" : "");
        }
        FAIL() << "no button raises " << action << " on " << key << " where a tap would reach it" << seen << "; "
               << Log();
    }
    // Reached with a button in hand, because the count that ended the wait rises only on frames
    // that found one.
    Ui().Tap(*button->GetSceneObject());
}

void GameScenario::Type(std::string_view path, String text) {
    ASSERT_TRUE(AwaitTappable(path)) << path << " never showed: " << UiDriver::WhatIsHit(path) << "; " << Log();
    Ui().Type(path, std::move(text));
}

// True means that the widget was seen after its wait for rest. After three rounds in which it went
// away meanwhile, the answer is false.
bool GameScenario::AwaitTappable(std::string_view path) {
    // A widget of a panel that is closing goes away while it comes to rest; one of the same name may follow.
    for (int round = 0; round < 3; ++round) {
        if (!AwaitWidget(path)) return false;
        AwaitRest(path);
        if (CanSee(path)) return true;
    }
    return false;
}

// Returns nothing and does not fail when the widget never settles or is gone, so callers look for
// it again before they tap.
void GameScenario::AwaitRest(std::string_view path) {
    constexpr int MostFrames = 60, StillFrames = 3;
    // A button takes no press while any panel comes or goes, and a busy machine takes seconds to bring one in.
    (void)Await([] { return !AnyPanelMoves(); });
    std::optional<Vector2> last;
    for (int frame = 0, still = 0; frame < MostFrames && still < StillFrames; ++frame) {
        Step();
        std::optional<Vector2> point;
        // The order matters: the interactable test uses the found object without a null check, so
        // visibility has to be established first.
        if (CanSee(path) && Interactable(path) && !AnyPanelMoves()) point = UiDriver::PointOn(path);
        // Four frames with the same point make three still ones. A frame without a point resets
        // the count, and after sixty frames the method gives up.
        still = point && point == last ? still + 1 : 0;
        last = point;
    }
}

// Checks that one notch of the wheel brings a further row to the top of the list, or reaches the
// list's end. It really scrolls the list, so later steps find it moved.
testing::AssertionResult GameScenario::ANotchBringsTheNextRowUp(std::string_view list) {
    const auto object = Engine::SceneObject::Find(list);
    const auto view = object ? object->GetComponent<Engine::ScrollView>() : nullptr;
    if (!view || !view->Content()) return testing::AssertionFailure() << list << " is no scrolling list";
    // Heights grow upwards: a row further down the list has a smaller y.
    const auto top = [](const Ref<Engine::RectTransform>& rect) { return rect->WorldCorners()[2].y; };
    const auto bottom = [](const Ref<Engine::RectTransform>& rect) { return rect->WorldCorners()[0].y; };
    // The rows that are made now; a list that makes its rows as they come near holds only those.
    const auto rows = [&] {
        std::vector<Ref<Engine::RectTransform>> made;
        for (const auto& child : view->Content()->GetSceneObject()->Children()) {
            // Inactive children and those without height are no rows; counting them would distort
            // both the next row and the end of the list.
            const auto rect = Engine::RectTransform::Of(child);
            if (child->ActiveInHierarchy() && rect && rect->GetRect().Height > 0) made.push_back(rect);
        }
        return made;
    };
    const auto lowest = [&] {
        // With no rows this stays at the largest float, but then no next row is found either and
        // the method returns before using it.
        float end = std::numeric_limits<float>::max();
        for (const auto& row : rows()) end = std::min(end, bottom(row));
        return end;
    };
    const float viewTop = top(view->ViewRect()), viewBottom = bottom(view->ViewRect());
    Ref<Engine::RectTransform> next;
    for (const auto& row : rows()) {
        // Picks the highest row that starts more than half a pixel below the view's top. With the
        // view's top at 500 and rows at 500, 420 and 340, that is the one at 420.
        if (top(row) < viewTop - 0.5f && (!next || top(row) > top(next))) next = row;
    }
    if (!next) return testing::AssertionFailure() << list << " shows one row or none";
    // How far the rows run past the view: a view ending at 100 with its lowest row ending at -60
    // leaves 160. If that is no more than a notch, the end would stop the scroll and the test
    // would prove nothing.
    const float room = viewBottom - lowest();
    if (room <= Engine::WheelUnitsPerNotch) {
        return testing::AssertionFailure() << list << "'s rows reach only " << room << " px past its view";
    }
    const float row = top(next) - viewTop;
    Ui().Wheel(list, -1);
    Step(3);
    const float rowLeft = top(next) - viewTop, endLeft = viewBottom - lowest();
    // A row at 420 under a top of 500 starts at -80. A notch of 80 brings it to 0 and passes; a
    // notch of 50 leaves it at -30 with 110 to the end and fails. Stopping short passes when the
    // end is reached.
    if (std::abs(rowLeft) < 1 || (rowLeft < 0 && std::abs(endLeft) < 1)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "a notch moved " << list << " by " << (rowLeft - row)
                                       << " px; the next row's top stood " << -row
                                       << " px below the list's top and now stands " << -rowLeft
                                       << " px below it, with " << endLeft << " px left to the end";
}

// Without services or a panel service nothing counts as moving, so waits on this do not hang while
// the client is still starting.
bool GameScenario::AnyPanelMoves() {
    const auto& services = IServiceContext::Instance();
    const auto panels = services ? services->TryGetServiceProvider<IUIPanelService>() : nullptr;
    return panels && panels->AreAnyPanelsInTransition();
}

bool GameScenario::AnyPanelOrPopupMoves() {
    const auto& services = IServiceContext::Instance();
    const auto popups = services ? services->TryGetServiceProvider<IUIPopupService>() : nullptr;
    return AnyPanelMoves() || (popups && popups->AreAnyPopupsInTransition());
}

void GameScenario::PressBack() {
    // A busy machine takes seconds to bring a panel or a box in.
    (void)Await([] { return !AnyPanelOrPopupMoves(); });
    // Pressed even if the wait above ran out, since its result is dropped.
    Ui().Press(Engine::Key::Escape);
}

// The path must name an existing object. A widget without a selectable part cannot be disabled, so
// it counts as interactable.
bool GameScenario::Interactable(std::string_view path) {
    const auto selectable = UiDriver::Find(path)->GetComponent<Engine::Selectable>();
    return !selectable || selectable->IsInteractable();
}

// Taps guides away until none has shown for the given game time. A guide found sets the quiet
// count back, so the time is measured from the last one; half a second is 50 frames.
void GameScenario::ReadGuidance(double quietSeconds) {
    static constexpr std::string_view Advances[] = {"TutorialPanel/Card/AdvanceTutorialButton",
                                                    "TutorialHintPanel/Hint/AdvanceTutorialButton",
                                                    "DialogueMenu/Box/Buttons/NextButton"};
    constexpr int MostTaps = 60;
    const int quietFrames = static_cast<int>(quietSeconds * 100);  // a frame is 10 ms
    for (int quiet = 0, taps = 0; quiet < quietFrames && taps < MostTaps; ++quiet) {
        for (const std::string_view advance : Advances) {
            if (!CanSee(advance)) continue;
            AwaitRest(advance);
            if (CanSee(advance)) Ui().Tap(advance);
            quiet = 0;
            ++taps;
        }
        Step();
    }
}

// Null for a key that does not parse as well as for one without a model, so callers check the
// result before use.
Ref<ModelBase> GameScenario::FindModel(std::string_view key) {
    const auto parsed = UIDataKey::CreateDataKey(key);
    return parsed ? Services().GetProvider<IUIDataProvidingService>()->FindModel(*parsed, ModelQuery::For<ModelBase>())
                  : nullptr;
}

// For code that needs a running client. The state and panel queries ask the service context
// themselves instead, because waits call them before services exist and an exception would end the
// wait.
IServiceContext& GameScenario::Services() {
    const auto& services = IServiceContext::Instance();
    if (!services) throw InvalidOperationError("The application has no services");
    return *services;
}

String GameScenario::StateOf(std::string_view graph) {
    const auto& services = IServiceContext::Instance();
    const auto navigation = services ? services->TryGetServiceProvider<INavigationService>() : nullptr;
    const auto state = navigation ? navigation->GetCurrentState(graph) : nullptr;
    return state ? state->Name() : String("");
}

String GameScenario::ShownImage(std::string_view path) {
    return ShownImage(Engine::SceneObject::Find(path));
}

String GameScenario::ShownImage(const Ref<Engine::SceneObject>& object) {
    const auto image = object ? object->GetComponent<Engine::CanvasImage>() : nullptr;
    // Every part must hold for a name to be given: an active object, an enabled image and a sprite
    // now shown. A missing object reads the same as a hidden one.
    return image && object->ActiveInHierarchy() && image->Enabled() && image->ShownSprite()
               ? image->ShownSprite()->Name()
               : String("(none)");
}

// An empty package list does not count as loaded, which keeps a wait from ending before the first
// load has begun.
bool GameScenario::HasDefinitions() {
    const auto& services = IServiceContext::Instance();
    const auto packages = services ? services->TryGetServiceProvider<IDataPackagesService>() : nullptr;
    return packages && !packages->Packages().empty() && !packages->HasPendingLoad();
}

void GameScenario::AnswerFirstRunQuestions() {
    Tap("CoppaInput/Age/Older");
    Tap("CoppaInput/SubmitAge");
    Tap("LoginLegalMenu/Accept");
}

// Skips the profile screens by making the account and the game session directly. Definitions must
// be loaded first, and the client must already be past the first-run questions if the boot is to
// go on by itself.
void GameScenario::CreatePlayerInCode(const String& name, const String& faction) {
    ASSERT_TRUE(Await(HasDefinitions)) << Log();
    const auto login = Services().GetProvider<ILoginService>();
    const auto account = Services().GetProvider<IAuthService>()->CreateBraskAccountLocally(name, faction);
    login->CreateGameSession(account, nullptr);
    ASSERT_TRUE(Await([&] { return login->IsLoggedIntoGame(); })) << Log();
    // A login check that answered before the player existed has sent the boot on to the profile screens, from which a
    // sign-in goes back to the check; the check then finds the player.
    const auto navigation = Services().GetProvider<INavigationService>();
    // The outcome is dropped on purpose of the cast; a caller that needs a certain screen waits
    // for it and asserts that itself.
    static_cast<void>(Await([&] {
        const auto state = navigation->GetCurrentState("base");
        if (!state) return false;
        if (state->Name() == "Faction Select") navigation->HandleNavigationRequest("login_completed");
        const std::string& path = state->Path().Str();
        return path.find("Main Game State") != std::string::npos || path.find("FTUE") != std::string::npos;
    }));
}

String GameScenario::AwaitCodeSentTo(const std::string& email) {
    std::string code;
    const bool hasCode = Await([&] {
        // Held for the look-up alone and released before the next frame, so the server's callback
        // can store a code in between.
        std::scoped_lock lock(m_codes->Mutex);
        const auto found = m_codes->ByEmail.find(email);
        if (found != m_codes->ByEmail.end()) code = found->second;
        return !code.empty();
    });
    return hasCode ? String(code) : String("");
}

// Needed before asking for a second code for the same address; otherwise the wait finds the
// earlier code at once and returns it.
void GameScenario::ForgetCodes() {
    std::scoped_lock lock(m_codes->Mutex);
    m_codes->ByEmail.clear();
}

std::string GameScenario::Log() const {
    std::string screens;
    for (const auto& each : m_screens) screens += "\n  " + each;
    return fmt::format(
        "in \"{}\" and \"{}\" at frame {}, the last wait ran {} frames in {:.1f} s ({:.1f} s of the processor's "
        "time); the screens' last moves:{}\nerrors:\n{}",
        StateOf("base").Str(), StateOf("global").Str(), m_frame, m_lastWait.Frames, m_lastWait.Seconds,
        m_lastWait.Worked, screens, Join("\n", m_log.Errors()).Str());
}

// The steps follow the order in which the screens come up. A failed assertion in one of them does
// not stop this method, but the last wait then fails too, unless the base is reached anyway.
void GameScenario::EnterGameAs(const String& name, const String& faction) {
    Start(Engine::DisplayMode::Offscreen);
    Tap(MessageBoxButton);
    AnswerFirstRunQuestions();
    CreatePlayerInCode(name, faction);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
}

Path GameScenario::SaveScreenshot(const String& name) {
    const char* keep = std::getenv("BRASK_TEST_SCREENSHOTS");
    // Without the variable the picture lands in the scenario's own folder; with it, files of the
    // same name from different scenarios overwrite each other.
    const Path file = (keep ? Path(keep) : m_folder.Root()) / (name.Str() + ".png");
    // Frames are drawn on request, so one is asked for and stepped before saving. The game
    // therefore moves on by a frame with each picture.
    m_application->Runtime().DrawNextFrame();
    Step();
    m_application->Runtime().SaveScreenshot(file);
    return file;
}

// Changes the level in the server's live game, then tells the client, so that both sides agree
// without an upgrade being played.
void GameScenario::RaiseHeadquartersOnServer(int level) {
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    std::string headquarters, kind;
    int32_t slot = 0;
    // The captured locals are read after this call, which relies on the change having run by the
    // time it returns.
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        const auto content = live.FindPlayer(player);
        for (const auto& building : content->Buildings) {
            if (!building->IsHeadquarters) continue;
            building->Level = level;
            headquarters = building->Id.Str();
            kind = building->Template.Str();
            slot = building->SlotId;
        }
        // The player's summary names the level too.
        MessageBuffers bytes;
        MessageTypeList types;
        content->BuildPlayerSummary(bytes, types);
        const auto host = live.HostOf(player);
        for (size_t i = 0; i < bytes.size(); ++i) host->AddPlayerMessage(std::move(bytes[i]), types[i]);
        live.Flush();
    });
    // Stops before the push when no headquarters were found, since the update would name no
    // building.
    ASSERT_FALSE(headquarters.empty()) << "the player has headquarters";
    m_server.Push(player, {{"BuildingUpdate",
                            {{"message_template", {{"identifier", headquarters}, {"template", kind}}},
                             {"owner", player},
                             {"slot_id", slot},
                             {"level", level}}}});
}

}  // namespace Brask
