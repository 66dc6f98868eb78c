#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "app/application.h"
#include "devserver/dev_server.h"
#include "foundation/binding/models/model_base.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "support/ui_driver.h"

namespace Brask {

class IServiceContext;
namespace Engine {
class SceneObject;
}  // namespace Engine

/// The whole application, with the game's own content, against the dev server on loopback, on a stepped clock. Tests
/// play it as a player would, tapping widgets by name, and watch or upset the server meanwhile.
///
///     Start();
///     Tap("GenericMessageBox/Options/Option0");
///     ASSERT_TRUE(Await([&] { return IsIn("base", "Faction Select"); })) << Log();
///
/// Set BRASK_TEST_LOG=1 to see the application's log.
class GameScenario : public testing::Test {
protected:
    GameScenario();
    ~GameScenario() override;

    /// Starts the client, or starts it again as a player would after closing it: same data folder, fresh process
    /// state. `display` is `Offscreen` for a scenario that really draws; such a client draws in a real window with
    /// BRASK_TEST_WINDOW set and a display, and at the size that BRASK_TEST_SIZE gives ("1680x720").
    void Start(Engine::DisplayMode display = Engine::DisplayMode::None);
    /// Closes the client.
    void Close();
    /// Starts from now on run on another device, with a data folder and so an identity of its own. The first device
    /// is "client".
    void UseDevice(std::string name) { m_device = std::move(name); }
    bool IsRunning() const { return m_application.has_value(); }

    /// One frame, 10 ms later.
    void Step();
    void Step(int frames);
    /// Lets this much time pass on the clock in one go, as when the game hangs a moment, and runs a frame.
    void Pass(double seconds);
    /// Runs frames until the condition holds; false once 800 frames (8 s on the clock), 20 s of real time and 20 s of
    /// the processor's time for this process have all passed. The game waits for the network in real time and for its
    /// own timers in frames, and a busy machine runs fewer frames in a second and gives the game, its server and its
    /// workers less of the processor.
    [[nodiscard]] bool Await(const std::function<bool()>& condition);
    /// Lets the clock run on a second at a time, a frame after each, until the condition holds; false once `seconds`
    /// have passed. For what the game does once a span is over that it may put off, such as its heartbeat. The requests
    /// in flight land before each second, so that the clock never overtakes an answer.
    [[nodiscard]] bool PassUntil(const std::function<bool()>& condition, int seconds);
    /// Runs frames until the widget has stood still, reachable and interactable, for a few frames: its panel has come
    /// to rest, and no other panel is opening or closing, while which a button takes no tap. At most 60 frames, for a
    /// widget that never rests, such as one that floats.
    void AwaitRest(std::string_view path);
    /// Presses the back key once no panel or popup is coming or going, while which the game takes none.
    void PressBack();
    /// Waits for the widget and lets its panel come to rest; false when it never showed, or went each time.
    [[nodiscard]] bool AwaitTappable(std::string_view path);
    /// Waits until the widget can be tapped, lets its panel come to rest, and taps it. A failure says why.
    void Tap(std::string_view path);
    /// Waits until a button that raises the action on the model at the key, such as "Rush" on "GeneralTimers.Items[2]",
    /// can be tapped and has come to rest, and taps it: a list's rows are told apart by their models, not their names.
    void TapAction(std::string_view key, std::string_view action);
    /// Scrolls the list by the wheel, a notch at a time, until a button that raises the action on the model at the
    /// key can be tapped, as a player scrolls to a row below the list's end; at most a dozen notches.
    void ScrollToAction(std::string_view list, std::string_view key, std::string_view action);
    /// Turns the wheel one notch towards the end over the scrolling list at `list`, shown at its start, and tells
    /// whether the row below the top one came up to the list's top, or the list came to its end. It fails for a list
    /// too short for a plain wheel step to tell from a row's: one whose rows reach less than that past its view.
    testing::AssertionResult ANotchBringsTheNextRowUp(std::string_view list);
    /// The same, then types over the field's text.
    void Type(std::string_view path, String text);
    /// Whether the widget is active and a touch would land on it.
    static bool CanSee(std::string_view path) { return UiDriver::CanReach(path); }
    /// The name of the sprite that the image at the path shows, while it is shown; "(none)" when it shows none.
    static String ShownImage(std::string_view path);
    /// The same for an image found otherwise, such as below one of a list's rows, which share their names.
    static String ShownImage(const Ref<Engine::SceneObject>& object);
    /// The paths of the buttons shown anywhere whose label reads the text, to tell two of one caption on screen.
    static std::vector<std::string> ButtonsReading(std::string_view text);
    /// Waits for the widget. In the live game a tutorial page or a dialogue line that stands in its way is read
    /// through, as a player would, unless the scenario reads them itself (`ReadGuidanceMyself`).
    [[nodiscard]] bool AwaitWidget(std::string_view path);
    /// Taps through the tutorial page, hint or dialogue line that shows, once.
    void ReadGuidanceInTheWay();
    /// Leaves the tutorial pages and dialogue lines of the live game to the scenario, also the tutorial that the
    /// player's first task brings as the base loads.
    void ReadGuidanceMyself() { m_readsGuidance = false; }
    /// Reads through the tutorial pages, hints and dialogue lines that show, as a player would, until none has come
    /// for that long.
    void ReadGuidance(double quietSeconds = 0.3);
    /// A model of the open screens by its data key, such as "ActivityView.IsInCinematics"; null when there is none or
    /// it is no `T`.
    template <class T = ModelBase>
    static Ref<T> Model(std::string_view key) {
        const Ref<ModelBase> found = FindModel(key);
        return found ? found->Cast<T>() : nullptr;
    }
    UiDriver Ui() {
        return UiDriver([this] {
            // A gesture's frames are its own: nothing else touches the screen between its touches.
            const bool outer = std::exchange(m_inGesture, true);
            Step();
            m_inGesture = outer;
        });
    }

