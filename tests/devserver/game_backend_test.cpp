/*
 * Runs the game backend of the dev server against a temporary folder and checks what its routes
 * and its socket answer. The fixture mounts one backend on one HTTP server, and most tests hand
 * requests straight to the routes, so no port is opened; the test of the views starts the server
 * and talks STOMP over a web socket. Restarting builds both objects anew on the same folder, so
 * whatever a test still finds afterwards was read from the store. Accounts are made through the
 * sign-up route, and the session it returns authorizes the later requests.
 */
#include "devserver/game_backend.h"

#include <gtest/gtest.h>

#include <set>

#include "components/messages.h"
#include "core/crypto.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "engine/net/web_socket.h"
#include "foundation/persistence/serializer.h"
#include "network/messages/message_parser.h"
#include "support/game/definition_packages.h"
#include "support/pump.h"
#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

// Every account made by Create carries this one token, and the login test sends the same value to
// find its player again.
const std::string Token(64, 'a');

class GameBackendTest : public testing::Test {
protected:
    void SetUp() override {
        // Packed once for the whole run, as the package does not change; each test still writes it
        // to a folder of its own.
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        Restart();
    }

    // Also serves as the first start, called from SetUp. Sessions and ids that a test took before
    // the call stay in its hands, but references into the old backend or server do not survive it.
    void Restart() {
        // The old server goes first, and with it the routes that the old backend had mounted.
        // emplace destroys the held value before it builds the next, so two backends never have
        // the same game folder open at once.
        m_server.emplace();
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_game->Mount(m_server->Routes());
    }
    // Answers in the calling thread, without a socket, so the server need not be started. The last
    // field of the request stays empty.
    Response Ask(std::string method, std::string target, HeaderList headers = {}, std::string body = {}) {
        return m_server->Routes().Answer({method, target, headers, body, {}});
    }
    // Reads the body whatever the status is, so a name that is already taken comes back as a
    // result with its outcome and not as a failure here.
    Ref<CreateSessionResultData> Create(const char* name, const char* secret, const char* faction = "Dominion") {
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = name;
        request->BraskSecret = secret;
        request->Faction = faction;
        request->TesselToken = Token;
        const Response response = Ask("POST", "/player/kivo", {}, Serializer::Serialize(request).Str());
        return Serializer::Deserialize<Ref<CreateSessionResultData>>(response.Body);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // server with its routes goes before the backend, the backend before the platform it was
    // given, and the folder last.
    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    std::optional<HttpServer> m_server;
};

TEST_F(GameBackendTest, AccountsAndSessionsOutliveARestart) {
    using Outcome = CreateSessionResultData::SessionCreationOutcomeEnum;
    // No account holds the token yet, so the 200 that the login needs further down can only come
    // from the sign-up.
    EXPECT_EQ(Ask("POST", "/player/login/kivo", {{"tessel_token", Token}}).Status, 404);
    const auto session = Create("Kestrel", "one")->Session;
    Restart();

    const auto login = Serializer::Deserialize<Ref<LoginResponseData>>(
        Ask("POST", "/player/login/kivo", {{"tessel_token", Token}}).Body);
    EXPECT_EQ(login->Session->PlayerId, session->PlayerId);
    EXPECT_TRUE(login->PlayerTOSState->IsLoginAllowed);
    // The secret decides who signs up: a known one returns the player it belongs to, and the new
    // name is not taken as a second account.
    EXPECT_EQ(Create("Other", "one")->Session->PlayerId, session->PlayerId);
    // A new secret asks for a new account, and names are compared without regard to case, so
    // "kestrel" collides with "Kestrel".
    EXPECT_EQ(Create("kestrel", "two")->SessionCreationOutcome, Outcome::DuplicatePlayerName);

    const std::string ids = fmt::format(R"({{"PlayerIds": ["nobody", "{}"]}})", session->PlayerId);
    EXPECT_EQ(Ask("POST", "/player/summariesV2", {{"Authorization", "guess"}}, ids).Status, 401);
    // This session id was issued before the restart, so the answer also shows that sessions are
    // stored, not only accounts.
    const auto list = Serializer::Deserialize<Ref<PlayerSummaryListData>>(
        Ask("POST", "/player/summariesV2", {{"Authorization", session->Id.Str()}}, ids).Body);
    // The unknown id "nobody" keeps its place in the list, so the player asked for second is found
    // at index 1.
    EXPECT_EQ(list->PlayerSummaries.at(1)->HomeSpaceNodeTemplate, "pln_castellan");
}

TEST_F(GameBackendTest, SuggestsFreeNamesThatDifferFromRequestToRequest) {
    Create("Vanguard", "one");
    Create("Corsair2", "two");
    const auto suggest = [&] {
        return ParseJson(Ask("GET", "/player/suggestedNames/None").Body)
            .at("PlayerNames")
            .get<std::vector<std::string>>();
    };
    // Two newcomers on one server, each taking the first name offered.
    const auto first = suggest();
    const auto second = suggest();
    // Asserted rather than expected, because front() on an empty list below would be undefined.
    ASSERT_EQ(first.size(), 6U);
    ASSERT_EQ(second.size(), 6U);
    EXPECT_NE(first.front(), second.front());
    std::set<std::string> offered(first.begin(), first.end());
    offered.insert(second.begin(), second.end());
    // Six and six names make twelve in a set only if none repeats, either within one answer or
    // between the two.
    EXPECT_EQ(offered.size(), 12U) << "no name is offered twice";
    EXPECT_FALSE(offered.contains("Vanguard"));
    EXPECT_FALSE(offered.contains("Corsair2"));
    EXPECT_EQ(Create(first.front().c_str(), "three")->SessionCreationOutcome,
              CreateSessionResultData::SessionCreationOutcomeEnum::Success);
    EXPECT_EQ(Create(second.front().c_str(), "four")->SessionCreationOutcome,
              CreateSessionResultData::SessionCreationOutcomeEnum::Success);
}

TEST_F(GameBackendTest, CompletesATestStorePurchaseOnceAndRefusesAForgedOne) {
    const std::string session = Create("Kestrel", "one")->Session->Id.Str();
    int status = 0;
    // Gives the purchase result on a 200 and the refusal's plain text otherwise; the status is
    // left in the outer variable for the check that needs it.
    const auto complete = [&](const std::string& transaction, const std::string& receipt,
                              const std::string& signature) {
        const Json body{{"TransactionId", transaction}, {"Receipt", receipt}, {"Signature", signature}};
        const Response answer = Ask("POST", "/mtx/completePurchase", {{"Authorization", session}}, body.dump());
        status = answer.Status;
        return answer.Status == 200 ? ParseJson(answer.Body).value("MTXPurchaseResult", Json()).get<std::string>()
                                    : answer.Body;
    };
    const std::string receipt = R"({"orderId":"t1","productId":"100001"})";
    // The test store's signature is the SHA-256 of the receipt's text in hex, so it must be
    // computed over exactly the bytes that are sent.
    const std::string signature = ToHex(Sha256(AsBytes(receipt))).Str();
    EXPECT_EQ(complete("t1", receipt, signature), "Success");
    EXPECT_EQ(complete("t1", receipt, signature), "Ignore");
    EXPECT_EQ(complete("t2", receipt, "forged"), "Fail");
    EXPECT_EQ(complete("", receipt, signature), "Fail");
    // Its id is kept for good, so one past the bound is refused rather than kept.
    EXPECT_EQ(complete(std::string(257, 'x'), receipt, signature), "A transaction's id has at most 256 characters");
    EXPECT_EQ(status, 400);
    // The limit is inclusive: 256 characters are taken and 257 refused. The repeat below shows
    // that an id of full length is recognized again.
    EXPECT_EQ(complete(std::string(256, 'x'), receipt, signature), "Success");
    EXPECT_EQ(complete(std::string(256, 'x'), receipt, signature), "Ignore");
    Restart();
    EXPECT_EQ(complete("t1", receipt, signature), "Ignore") << "kept across restarts";
    EXPECT_EQ(Ask("POST", "/mtx/completePurchase", {}, "{}").Status, 401);
}

// A sign-up that the server cannot take is refused in its words and makes no account: without a secret, with a secret
// longer than the server keeps (one at the limit is taken), or of a faction that the world does not have.
TEST_F(GameBackendTest, ASignUpTheServerCannotTakeIsRefusedInWordsAndMakesNoAccount) {
    const auto signUp = [&](const std::string& secret, const char* faction) {
        const Json request{{"DisplayName", "Kestrel"}, {"BraskSecret", secret}, {"Faction", faction}};
        return Ask("POST", "/player/kivo", {}, request.dump());
    };
    const struct {
        const char* Name;
        std::string Secret;
        const char* Faction;
        std::string Words;
    } cases[] = {
        {"no secret", "", "Dominion", "A player needs a secret."},
        {"a secret past its limit", std::string(257, 's'), "Dominion", "A player's secret has at most 256 characters."},
        {"no such faction", "one", "Nobody", "There is no such faction."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        const Response refused = signUp(each.Secret, each.Faction);
        EXPECT_EQ(refused.Status, 400);
        EXPECT_EQ(refused.Body, each.Words);
        EXPECT_EQ(m_game->Accounts().Count(), 0);
    }
    // The same name as in the refused attempts: had one of them reserved it, this would not be a
    // success.
    EXPECT_EQ(ParseJson(signUp(std::string(256, 's'), "Dominion").Body).at("SessionCreationOutcome"), "Success");
    // A persona that has no player has no headquarters: level 0, as the client asks before it signs up.
    const Response level = Ask("GET", "/player/hqlevel/nobody");
    EXPECT_EQ(level.Status, 200);
    EXPECT_EQ(ParseJson(level.Body).at("HqLevel"), 0);
}

// While the server is in maintenance a request is refused from its head, before its body is read, in words.
TEST_F(GameBackendTest, InMaintenanceARequestIsRefusedFromItsHead) {
    const auto session = Create("Kestrel", "one")->Session;
    const HeaderList signedIn{{"Authorization", session->Id.Str()}};
    // Set only after the sign-up, which would be refused too. The session is valid, so the 503
    // comes from the maintenance and not from a missing sign-in.
    m_game->IsInMaintenance = true;
    Request head{"POST", "/player/summariesV2", signedIn, {}, {}};
    const auto screened = m_server->Routes().Screen(head);
    ASSERT_TRUE(screened);
    EXPECT_EQ(screened->Status, 503);
    EXPECT_EQ(screened->Body, "The server is in maintenance.");
}

TEST_F(GameBackendTest, EveryAnswerCarriesTheMinimumVersion) {
    // The refusals matter as much as the successes: an empty sign-up, a missing session and an
    // unknown operation must carry the header too.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"GET", "/health", 200},
        {"GET", "/config/client/", 200},
        {"GET", "/content/client_data_location.json", 200},
        {"GET", "/content/missing", 404},
        {"POST", "/player/kivo", 400},
        {"PUT", "/fleet/rush/f1", 401},
        {"PUT", "/rally/no_such_operation", 501},
    };
    for (const auto& [method, path, status] : cases) {
        const Response response = Ask(method, path);
        EXPECT_EQ(response.Status, status) << path;
        EXPECT_TRUE(Contains(response.Headers, HeaderList::value_type{PushBroker::MinimumVersionHeader, "0.0.0"}))
            << path;
    }
    // The path that gave 200 above now gives 503, so even the client's configuration is closed
    // during maintenance.
    m_game->IsInMaintenance = true;
    EXPECT_EQ(Ask("GET", "/config/client/").Status, 503);
}

TEST_F(GameBackendTest, ViewsOpenWithSnapshotsThatTheClientCanRead) {
    const auto session = Create("Kestrel", "one", "Insurgency")->Session;
    // Nobody is subscribed yet, so a field that the message does not have is rejected on the push
    // itself, whether or not a client would receive it.
    EXPECT_THROW(m_game->Broker().Push("galaxy", {{"SectorSummary", {{"no_such_field", 1}}}}), FormatError);
    m_server->Start();

    Map<String, Ref<UpdateMessage>> updates;
    std::vector<String> confirmed;
    const auto socket = Make<Engine::WebSocket>("ws://" + m_server->Address() + "/websocket");
    socket->UpgradeHeaders.AddHeader("Authorization", session->Id);
    // Held before the socket opens, so that all frames carry one and the same time; the hour added
    // sets it apart from the wall clock.
    m_game->Live().HoldClock();
    m_game->Live().AdvanceClock(std::chrono::hours(1));
    std::set<std::string> announced;
    // Added before Open, so no frame can arrive unheard. Each body must parse as a message, and
    // only the last one of each subscription is kept.
    socket->OnBinary.Add([&](const Bytes& bytes) {
        const Frame frame = Frame::Parse(AsText(bytes));
        announced.insert(frame.Header("universeTime"));
        MessageTypes type{};
        updates.GetOrAdd(frame.Header("subscription")) = MessageParser::ParseMessage(AsBytes(frame.Body), type);
        if (frame.Header("subscription") == "confirmation")
            confirmed.push_back(frame.Header("subscription-confirmation"));
    });
    socket->Open();
    ASSERT_TRUE(PumpUntil([&] { return socket->IsOpen(); }));
    const auto send = [&](const char* command, const char* id, const String& destination) {
        // A STOMP frame is the command, its headers, an empty line and the body, closed by a NUL
        // byte; the body is empty here.
        socket->Send(AsBytes(fmt::format("{}\nAuthorization:{}\nid:{}\ndestination:{}\n\n{}", command, session->Id, id,
                                         destination, '\0')));
    };
    // Subscribed first, since the confirmations of this and the later subscriptions arrive on it.
    send("SUBSCRIBE", "confirmation", "/user/queue/subscriptions");
    send("SUBSCRIBE", "me", String("/brask/player/") + session->PlayerId);
    send("SUBSCRIBE", "galaxy", "/brask/galaxy");
    send("SUBSCRIBE", "faction", "/brask/faction/Insurgency");
    // An order without a body, meant to fail. It is sent last, so its error marks the point where
    // the subscriptions before it have been answered. The client never subscribed to "errors"; the
    // server uses that name by itself.
    send("SEND", "", "/brask/player/unit/train");
    ASSERT_TRUE(PumpUntil([&] { return updates.Contains("errors"); }));

    EXPECT_EQ(Join(" ", confirmed), "confirmation me galaxy faction");
    EXPECT_EQ(announced, std::set<std::string>{std::to_string(m_game->Live().CurrentTime())})
        << "every frame tells the world's time";
    EXPECT_EQ(updates.At("galaxy")->EntityUpdates.Count(), 6) << "five sectors and the factions' leadership";
    // A view with nothing to show still opens with a message, only without entities.
    EXPECT_TRUE(updates.At("faction")->EntityUpdates.IsEmpty());
    EXPECT_TRUE(updates.At("errors")->IsError());
    const auto& entities = updates.At("me")->EntityUpdates;
    EXPECT_EQ(entities.At(session->PlayerId)->UpdatedData.at(0).CastTo<PlayerSummaryData>()->Contents->DisplayName,
              "Kestrel");
    std::vector<String> templates;
    for (const auto& [id, update] : entities) templates.push_back(update->Template);
    EXPECT_TRUE(Contains(templates, String("bld_insurgent_headquarters")))
        << "the player's base starts with the faction's headquarters";
}

// The client counts every arrival and timer from the time that the ping and the frames tell it, so they tell the
// world's clock, which a test holds and advances, and not the wall clock.
TEST_F(GameBackendTest, ThePingTellsTheWorldsClock) {
    m_game->Live().HoldClock();
    m_game->Live().AdvanceClock(std::chrono::hours(1));
    const Json answer = ParseJson(Ask("POST", "/ping/sessionV2", {}, R"({"ClientUTCTime": 5})").Body);
    EXPECT_EQ(answer.at("ServerUTCTime").get<int64_t>(), m_game->Live().CurrentTime());
}

TEST_F(GameBackendTest, APingThatCannotBeReadIsABadRequest) {
    // The readable ping comes first, so the refusals below are due to the body alone: empty, no
    // JSON, no object, and an object without the client's time.
    EXPECT_EQ(Ask("POST", "/ping/sessionV2", {}, R"({"ClientUTCTime": 5})").Status, 200);
    for (const char* body : {"", "not json", "[]", "{}"}) {
        EXPECT_EQ(Ask("POST", "/ping/sessionV2", {}, body).Status, 400) << body;
    }
}

// The support desk's reports, which the server keeps for its tests, are bounded: at a thousand the older half goes, so
// the newest report is kept and a long run does not grow without end.
TEST_F(GameBackendTest, TheReportsKeptForTestsForgetTheirOlderHalfAtTheirBound) {
    // Sends 1001 reports, numbered 0 to 1000. Numbers 0 to 499 are dropped at the bound, which
    // leaves 500 to 1000, that is 501 reports.
    for (int each = 0; each <= 1000; ++each) {
        ASSERT_EQ(Ask("POST", fmt::format("/desk/event/petition?reason={}", each)).Status, 200);
    }
    ASSERT_EQ(m_game->Petitions.size(), 501u);
    EXPECT_EQ(m_game->Petitions.front().Target, "/desk/event/petition?reason=500");
    EXPECT_EQ(m_game->Petitions.back().Target, "/desk/event/petition?reason=1000");
}

}  // namespace
}  // namespace Brask::DevServer
