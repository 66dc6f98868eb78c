#include <gmock/gmock.h>
#include <zlib.h>

#include <fstream>

#include "components/messages/session.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "core/containers.h"
#include "core/crypto.h"
#include "core/json.h"
#include "engine/assets/resources.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/platform/device.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "network/stomp/i_websocket_service.h"
#include "network/view/i_view_service.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

/// `size` zero bytes deflated, a megabyte at a time: about a thousandth of their size. Wrapped as gzip, or raw as in a
/// zip entry.
std::string DeflateZeros(size_t size, bool gzip) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : -15, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    std::string compressed;
    char out[1 << 16];
    for (size_t left = size;;) {
        const size_t chunk = std::min(left, zeros.size());
        left -= chunk;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(chunk);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            compressed.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&stream);
    return compressed;
}

/// A zip of one entry of `size` zero bytes, which states its true size.
std::string ZipOfZeros(const std::string& name, uint32_t size) {
    uLong crc = crc32(0, nullptr, 0);
    const std::string zeros(1 << 20, '\0');
    for (size_t left = size; left > 0;) {
        const size_t chunk = std::min(left, zeros.size());
        crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(chunk));
        left -= chunk;
    }
    const std::string data = DeflateZeros(size, false);
    std::string zip;
    const auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) zip.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    const auto common = [&] {
        put(20, 2), put(0, 2), put(8, 2), put(0, 2), put(0x21, 2);  // version, flags, deflated, 1980-01-01
        put(static_cast<uint32_t>(crc), 4), put(static_cast<uint32_t>(data.size()), 4), put(size, 4);
        put(static_cast<uint32_t>(name.size()), 2), put(0, 2);
    };
    put(0x04034b50, 4), common(), zip += name, zip += data;
    const auto directory = static_cast<uint32_t>(zip.size());
    put(0x02014b50, 4), put(20, 2), common(), put(0, 2), put(0, 2), put(0, 2), put(0, 4), put(0, 4), zip += name;
    const auto directorySize = static_cast<uint32_t>(zip.size()) - directory;
    put(0x06054b50, 4), put(0, 2), put(0, 2), put(1, 2), put(1, 2), put(directorySize, 4), put(directory, 4), put(0, 2);
    return zip;
}

/// The most memory that the process has held since the last `ForgetPeakMemory`, in bytes.
size_t PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}
/// Starts counting the peak again from the memory held now, and returns that: a later peak is at least as high, while
/// the peak before the reset may have been higher.
size_t ForgetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return PeakMemory();
}

/// The server is down for maintenance, turns the client away, or sends what it should not; the player gets a way on.
class ServerTrouble : public GameScenario {
protected:
    void Configure(ApplicationOptions& options) override {
        if (m_size) std::tie(options.Runtime.Width, options.Runtime.Height) = *m_size;
    }
    /// Where the widget lies on the screen, in pixels.
    static Engine::Rect ScreenBox(const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    }
    std::optional<std::pair<int, int>> m_size;

    /// A new player's way in: the first-run questions, then a Dominion commander of this name, on the screens.
    void SignUp(const String& name) {
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreateCommander(name);
    }
    /// The profile screens: the Dominion, the first portrait and this name.
    void CreateCommander(const String& name) {
        Tap("DominionButton");
        Tap("NextButton");
        Type("Name/InputField", name);
        Tap("NextButtonContainer");
    }
    /// A box that the game shows once the local player's faction is known, in the faction's style.
    static constexpr const char* StyledPopupButton =
        "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";

    void SignUpAndEnter(const String& name) {
        SignUp(name);
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
    }
};

