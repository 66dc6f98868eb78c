/*
 * Exercises the game's telemetry end to end: events and error records go in through the controller
 * and the client logger, and the tests read back the files stored on disk and the request bodies
 * that the test server received. TelemetryTest brings up the controller and two endpoints, but an
 * event is stored only after a test has called Configure. From there a test usually sets the next
 * status with Answer, moves time with StepSeconds and waits with AwaitAnswers before it looks at
 * files or requests. PageTelemetryTest adds a forwarder that records events as text, for page
 * views, taps, promotions, error dialogs and the end of a game session. The controller, the client
 * configuration and the page referrer are reached through static accessors, so they are state that
 * the fixtures and the code under test share.
 */
#include <gmock/gmock.h>

#include "account/account_fixture.h"
#include "components/messages/players.h"
#include "contracts/services/i_local_player_service.h"
#include "core/global.h"
#include "engine/scene/time.h"
#include "foundation/frame/i_application_manager.h"
#include "network/errors/error_info.h"
#include "network/stomp/i_websocket_service.h"
#include "sdk_bridge/tracking/i_tessel_tracker.h"
#include "sdk_bridge/tracking/tessel_bridge_tracking_service.h"
#include "server_api/server_api_fixture.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/norland.h"
#include "services/account/telemetry/tally_catalogue.h"
#include "services/account/telemetry/tally_events.h"
#include "services/account/telemetry/telemetry_data_processor.h"
#include "services/account/telemetry/telemetry_util.h"
#include "ui/binding/binders/telemetry_menu_tracker.h"
#include "ui/presentation/widgets/tabs.h"

namespace Brask {
namespace {

/// Notes that the SDK has reported an event back.
class EchoTracker final : public ITesselTracker {
public:
    void onSetDefaultEnableState(bool, bool) override {}
    void onSetEnable(bool) override {}
    void onSetPostEnable(bool) override {}
    void onSetContextAttribute(const String&, const Json&) override {}
    // An event without "core" still replaces LastEvent but adds no name, so a reader has to check
    // for "core" before it indexes into LastEvent, as LogThroughSdk does.
    String onLogEvent(const Json& event) override {
        LastEvent = event;
        if (event.contains("core")) Names.push_back(event["core"].value("en", ""));
        return "";
    }

    Json LastEvent;
    std::vector<std::string> Names;
};

class TelemetryTest : public AccountFixture {
protected:
    // The endpoints are opened before the SDK tracker is registered, and no client configuration
    // is sent here. A test that wants events stored calls Configure itself, which leaves room to
    // check what happens before that.
    TelemetryTest() {
        m_telemetry.Initialize();
        m_telemetry.SetServices(*m_services);
        Listen("/telemetry/{session}");
        Listen("/clientlogger/logmessagerest");
        EXPECT_TRUE(AwaitAnswers());
        // The SDK's own boot event comes from another thread; let it pass while telemetry is still off.
        TesselBridge_TrackingService::registerTracker(m_echo);
        // Waiting until this marker has come back shows that the echo works and puts what the SDK
        // reported earlier behind the test.
        LogThroughSdk(R"({"core": {"en": "marker"}})");
    }

    // The SDK reports an event back asynchronously, so this returns once an event of the same name
    // has arrived. LastEvent is cleared first; otherwise the second of two "login" events in a row
    // would be satisfied by the echo of the first. Only the name is compared, not the other
    // fields.
    void LogThroughSdk(const String& event) {
        m_echo->LastEvent = nullptr;
        TesselBridge_TrackingService::LogEvent(event);
        EXPECT_TRUE(Await([&] {
            return m_echo->LastEvent.contains("core") &&
                   m_echo->LastEvent["core"]["en"] == ParseJson(event)["core"]["en"];
        }));
    }

    // Switches on the queue, its sender and the client logger with persistence, but leaves
    // TallyFowarderEnabled alone, so the SDK's forwarder stays off. The timers of five seconds are
    // what the steps of 5.1 seconds in the tests pass, and 50000 is large enough for the few
    // events of a test to share one file. The object is returned so that a test can change a field
    // and hand it to SetConfigFromServer again.
    static Ref<ClientConfigData> Configure() {
        const auto config = Make<ClientConfigData>();
        config->NorlandSenderEnabled = config->NorlandFowarderEnabled = true;
        config->ClientLoggerEnabled = config->ClientLoggerPersistenceEnabled = true;
        config->NorlandSenderTimeoutSec = config->ClientLoggerSenderTimeoutSec = 5;
        config->NorlandPersistentBufferSize = config->ClientLoggerPersistentBufferSize = 50000;
        BraskClientConfig::Instance().SetConfigFromServer(config);
        return config;
    }
    void ViewPage(const char* page) { m_telemetry.LogEvent("page_view", Make<TallyPageViewEvent>("menu", page)); }
    // Stored files lie two levels down, as queue/key/file, where the key is the folder that a
    // SessionLogger makes for its rows. Files placed directly in the queue's folder are not
    // counted.
    static std::vector<Path> StoredFiles(const char* queue) {
        std::vector<Path> files;
        for (const Path& folder : ListDirectories(PersistentData::GetFullPath(queue))) {
            for (const Path& file : ListFiles(folder)) files.push_back(file);
        }
        return files;
    }