    /// The running application's services; throws when there are none.
    static IServiceContext& Services();
    /// The name of the current state of a navigation graph, such as "base"; empty when there is none.
    static String StateOf(std::string_view graph);
    static bool IsIn(std::string_view graph, std::string_view state) { return StateOf(graph) == state; }
    /// The definitions are loaded and none are on their way.
    static bool HasDefinitions();

    /// The first-run questions of a new install: the notice, the age and the terms.
    void AnswerFirstRunQuestions();
    /// Asks the server for a new player with this name and faction, as the profile screens do, and waits for the
    /// session.
    void CreatePlayerInCode(const String& name, const String& faction);

    /// A new player of the server, drawn offscreen, from the first-run questions to the player's base.
    void EnterGameAs(const String& name, const String& faction);
    /// The server raises the local player's headquarters to that level and tells the game, as the end of an upgrade
    /// does.
    void RaiseHeadquartersOnServer(int level);

    /// The one-time code that the server sent to the address since the last `ForgetCodes`; empty when none came.
    String AwaitCodeSentTo(const std::string& email);
    void ForgetCodes();

    /// Where the game is and the errors that were logged, one to a line, for failure messages.
    std::string Log() const;
    /// Draws a frame and writes it below the test's folder, or in the folder BRASK_TEST_SCREENSHOTS names, and returns
    /// its path. Only a client started `Offscreen` draws, and only the frames that are saved.
    Path SaveScreenshot(const String& name);

    /// The first button of the box that the boot flow shows for its errors and notices.
    static constexpr const char* MessageBoxButton = "GenericMessageBox/Options/Option0";
    /// The same, once the game's own popups have taken over.
    static constexpr const char* PopupButton = "GenericMessageBox(Clone)/Options/Option0";

    /// New players play the offline first session from now on; without this they start as if they had finished it.
    /// The first session's world keeps the time of the server's answers to the client's heartbeat, so the server then
    /// runs on the client's stepped clock: on the system's clock it would answer a client whose frames a busy machine
    /// slows down with a time seconds ahead, and the script's waits would end at once, cutting into what it plays.
    void PlayFirstSession() {
        m_playsFirstSession = true;
        m_server.FollowProcessClock();
    }
    /// Lets a scenario change how the client starts, just before it does.
    virtual void Configure(ApplicationOptions&) {}

    /// The codes that the server sent, by address. It hears of them on its own thread.
    struct SentCodes {
        std::mutex Mutex;
        std::map<std::string, std::string> ByEmail;
    };

    /// Runs after every frame, whoever steps it: for a test that must see every state that the game passes through,
    /// however briefly.
    std::function<void()> m_eachFrame;

    LogCapture m_log;
    TempFolder m_folder;
    std::shared_ptr<SentCodes> m_codes = std::make_shared<SentCodes>();
    DevServer::Server m_server;

private:
    static Ref<ModelBase> FindModel(std::string_view key);
    /// A widget without a selectable, such as a field's text, takes touches whenever it can be reached.
    static bool Interactable(std::string_view path);
    /// Whether some panel is loading, opening or closing.
    static bool AnyPanelMoves();
    /// The same, or a popup.
    static bool AnyPanelOrPopupMoves();
    /// Notes the states that the base and global graphs have entered since the last frame.
    void RecordScreens();
    /// The first time after a start that the base shows, reads the tutorial that the player's tasks bring with it to
    /// its end, as a player does before touching the base, so that no scenario of the live game finds its page or hint
    /// over the world. Only while the fixture reads the guidance.
    void ReadTheTutorialAsTheBaseLoads();

    std::string m_device = "client";
    bool m_playsFirstSession = false;
    bool m_readsGuidance = true;
    /// The base has shown since the client started, and its tutorial was read (or is being read).
    bool m_baseTutorialRead = false;
    bool m_inGesture = false;
    /// How long the last `Await` ran, for failure messages.
    struct {
        int Frames = 0;
        double Seconds = 0;
        double Worked = 0;
    } m_lastWait;
    /// The frames run since the client started, and the last states the graphs entered on them, for failure
    /// messages: a screen that came and went between two looks shows here.
    int m_frame = 0;
    std::deque<std::string> m_screens;
    std::map<std::string, String> m_lastScreen;
    std::optional<Application> m_application;
};

}  // namespace Brask