TEST_F(ServerTrouble, Maintenance) {
    m_server.SetMaintenance(true);
    Start();
    Tap(MessageBoxButton);
    ASSERT_TRUE(AwaitWidget("MaintenanceModeMenu/Retry")) << Log();

    Tap("MaintenanceModeMenu/Retry");
    ASSERT_TRUE(AwaitWidget("MaintenanceModeMenu/Retry")) << "still in maintenance; " << Log();

    m_server.SetMaintenance(false);
    Tap("MaintenanceModeMenu/Retry");
    AnswerFirstRunQuestions();
    CreateCommander("Kestrel");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(ServerTrouble, MaintenanceAtTheLoginCheck) {
    Start();
    SignUpAndEnter("Kestrel");
    Close();
    m_server.InjectFault("POST", "/player/login", DevServer::Response::Text("The server is in maintenance.", 503));
    Start();
    Tap("Card/Retry");
    ASSERT_TRUE(AwaitWidget("Card/Retry")) << "still in maintenance; " << Log();
    m_server.ClearFaults();
    Tap("Card/Retry");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());

    // Any other failure of the login is still told.
    Close();
    m_server.InjectFault("POST", "/player/login", DevServer::Response::Text("", 500));
    Start();
    ASSERT_TRUE(AwaitWidget(PopupButton)) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("GenericMessageBox(Clone)/Message")->Text(),
              "The game server could not be reached.");
}