    // Being a member with an initialiser, the tracker exists before the constructor's body runs,
    // which registers it and logs the marker through it.
    const Ref<EchoTracker> m_echo = Make<EchoTracker>();
    BraskTelemetryController& m_telemetry = BraskTelemetryController::Instance();
};

// Each bad parameter is left out and adds a line to the event's error, while the good ones stay.
// An empty source and a zero long are dropped without an error; an empty status or an empty key is
// reported. The count passes through a float, whose 24 bits of precision cannot hold 16777217, so
// 16777216 is what comes out.
TEST_F(TelemetryTest, AnEventKeepsItsValidParametersAndNamesTheOthers) {
    const auto login = Make<TallyLoginEvent>("game", "");
    login->setSource("");
    login->addParameterAsUInt("", 1);
    login->addParameterAsLong("zero", 0);
    login->addParameterAsUInt("count", 16'777'217);
    EXPECT_EQ(login->getJsonString(), R"({"core":{"en":"login"},"type":"game","count":16777216})");
    EXPECT_EQ(login->getError()->GetReason(), "Null/empty value for key status\nNull/empty key\n");

    // An empty map is a valid value: it is written as an empty object and leaves the error null,
    // unlike an empty required string.
    const auto match = Make<TallyMultiplayerMatchInfoEvent>("join", "in_game", StringMap(), StringMap{{"a", "b"}});
    EXPECT_EQ(match->getJson()["team_stats"], Json::object());
    EXPECT_EQ(match->getJson()["player_stats"]["a"], "b");
    EXPECT_TRUE(match->getError()->IsNull());

    // Without a name there is no "core" object at all, so the JSON is empty. The reasons are
    // collected in the order in which the problems occurred, the name first and the key after it.
    const auto nameless = Make<TallyEvent>("");
    nameless->addParameterAsBool("", true);
    EXPECT_EQ(nameless->getJsonString(), "{}");
    EXPECT_EQ(nameless->getError()->GetCode(), TesselBridge_Error::Code::INVALID_ARGUMENT);
    EXPECT_EQ(nameless->getError()->GetReason(), "Invalid event name.\nNull/empty key\n");

    // The empty account type is accepted and written as "". Setting "type" a second time replaces
    // "create" with "validate" in the place the key already had, which is why it still stands
    // before "account_type" in the expected text.
    const auto account = Make<TallyAccountEvent>("create", "");
    account->addRequiredParameterAsString("type", "validate");
    {
        // A device five hours east of universal time.
        const std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
        // POSIX counts the offset as what must be added to local time to reach universal time, so
        // "-5" lies east. The local 05:04:30 therefore has to be written as 00:04:30Z. The tzset
        // call makes the C library read the variable again.
        setenv("TZ", "EAST-5", 1);
        tzset();
        account->addParameterAsTimestamp("since", DateTime(2026, 12, 18, 5, 4, 30));
        // The zone belongs to the whole process, so it is put back before the test goes on. An
        // empty string here stands for a variable that was not set, which is why it is removed
        // instead of being set to nothing.
        zone.empty() ? unsetenv("TZ") : setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    // A default DateTime counts as no time given: the key "until" is missing from the expected
    // text.
    account->addParameterAsTimestamp("until", DateTime());
    EXPECT_EQ(account->getJsonString(),
              R"({"core":{"en":"account"},"type":"validate","account_type":"","since":"2026-12-18T00:04:30Z"})");

    const auto message = Make<TallyMessageEvent>("pn", "local", "received");
    message->setDestinationId(0);
    message->setLoc({0.5f, 3.0f});
    message->setSize({});
    // The lookup falls back to null, so this holds whether the zero id was left out or written as
    // null. For "loc" the comparison is by number, so 3.0 and the parsed integer 3 are equal.
    EXPECT_EQ(message->getJson().value("destination_id", Json()), Json());
    EXPECT_EQ(message->getJson()["loc"], Json::parse("[0.5, 3]"));
    EXPECT_FALSE(message->getJson().contains("size"));
}

// The kinds that the game does not log yet, where their setters convert what they are given.
TEST(TallyCatalogueTest, TheSettersRoundTextifyOrReplaceWhatTheyAreGiven) {
    // An event with nothing set consists of its name alone. Halves are rounded to the even
    // neighbour, so 2.5 becomes 2 and 3.5 becomes 4, while 0.4 becomes 0 and a zero is left out,
    // which is why the maximum latency does not appear.
    const auto connection = Make<TallyConnectionEvent>();
    EXPECT_EQ(connection->getJsonString(), R"({"core":{"en":"connection"}})");
    connection->setPacketLoss(2.5f);
    connection->setAverageLatency(3.5f);
    connection->setMaxLatency(0.4f);
    EXPECT_EQ(connection->getJsonString(), R"({"core":{"en":"connection"},"pkt_loss":2,"avg_lat":4})");

    // A null document is written as null here, not left out as a zero number is.
    EXPECT_EQ(Make<TallyInventoryEvent>(Json())->getJsonString(), R"({"core":{"en":"inventory"},"assets":null})");

    const auto game = Make<TallyGameEndEvent>(TallyGameEndEvent::EndReason::LEAVE);
    game->setPlayerStats(Json{{"kills", 3}});
    game->setTeamsStats("blue won");
    EXPECT_EQ(game->getJsonString(), R"({"core":{"en":"game_end"},"end_reason":"leave","teams_stats":"blue won"})");

    const auto round = Make<TallyRoundEndEvent>(2, Json{{"kills", 3}});
    round->setTeamStats("three");
    EXPECT_FALSE(round->getJson().contains("team_stats")) << "text has no integer reading";
    round->setTeamStats(7);
    EXPECT_EQ(round->getJson()["team_stats"], 7);

    const auto mode = Make<TallyModeExitEvent>("arena", TallyModeExitEvent::LeaveReason::LEAVE, 30);
    mode->setModeDuration(12);
    EXPECT_EQ(mode->getJsonString(),
              R"({"core":{"en":"mode_exit"},"msid":"arena","leave_reason":"leave","mdur":30,"sdur":12})");

    const auto friends = Make<TallyFriendsEvent>(StringList{"a"}, TallyFriendsEvent::FriendType::PERSONA,
                                                 TallyFriendsEvent::Action::INVITE);
    // The setters replace what the constructor was given and do not add to it, so "a" is gone
    // afterwards. The expected value is a list of two strings and not a key with its value,
    // because a JSON object would need pairs inside the braces.
    friends->setFriendId({"b", "c"});
    friends->setFriendType(TallyFriendsEvent::FriendType::CORBEL);
    EXPECT_EQ(friends->getJson()["frid"], Json({"b", "c"}));
    EXPECT_EQ(friends->getJson()["friend_type"], "corbel");
}

// The limit does not cut a row off; it decides whether a file may take another one. With a header
// of 16 bytes the row "1" brings the file to 17, which is not over the limit, so "2" still joins
// it after the separator. That makes 21 bytes, and "3" begins a new file. The row "4" has another
// key and so gets a file of its own.
TEST_F(TelemetryTest, FilesBegunInOneMillisecondStayApartAndAreFoundAgain) {
    const auto framing = Make<NorlandSessionLoggerDelegate>();
    const auto queue = Make<SessionLogger>();
    queue->InitializeWithRootFolder("queue/");
    queue->SetMaxLogSize(17);  // The header and one row.
    for (const char* row : {"1", "2", "3"}) queue->AppendLogForSession("a", row, *framing);
    queue->AppendLogForSession("b", "4", *framing);
    // The key becomes the name of a folder below the root, so one that would lead out of the root
    // is refused with an exception before a row is written.
    EXPECT_THROW(queue->AppendLogForSession("../b", "5", *framing), ArgumentError);

    const auto restarted = Make<SessionLogger>();
    restarted->InitializeWithRootFolder("queue/");
    std::vector<std::string> rows;
    // A fresh logger knows the files only from the disk and hands them out oldest first, across
    // keys. Reading does not remove a session, so DeleteSession is what lets this loop advance and
    // end.
    while (const auto session = restarted->GetStoredSession()) {
        rows.emplace_back(AsText(ReadFile(session->GetFullPath())).substr(16));
        restarted->DeleteSession(session);
    }
    EXPECT_THAT(rows, testing::ElementsAre("1,\r\n2", "3", "4"));
}

// One file is open at a time. Appending under another key archives the open file, and coming back
// to the first key starts a second file for it rather than reopening the old one.
// GetCopyOfAllSessions lists the archived files only.
TEST_F(TelemetryTest, AnotherKeyClosesTheOpenFileAndAStartKeepsOnlyFoldersThatHoldFiles) {
    const auto framing = Make<NorlandSessionLoggerDelegate>();
    const auto queue = Make<SessionLogger>();
    queue->InitializeWithRootFolder("queue/");
    EXPECT_FALSE(queue->GetStoredSession());
    queue->AppendLogForSession("a", "1", *framing);
    EXPECT_EQ(queue->GetStoredSession(), queue->CurrentSession()) << "the open file, when nothing is archived";
    queue->AppendLogForSession("b", "2", *framing);
    queue->AppendLogForSession("a", "3", *framing);
    EXPECT_THAT(queue->GetCopyOfAllSessions().Keys(), testing::ElementsAre("a", "b"));
    EXPECT_EQ(queue->GetCopyOfAllSessions().GetOrDefault("a").size(), 1u) << "the second file of a is still open";
    queue->ArchiveCurrentSession();
    // Once the last file of a key is deleted, the key is gone from the map at once, though its
    // folder may stay on the disk until the next start.
    queue->DeleteSession(queue->GetCopyOfAllSessions().GetOrDefault("b").at(0));
    EXPECT_THAT(queue->GetCopyOfAllSessions().Keys(), testing::ElementsAre("a"));

    // A key's folder without files goes at the next start; a file of another kind stays where it is.
    WriteFile(queue->RootFolder() / "a" / "notes.txt", std::string_view("kept"));
    const auto restarted = Make<SessionLogger>();
    restarted->InitializeWithRootFolder("queue/");
    EXPECT_FALSE(DirectoryExists(queue->RootFolder() / "b"));
    EXPECT_THAT(restarted->GetCopyOfAllSessions().Keys(), testing::ElementsAre("a"));
    // Two files for this key: the one archived when "b" came in and the one closed by
    // ArchiveCurrentSession. The text file beside them is not counted.
    EXPECT_EQ(restarted->GetCopyOfAllSessions().GetOrDefault("a").size(), 2u);
    EXPECT_TRUE(FileExists(queue->RootFolder() / "a" / "notes.txt"));
    EXPECT_FALSE(restarted->CurrentSession()) << "the first row after a start begins a file";
}

// Only status 200 removes the file. After 500, and also after 202, the same file is still there
// and is posted again when the next period has passed, which makes three requests for one file.
TEST_F(TelemetryTest, AFileIsPostedUntilTheServerSaysOkAndABrokenOneIsDropped) {
    // Logged before any configuration has arrived, so it is dropped and takes no step number. That
    // is why the envelope holds two events further down and "map" has step 1.
    ViewPage("too early");
    Configure();
    ViewPage("store");
    ViewPage("map");
    for (const int status : {500, 202, 200}) {
        EXPECT_EQ(StoredFiles("norland").size(), 1u);
        Answer(status);
        // Just over the sender's five seconds, so one period ends in each round. The status has to
        // be set before this step, because the request goes out during it.
        StepSeconds(5.1);
        ASSERT_TRUE(AwaitAnswers());
    }
    EXPECT_TRUE(StoredFiles("norland").empty());
    const Json envelope = ParseJson(Requests().back().Body).at(0);
    EXPECT_EQ(Requests().back().Path(), "/telemetry/" + m_telemetry.GetSessionId().Str());
    // The keys are compared in the order in which they were written, so adding a field or moving
    // one in the envelope shows up here.
    std::vector<std::string> keys;
    for (const auto& [key, value] : envelope.items()) keys.push_back(key);
    EXPECT_THAT(keys,
                testing::ElementsAre("contexts", "didm", "loc", "plat", "sdkv", "tidt", "taxv", "et", "mac", "ts_post",
                                     "v", "custom", "rel", "game_type", "sid", "is_sess", "is_player", "dob", "tid"));
    // The envelope carries year and month only. The month is not padded, so a birthday in March
    // ends in "-3" and not in "-03".
    const DateTime birthdate = *m_tessel->GetPlayerBirthdate();
    const std::pair<const char*, std::string> fixed[] = {
        {"plat", "android"},
        {"tidt", "sellid"},
        {"taxv", "2.0"},
        {"et", "client"},
        {"rel", "other"},
        {"game_type", "online"},
        {"is_sess", "true"},
        {"is_player", "true"},
        {"dob", fmt::format("{}-{}", birthdate.Year(), birthdate.Month())},
        {"sid", m_telemetry.GetSessionId().Str()},
    };
    for (const auto& [key, value] : fixed) EXPECT_EQ(envelope.value(key, Json()), value) << key;
    EXPECT_EQ(envelope["custom"]["underage_flag"], "false");
    EXPECT_EQ(envelope["contexts"][0]["gid"], "0");
    const Json events = envelope["contexts"][0]["events"];
    ASSERT_EQ(events.size(), 2u);
    // Steps count from 0 in the order of logging: "store" has 0 and "map" has 1. The page is a
    // field of the event itself, while the step sits in its "core".
    EXPECT_EQ(events[1]["pgid"], "map");
    EXPECT_EQ(events[1]["core"]["s"], 1);
    EXPECT_EQ(events[1]["core"]["custom"]["faction"], "unknown");

    ViewPage("cut short");
    // The header ends at byte 16 and the context follows it, so 20 bytes leave four bytes of
    // context and no row. Such a file can't be posted at any later time either; it is deleted, and
    // the count of requests stays at three.
    std::filesystem::resize_file(At(StoredFiles("norland"), 0), 20);
    StepSeconds(5.1);
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(StoredFiles("norland").empty());
    EXPECT_EQ(Requests().size(), 3u);
}

// No time is stepped in this test, so what is sent comes from the quit and focus events and not
// from the timer. The first three events are raised before an answer has been awaited, so the
// later two find a request under way and add none.
TEST_F(TelemetryTest, QuittingOrLosingTheFocusPostsAFileAtOnceButNeverASecondWhileOneIsInFlight) {
    Configure();
    ViewPage("store");
    const auto application = IApplicationManager::Instance();
    application->OnQuit.Raise();
    application->OnFocus.Raise(false);
    application->OnQuit.Raise();
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_TRUE(StoredFiles("norland").empty());

    ViewPage("map");
    application->OnFocus.Raise(true);
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(Requests().size(), 1u) << "regaining the focus sends nothing";
    application->OnFocus.Raise(false);
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(TelemetryTest, EventsLoggedWhileTheServerIsDownAreSentInTheNextRun) {
    Configure();
    ViewPage("offline");
    m_server.Stop();
    // Twelve seconds cover two periods of five, so the sender has had its chance to try and fail.
    // The file must outlast that.
    StepSeconds(12);
    ASSERT_TRUE(AwaitAnswers());
    ASSERT_EQ(StoredFiles("norland").size(), 1u);

    // The next run of the game.
    Global<Ref<BraskTelemetryController>>::Get() = Make<BraskTelemetryController>();
    // From here on the test goes through Instance(), because m_telemetry was bound to the earlier
    // controller when the fixture was built. The new controller needs the same sequence as in the
    // fixture, Initialize and then SetServices, before a configuration reaches it.
    BraskTelemetryController::Instance().Initialize();
    BraskTelemetryController::Instance().SetServices(*m_services);
    m_server.Start();
    Configure();
    // The upload starts on the timer and its answer comes from the server, so time is stepped a
    // second at a time until the file is gone.
    EXPECT_TRUE(Await([&] {
        StepSeconds(1);
        return StoredFiles("norland").empty();
    }));
    // The attempts made while the server was stopped never reached it, so the one request recorded
    // is that of the new run.
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(ParseJson(Requests()[0].Body)[0]["contexts"][0]["events"][0]["pgid"], "offline");
}

// Consent is taken away for one reason at a time: first the player is 9 and sharing is allowed,
// then the player is 30 and sharing is disabled. Either reason alone must silence the game's
// events, the SDK's events and the client logger.
TEST_F(TelemetryTest, NothingIsStoredOrSentWithoutConsent) {
    Configure();
    ViewPage("stored while it was allowed");
    const Bytes stored = ReadFile(At(StoredFiles("norland"), 0));
    for (const bool isChild : {true, false}) {
        m_tessel->SetPlayerAge(isChild ? 9 : 30);
        m_services->GetProvider<IUserPreferenceService>()->SetDisableUsageSharing(!isChild);
        // Consent is judged again when a configuration arrives, so the new age or preference takes
        // effect with this call.
        Configure();
        ViewPage("private");
        LogThroughSdk(R"({"core": {"en": "login"}, "type": "hubline"})");
        m_services->GetProvider<IClientLoggerService>()->Log(Make<DlcErrorInfo>(OperationErrorCode::Fatal, "private"));
        StepSeconds(6);
        ASSERT_TRUE(AwaitAnswers());
    }
    // The file from before the change is neither sent nor extended: it is compared byte for byte
    // with the copy taken at the start, although six seconds have passed each time.
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(StoredFiles("clientlogger").empty());
    ASSERT_EQ(StoredFiles("norland").size(), 1u);
    EXPECT_EQ(ReadFile(StoredFiles("norland")[0]), stored);
}

TEST_F(TelemetryTest, EachForwarderTakesItsOwnEventsAndOnlyAChangeOfConsentSwitchesTheGateway) {
    auto& crashReporter = Engine::Device::CrashReporter();
    crashReporter.Start();
    const auto gateway = m_telemetry.GetTelemetryService();
    const auto& forwarders = gateway->GetForwarders();
    ASSERT_EQ(forwarders.size(), 3u);
    // The position in the list is the order in which an event passes through: first the SDK, then
    // the stored queue, then the crash reporter. The checks below depend on these indexes.
    const auto& sdk = forwarders[0];
    const auto& norland = forwarders[1];
    const auto& crash = forwarders[2];
    const auto switches = [&] {
        return std::vector{gateway->IsEnabled(), sdk->IsEnabled(), norland->IsEnabled(), crash->IsEnabled()};
    };
    EXPECT_THAT(switches(), testing::ElementsAre(false, false, false, false)) << "no configuration yet";

    // What each forwarder takes, by event name. The queue takes all six, so it has no column. The
    // gateway's own answer is true only if all three agree: "page_view" passes, while "login" does
    // not because the crash reporter declines it.
    const struct {
        const char* Name;
        bool Sdk, Crash;
    } routes[] = {{"boot_start", false, false},   {"boot_end", false, false}, {"page_view", true, true},
                  {"ui_interaction", true, true}, {"error", true, true},      {"login", true, false}};
    for (const auto& route : routes) {
        const TelemetryEvent event(route.Name, Make<TallyEvent>(route.Name));
        EXPECT_EQ(sdk->IsInterestedInEvent(event), route.Sdk) << route.Name;
        EXPECT_TRUE(norland->IsInterestedInEvent(event)) << route.Name;
        EXPECT_EQ(crash->IsInterestedInEvent(event), route.Crash) << route.Name;
        EXPECT_EQ(gateway->IsInterestedInEvent(event), route.Sdk && route.Crash) << "only when all are";
    }

    Configure();  // The SDK's forwarder stays off.
    EXPECT_THAT(switches(), testing::ElementsAre(true, false, true, true));
    ViewPage("store");
    m_telemetry.LogEvent("login", Make<TallyLoginEvent>("game", "success"));
    const auto crumbs = crashReporter.Breadcrumbs();
    // The login logged above leaves no breadcrumb, in line with its row in the table. The one that
    // remains already carries its step number, which the queue wrote into the event before the
    // crash reporter saw it.
    ASSERT_EQ(crumbs.size(), 1u);
    EXPECT_TRUE(crumbs[0].StartsWith("[page_view] ")) << crumbs[0];
    EXPECT_TRUE(crumbs[0].Contains(R"("s":0)")) << "the stamps of the queue, which comes first";

    // A new player id changes the context, which begins a new file.
    m_telemetry.SetGamePlayerID("p9");
    EXPECT_EQ(m_telemetry.GetAccountDictionary().GetOrDefault("account_id"), "p9");
    ViewPage("map");
    // The first file is nowhere near its size limit. The second exists because the rows of a file
    // share the one context in its header, so a changed context needs another file.
    EXPECT_EQ(StoredFiles("norland").size(), 2u);
    // The local player's id is that player id, and names the player to the crash reporter too.
    m_services->GetProvider<ILocalPlayerService>()->SetLocalPlayerId(EntityId("p10"));
    EXPECT_EQ(m_telemetry.GetAccountDictionary().GetOrDefault("account_id"), "p10");
    EXPECT_EQ(crashReporter.Keys().GetOrDefault("player_id"), "p10");

    // The same consent again leaves the gateway as it is; a change switches everything.
    crash->SetEnable(false);
    Configure();
    EXPECT_THAT(switches(), testing::ElementsAre(true, false, true, false));
    m_tessel->SetPlayerAge(9);
    Configure();
    EXPECT_THAT(switches(), testing::ElementsAre(false, false, false, false));
}

TEST_F(TelemetryTest, TheServerIsNamedByTheEntityThatHoldsTheFactionsLeadership) {
    const auto entities = m_services->GetProvider<IEntityManagerService>()->EntityManager();
    const auto processor = Make<TelemetryDataProcessor>(*m_services);
    processor->Initialize();
    entities->AddProcessor(processor);
    // An entity without the leadership data comes first, to show that an entity as such does not
    // set the server's name. The name is the unique id of the entity that holds the data.
    entities->UpdateEntityData(EntityId("player-1"), "player", {Make<PlayerInternalUpdateData>()});
    entities->Update();
    EXPECT_FALSE(m_telemetry.CustomKeys().Find("server_name"));
    entities->UpdateEntityData(EntityId("leadership-1"), "leadership", {Make<FactionLeadershipData>()});
    entities->Update();
    EXPECT_EQ(m_telemetry.CustomKeys().GetOrDefault("server_name"),
              entities->GetEntity(EntityId("leadership-1"))->UniqueId().ToString());
}

// Of the SDK's events only some are stored: the "game" login, the "in_game" message and the
// "settings" event are missing from the rows below. The game logs logins of type "game" itself, so
// storing the SDK's copy would record them twice.
TEST_F(TelemetryTest, TheSdksOwnEventsAreStoredOnceAndItsBootSessionsRestartTheSteps) {
    Configure();
    for (const char* event : {
             R"({"core": {"en": "login"}, "type": "hubline"})",
             R"({"core": {"en": "login"}, "type": "game"})",
             R"({"core": {"en": "logout"}, "type": "google"})",
             R"({"core": {"en": "message"}, "type": "pn"})",
             R"({"core": {"en": "message"}, "type": "in_game"})",
             R"({"core": {"en": "settings"}, "type": "audio"})",
             R"({"core": {"en": "boot_start"}, "status": "update_source"})",
             R"({"core": {"en": "boot_start"}, "status": "cold"})",
             R"({"core": {"en": "boot_end"}})",
         }) {
        LogThroughSdk(event);
    }
    // The custom key "sid" is empty again after "boot_end".
    EXPECT_EQ(m_telemetry.CustomKeys().GetOrDefault("sid"), "") << "the boot session has ended";

    ASSERT_EQ(StoredFiles("norland").size(), 1u);
    const Bytes file = ReadFile(StoredFiles("norland")[0]);
    int32_t contextSize = 0;
    // The integer at byte 12 is the length of the context that follows the header of 16 bytes, so
    // the rows start at 16 plus that length. Copying the bytes avoids reading an integer through a
    // pointer that may not be aligned.
    std::memcpy(&contextSize, file.data() + 12, sizeof(contextSize));
    std::vector<std::string> rows;
    // The rows are joined by commas but carry no brackets, so the brackets are added here to make
    // a list that can be parsed.
    for (const Json& row : ParseJson("[" + std::string(AsText(file).substr(16 + contextSize)) + "]")) {
        // Events without a type show their status instead. "boot_end" has neither, which is why
        // two spaces stand before its step in the expected text.
        rows.push_back(fmt::format("{} {} {}", row["core"]["en"].get<std::string>(),
                                   row.value("type", row.value("status", "")), row["core"]["s"].get<int>()));
    }
    // The update source boot continues the count with 3, while the cold boot begins again at 0 and
    // "boot_end" follows with 1. All six rows are in one file, so a new boot session does not
    // begin another.
    EXPECT_THAT(rows, testing::ElementsAre("login hubline 0", "logout google 1", "message pn 2",
                                           "boot_start update_source 3", "boot_start cold 0", "boot_end  1"));

    // An event that is not valid is kept, but never handed to the SDK.
    const auto config = BraskClientConfig::Instance().GetConfigData();
    config->TallyFowarderEnabled = true;
    BraskClientConfig::Instance().SetConfigFromServer(config);
    m_echo->Names.clear();
    // The empty status makes this login invalid. It is logged before the valid logout on purpose:
    // once the logout has come back from the SDK, a login handed over earlier should have come
    // back too, so its absence means something.
    m_telemetry.LogEvent("login", Make<TallyLoginEvent>("game", ""));
    m_telemetry.LogEvent("logout", Make<TallyLogoutEvent>("game", "normal"));
    EXPECT_TRUE(Await([&] { return !m_echo->Names.empty(); }));
    EXPECT_THAT(m_echo->Names, testing::ElementsAre("logout"));
}

TEST_F(TelemetryTest, ALogRecordNeverHoldsTheSessionTokenAndSurvivesARefusal) {
    Configure();
    // The token is set before the record is logged, so that there is something which could end up
    // in the file.
    m_accounts->SetCurrentSession(Session("session-token"));
    m_services->GetProvider<IClientLoggerService>()->Log(Make<DlcErrorInfo>(OperationErrorCode::Fatal, "no bundle"));
    for (const int status : {500, 200}) {
        ASSERT_EQ(StoredFiles("clientlogger").size(), 1u);
        EXPECT_FALSE(ReadTextFile(StoredFiles("clientlogger")[0]).Contains("session-token"));
        Answer(status);
        StepSeconds(5.1);
        ASSERT_TRUE(AwaitAnswers());
    }
    EXPECT_TRUE(StoredFiles("clientlogger").empty());
    ASSERT_EQ(Requests().size(), 2u);
    // The refused record is sent again as it was stored, not built anew, so both bodies are
    // identical, their log time included.
    EXPECT_EQ(Requests()[1].Body, Requests()[0].Body);
    EXPECT_EQ(ParseJson(Requests()[0].Body)["LogEntries"]["playerId"], "p1");
}

// Without persistence a record goes to the server as it is logged, naming what failed; with "LogNetStats" each
// configuration also brings a record of the traffic.
TEST_F(TelemetryTest, ARecordGoesOutAtOnceWithoutPersistenceAndNamesItsError) {
    // This first configuration has "LogNetStats" off and brings no traffic record. The one sent
    // after the changes does, which together with the three errors logged below makes four
    // records.
    const auto config = Configure();
    config->ClientLoggerPersistenceEnabled = false;
    config->FeatureSwitches.Set(BraskClientConfig::FeatureLogNetStats, true);
    BraskClientConfig::Instance().SetConfigFromServer(config);
    const auto logger = m_services->GetProvider<IClientLoggerService>();
    // The message is empty, so the record shows a general text in its place. No level is given
    // either, and it goes out as "ERROR", while the next call names "WARN" itself.
    logger->Log(Make<GenericErrorInfo>(ErrorPriority::Boot, "", nullptr, true));
    const auto refused = Make<RestErrorInfo>(RestInfoErrorType::ServerError, "Refused", nullptr);
    refused->RestInfo = Make<RestInfo>(RestInfoErrorType::ServerError, "r7", 500, "Busy");
    logger->Log(IClientLoggerService::LogLevel::WARN, refused);
    logger->Log(Make<WebsocketErrorInfo>(ExceptionType::Unauthorized, 12, std::vector<String>{"a", "b"}, nullptr));
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(StoredFiles("clientlogger").empty());

    // Each record is a request of its own, and the requests may reach the server in any order.
    std::vector<Json> records;
    for (const auto& request : Requests()) records.push_back(ParseJson(request.Body));
    ASSERT_EQ(records.size(), 4u);
    // Gives a copy of the first match, or null if there is none. The callers assert that they hold
    // an object before they index into it, because a constant JSON value must not be indexed by a
    // key it does not have.
    const auto recordOf = [&](const std::function<bool(const Json&)>& is) {
        const auto found = std::ranges::find_if(records, is);
        return found != records.end() ? *found : Json();
    };
    const auto withMessage = [&](const char* message) {
        return recordOf([&](const Json& record) { return record.value("Message", "") == message; });
    };
    const Json stats = withMessage("NetStats");
    ASSERT_TRUE(stats.is_object());
    std::vector<String> keys;
    for (const auto& [key, value] : stats["LogEntries"].items()) {
        keys.push_back(key);
        // The log time is the one entry of another shape. The traffic entries are strings that
        // contain JSON text, not nested objects, so they are matched as text.
        if (key == "utcLogTime") continue;
        EXPECT_THAT(value.get<std::string>(),
                    testing::MatchesRegex(R"(\{ "Uploaded" : "[0-9]+", "Downloaded" : "[0-9]+" \})"))
            << key;
    }
    EXPECT_THAT(keys, testing::ElementsAre("netstats_wifi__dlc", "netstats_wifi__websocket", "netstats_wifi__http",
                                           "utcLogTime"));

    const Json boot = withMessage("An unknown error has occured.");
    const Json rest = withMessage("Refused");
    ASSERT_TRUE(boot.is_object() && rest.is_object());
    EXPECT_EQ(boot["LogEntries"]["errorType"], "Boot");
    EXPECT_EQ(boot["LogLevel"], "ERROR");
    EXPECT_EQ(rest["LogLevel"], "WARN");
    EXPECT_EQ(rest["LogEntries"]["restRequestId"], "r7");
    // Built from the status and the text of the RestInfo, 500 and "Busy", and not from the message
    // "Refused", which is the record's own.
    EXPECT_EQ(rest["LogEntries"]["restRequestResult"], "500: Busy");
    // The record is kept in a variable of its own because the next reference points into it. A
    // reference taken straight from the result of the lookup would outlive that temporary.
    const Json socketRecord =
        recordOf([](const Json& record) { return record["LogEntries"].contains("webSocketErrorType"); });
    ASSERT_TRUE(socketRecord.is_object());
    const Json& socket = socketRecord["LogEntries"];
    EXPECT_EQ(socket["webSocketErrorType"], socket["errorType"]);
    EXPECT_EQ(socket["webSocketErrorExceptionType"], "Unauthorized");
    EXPECT_EQ(socket["webSocketErrorOperationCode"], "12");
    // The list is joined with a space before the comma: "a" and "b" give "a ,b".
    EXPECT_EQ(socket["webSocketMessageContents"], "a ,b");
}

/// A push channel that is connected and carries log records.
class LoggingSocket final : public IWebsocketService {
public:
    bool HasWebsocketConnection() const override { return true; }
    // Together with the open connection above, this is what makes the logger choose the channel
    // instead of a request.
    bool SupportsLogging() const override { return true; }
    int Latency() const override { return 20; }
    void RequestConnection() override {}
    void Disconnect() override {}
    void StompSubscribe(const String&, const String&) override {}
    void StompUnsubscribe(const String&) override {}
    // Sends nothing: the test reads the frame from the RecordingTransport, which is registered as
    // the basic view service.
    void StompSend(Map<String, String>, const String&) override {}
    const SubscriptionCounts& Subscriptions() const override { return m_subscriptions; }

private:
    SubscriptionCounts m_subscriptions;
};

// Over a push channel that carries them, a record logged without persistence goes out as a frame, not a request.
TEST_F(TelemetryTest, ARecordGoesOutOverThePushChannelWhenItCarriesLogs) {
    const auto config = Configure();
    config->ClientLoggerPersistenceEnabled = false;
    BraskClientConfig::Instance().SetConfigFromServer(config);
    // The channel is registered before the record is logged, since without persistence the record
    // goes out at once and by whichever way is there at that moment.
    m_services->Register<IWebsocketService>(Make<LoggingSocket>());
    const auto frames = m_services->Register<IViewServiceBasic>(Make<RecordingTransport>());
    m_services->GetProvider<IClientLoggerService>()->Log(Make<DlcErrorInfo>(OperationErrorCode::Fatal, "no bundle"));
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(Requests().empty());
    ASSERT_EQ(frames->Log.size(), 1u);
    EXPECT_EQ(frames->Log[0].Line, "SEND /brask/clientlogger/logmessagesocket as LogMessageSocket");
    EXPECT_EQ(ParseJson(frames->Log[0].Body)["Message"], "no bundle");
}

// A file of several records is posted a record at a time, and leaves once every record has its answer; each refused
// record is stored again, once. A file that holds no record, or text that is none, is deleted unsent.
TEST_F(TelemetryTest, AFileOfSeveralRecordsLeavesOnceEachIsAnsweredAndADamagedOneUnsent) {
    const auto config = Configure();
    // A period of 1000 seconds keeps the timer out of this test, so the upload checked below comes
    // from the start of the next run. The buffer size stays at 50000, which puts both records into
    // one file.
    config->ClientLoggerSenderTimeoutSec = 1000;
    BraskClientConfig::Instance().SetConfigFromServer(config);
    for (const char* problem : {"first", "second"}) {
        m_services->GetProvider<IClientLoggerService>()->Log(Make<DlcErrorInfo>(OperationErrorCode::Fatal, problem));
    }
    ASSERT_EQ(StoredFiles("clientlogger").size(), 1u);
    // These files are put beside the logger's own under another key, as if left by a former run.
    // The logger already running does not send them; the one registered below finds them on the
    // disk.
    const Path earlier = PersistentData::GetFullPath("clientlogger") / "earlier";
    CreateDirectories(earlier);
    WriteFile(earlier / "1.json", "not a record");
    WriteFile(earlier / "2.json", "");
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(Requests().empty());

    // The next run, whose server refuses them.
    Answer(500);
    // A new service in place of the old one stands for a restart of the game: it has nothing in
    // memory and learns of the records from their files. The answer of 500 is set first, because
    // the upload begins once the configuration arrives.
    m_services->Register<IClientLoggerService>(Make<ClientLoggerService>(*m_services));
    BraskClientConfig::Instance().SetConfigFromServer(config);
    ASSERT_TRUE(AwaitAnswers());
    std::vector<std::string> sent;
    for (const auto& request : Requests()) sent.push_back(ParseJson(request.Body)["Message"].get<std::string>());
    EXPECT_THAT(sent, testing::UnorderedElementsAre("first", "second")) << "a request a record, none for the damaged";
    EXPECT_FALSE(FileExists(earlier / "1.json"));
    EXPECT_FALSE(FileExists(earlier / "2.json"));
    std::vector<std::string> stored;
    for (const Path& file : StoredFiles("clientlogger")) {
        // A file may hold one record or several separated by commas, so the brackets make either
        // case a list. The test thus does not depend on how the refused records are spread over
        // files.
        for (const auto& record : ParseJson(fmt::format("[{}]", ReadTextFile(file)))) {
            stored.push_back(record["Message"].get<std::string>());
        }
    }
    EXPECT_THAT(stored, testing::UnorderedElementsAre("first", "second"));
}

// Three runs over the same records: the first stores them, the second is refused and stores them
// again, the third delivers them. At no point may a record be lost or doubled, so three requests
// are expected for each of the two later runs.
TEST_F(TelemetryTest, TheFilesOfAnEarlierRunAreEachSentOnceAndThenDeleted) {
    const auto config = Configure();
    config->ClientLoggerSenderTimeoutSec = 1000;
    config->ClientLoggerPersistentBufferSize = 1;  // A file for each record.
    BraskClientConfig::Instance().SetConfigFromServer(config);
    for (const char* problem : {"first", "second", "third"}) {
        m_services->GetProvider<IClientLoggerService>()->Log(Make<DlcErrorInfo>(OperationErrorCode::Fatal, problem));
    }
    ASSERT_EQ(StoredFiles("clientlogger").size(), 3u);
    const String row = ReadTextFile(StoredFiles("clientlogger")[0]);
    EXPECT_TRUE(row.StartsWith("{") && row.EndsWith("}")) << "records stand alone, without a header: " << row;
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(Requests().empty());

    // The next run of the game, whose server refuses them: they are stored again for a later upload.
    const auto nextRun = [&] {
        m_services->Register<IClientLoggerService>(Make<ClientLoggerService>(*m_services));
        BraskClientConfig::Instance().SetConfigFromServer(config);
        return AwaitAnswers();
    };
    const auto messages = [](const std::vector<String>& texts) {
        std::vector<String> found;
        for (const String& text : texts) found.push_back(ParseJson(text)["Message"].get<std::string>());
        return found;
    };
    Answer(500);
    ASSERT_TRUE(nextRun());
    EXPECT_EQ(Requests().size(), 3u);
    std::vector<String> stored;
    for (const Path& file : StoredFiles("clientlogger")) stored.push_back(ReadTextFile(file));
    EXPECT_THAT(messages(stored), testing::UnorderedElementsAre("first", "second", "third"));

    // And the run after that.
    Answer(200);
    ASSERT_TRUE(nextRun());
    EXPECT_TRUE(StoredFiles("clientlogger").empty());
    std::vector<String> sent;
    for (const auto& request : Requests()) sent.push_back(request.Body);
    ASSERT_EQ(sent.size(), 6u);
    // The server keeps the requests of both runs, so the first three are the refused ones and the
    // comparison starts at the fourth. The order within a run is open, since the requests run side
    // by side.
    EXPECT_THAT(messages({sent.begin() + 3, sent.end()}), testing::UnorderedElementsAre("first", "second", "third"));
}

TEST_F(TelemetryTest, StoredRecordsLeaveWhenTheGameLosesTheFocusAndWhenItQuits) {
    const auto config = Configure();
    // With a period of 1000 seconds and no time stepped, only the focus and quit events can cause
    // the uploads seen here.
    config->ClientLoggerSenderTimeoutSec = 1000;
    BraskClientConfig::Instance().SetConfigFromServer(config);
    const auto logger = m_services->GetProvider<IClientLoggerService>();
    const auto application = IApplicationManager::Instance();
    logger->Log(Make<DlcErrorInfo>(OperationErrorCode::Fatal, "before the pause"));
    application->OnFocus.Raise(true);
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(Requests().empty()) << "gaining the focus sends nothing";
    application->OnFocus.Raise(false);
    // The first upload is awaited before the second record is logged. This makes the order of the
    // two requests certain and keeps the second from meeting an upload still under way.
    ASSERT_TRUE(AwaitAnswers());
    logger->Log(Make<DlcErrorInfo>(OperationErrorCode::Fatal, "before the end"));
    application->OnQuit.Raise();
    ASSERT_TRUE(AwaitAnswers());
    std::vector<String> sent;
    for (const auto& request : Requests()) sent.push_back(ParseJson(request.Body)["Message"].get<std::string>());
    EXPECT_THAT(sent, testing::ElementsAre("before the pause", "before the end"));
    EXPECT_TRUE(StoredFiles("clientlogger").empty());
}

/// Keeps every event that reaches the gateway while it is on.
class RecordingForwarder final : public ITelemetryForwarder {
public:
    bool IsInterestedInEvent(const TelemetryEvent&) const override { return true; }
    /// "name {json}" of each.
    std::vector<String> Events;
    bool KeepsDuration = false;

private:
    // The JSON is copied, so removing fields here does not change the event for others that handle
    // it. "core" goes because its stamps vary and its name is already in the text; "sdur" goes
    // unless a test asks for it.
    void Forward(TelemetryEvent& event) override {
        Json json = event.GetJson();
        json.erase("core");
        if (!KeepsDuration) json.erase("sdur");  // Seconds since the start of the process.
        Events.push_back(event.EventName + " " + PrintJson(json));
    }
};

class PageTelemetryTest : public TelemetryTest {
protected:
    // The recorder is added after the gateway has been switched on, so it is enabled by hand. The
    // referrer is static and may still name a page from an earlier test, which would give the
    // first page view here a "fromid" that no test expects.
    PageTelemetryTest() {
        Configure();
        m_telemetry.GetTelemetryService().As<TelemetryGateway>()->AddForwarder(m_recorder);
        m_recorder->SetEnable(true);
        BraskTallyEventUIInteraction::Referrer() = "";
    }

    // The object is made inactive before the tracker is added, because a page view begins when the
    // object becomes active. The id and type, and whatever else a test sets, are then in place
    // before the page starts.
    static Ref<TelemetryMenuTracker> Page(const char* id, const char* type,
                                          const Ref<Engine::SceneObject>& parent = nullptr) {
        const auto object = Engine::SceneObject::Create(id, parent);
        object->SetActive(false);
        const auto tracker = object->AddComponent<TelemetryMenuTracker>();
        tracker->MenuID = id;
        tracker->MenuType = type;
        return tracker;
    }
    // Hands over the events so far and leaves the list empty, so each check covers only what came
    // after the last call.
    std::vector<String> TakeEvents() { return std::exchange(m_recorder->Events, {}); }

    const Ref<RecordingForwarder> m_recorder = Make<RecordingForwarder>();
};

TEST_F(PageTelemetryTest, APageViewNamesThePageItsTimeAndWhereThePlayerCameFrom) {
    const auto map = Page("map", "view");
    map->GetSceneObject()->SetActive(true);
    // The time on a page is cut to whole seconds: 2.9 gives 2. The second visit lasts 0.5 seconds,
    // which gives 0, and a zero is left out of the event.
    StepSeconds(2.9, 0.1);
    map->GetSceneObject()->SetActive(false);
    map->GetSceneObject()->SetActive(true);
    StepSeconds(0.5, 0.1);
    const auto button = Engine::SceneObject::Create("Close", map->GetSceneObject());
    // Making a tap event also notes its page as the place the player came from. A page view takes
    // its "fromid" when it begins, so this map view, already open, has none, while the store pages
    // opened later name "map".
    const auto tap = BraskTallyEventUIInteraction::GenerateButtonTelemetryEvent(*button, "close");
    ASSERT_TRUE(tap->getJson().contains("sdur"));
    EXPECT_EQ(tap->getJson()["sdur"].get<int64_t>(), std::lround(Engine::Time::RealTime()))
        << "whole seconds since the start";
    // The tap is logged at once but a page view only when the page ends, so the tap stands before
    // the view of the page it was made on.
    TelemetryUtil::LogTelemetry("ui_interaction", tap);
    map->GetSceneObject()->SetActive(false);

    const auto store = Page("store_{0}", "tab_menu");
    store->GetSceneObject()->SetActive(true);
    StepSeconds(1.5, 0.1);
    // A tab menu has no page until it is told its sub menu, so the 1.5 seconds before this call
    // appear in no event. The placeholder has no value and becomes empty, so "store_" and
    // "_offers" give "store__offers".
    store->UpdateSubMenu("offers");
    StepSeconds(1.5, 0.1);
    // Changing the sub menu ends the "offers" page and begins another. The new one still names
    // "map" as its origin, because switching this way is not a tap.
    store->UpdateSubMenu("crystals");
    // No page lies above this object, so the name of its scene is used instead.
    const auto orphan = Engine::SceneObject::Create("Loose");
    EXPECT_EQ(BraskTallyEventUIInteraction::GetPageIdForGameObject(*orphan), orphan->GetScene()->Name());
    store->GetSceneObject()->SetActive(false);

    EXPECT_THAT(TakeEvents(),
                testing::ElementsAre(
                    R"(page_view {"type":"view","pgid":"map","pgdur":2})",
                    R"(ui_interaction {"action":"tap","object_type":"button","object_id":"close","pgid":"map"})",
                    R"(page_view {"type":"view","pgid":"map"})",
                    R"(page_view {"type":"tab_menu","pgid":"store__offers","fromid":"map","pgdur":1})",
                    R"(page_view {"type":"tab_menu","pgid":"store__crystals","fromid":"map"})"));
}

TEST_F(PageTelemetryTest, AScreenThatNamesNoPageIsThePageOfItsPanel) {
    const auto mail = Page("MailListMenu", "menu");
    // With an empty id the page takes the name of its scene object, for its own views and for taps
    // below it. A sub menu is added to that name after an underscore.
    mail->MenuID = "";
    mail->GetSceneObject()->SetActive(true);
    StepSeconds(1.5, 0.1);
    const auto button = Engine::SceneObject::Create("Claim", mail->GetSceneObject());
    TelemetryUtil::LogTelemetry("ui_interaction",
                                BraskTallyEventUIInteraction::GenerateButtonTelemetryEvent(*button, "claim"));
    mail->UpdateSubMenu("rewards");
    mail->GetSceneObject()->SetActive(false);
    EXPECT_THAT(
        TakeEvents(),
        testing::ElementsAre(
            R"(ui_interaction {"action":"tap","object_type":"button","object_id":"claim","pgid":"MailListMenu"})",
            R"(page_view {"type":"menu","pgid":"MailListMenu","pgdur":1})",
            R"(page_view {"type":"menu","pgid":"MailListMenu_rewards","fromid":"MailListMenu"})"));
}

// A tab's first selection in a tab menu only names the page; every later one, and any in another page, is a tap on
// the tab.
TEST_F(PageTelemetryTest, ATabMenusFirstTabNamesThePageAndLaterOnesAreTaps) {
    const auto store = Page("store", "tab_menu");
    const auto map = Page("map", "view");
    // Each call makes a new tab object, so whether a selection is the first one is remembered by
    // the page and not by the tab.
    const auto tabIn = [](const Ref<TelemetryMenuTracker>& page, const char* identifier) {
        const auto tab = Engine::SceneObject::Create(identifier, page->GetSceneObject())->AddComponent<BraskTab>();
        tab->Identifier = identifier;
        return tab;
    };
    store->GetSceneObject()->SetActive(true);
    tabIn(store, "offers")->SetSelected(true);
    // The tap names the page that was open when it happened, "store_offers", and the tab only as
    // its object. After it the view of "store_offers" ends, and that of "store_crystals" begins
    // with the tapped page as its origin.
    tabIn(store, "crystals")->SetSelected(true);
    // Deselecting a tab is neither a tap nor a change of page, so it adds nothing to the events.
    tabIn(store, "offers")->SetSelected(false);
    store->GetSceneObject()->SetActive(false);
    store->GetSceneObject()->SetActive(true);  // Opened again, it waits for a tab again.
    store->GetSceneObject()->SetActive(false);
    map->GetSceneObject()->SetActive(true);
    // A page of another type has no first tab to wait for, so this selection is a tap straight
    // away. The map view keeps "store_offers" as its origin, taken when it opened, though the tap
    // has since changed the referrer to "map".
    tabIn(map, "sectors")->SetSelected(true);
    map->GetSceneObject()->SetActive(false);
    EXPECT_THAT(
        TakeEvents(),
        testing::ElementsAre(
            R"(ui_interaction {"action":"tap","object_type":"button","object_id":"crystals","pgid":"store_offers"})",
            R"(page_view {"type":"tab_menu","pgid":"store_offers"})",
            R"(page_view {"type":"tab_menu","pgid":"store_crystals","fromid":"store_offers"})",
            R"(ui_interaction {"action":"tap","object_type":"button","object_id":"sectors","pgid":"map"})",
            R"(page_view {"type":"view","pgid":"map","fromid":"store_offers"})"));
}

// A page named after its model starts once the model is bound; with `TrackOnPropertyChange` another text is another
// page. A page that keeps its telemetry to itself is timed but never logged.
TEST_F(PageTelemetryTest, APageNamedByItsModelWaitsForItAndEachNewTextIsANewPage) {
    const auto provider = Make<UIDataProviderBase>();
    const auto currency = provider->Add<StringModel>("Currency", "crystals");
    const auto store = Page("store_{0}", "menu");
    // The bound text fills the placeholder and the sub menu follows: "store_{0}" with "crystals"
    // and "offers" gives "store_crystals_offers".
    store->DataKey = UIDataKeyRoot::GetDataKeyFromString("Currency").value();
    store->DataProvider = provider;
    store->SubMenu = "offers";
    store->TrackOnPropertyChange = true;
    const auto debug = Page("debug", "overlay");
    debug->DisableTelemetry = true;
    store->GetSceneObject()->SetActive(true);
    debug->GetSceneObject()->SetActive(true);
    StepSeconds(1.5, 0.1);
    currency->Set("credits");
    // Model changes reach the page when the dispatcher runs, so without this call the tap below
    // would still belong to the "crystals" page. The change ends that page after 1.5 seconds,
    // recorded as 1.
    UIDataProviderDispatcher::Update();
    const auto fleet = Engine::SceneObject::Create("Fleet", store->GetSceneObject());
    TelemetryUtil::LogTelemetry("ui_interaction",
                                BraskTallyEventUIInteraction::GenerateSelectableTelemetryEvent(*fleet, "fleet_1"));
    currency->OnPropertyChanged();  // A change that leaves the text is the same page.
    UIDataProviderDispatcher::Update();
    store->GetSceneObject()->SetActive(false);
    debug->GetSceneObject()->SetActive(false);
    EXPECT_THAT(
        TakeEvents(),
        testing::ElementsAre(
            R"(page_view {"type":"menu","pgid":"store_crystals_offers","pgdur":1})",
            R"(ui_interaction {"action":"tap","object_type":"selectable","object_id":"fleet_1","pgid":"store_credits_offers"})",
            R"(page_view {"type":"menu","pgid":"store_credits_offers"})"));
    provider->Dispose();
}

TEST_F(PageTelemetryTest, AClockThatWentBackGivesAPageNoTimeSpent) {
    const auto map = Page("map", "view");
    map->GetSceneObject()->SetActive(true);
    // The clock now stands five seconds before the moment the page opened. A negative time is
    // treated like zero, so the view is logged without "pgdur".
    Clock::Step(-5);
    map->GetSceneObject()->SetActive(false);
    EXPECT_THAT(TakeEvents(), testing::ElementsAre(R"(page_view {"type":"view","pgid":"map"})"));
}

TEST(ClientConfigTest, ALogSizeIsTakenOnlyWhenTheServerSendsOne) {
    const auto config = Make<ClientConfigData>();
    // The configuration is handed over once, and the loop then changes that same object. The sizes
    // must therefore be worked out when they are asked for and not when the configuration arrives.
    BraskClientConfig::Instance().SetConfigFromServer(config);
    // Unset, zero and negative values give no size, so the caller can tell them from a real one.
    // The last value is 3 times 2 to the 31st, or 6442450944, which does not fit in an int and is
    // held at 2147483647 instead of wrapping round.
    const std::pair<int64_t, std::optional<int>> cases[] = {
        {UnsetLong, std::nullopt}, {0, std::nullopt}, {-7, std::nullopt}, {4096, 4096}, {int64_t{3} << 31, INT32_MAX}};
    for (const auto& [sent, taken] : cases) {
        config->NorlandPersistentBufferSize = config->ClientLoggerPersistentBufferSize = sent;
        EXPECT_EQ(BraskClientConfig::Instance().NorlandPersistentBufferSize(), taken) << sent;
        EXPECT_EQ(BraskClientConfig::Instance().ClientLoggerPersistentBufferSize(), taken) << sent;
    }
}

/// What the promotion services hand over.
struct SampleStoreItem final : Object {
    String Name() const { return "crystals_100"; }
};
struct SampleOffer final : Object {
    String ID() const { return "spring"; }
    // The offer's own id becomes "campaign_id", while the name of its store item becomes
    // "content".
    Ref<SampleStoreItem> StoreItem() const { return Make<SampleStoreItem>(); }
};
struct SampleInterstitial final : Object {
    String ID() const { return "welcome"; }
    // An interstitial has no store item, so its source takes the place of the content.
    String Source() const { return "login"; }
};

TEST_F(PageTelemetryTest, PromotionMessagesAndTheInterstitialThatLedToAnOffer) {
    TelemetryUtil::GenerateOfferPennantMessageTelemetry(SampleOffer(), "foreground", "impression");
    TelemetryUtil::GenerateInterstitialPennantMessageTelemetry(SampleInterstitial(), "foreground", "click");
    EXPECT_THAT(TakeEvents(),
                testing::ElementsAre(R"(message_pennant {"type":"in_game","service":"offer","status":"impression",)"
                                     R"("campaign_id":"spring","client_state":"foreground","content":"crystals_100",)"
                                     R"("content_type":"offer","format":"live_tile","media":"image_with_text"})",
                                     R"(message_pennant {"type":"in_game","service":"interstitial","status":"click",)"
                                     R"("campaign_id":"welcome","client_state":"foreground","content":"login",)"
                                     R"("content_type":"interstitial","format":"interstitial","media":"image"})"));

    // The mapping is good for one use: the first lookup returns the interstitial and removes it.
    // The second returns false and also clears the output, so a caller does not go on with the
    // interstitial of an earlier call.
    TelemetryUtil::TrackInterstitialToOfferMapping("crystals_100", Make<SampleInterstitial>());
    Ref<SampleInterstitial> interstitial;
    EXPECT_TRUE(TelemetryUtil::TryConsumeInterstitialForOffer("crystals_100", interstitial));
    EXPECT_EQ(interstitial->ID(), "welcome");
    EXPECT_FALSE(TelemetryUtil::TryConsumeInterstitialForOffer("crystals_100", interstitial));
    EXPECT_FALSE(interstitial);

    String session;
    // The first argument is the session id the caller knows. An empty one differs from the current
    // id, so the call returns true and hands over the current id.
    ASSERT_TRUE(TelemetryUtil::UpdateSessionIdIfChanged("", session));
    EXPECT_FALSE(session.IsNullOrEmpty());
    // Starts with text to show that the output is emptied, not left alone, when the id has not
    // changed.
    String again = "stale";
    EXPECT_FALSE(TelemetryUtil::UpdateSessionIdIfChanged(session, again));
    EXPECT_EQ(again, "");
}

TEST_F(PageTelemetryTest, AnErrorDialogsEventNamesTheTrackingSessionAndTheServerWhenKnown) {
    const String session = BraskTelemetryController::Instance().GetSessionId();
    ASSERT_FALSE(session.IsNullOrEmpty());
    const auto error = Make<GenericErrorInfo>(ErrorPriority::Rest, "refused", nullptr, false);
    // Logged once before and once after the server's name becomes known: the first event leaves
    // the field out instead of sending it empty, and the second adds it at the end.
    TelemetryUtil::GenerateTelemetryForErrorInfo(*error);
    BraskTelemetryController::Instance().AddCustomKey("server_name", "galaxy-7");
    TelemetryUtil::GenerateTelemetryForErrorInfo(*error);
    const std::string head =
        fmt::format(R"(error {{"type":"connection_failure","sid":"{}","server_type":"game_server")", session);
    EXPECT_THAT(TakeEvents(), testing::ElementsAre(head + "}", head + R"(,"server_name":"galaxy-7"})"));
}

TEST_F(PageTelemetryTest, TheGameSessionEndsOnceInTheBackgroundAndTheReturnWaitsForTheSdk) {
    // Collects the identifier from each login request, so that its size is also the number of
    // logins tried. Requests to other paths are passed over.
    const auto identifiers = [&] {
        std::vector<Json> sent;
        for (const auto& request : Requests()) {
            if (request.Path() == "/player/kivo") sent.push_back(ParseJson(request.Body)["Identifier"]);
        }
        return sent;
    };
    Listen("/player/kivo");
    Answer(200, R"({"SessionCreationOutcome": "Success",
                    "Session": {"Id": "session-token", "PlayerId": "p7", "Locale": "en_US"}})");
    const auto& login = m_login;
    const auto account = m_accounts->CreateBraskAccountLocally("Kestrel", "Dominion");
    // The starting text sets apart a callback that never ran from one that ran without an error,
    // which leaves a null message.
    String result = "no callback";
    login->CreateGameSession(account, [&](const String&, const String& message) { result = message; });
    ASSERT_TRUE(AwaitAnswers());
    ASSERT_TRUE(result.IsNull());
    EXPECT_TRUE(login->LoggedIn());

    // Two pauses in a row end the session once, with its length.
    TakeEvents();
    // The length of the session is what matters here, so "sdur" is kept from now on. The events
    // logged during the login were taken out just before.
    m_recorder->KeepsDuration = true;
    StepSeconds(42);
    login->OnPause(true);
    login->OnPause(true);
    EXPECT_FALSE(login->LoggedIn());
    const auto events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].StartsWith("logout ")) << events[0];
    // The recorder writes the name, a space and then the JSON, and "logout " is seven characters
    // long.
    const Json logout = ParseJson(events[0].Substring(7));
    // In whole seconds of the server's clock, which a ping answered meanwhile may correct by a few seconds.
    EXPECT_NEAR(logout["sdur"].get<int>(), 42, 10);
    EXPECT_EQ(logout["type"], "game");
    EXPECT_EQ(logout["end_reason"], "background");

