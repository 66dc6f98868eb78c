/*
 * Plays scripted touches through the input manager and checks what its pointers report, how a
 * button and the camera respond, and how the automation channel turns lines of text into touches
 * and answers. A touch is handed over first and takes effect as frames are stepped, so each test
 * steps enough frames for the phases it looks at. The channel is tested through a real socket
 * once, and otherwise by calling its Answer method directly.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/json.h"
#include "devtools/tools/automation_channel.h"
#include "devtools/tools/automation_touches.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/rect_transform.h"
#include "support/packed_content.h"
#include "world/cameras/camera_fixture.h"

namespace Brask {
namespace {

using Engine::TouchPhase;

/// The phases and positions that the input manager reported, one a frame, for its first pointer.
struct Reported {
    PointerState State;
    Vector2 Position;
    // The touches of the whole input manager, not of the first pointer alone.
    int Touches;
    // Whether the UI has claimed the pointer.
    bool Used;
};

// Lets a test play one touch in frames of fixed length and count the clicks on a button.
class AutomationTest : public CameraFixture {
protected:
    // Steps frames of 0.1 s and copies the first pointer's values after each, because the same
    // pointer changes from frame to frame. Entry 0 is the state after the first frame. Frames
    // beyond the touch's end are recorded too, and show the pointer as up.
    std::vector<Reported> Play(Ref<IAutomationTouch> touch, int frames) {
        const auto input = InputManager::Instance();
        input->AddAutomationTouch(std::move(touch));
        std::vector<Reported> reported;
        for (int frame = 0; frame < frames; ++frame) {
            StepFrames(1, 0.1);
            const PointerData& pointer = *input->Pointers[0];
            reported.push_back({pointer.State, pointer.Position(), input->NumTouches, pointer.Used});
        }
        return reported;
    }

    /// A button of 200 by 100 pixels in the middle of the screen, and the number of its clicks.
    Ref<Engine::Button> MakeButton() {
        // The event system is created along with the canvas, so that the touches can reach the
        // button.
        Engine::SceneObject::Create("Events")->AddComponent<Engine::EventSystem>();
        const auto canvas = Engine::SceneObject::Create("Canvas")->AddComponent<Engine::Canvas>();
        const auto rect = Engine::RectTransform::Create("Button", canvas->GetSceneObject());
        rect->SetSizeDelta({200, 100});
        rect->GetSceneObject()->AddComponent<Engine::CanvasImage>();
        const auto button = rect->GetSceneObject()->AddComponent<Engine::Button>();
        button->Clicked += [this] { ++Clicks; };
        StepFrames(2);
        return button;
    }

    // Adds up over the taps of one test; each test has a fixture of its own and starts at zero.
    int Clicks = 0;
};

// Even a tap of no length has one stationary frame between its beginning and its end, so press and
// release never share a frame. For 0.25 s, 0.1 and 0.2 are still too short and 0.3 is enough,
// which makes three.
TEST_F(AutomationTest, ATapIsReportedBeganThenStationaryUntilItsTimeIsUpThenEnded) {
    const auto zero = Play(Make<AutomationTap>(Vector2(10, 20), 7, 0.0f), 4);
    EXPECT_EQ(zero[0].State, PointerState::Began);
    EXPECT_EQ(zero[1].State, PointerState::Down) << "stationary for one frame";
    EXPECT_EQ(zero[2].State, PointerState::Released);
    EXPECT_EQ(zero[0].Position, Vector2(10, 20));

    // 0.25 s in frames of 0.1 s: three stationary frames.
    const auto held = Play(Make<AutomationTap>(Vector2(10, 20), 7, 0.25f), 6);
    std::vector<PointerState> states;
    for (const auto& frame : held) states.push_back(frame.State);
    EXPECT_THAT(states, testing::ElementsAre(PointerState::Began, PointerState::Down, PointerState::Down,
                                             PointerState::Down, PointerState::Released, PointerState::Up));
}

// The speed is 100 / 0.25 = 400 pixels a second, so x goes 100, 100, 140, 180, 220. The position
// is not cut off at the target of 200, and the finger is released 20 pixels past it.
TEST_F(AutomationTest, ADragStaysAtItsStartForTwoFramesThenMovesAtConstantSpeed) {
    // 100 pixels in 0.25 s: 40 in each frame of 0.1 s, and the last step is a whole frame's, past the end.
    const auto frames = Play(Make<AutomationDrag>(Vector2(100, 100), Vector2(200, 100), 3, 0.25f), 6);
    EXPECT_EQ(frames[0].State, PointerState::Began);
    // The pointer already counts as dragging although it has not moved yet.
    EXPECT_EQ(frames[1].State, PointerState::Dragging);
    EXPECT_EQ(frames[0].Position, Vector2(100, 100));
    EXPECT_EQ(frames[1].Position, Vector2(100, 100));
    EXPECT_NEAR(frames[2].Position.x, 140, 0.01f);
    EXPECT_NEAR(frames[3].Position.x, 180, 0.01f);
    EXPECT_EQ(frames[4].State, PointerState::Released);
    EXPECT_NEAR(frames[4].Position.x, 220, 0.01f);
    EXPECT_EQ(frames[0].Touches, 1);
}

// The numbers 1 and 2 given to the taps do not become device ids; the pointers are numbered from
// zero in the order in which the touches were added. A second's length keeps both down in the
// frame that is looked at.
TEST_F(AutomationTest, TwoTouchesOfOneFrameArePointersZeroAndOne) {
    const auto input = InputManager::Instance();
    input->AddAutomationTouch(Make<AutomationTap>(Vector2(10, 10), 1, 1.0f));
    input->AddAutomationTouch(Make<AutomationTap>(Vector2(50, 60), 2, 1.0f));
    StepFrames();
    EXPECT_EQ(input->NumTouches, 2);
    EXPECT_EQ(input->Pointers[0]->DeviceID, 0);
    EXPECT_EQ(input->Pointers[1]->DeviceID, 1);
    EXPECT_EQ(input->Pointers[1]->Position(), Vector2(50, 60));
}

// On a screen of 1280 by 720 the button covers x from 540 to 740 and y from 310 to 410, so the
// centre hits it and (10, 10) does not.
TEST_F(AutomationTest, ATapPressesTheButtonUnderItAndTheWorldDoesNotSeeIt) {
    MakeButton();
    const auto frames = Play(Make<AutomationTap>(Centre(), 5, 0.1f), 4);
    EXPECT_EQ(Clicks, 1);
    // The claim is there in the first frame, before the finger is released and the click counted.
    EXPECT_TRUE(frames[0].Used) << "the UI claimed the finger";
    Play(Make<AutomationTap>(Vector2(10, 10), 5, 0.1f), 4);
    EXPECT_EQ(Clicks, 1) << "beside the button";
}

// The way of (80, 60) is 100 pixels long and takes 0.5 s, so 20 pixels a frame: two frames at the
// start and five of movement fit into the eight. No button is made here that could claim the
// finger. Just the distance the camera moved is checked, not its direction.
TEST_F(AutomationTest, ADragMovesTheCamera) {
    BuildRig();
    const auto user = Touch->UserMode();
    const Vector3 before = user->Position;
    Play(Make<AutomationDrag>(Centre(), Centre() + Vector2(80, 60), 5, 0.5f), 8);
    EXPECT_GT(glm::distance(user->Position, before), 1);
}

TEST_F(AutomationTest, TheChannelTapsAndAnswersItsOwnUserThroughASocketInTheDataFolder) {
    MakeButton();
    const auto channel = Make<AutomationChannel>();
    ASSERT_TRUE(channel->IsOpen());
    EXPECT_EQ(channel->SocketPath(), DataFolder() / "automation.sock");

    const int client = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, channel->SocketPath().c_str());
    // A listening socket queues the connection and the system buffers what is written, so client
    // and channel can take turns on one thread.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Three requests in one write, so the channel has to split them at the line ends.
    const std::string requests = fmt::format("device\ntap {} {}\nfly away\n", Centre().x, Centre().y);
    ASSERT_EQ(write(client, requests.data(), requests.size()), static_cast<ssize_t>(requests.size()));
    channel->Poll();
    // The tap is merely queued when it is answered; these frames play it, and the click is counted
    // then.
    for (int i = 0; i < 4; ++i) StepFrames(1, 0.1);
    // Zeroed, and read with one byte to spare, so that the text is always terminated.
    char answers[512] = {};
    ASSERT_GT(read(client, answers, sizeof(answers) - 1), 0);
    // One line for each request, in their order. The unknown request gets an error and leaves the
    // two before it unaffected.
    EXPECT_EQ(std::string(answers),
              "ok {\"screenWidth\":1280,\"screenHeight\":720}\nok\nerror unknown request \"fly\"\n");
    EXPECT_EQ(Clicks, 1);
    close(client);
    channel->Dispose();
    // Disposing of the channel also removes its socket file.
    EXPECT_FALSE(std::filesystem::exists(DataFolder() / "automation.sock"));
}

// The agent asks for a built-in text resource by name and gets its text back whole.
TEST_F(AutomationTest, TheTemplatesRequestAnswersTheBuiltInTextOfThatName) {
    const auto content = PackedContent::FromFiles(
        {{"resources/automation.yaml", "text: UnitTemplates\ncontent: \"fighter\\tbomber\\n\\\"cruiser\\\"\"\n"}});
    // The YAML escapes have become a real tab, line end and quotes.
    EXPECT_EQ(AutomationInfoRequestRPCHandler::GetSerializedTemplates("UnitTemplates"), "fighter\tbomber\n\"cruiser\"");
    // The channel sends the text as a JSON string, whose escapes keep its line end from breaking
    // the answer into two lines.
    EXPECT_EQ(std::string(AutomationChannel::Answer("templates UnitTemplates")),
              "ok " + PrintJson(Json("fighter\tbomber\n\"cruiser\"")).Str());
}

TEST_F(AutomationTest, TheChannelRefusesMalformedRequests) {
    // Missing or unreadable numbers, a drag ending in zero, a tap ending in a negative number or
    // nan, a missing name and an empty request. Each has to come back as an answer, not as an
    // exception.
    for (const auto& request : {"tap 1", "tap x 2", "drag 0 0 1 1 0", "tap 1 2 -1", "templates", "", "tap 1 2 nan"}) {
        EXPECT_THAT(std::string(AutomationChannel::Answer(request)), testing::StartsWith("error ")) << request;
    }
    // This request is well formed, and the answer says that the name is what could not be found.
    EXPECT_THAT(std::string(AutomationChannel::Answer("templates NoSuchThing")),
                testing::HasSubstr("There is no text resource"));
}

}  // namespace
}  // namespace Brask