// A request that the server turns down for its session is answered, not lost on the way: the box says that the session
// has ended, without the server's address, and its OK signs the player in again and back to the base.
TEST_F(ServerTrouble, ARequestRefusedForItsSessionSaysTheSessionEndedAndOkSignsInAgain) {
    ASSERT_NO_FATAL_FAILURE(EnterGameAs("Kestrel", "Dominion"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
    m_server.InjectFault("GET", "/factionLeadership/leaderboard",
                         DevServer::Response::Text("The session is not valid.", 401), 1);
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_tasks_and_ops");
    ASSERT_TRUE(AwaitWidget(StyledPopupButton)) << Log();
    const String message = UiDriver::Find<Engine::CanvasText>("GenericMessageBox_Styled(Clone)/Message")->Text();
    EXPECT_EQ(message,
              "Your session has ended, perhaps because this account signed in on another device. Sign in "
              "again to keep playing.");
    EXPECT_THAT(message.Str(), testing::Not(testing::HasSubstr("http")));
    AwaitRest(StyledPopupButton);
    SaveScreenshot("session_refused");

    m_server.ForgetReceived();
    Tap(StyledPopupButton);
    EXPECT_TRUE(Await([&] {
        return IsIn("base", "DefaultBase") &&
               std::ranges::count(m_server.RequestPaths(), std::string("/player/login/kivo")) == 1;
    })) << StateOf("base").Str()
        << "; " << Log();
}

// The server holds a player to its terms as they log in: a suspended player reads why and goes no further, and a
// warned one reads the warning and plays on.
TEST_F(ServerTrouble, ASuspendedPlayerGoesNoFurtherAndAWarnedOnePlaysOn) {
    Start();
    SignUpAndEnter("Kestrel");
    const auto session = Services().GetProvider<IAuthService>()->CurrentSession();
    Close();
    const auto login = [&](const char* status, const char* message, const Ref<SessionData>& kept) {
        Json answer = Json::object();
        answer["PlayerTOSState"] = {{"Status", status}, {"Message", message}};
        if (kept) answer["Session"] = ParseJson(Serializer::Serialize(kept).Str());
        m_server.InjectFault("POST", "/player/login", DevServer::Response::Json(PrintJson(answer).Str()), 1);
    };
    const auto message = [] { return UiDriver::Find<Engine::CanvasText>("BannedPlayerPopup(Clone)/Message")->Text(); };

    login("Suspended", "Spam in the sector chat.", nullptr);
    Start();
    ASSERT_TRUE(AwaitWidget("BannedPlayerPopup(Clone)/Confirm")) << Log();
    EXPECT_EQ(message(), "Spam in the sector chat.");
    Tap("BannedPlayerPopup(Clone)/Confirm");
    ASSERT_TRUE(AwaitWidget(PopupButton)) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("GenericMessageBox(Clone)/Message")->Text(),
              "The game server could not be reached.");
    EXPECT_FALSE(IsIn("base", "DefaultBase"));
    Close();

    login("Warned", "Mind your words.", session);
    Start();
    ASSERT_TRUE(AwaitWidget("BannedPlayerPopup(Clone)/Confirm")) << Log();
    EXPECT_EQ(message(), "Mind your words.");
    Step(30);
    EXPECT_EQ(StateOf("base"), "LoginCheck") << "the warning is read first";
    Tap("BannedPlayerPopup(Clone)/Confirm");
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
}

// While the server is gone the warning says so under the HUD's top bar, at 16:9 and at 21:9: it hides none of the
// bar's resources, power or sector, which the player still reads.
TEST_F(ServerTrouble, TheNoConnectionWarningCoversNothingOfTheTopBar) {
    for (const auto& [device, size] :
         {std::pair{"client", std::pair{1280, 720}}, std::pair{"wide", std::pair{1680, 720}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        UseDevice(device);
        m_size = size;
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode(fmt::format("Kestrel{}", size.first), "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
        const auto socket = Services().GetProvider<IWebsocketService>();
        ASSERT_TRUE(Await([&] { return socket->HasWebsocketConnection(); }));
        m_server.Stop();
        ASSERT_TRUE(PassUntil([&] { return CanSee("NetworkWarning"); }, 61)) << Log();
        Step(30);
        const auto warning = ScreenBox(Engine::SceneObject::Find("NetworkWarning"));
        std::vector<std::string> covered;
        const std::function<void(const Ref<Engine::SceneObject>&)> walk = [&](const Ref<Engine::SceneObject>& object) {
            if (!object->ActiveInHierarchy()) return;
            const auto text = object->GetComponent<Engine::CanvasText>();
            if (text && !text->Text().IsNullOrEmpty() && ScreenBox(object).Overlaps(warning))
                covered.push_back(text->Text().Str());
            for (const auto& child : object->Children()) walk(child);
        };
        walk(Engine::SceneObject::Find("Hud/TopBar"));
        EXPECT_THAT(covered, testing::IsEmpty());
        SaveScreenshot(fmt::format("no_connection_{}x{}", size.first, size.second));
        m_server.Start();
        ASSERT_TRUE(Await([&] { return socket->HasWebsocketConnection() && !CanSee("NetworkWarning"); })) << Log();
        Close();
    }
}

TEST_F(ServerTrouble, Reconnect) {
    Start();
    SignUpAndEnter("Kestrel");
    const auto socket = Services().GetProvider<IWebsocketService>();
    const auto player = Services().GetProvider<ILocalPlayerService>();
    ASSERT_TRUE(Await([&] { return socket->HasWebsocketConnection(); }));
    EXPECT_FALSE(CanSee("NetworkWarning"));

    m_server.Stop();
    m_server.ForgetReceived();
    // The next heartbeat finds it gone; it is due 30 s after the last push, which may still have been on its way.
    ASSERT_TRUE(PassUntil([&] { return CanSee("NetworkWarning"); }, 61)) << Log();
    for (int second = 0; second < 20; ++second) Pass(1);
    EXPECT_TRUE(CanSee("NetworkWarning"));

    m_server.Start();
    ASSERT_TRUE(Await([&] { return socket->HasWebsocketConnection() && !CanSee("NetworkWarning"); })) << Log();
    const std::string playerId = player->LocalPlayerId().Id().Str();
    const auto subscribed = [&](const std::string& destination) {
        return std::ranges::any_of(m_server.Frames(), [&](const DevServer::Frame& frame) {
            return frame.Command == "SUBSCRIBE" && frame.Header("destination") == destination;
        });
    };
    ASSERT_TRUE(Await([&] { return subscribed("/brask/player/" + playerId) && subscribed("/brask/galaxy"); })) << Log();

    // The views are live again: a change that the server pushes now arrives.
    Step(10);
    Json summary = {{"message_template", {{"identifier", playerId}}},
                    {"contents", {{"display_name", "Kestrel of Vega"}, {"faction", "Dominion"}}}};
    m_server.Push(playerId, {{"PlayerSummary", summary}});
    EXPECT_TRUE(Await([&] { return player->PlayerName() == "Kestrel of Vega"; })) << Log();
    EXPECT_TRUE(IsIn("base", "DefaultBase"));

    // The box that said the server was gone has gone by itself, after an outage of many missed heartbeats, and
    // nothing loaded afresh: the player is still on the base.
    EXPECT_TRUE(Await([] { return !Engine::SceneObject::Find(StyledPopupButton); })) << Log();
    EXPECT_TRUE(IsIn("base", "DefaultBase")) << StateOf("base").Str();
    // A request that the game made while the server was stopped failed and said so; nothing else went wrong.
    std::vector<String> errors = m_log.Errors();
    std::erase_if(errors, [](const String& line) { return line.Contains("The dev server cannot be reached"); });
    EXPECT_EQ(errors, std::vector<String>());
}

// The outage's loading screen goes once the server is back, and the player taps the base the moment it shows, as a
// player does, not once it has settled: that first tap is taken.
TEST_F(ServerTrouble, ATapTheMomentTheOutagesLoadingScreenGoesIsTaken) {
    ASSERT_NO_FATAL_FAILURE(EnterGameAs("Kestrel", "Dominion"));
    constexpr const char* Profile = "Hud/TopBar/btn_PlayerActions";
    const auto socket = Services().GetProvider<IWebsocketService>();
    ASSERT_TRUE(Await([&] { return socket->HasWebsocketConnection() && CanSee(Profile); })) << Log();
    m_server.Stop();
    const auto transitions = Services().GetProvider<ITransitionCoordinatorService>();
    ASSERT_TRUE(PassUntil([&] { return CanSee(StyledPopupButton); }, 61)) << Log();
    ASSERT_TRUE(
        PassUntil([&] { return Contains(transitions->OpenRequests(), TransitionId::VIEW_SERVICE_LOADING); }, 20))
        << Log();
    Tap(StyledPopupButton);
    for (int second = 0; second < 5; ++second) Pass(1);
    ASSERT_TRUE(CanSee("NetworkWarning")) << Log();
    ASSERT_FALSE(CanSee(Profile)) << "the loading screen covers the base while the server is away";

    m_server.Start();
    ASSERT_TRUE(Await([&] { return CanSee(Profile); })) << Log();
    Ui().Tap(Profile);
    EXPECT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << "the first tap was dropped; " << Log();
}

/// Frames that no push should be, or one view twice, are dropped and logged: the connection stays, so one bad frame
/// cannot start a storm of reconnects on every client.
TEST_F(ServerTrouble, OddFramesLeaveTheConnectionOpen) {
    Start();
    SignUpAndEnter("Kestrel");
    const auto socket = Services().GetProvider<IWebsocketService>();
    const auto player = Services().GetProvider<ILocalPlayerService>();
    ASSERT_TRUE(Await([&] { return socket->HasWebsocketConnection(); }));
    const std::string playerId = player->LocalPlayerId().Id().Str();
    const std::string view = "/brask/player/" + playerId;

    m_server.ForgetReceived();
    m_server.Invoke([&] {
        auto& game = m_server.Game();
        const auto snapshot = game.Broker().Snapshots(*game.Accounts().Find(playerId), view);
        game.Broker().SendRaw("");
        game.Broker().SendRaw(std::string("ERROR\nmessage:trouble\ncontent-length:0\n\n") + '\0');
        game.Broker().SendRaw("MESSAGE\nsubscription:nobody\n\n");
        game.Broker().PushTo(view, *snapshot);
        game.Broker().PushTo(view, *snapshot);
    });
    for (int second = 0; second < 30; ++second) Pass(1);

    EXPECT_TRUE(socket->HasWebsocketConnection());
    EXPECT_FALSE(CanSee("NetworkWarning"));
    const auto paths = m_server.RequestPaths();
    EXPECT_EQ(std::ranges::count(paths, std::string("/websocket")), 0) << Log();
    EXPECT_TRUE(m_log.Contains("Dropped an empty frame"));
    EXPECT_TRUE(m_log.Contains("Dropped a frame that is no push: \"ERROR\\nmessage:trouble"));
    EXPECT_TRUE(m_log.Contains("Dropped a pushed frame"));

    // The views are still live.
    Json summary = {{"message_template", {{"identifier", playerId}}},
                    {"contents", {{"display_name", "Kestrel of Vega"}, {"faction", "Dominion"}}}};
    m_server.Push(playerId, {{"PlayerSummary", summary}});
    EXPECT_TRUE(Await([&] { return player->PlayerName() == "Kestrel of Vega"; })) << Log();
    EXPECT_TRUE(IsIn("base", "DefaultBase"));
}

/// Answers that inflate a thousandfold end their step with the usual box, and the client holds on to little of them.
TEST_F(ServerTrouble, BombsEndTheirStepWithTheErrorBox) {
    constexpr size_t Limit = 300 << 20;
    constexpr uint32_t Gigabyte = 1u << 30;
    m_server.InjectFault("GET", "/config/client",
                         {.Headers = {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}},
                          .Body = DeflateZeros(Gigabyte, true)});
    Start();
    size_t before = ForgetPeakMemory();
    ASSERT_TRUE(Await([&] { return CanSee(MessageBoxButton); })) << Log();
    EXPECT_FALSE(HasDefinitions());
    EXPECT_LT(PeakMemory() - before, Limit);

    // A package that the manifest vouches for, and that is a zip bomb all the same.
    const std::string bomb = ZipOfZeros("SpaceNodeTemplate.bin", Gigabyte);
    Json location = ParseJson(ReadTextFile(Engine::Resources::Folder() / "../server/client_data_location.json"));
    Json& package = location.at("Packages").at(0);
    package["FileName"] = "definitions_bomb.zip";
    package["Checksum"] = ToHex(Md5(AsBytes(bomb))).Str();
    package["Size"] = bomb.size();
    m_server.ClearFaults();
    m_server.InjectFault("GET", "/clientdatalocation", DevServer::Response::Json(location.dump()));
    m_server.InjectFault("GET", "/content/Data/definitions_bomb", {.Body = bomb});
    before = ForgetPeakMemory();
    Tap(MessageBoxButton);
    AnswerFirstRunQuestions();
    const auto fetchedBomb = [&] {
        return std::ranges::count(m_server.RequestPaths(), std::string("/content/Data/definitions_bomb.zip")) > 0;
    };
    ASSERT_TRUE(Await([&] { return fetchedBomb() && (CanSee(PopupButton) || CanSee(MessageBoxButton)); })) << Log();
    EXPECT_FALSE(HasDefinitions());
    EXPECT_LT(PeakMemory() - before, Limit);
}

/// Keeps the pages that the game asks to open.
class RecordingUrlOpener final : public Engine::IUrlOpener {
public:
    bool Open(std::string_view url) override {
        Opened.emplace_back(url);
        return true;
    }

    std::vector<String> Opened;
};

TEST_F(ServerTrouble, ForcedUpdate) {
    m_server.SetMinimumVersion("99.0.0");
    Start();
    const auto opener = Make<RecordingUrlOpener>();
    Engine::Device::Install<Engine::IUrlOpener>(opener);
    Tap(MessageBoxButton);
    Tap("ForcedUpdateMenu/Update");
    ASSERT_TRUE(Await([&] { return !opener->Opened.empty(); })) << Log();
    EXPECT_EQ(opener->Opened.front(), m_server.Url("/update"));
    Step(100);
    EXPECT_TRUE(CanSee("ForcedUpdateMenu/Update")) << "an old client goes no further";
    EXPECT_FALSE(HasDefinitions());
}

TEST_F(ServerTrouble, ForcedUpdateDuringTheGame) {
    Start();
    SignUpAndEnter("Kestrel");
    const auto opener = Make<RecordingUrlOpener>();
    Engine::Device::Install<Engine::IUrlOpener>(opener);
    m_server.SetMinimumVersion("99.0.0");
    // The next heartbeat brings the news, or a push does. The heartbeat is due 30 s after the last push, and a push
    // may still be on its way.
    ASSERT_TRUE(PassUntil([] { return IsIn("base", "Forced Update"); }, 61)) << Log();
    Tap("Card/Update");
    ASSERT_TRUE(Await([&] { return !opener->Opened.empty(); })) << Log();
    EXPECT_EQ(opener->Opened.front(), m_server.Url("/update"));
    EXPECT_FALSE(Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity()) << "the session has ended";
}

/// A download that arrives damaged is refused and offered again; so is one that was damaged on the disk later.
/// This scenario draws with the real renderer.
TEST_F(ServerTrouble, DamagedDownload) {
    const auto downloadsOf = [&](std::string_view start) {
        return std::ranges::count_if(m_server.RequestPaths(),
                                     [&](const auto& path) { return path.starts_with(start); });
    };
    constexpr std::string_view bundle = "/content/Android/ui_root_";
    constexpr std::string_view package = "/content/Data/definitions_";
    m_server.InjectFault("GET", std::string(bundle), DevServer::Response::Text("not a bundle"));
    Start(Engine::DisplayMode::Offscreen);
    Tap(MessageBoxButton);
    AnswerFirstRunQuestions();
    ASSERT_TRUE(Await([&] { return downloadsOf(bundle) > 1 && CanSee(MessageBoxButton); })) << Log();
    Step(60);
    EXPECT_GT(std::filesystem::file_size(SaveScreenshot("damaged_download")), 10'000u) << "a box on the space theme";

    m_server.ClearFaults();
    m_server.InjectFault("GET", std::string(package), DevServer::Response::Text("not a package"));
    Tap(MessageBoxButton);
    ASSERT_TRUE(Await([&] { return downloadsOf(package) > 0 && CanSee(PopupButton); })) << Log();
    EXPECT_FALSE(HasDefinitions());

    m_server.ClearFaults();
    Tap(PopupButton);
    ASSERT_TRUE(Await(HasDefinitions)) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());

    Close();
    int damaged = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(m_folder / "client")) {
        if (file.path().filename().string().starts_with("ui_root_")) {
            WriteFile(file.path(), AsBytes("worn out"));
            ++damaged;
        }
    }
    ASSERT_EQ(damaged, 1);
    m_server.ForgetReceived();
    Start();
    ASSERT_TRUE(Await(HasDefinitions)) << Log();
    EXPECT_EQ(downloadsOf(bundle), 1);
    EXPECT_EQ(downloadsOf("/content/"), 1) << "nothing else";
}

// The content list and the first content each have their own word when they fail, and the box tries again.
TEST_F(ServerTrouble, TheContentListAndTheFirstContentEachSayWhatFailed) {
    const auto box = [] { return UiDriver::Find<Engine::CanvasText>("GenericMessageBox/Message")->Text(); };
    m_server.InjectFault("GET", "/assetmanifest/", DevServer::Response::Text("", 500));
    Start();
    Tap(MessageBoxButton);  // the notice of the first run
    AnswerFirstRunQuestions();
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
    EXPECT_EQ(box(), "The list of game content could not be fetched.");

    m_server.ClearFaults();
    m_server.InjectFault("GET", "/content/Android/hud_", DevServer::Response::Text("not a bundle"));
    Tap(MessageBoxButton);
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
    EXPECT_EQ(box(), "Some game content could not be downloaded.");

    m_server.ClearFaults();
    Tap(MessageBoxButton);
    EXPECT_TRUE(Await(HasDefinitions)) << Log();
}

// On a server that takes the client's log, an error of the boot is kept on the device and goes up as the send
// interval comes round.
TEST_F(ServerTrouble, AnErrorOfTheBootReachesAServerThatTakesTheClientsLog) {
    m_server.Invoke([this] {
        m_server.Game().ClientConfig["ClientLoggerEnabled"] = true;
        m_server.Game().ClientConfig["ClientLoggerPersistenceEnabled"] = true;
    });
    m_server.InjectFault("GET", "/assetmanifest/", DevServer::Response::Text("", 500));
    Start();
    Tap(MessageBoxButton);  // the notice of the first run
    Type("CoppaInput/Age/Years", "25");
    Ui().Press(Engine::Key::Return);
    Tap("CoppaInput/SubmitAge");
    Tap("LoginLegalMenu/Accept");
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
    const auto logged = [&] { return std::ranges::count(m_server.RequestPaths(), "/clientlogger/logmessagerest"); };
    EXPECT_EQ(logged(), 0) << "kept on the device first";
    ASSERT_TRUE(PassUntil([&] { return logged() > 0; }, 40)) << Log();
}

TEST_F(ServerTrouble, AnUnreachableServerIsSaidSoUntilItAnswers) {
    m_server.Stop();
    Start();
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("GenericMessageBox/Message")->Text(),
              "The game server could not be reached.");
    Tap(MessageBoxButton);
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << "asked again; " << Log();

    m_server.Start();
    Tap(MessageBoxButton);
    Tap(MessageBoxButton);  // the notice of the first run
    AnswerFirstRunQuestions();
    EXPECT_TRUE(Await(HasDefinitions)) << Log();
}

// The health check counts only a 200 as an answer: an error status is as unreachable as silence.
TEST_F(ServerTrouble, AHealthCheckAnsweredWithAnErrorIsAnUnreachableServer) {
    const int statuses[] = {404, 500};
    for (const int status : statuses) m_server.InjectFault("GET", "/health", DevServer::Response::Text("", status), 1);
    const auto checks = [&] { return std::ranges::count(m_server.RequestPaths(), std::string("/health")); };
    Start();
    for (int asked = 1; const int status : statuses) {
        ASSERT_TRUE(Await([&] { return checks() == asked; })) << status << "; " << Log();
        ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << status << "; " << Log();
        EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("GenericMessageBox/Message")->Text(),
                  "The game server could not be reached.")
            << status;
        Tap(MessageBoxButton);
        ++asked;
    }
    ASSERT_TRUE(Await([&] { return checks() == 3; })) << Log();
    Tap(MessageBoxButton);  // the notice of the first run
    AnswerFirstRunQuestions();
    EXPECT_TRUE(Await(HasDefinitions)) << Log();
}