    // The return waits behind the loading screen until the SDK itself says that it is ready.
    m_accounts->SetIdentifier("ada@example.com");
    // The identifier is set only after the first login was sent, which is why the first request
    // carries null and the second one the address.
    m_accounts->SaveAccountCacheToDisk();
    m_tessel->KeymarkStatus = TesselWrapperBase::StatusInfo::Status::AUTHENTICATING;
    login->OnPause(false);
    EXPECT_TRUE(m_transitions->IsLoadingScreenActive());
    // The event says READY while the wrapper's own status is still AUTHENTICATING. The status
    // decides: the loading screen stays and no second login request is sent.
    m_tessel->Tell({.status = TesselWrapperBase::StatusInfo::Status::READY, .error = Make<TesselBridge_Error>()});
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(m_transitions->IsLoadingScreenActive()) << "the event is stale: the SDK still authenticates";
    EXPECT_EQ(identifiers().size(), 1u);
    m_tessel->KeymarkStatus = TesselWrapperBase::StatusInfo::Status::READY;
    m_tessel->Tell({.status = TesselWrapperBase::StatusInfo::Status::READY, .error = Make<TesselBridge_Error>()});
    EXPECT_TRUE(Await([&] { return login->LoggedIn(); }));
    EXPECT_FALSE(m_transitions->IsLoadingScreenActive());
    // The account has no e-mail of its own: the first time nobody was signed in, the second time somebody was.
    EXPECT_THAT(identifiers(), testing::ElementsAre(Json(), Json("ada@example.com")));
}

}  // namespace
}  // namespace Brask