TEST_F(ServerTrouble, AStalledLoadingSaysWhatItWaitsFor) {
    m_server.IgnoreFrames("SUBSCRIBE", "/brask/player/");
    Start();
    ASSERT_TRUE(AwaitWidget(MessageBoxButton));
    for (int second = 0; second < 15; ++second) Pass(1);
    EXPECT_FALSE(m_log.Contains("Loading has not moved")) << "a question for the player is no stall";
    SignUp("Kestrel");
    ASSERT_TRUE(Await([] { return IsIn("base", "Game State Loading"); })) << StateOf("base").Str() << "; " << Log();
    const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    const auto passSeconds = [&](int seconds) {
        for (int second = 0; second < seconds; ++second) Pass(1);
    };

    const auto subscribedToPlayer = [&] {
        return std::ranges::any_of(m_server.Frames(), [](const DevServer::Frame& frame) {
            return frame.Header("destination").starts_with("/brask/player/");
        });
    };
    ASSERT_TRUE(Await(subscribedToPlayer)) << Log();
    // Only the player's view is held back: the galaxy's answer comes in its own time, which a busy machine stretches.
    ASSERT_TRUE(Await([] { return Services().GetProvider<IViewService>()->IsGalaxyViewReady(); })) << Log();
    Step(50);

    passSeconds(15);
    const std::string wait =
        "/Main Game State/Game State Loading, global Globally Accessible Menus/Closed, wipes "
        "Wipes/Clear; loading requests: GAME_STATE_LOADING; subscriptions without a message: " +
        playerId + "; push channel open";
    EXPECT_EQ(m_log.Count(wait), 1) << Log();
    passSeconds(20);
    EXPECT_EQ(m_log.Count("Loading has not moved"), 1) << "not again at once";
    passSeconds(10);
    EXPECT_EQ(m_log.Count("Loading has not moved"), 2) << "again while it lasts";
}

}  // namespace
}  // namespace Brask
