/*
 * Runs the bridge's services against a dev server that the fixture hosts in the same process, and
 * checks what the game would see: callbacks, error codes, stored files and live handles. A test
 * starts an operation on a bridge class, and Await steps the engine until the callback has
 * delivered its results, so the asynchronous calls read like plain ones. The server's content
 * comes from JSON files that a test writes into the fixture's temporary folder before asking for
 * them. RestartEngine stands between two sessions of the game, which is how persistence and
 * recovery are tested. Every test ends with such a restart and a count of the handles still alive.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <future>

#include "core/json.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "sdk_bridge/corbel/tessel_bridge_corbel_environment.h"
#include "sdk_bridge/friends/tessel_bridge_friends_notification_service.h"
#include "sdk_bridge/friends/tessel_bridge_friends_service.h"
#include "sdk_bridge/identity/tessel_bridge_google_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_kivo_account_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_ref_auth_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_service.h"
#include "sdk_bridge/identity/tessel_bridge_social_connectors.h"
#include "sdk_bridge/notifications/tessel_bridge_notification_center.h"
#include "sdk_bridge/notifications/tessel_bridge_push_wisp.h"
#include "sdk_bridge/promotions/tessel_bridge_pennant_service.h"
#include "sdk_bridge/purchases/tessel_bridge_mtx.h"
#include "sdk_bridge/tessel_bridge_age_compliance.h"
#include "sdk_bridge/tessel_bridge_application_environment.h"
#include "sdk_bridge/tessel_bridge_base.h"
#include "sdk_bridge/tessel_bridge_callback_helper.h"
#include "sdk_bridge/tessel_bridge_log.h"
#include "sdk_bridge/tessel_bridge_network.h"
#include "sdk_bridge/tracking/tessel_bridge_tracking_service.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "tessel/settings.h"
#include "tessel/tracking.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using ErrorRef = Ref<TesselBridge_Error>;
using ChannelRef = Ref<TesselBridge_MessagingChannel>;
using MessageRef = Ref<TesselBridge_MessagingMessage>;
using TransactionRef = Ref<TesselBridge_MTXTransaction>;
using Keymark = TesselBridge_KeymarkService;
using Account = TesselBridge_KeymarkKivoAccountService;
using Messaging = TesselBridge_MessagingService;
using Friends = TesselBridge_FriendsService;
using Store = TesselBridge_MTX;

// Takes arguments of any number and type, so it fits every callback signature here; it is passed
// where an answer does not matter or is observed some other way.
constexpr auto Ignore = [](const auto&...) {};
// The environment variable through which `TwoClientsChatAndBecomeFriends` hands its server's
// address to the process it starts. Where it is set, the fixture talks to that server instead of
// its own.
constexpr const char* PEER_SERVER_VARIABLE = "BRASK_TEST_PEER_SERVER";

// Turns a null error into 0, so that success and failure can be compared in the same way, also in
// the tables of cases.
int CodeOf(const ErrorRef& error) {
    return error->IsNull() ? 0 : static_cast<int>(error->GetCode());
}

// Gives the form the chat tests compare, such as "Ada: hello". The text belongs to the chat
// message type, hence the cast; the author is known to the base message.
String LineOf(const MessageRef& message) {
    return message->GetAuthorDisplayName() + ": " + message.CastTo<TesselBridge_ChatMessage>()->GetText();
}

/// Writes down what it hears in chat.
struct ChatListener final : TesselBridge_MessagingNotificationListener, TesselBridge_MessagingChannelListener {
    void OnConnectionError(const ErrorRef&) override {}
    // Stays empty until a disconnect is reported, so a test can wait on has_value() and then look
    // at the reason.
    void OnDisconnect(Messaging::DisconnectionReason reason) override { Ending = reason; }
    // Keeps the order of arrival. A client hears its own lines here as well, so tests count them
    // in.
    void OnMessageReceived(const ChannelRef&, const MessageRef& message) override { Lines.push_back(LineOf(message)); }

    StringList Lines;
    std::optional<Messaging::DisconnectionReason> Ending;
};

/// The bridge on the real stand-in, with a dev server on loopback.
class StandInTest : public EngineFixture {
protected:
    // The routes are in place before the server starts; a test that adds one later does so through
    // Invoke. The settings come last because they need the address of the running server.
    StandInTest() {
        m_backend.Mount(m_server.Routes());
        // Lets a client rename its persona over HTTP. A direct call on m_backend would not do for
        // the second client, whose names are kept by the server of the other process.
        m_server.Routes().Add("GET", "/name/{persona}/{name}", [this](const DevServer::Request& request) {
            m_backend.SetDisplayName(request.Parameters.at("persona"), request.Parameters.at("name"));
            return DevServer::Response::Text("");
        });
        m_server.Start();
        const char* shared = std::getenv(PEER_SERVER_VARIABLE);
        // ContentFolder is the temporary folder, so a `store_catalog.json` or `promotions.json`
        // written to m_files is what the store and the promotions read.
        m_settings = {.DevServerUrl = shared ? shared : m_server.Url(""), .ContentFolder = m_files.Root()};
        Tessel::Settings::Set(m_settings);
    }

    // Runs before the fixture's members are destroyed, so the server and the folder still exist
    // while the engine restarts. The restart ends the test's session first; a handle that is still
    // counted afterwards has leaked.
    void TearDown() override {
        RestartEngine();
        EXPECT_EQ(Tessel::LiveHandleCount(), 0);
    }

    /// Starts an operation with a callback, and returns what that is called with.
    template <class... Results, class Operation>
    std::tuple<Results...> Await(Operation operation) {
        // The slot is shared with the callback because the bridge may keep the callback longer
        // than this call lasts, for instance after the timeout below or when it is a listener. A
        // reference to a local would then dangle.
        const auto answer = std::make_shared<std::optional<std::tuple<Results...>>>();
        operation([answer](const Results&... results) { answer->emplace(results...); });
        // The answer can only arrive while frames are stepped, so waiting without stepping would
        // hang. An operation that answers at once has filled the slot already.
        if (!StepUntil([&] { return answer->has_value(); }, 30)) throw Error("No answer came.");
        // Empties the slot while taking the answer out. A callback that the bridge still holds
        // would otherwise keep the Refs in the answer alive, and they could show up in the handle
        // count of TearDown.
        return *std::exchange(*answer, std::nullopt);
    }

    // Returns the HTTP status, or 0 when no server answered, as the boot test shows after it stops
    // the server.
    int Get(const String& url) {
        const auto [connection] = Await<Ref<TesselBridge_NetworkConnectionHandle>>(
            [&](auto done) { TesselBridge_Network::SendGetRequest(url, done); });
        return connection->GetResponse()->GetStatusCode();
    }

    // Registers the listener before running the cause, so that a notification sent during the
    // cause itself is heard too. The listener hands itself over as the third result, which is what
    // allows it to be unregistered afterwards. The cause is a plain function pointer, so it takes
    // a static method but no lambda with captures.
    ValueMap AwaitNotification(const char* name, void (*cause)()) {
        const auto [heard, payload, listener] =
            Await<String, ValueMap, Ref<TesselBridge_NotificationListener>>([&](auto done) {
                TesselBridge_NotificationCenter::RegisterListener(name, Make<TesselBridge_NotificationListener>(done));
                cause();
            });
        TesselBridge_NotificationCenter::UnregisterListener(listener);
        return payload;
    }

    // Makes the store read the catalog file again and returns the notification's payload, whose
    // "error" entry tells whether that worked. Call it after writing the file and before buying
    // from it.
    ValueMap RefreshCatalog() {
        return AwaitNotification(Store::NOTIFICATION_REFRESH_CATALOG_FINISHED, Store::RefreshAvailableCatalogItems);
    }

    // Asks for a sign-in code and returns the error code, 0 for success. The code itself does not
    // come back here: the backend passes it to the fixture, where SentCode picks it up.
    int RequestCode(const char* email, const char* birthdate = "1990-01-01") {
        return CodeOf(std::get<1>(
            Await<Json, ErrorRef>([&](auto done) { Account::RegisterEmail(email, birthdate, "EN", "CA", done); })));
    }

    int SignIn(const char* email, const String& code) {
        return CodeOf(
            std::get<1>(Await<Json, ErrorRef>([&](auto done) { Account::LoginWithCodeEmail(email, code, done); })));
    }

    // The backend's callback writes m_code while the server handles a request, so the value is
    // read inside Invoke rather than directly from the test. The local copy is filled by the time
    // Invoke returns.
    String SentCode() {
        String code;
        m_server.Invoke([&] { code = m_code; });
        return code;
    }

    // Takes the three steps to a world chat in order, waiting for each: connect, be assigned a
    // room, subscribe to it. An assignment without a connection is refused with 104. The one
    // listener serves both roles, for the connection and for the channel. Errors are not checked
    // here; a failed step shows in what the test expects next.
    ChannelRef JoinWorld(const Ref<ChatListener>& listener) {
        Await<RefList<TesselBridge_MessagingChannel>, ErrorRef>([&](auto done) { Messaging::Connect(done, listener); });
        const auto room = std::get<0>(Await<Messaging::WorldChatAssignResponse, ErrorRef>([](auto done) {
                              Messaging::AssignWorldChat({"Dominion"}, done);
                          })).channel;
        Await<ErrorRef>([&](TesselBridge_MessagingChannel::ChannelCallback done) { room->Subscribe(done, listener); });
        return room;
    }

    // Fetches a page of up to 100 messages, newest first: after "one" and "two", entry 0 is "two".
    RefList<TesselBridge_MessagingMessage> History(const ChannelRef& room) {
        return std::get<1>(Await<ChannelRef, RefList<TesselBridge_MessagingMessage>, ErrorRef>(
            [&](auto done) { room->FetchMessageHistory(100, done); }));
    }

    RefList<TesselBridge_FriendsUser> FriendList() {
        return std::get<3>(Await<int32_t, int32_t, int32_t, RefList<TesselBridge_FriendsUser>, ErrorRef>(
            [](auto done) { Friends::FetchFriendList(0, 0, true, done); }));
    }

    // Goes to the address in the settings, not to m_server, so that the second client renames
    // itself on the server both share. The name is put into the path as it is and must therefore
    // be a plain word. The request is awaited, so lines said afterwards carry the new name.
    void TakeName(const char* name) {
        Get(m_settings.DevServerUrl + "/name/" + Keymark::GetPersona().personaId + "/" + name);
    }

    // Does not wait for the message to be accepted. A test that depends on it waits for the
    // listener's line or fetches the history.
    static void Say(const ChannelRef& room, const String& text) {
        room->SendMessage(Make<TesselBridge_ChatMessage>(text), Ignore);
    }

    // The order of these members matters. The backend takes its folder from m_files and its
    // callback writes to m_code, so both come first. The server comes after the backend because
    // its routes call into it; being destroyed in reverse order, the server goes before what it
    // uses.
    TempFolder m_files;
    // The sign-in code sent last; a further request replaces it.
    String m_code;
    DevServer::PlatformBackend m_backend{m_files / "server",
                                         [this](const String&, const String& code) { m_code = code; }};
    DevServer::HttpServer m_server;
    // Kept so that a test can change one field and set the whole again, as the purchase test does
    // with CancelPurchases.
    Tessel::Settings m_settings;
};

TEST_F(StandInTest, EverythingThatTheBootWaitsForIsAnswered) {
    const auto [status] = Await<Keymark::StatusInfo>([](auto done) {
        // The listener has to be there before Initialize, which brings about the status it waits
        // for.
        Keymark::AddStatusUpdateListener(done);
        TesselBridge_KeymarkRefAuthService::Initialize("secret", Ignore);
    });
    EXPECT_EQ(status.status, Keymark::StatusInfo::Status::READY);
    using Environment = TesselBridge_ApplicationEnvironment;
    EXPECT_EQ(AwaitNotification(Environment::NOTIFICATION_AGE_COMPLIANCE_REFRESHED, Environment::RefreshAgeCompliance)
                  .At("result"),
              Value("1"));
    Await<int32_t, String>([](auto done) { TesselBridge_PushWisp::Start("me", 0, true, nullptr, done); });
    EXPECT_FALSE(TesselBridge_PushWisp::getRegistrationStatus()) << "a desktop registers for no remote push";
    EXPECT_EQ(Get(m_server.Url("/name/1/a")), 200);
    m_server.Stop();
    // A request to a stopped server must still be answered, with status 0; without any answer
    // Await would throw.
    EXPECT_EQ(Get(m_server.Url("/health")), 0);
    // The status listener was not removed, so its callback remains pinned, while those of the
    // finished operations must have been let go. Waiting for the count allows that to take some
    // frames.
    EXPECT_TRUE(StepUntil([] { return TesselBridge_CallbackHelper::PinnedCount() == 1; }));  // The status listener.
}

TEST_F(StandInTest, ARestartKeepsPersonaAndBirthdateButNotTheTrackingSession) {
    EXPECT_FALSE(TesselBridge_AgeCompliance::getBirthdate());
    // A leap day, so the stored date has to survive the restart without moving to the 28th or to
    // March.
    TesselBridge_AgeCompliance::setBirthdate(DateTime(2000, 2, 29));
    const String persona = Keymark::GetPersona().personaId, session = TesselBridge_TrackingService::GetSessionId();
    RestartEngine();
    EXPECT_EQ(Keymark::GetPersona().personaId, persona);
    EXPECT_EQ(TesselBridge_AgeCompliance::getBirthdate(), DateTime(2000, 2, 29));
    EXPECT_NE(TesselBridge_TrackingService::GetSessionId(), session);
    // The profile on disk is what carries the persona over a restart; the access token must not be
    // written there with it.
    EXPECT_FALSE(ReadTextFile(DataFolder() / "tessel/profile").Contains(Keymark::GetAccessToken()));
}

TEST_F(StandInTest, OnlyTheRightCodeSignsInAndBringsThePersonaToAnotherDevice) {
    const String persona = Keymark::GetPersona().personaId;
    EXPECT_EQ(Account::GetState(), Account::State::LOGGED_OUT);
    EXPECT_EQ(RequestCode("nobody"), 303);
    EXPECT_EQ(RequestCode("ada@example.com", "2999-01-01"), 305);
    ASSERT_EQ(RequestCode("ada@example.com"), 0);
    // A wrong code is refused without using up the right one, which still signs in two lines
    // further down.
    EXPECT_EQ(SignIn("ada@example.com", "wrong"), 103);
    EXPECT_FALSE(Keymark::GetLoggedInAuthenticators().Contains("HUBLINE"));
    EXPECT_EQ(SignIn("ada@example.com", SentCode()), 0);
    EXPECT_TRUE(Keymark::GetLoggedInAuthenticators().Contains("HUBLINE"));
    EXPECT_EQ(Account::GetState(), Account::State::LOGGED_IN);
    // The same code a second time: it was used up by the sign-in and is refused like a wrong one.
    EXPECT_EQ(SignIn("ada@example.com", SentCode()), 103);

    RestartEngine();
    // Plays the other device: without its data folder the client knows no persona. The folder goes
    // after the restart and before the persona is first asked for, so the new session starts with
    // a new one.
    DeleteDirectory(DataFolder() / "tessel");
    EXPECT_NE(Keymark::GetPersona().personaId, persona);
    // Written with a capital letter this time, so the account must be found whatever the case of
    // the address.
    RequestCode("Ada@example.com");
    EXPECT_EQ(SignIn("Ada@example.com", SentCode()), 0);
    EXPECT_EQ(Keymark::GetPersona().personaId, persona);
}

TEST_F(StandInTest, APurchaseIsRecoveredAtTheStepWhereItStopped) {
    // No catalog file has been written yet, so the refresh itself reports an error.
    EXPECT_EQ(CodeOf(RefreshCatalog().At("error").As<ErrorRef>()), 20000);
    WriteFile(m_files / "store_catalog.json", R"({"products": [{"sku": "1", "price": 1.5}]})");
    RefreshCatalog();
    // An item that is not in the catalog is refused in the return value, without waiting for a
    // callback.
    EXPECT_EQ(CodeOf(Store::PurchaseItem("2", Ignore, Ignore, "")), 20017);
    const auto buy = [](auto done) { Store::PurchaseItem("1", Ignore, done, ""); };
    const String id = std::get<0>(Await<TransactionRef>(buy))->GetTransactionId();

    // From here on purchases end as cancelled. The first one, whose id is kept above, is not
    // touched by this.
    m_settings.CancelPurchases = true;
    Tessel::Settings::Set(m_settings);
    EXPECT_EQ(CodeOf(std::get<0>(Await<TransactionRef>(buy))->GetError()), 20003);

    RestartEngine();
    // Only the completed purchase is open after the restart; the cancelled one leaves nothing to
    // recover.
    ASSERT_EQ(Store::GetRecoveredTransactions().size(), 1u);
    // Which of the four callbacks answers tells the step at which the transaction stopped. Bought
    // but not granted, it comes back through the second; once granted, it comes through the
    // fourth, as after the next restart.
    const auto [resumed] =
        Await<TransactionRef>([&](auto done) { Store::ResumeTransaction(id, Ignore, done, Ignore, Ignore); });
    EXPECT_TRUE(resumed->GetAdditionalInfoDictionary().At("purchaseData").As<String>().Contains(id));
    // Finalizing is refused with 20011 as long as the item has not been granted.
    EXPECT_EQ(CodeOf(Store::FinalizeTransaction(id, Ignore)), 20011);
    // The answer is not awaited and the engine restarts at once, so the grant has to be on record
    // when the call returns for the next session to resume after it.
    Store::ItemGranted(id, TesselBridge_MTXCatalogItem::Type::CONSUMABLE, Ignore);

    RestartEngine();
    Await<TransactionRef>([&](auto done) { Store::ResumeTransaction(id, Ignore, Ignore, Ignore, done); });
    Await<TransactionRef>([&](auto done) { Store::FinalizeTransaction(id, done); });
    EXPECT_EQ(CodeOf(Store::FinalizeTransaction(id, Ignore)), 20010) << "a finished transaction is open no more";
    EXPECT_EQ(CodeOf(Store::ResumeTransaction("unknown", Ignore, Ignore, Ignore, Ignore)), 20010);
    RestartEngine();
    // Finalizing has to be stored too, or the transaction would be offered for recovery again in
    // every new session.
    EXPECT_TRUE(Store::GetRecoveredTransactions().empty());
}

TEST_F(StandInTest, PromotionsGoThroughTheirProviderUntilFinished) {
    using ActionRef = Ref<TesselBridge_PennantAction>;
    using enum TesselBridge_PennantAction::Event;
    struct Provider final : TesselBridge_PennantActionProvider {
        void Load(const ActionRef&, const LoadCallback& done) override { done(nullptr); }
        void Run(const ActionRef&, const RunCallback& tell) override {
            // The second RUNNING comes after the end on purpose: the game must not hear it, so
            // only two of these three events are expected below.
            for (const auto event : {RUNNING, FINISHED, RUNNING}) tell(event, nullptr);
        }
    };
    WriteFile(m_files / "promotions.json", R"({"triggers": {"t": [{"actionid": "a", "type": "m", "subtype": "F"}]}})");
    // A provider is looked up by type and subtype, so these two must match the entry in the file.
    TesselBridge_PennantService::RegisterProvider("m", "F", Make<Provider>());
    const auto [trigger, error] = Await<Ref<TesselBridge_PennantTrigger>, ErrorRef>(
        [](auto done) { TesselBridge_PennantService::RequestTrigger("t", {{"k", "v"}}, {1, 1}, done); });
    EXPECT_EQ(trigger->getTriggerId(), "t");
    const ActionRef action = trigger->getActions().at(0);
    EXPECT_EQ(std::tuple(action->GetType(), action->GetSubType()), std::tuple(String("m"), String("F")));
    EXPECT_EQ(ParseJson(action->GetRawData()).at("actionid"), "a") << "the action as the file gives it";
    EXPECT_FALSE(std::get<1>(Await<ActionRef, ErrorRef>([&](auto done) { action->Load(done); })));

    std::vector<TesselBridge_PennantAction::Event> events;
    // Run may call back several times, which Await does not collect, so the events are gathered in
    // a vector.
    action->Run([&](const auto&, auto event, const auto&) { events.push_back(event); });
    // Once only the provider is pinned, the run's callback has been released. That also means that
    // no event can still arrive and write to the local vector.
    EXPECT_TRUE(StepUntil([] { return TesselBridge_CallbackHelper::PinnedCount() == 1; }));  // The provider.
    EXPECT_THAT(events, ElementsAre(RUNNING, FINISHED));

    // A provider object that was not registered tracks the run just as well: the record is made
    // from the action, which knows its trigger.
    Make<Provider>()->trackRun(action);
    EXPECT_TRUE(
        ReadTextFile(DataFolder() / "tessel/tracking.log").Contains(R"("status":"run","trigger":"t","action":"a")"));
}

// An action whose kind has no provider is refused at its load and at its run; a provider's own refusal of a load
// comes back to whoever loads the action as it was given.
TEST_F(StandInTest, APromotionActionIsRefusedWithoutAProviderOrWithItsProvidersRefusal) {
    using ActionRef = Ref<TesselBridge_PennantAction>;
    struct Refusing final : TesselBridge_PennantActionProvider {
        void Load(const ActionRef&, const LoadCallback& done) override {
            done(Make<TesselBridge_Error>(TesselBridge_Error::Code::SYSTEM_UNEXPECTED, "The offer is gone."));
        }
        void Run(const ActionRef&, const RunCallback&) override {}
    };
    // Two actions that differ in subtype only. A provider is registered for "G" but not for "F",
    // so the first action has none and the second meets the refusal.
    WriteFile(m_files / "promotions.json", R"({"triggers": {"t": [{"actionid": "a", "type": "m", "subtype": "F"},
                                                                  {"actionid": "b", "type": "m", "subtype": "G"}]}})");
    TesselBridge_PennantService::RegisterProvider("m", "G", Make<Refusing>());
    const auto trigger = std::get<0>(Await<Ref<TesselBridge_PennantTrigger>, ErrorRef>(
        [](auto done) { TesselBridge_PennantService::RequestTrigger("t", {}, {1, 1}, done); }));
    const ActionRef unprovided = trigger->getActions().at(0);
    const ActionRef refused = trigger->getActions().at(1);
    struct Case {
        const char* Name;
        ActionRef Action;
        int Code;
        const char* Reason;
    };
    for (const auto& [name, action, code, reason] :
         {Case{"no provider", unprovided, 103, "The action has no provider."},
          Case{"refused by its provider", refused, 100, "The offer is gone."}}) {
        const auto error = std::get<1>(Await<ActionRef, ErrorRef>([&](auto done) { action->Load(done); }));
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(std::tuple(CodeOf(error), error->GetReason()), std::tuple(code, String(reason))) << name;
    }
    // A run without a provider still reports FINISHED, together with the error, so a game that
    // waits for the end of the action is not left waiting.
    const auto [event, error] = Await<TesselBridge_PennantAction::Event, ErrorRef>([&](auto done) {
        unprovided->Run([done](const auto&, auto event, const auto& error) { done(event, error); });
    });
    EXPECT_EQ(event, TesselBridge_PennantAction::Event::FINISHED);
    // A missing error becomes an empty text, which fails the comparison instead of dereferencing
    // null.
    EXPECT_EQ(error ? error->GetReason() : String(), "The action has no provider.");
}

// The desktop has no Google sign-in: its state says so, and each request is answered with the refusal as an error.
TEST_F(StandInTest, GoogleSaysItIsNotThereAndRefusesEachRequest) {
    using Google = TesselBridge_GoogleService;
    EXPECT_EQ(Google::GetState(), Google::State::DISABLED);
    EXPECT_EQ(TesselBridge_GoogleConnectorService::GetState(),
              TesselBridge_GoogleConnectorService::State::DISCONNECTED);
    // The two requests take different arguments; the lambdas bring them to one shape so that the
    // loop can check both alike.
    const std::vector<std::pair<const char*, std::function<void(const Google::RequestCallback&)>>> requests{
        {"server code", [](const auto& done) { Google::RequestServerAuthCode("web-client", done); }},
        {"user info", [](const auto& done) { Google::RequestUserInfo(done); }},
    };
    for (const auto& [name, request] : requests) {
        const auto [data, error] = Await<Json, ErrorRef>([&](auto done) { request(done); });
        EXPECT_EQ(CodeOf(error), 103) << name;
        EXPECT_EQ(error->GetReason(), "The Google sign-in is not available on the desktop.") << name;
        EXPECT_TRUE(data.is_null()) << name;
    }
}

// Each change of an invitation names the other player to the server and hands back its refusal as an error.
TEST_F(StandInTest, AnInvitationIsSentAndCancelledByTheNamedPlayerAndACancelOfNoneIsRefused) {
    // Asks the server anew each time and returns the ids of the invited players, so the rows below
    // are checked against its state and not against what the client remembers.
    const auto outbound = [this] {
        StringList ids;
        const auto users = std::get<3>(Await<int32_t, int32_t, int32_t, RefList<TesselBridge_FriendsUser>, ErrorRef>(
            [](auto done) { Friends::FetchOutboundInvitations(0, 0, true, done); }));
        for (const auto& user : users) ids.push_back(user->UserId());
        return ids;
    };
    using Change = void (*)(const String&, const Friends::GenericCallback&);
    // The rows build on each other and must stay in this order. Inviting p2 and then p3 leaves
    // both, cancelling p2 leaves p3, and cancelling p2 again is refused with 107 and changes
    // nothing.
    const struct {
        const char* name;
        Change change;
        const char* other;
        int code;
        StringList invited;
    } changes[]{
        {"invite", Friends::SendInvitation, "p2", 0, {"p2"}},
        {"invite another", Friends::SendInvitation, "p3", 0, {"p2", "p3"}},
        {"cancel", Friends::CancelOutboundInvitation, "p2", 0, {"p3"}},
        {"cancel again", Friends::CancelOutboundInvitation, "p2", 107, {"p3"}},
    };
    for (const auto& row : changes) {
        const auto [error] = Await<ErrorRef>([&](auto done) { row.change(row.other, done); });
        EXPECT_EQ(CodeOf(error), row.code) << row.name;
        EXPECT_EQ(outbound(), row.invited) << row.name;
    }
}

// What the game sets in the environment, the log and the tracking is what the stand-in then answers: the texts, the
// levels and the events cross both ways.
TEST_F(StandInTest, TheEnvironmentTheLogAndTheTrackingAnswerWhatTheGameGaveThem) {
    using Environment = TesselBridge_ApplicationEnvironment;
    Environment::SetApplicationLanguageCode("fr-CA");
    Environment::SetGameSpecifiedPlayerId("p7");
    EXPECT_EQ(std::tuple(Environment::GetApplicationLanguageCode(), Environment::GetGameSpecifiedPlayerId()),
              std::tuple(String("fr-CA"), String("p7")));
    Environment::SetPlayerId("forum", "f9");
    EXPECT_EQ(Environment::GetPlayerIdMap().GetOrDefault("forum"), "f9");
    EXPECT_EQ(TesselBridge_Base::GetReleaseVersion(), TesselBridge_Base::GetSdkVersion());
    EXPECT_EQ(TesselBridge_CorbelEnvironment::GetProductId(), TesselBridge_CorbelEnvironment::GetSellId())
        << "neither is registered on the desktop";

    using Log = TesselBridge_Log;
    struct Source final : TesselBridge_LogSource {
        String GetLogSourceTitle() const override { return "Store"; }
    };
    // Captures from here on, so it has to exist before the first line is written.
    const LogCapture log;
    Log::SetThreshold(Log::Level::LEVEL_WARN);
    EXPECT_EQ(Log::GetThreshold(), static_cast<int32_t>(Log::Level::LEVEL_WARN));
    // INFO lies under the WARN threshold set above, so this line must be dropped while the next
    // two pass.
    Log::WriteWithTitle(Log::Level::LEVEL_INFO, "Boot", "below the threshold");
    Log::WriteWithTitle(Log::Level::LEVEL_WARN, "Boot", "slow start");
    // The title comes from the source object and stands where the explicit title stood: "Store: no
    // catalog".
    Log::WriteWithSource(Log::Level::LEVEL_ERROR, *Make<Source>(), "no catalog");
    Log::SetThreshold(Log::Level::LEVEL_INFO);  // The stand-in's level is the process's.
    EXPECT_FALSE(log.Contains("below the threshold"));
    EXPECT_TRUE(log.Contains("Boot: slow start"));
    EXPECT_TRUE(log.Contains("Store: no catalog"));

    using Tracking = TesselBridge_TrackingService;
    EXPECT_EQ(Tracking::GetGameSessionId(), Tracking::GetSessionId());
    EXPECT_EQ(CodeOf(Tracking::LogFTEvent(R"({"step": "first_fleet"})")), 0);
    // An event has to be JSON; other text is refused with an error.
    EXPECT_NE(CodeOf(Tracking::LogFTEvent("not an event")), 0);
    EXPECT_TRUE(ReadTextFile(DataFolder() / "tessel/tracking.log").Contains("first_fleet"));
    Tracking::SetEnable(false);
    EXPECT_FALSE(Tracking::IsEnabled());
    Tracking::SetEnable(true);
    Tracking::SetPostEnable(true);
    EXPECT_TRUE(Tracking::IsEnabled() && Tracking::IsPostEnabled());

    // A finished request tells where it went, what came back and that nothing failed.
    m_server.Invoke([&] {
        // The server is already running, so the route is added inside Invoke.
        m_server.Routes().Add("GET", "/motd",
                              [](const DevServer::Request&) { return DevServer::Response::Text("Clear skies"); });
    });
    const auto [connection] = Await<Ref<TesselBridge_NetworkConnectionHandle>>(
        [&](auto done) { TesselBridge_Network::SendGetRequest(m_server.Url("/motd"), done); });
    const auto response = connection->GetResponse();
    EXPECT_TRUE(response->IsCompleted());
    EXPECT_EQ(response->GetUrl(), m_server.Url("/motd"));
    // The data is optional; if it is missing, the text is empty and the comparison fails without
    // an exception.
    EXPECT_EQ(AsText(response->GetData().value_or(Bytes())), "Clear skies");
    EXPECT_FALSE(TesselBridge_Error::IsFailure(response->GetError()));
}

// A catalog item and a transaction read their title, kind, state and extra facts as the store holds them.
TEST_F(StandInTest, ACatalogItemAndATransactionReadTheirFieldsAcross) {
    WriteFile(m_files / "store_catalog.json", R"({"products": [{"sku": "1", "title": "Crate", "price": 1.5,
        "currency": "EUR", "description": "Ten of everything"}]})");
    RefreshCatalog();
    const auto items = Store::GetAvailableCatalogItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::pair(items[0]->GetTitle(), items[0]->GetDescription()),
              std::pair(String("Crate"), String("Ten of everything")));
    // The product in the file names no type, and such an item reads as a consumable.
    EXPECT_EQ(items[0]->GetItemType(), TesselBridge_MTXCatalogItem::Type::CONSUMABLE);
    // The file's "currency" reaches the game under another key, "localCurrency".
    EXPECT_EQ(ParseJson(items[0]->GetAdditionalInfo()).at("localCurrency"), "EUR");

    const auto [bought] = Await<TransactionRef>([](auto done) { Store::PurchaseItem("1", Ignore, done, ""); });
    // A purchase does not end with the payment: it waits until the game has granted the item,
    // which is the state that recovery relies on.
    EXPECT_EQ(bought->GetTransactionState(),
              TesselBridge_MTXTransaction::State::WAITING_FOR_GAME_TO_CONFIRM_ITEM_GRANT);
    // The token in the extra facts is the transaction's own id, compared as a plain string because
    // the parsed JSON holds one.
    EXPECT_EQ(ParseJson(bought->GetAdditionalInfo()).at("token").get<std::string>(), bought->GetTransactionId().Str());
}

// An action that caps how often it is taken up is no longer served once it has been, also after a restart; one
// without a cap goes on being served.
TEST_F(StandInTest, APromotionTakenUpAsOftenAsItAllowsIsNoLongerServed) {
    using ActionRef = Ref<TesselBridge_PennantAction>;
    struct Provider final : TesselBridge_PennantActionProvider {
        void Load(const ActionRef&, const LoadCallback& done) override { done(nullptr); }
        void Run(const ActionRef&, const RunCallback&) override {}
    };
    // "once" may be taken up a single time; "always" names no limit.
    WriteFile(m_files / "promotions.json", R"({"triggers": {"t": [
        {"actionid": "once", "maxConversions": 1, "type": "m", "subtype": "F"},
        {"actionid": "always", "type": "m", "subtype": "F"}]}})");
    const auto provider = Make<Provider>();
    TesselBridge_PennantService::RegisterProvider("m", "F", provider);
    // Requests the trigger again on each call, because the cap shows in what a new request serves
    // and not in a trigger already held.
    const auto served = [&] {
        const auto [trigger, error] = Await<Ref<TesselBridge_PennantTrigger>, ErrorRef>(
            [](auto done) { TesselBridge_PennantService::RequestTrigger("t", {}, {1, 1}, done); });
        std::vector<ActionRef> actions;
        for (const auto& action : trigger->getActions()) actions.push_back(action);
        return actions;
    };
    const auto ids = [](const std::vector<ActionRef>& actions) {
        std::vector<String> names;
        for (const auto& action : actions) names.push_back(action->GetActionId());
        return names;
    };
    const auto first = served();
    ASSERT_THAT(ids(first), ElementsAre("once", "always"));
    // A conversion of the uncapped action must not count against the other one, so both are still
    // served.
    provider->trackConversion(first[1]);
    EXPECT_THAT(ids(served()), ElementsAre("once", "always")) << "the other action has no cap";
    // This brings the count of "once" to 1, its maximum, and the next request leaves it out.
    provider->trackConversion(first[0]);
    EXPECT_THAT(ids(served()), ElementsAre("always"));
    RestartEngine();
    // The provider is registered again for the new session.
    TesselBridge_PennantService::RegisterProvider("m", "F", provider);
    EXPECT_THAT(ids(served()), ElementsAre("always")) << "the count outlives the session";
}

TEST_F(StandInTest, TrackingStaysBounded) {
    const String event = PrintJson({{"filler", std::string(100'000, 'x')}});
    // Each event is a little over 100,000 bytes, so the twelve make about 1.2 MB. Each must be
    // accepted, even when older records have to give way.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(CodeOf(TesselBridge_TrackingService::LogEvent(event)), 0);
    const auto files = ListFiles(DataFolder() / "tessel");
    // Counts the whole folder and not one known file, so that tracking cannot stay within its
    // limit by piling up further files.
    EXPECT_EQ(files.size(), 2u);
    for (const Path& file : files) EXPECT_LE(FileSize(file), Tessel::Tracking::MAX_FILE_SIZE);
}

TEST_F(StandInTest, AnswersRaceWithRemovalAndQuit) {
    for (int run = 0; run < 10; ++run) {
        for (int i = 0; i < 50; ++i) {
            // Starts as false. It is shared with the callback, which may live longer than this
            // round of the loop.
            const auto isRemoved = std::make_shared<bool>();
            // Fails the test if a status arrives after the listener was removed, even if its
            // answer was already on the way.
            const auto listener =
                Keymark::AddStatusUpdateListener([isRemoved](const auto&) { EXPECT_FALSE(*isRemoved); });
            TesselBridge_KeymarkRefAuthService::Initialize("secret", Ignore);
            TesselBridge_PennantService::RequestTrigger("t", {}, {1, 1}, Ignore);
            // Frames run in every third round only, 17 of the 50. Some answers thus get the chance
            // to arrive before the removal, while the others are still pending when it happens.
            if (i % 3 == 0) StepFrames();
            Keymark::RemoveStatusUpdateListener(listener);
            *isRemoved = true;
        }
        // Leaves a connect under way when the engine quits. Its answer must neither arrive in the
        // next session nor leave a handle behind.
        Messaging::Connect(Ignore, Make<ChatListener>());
        RestartEngine();
        EXPECT_EQ(Tessel::LiveHandleCount(), 0);
    }
}

TEST_F(StandInTest, ChatTellsWhenTheServerIsGone) {
    const auto listener = Make<ChatListener>();
    JoinWorld(listener);
    m_server.Stop();
    ASSERT_TRUE(StepUntil([&] { return listener->Ending.has_value(); }));
    // Nobody asked for this end, so the reason has to be the lost connection.
    EXPECT_EQ(listener->Ending, Messaging::DisconnectionReason::CONNECTION_ERROR);
}

// A connect that a disconnect overtakes before its answer comes is refused, and leaves nothing connected.
TEST_F(StandInTest, AConnectOvertakenByADisconnectIsRefused) {
    using FriendsFeed = TesselBridge_FriendsNotificationService;
    const std::vector<std::tuple<const char*, std::function<ErrorRef()>, int, const char*>> connects{
        {"chat",
         [&] {
             // Both calls are made before Await steps a frame, so the disconnect is there before
             // the connect's answer can be delivered. The connect must still be answered, or Await
             // would throw.
             const auto answer = Await<RefList<TesselBridge_MessagingChannel>, ErrorRef>([](auto done) {
                 Messaging::Connect(done, Make<ChatListener>());
                 Messaging::Disconnect();
             });
             EXPECT_TRUE(std::get<0>(answer).empty());
             return std::get<1>(answer);
         },
         104, "Messaging is not connected."},
        {"friends",
         [&] {
             return std::get<0>(Await<ErrorRef>([](auto done) {
                 FriendsFeed::Connect(done);
                 FriendsFeed::Disconnect();
             }));
         },
         1010, "Disconnected meanwhile."},
    };
    for (const auto& [name, connect, code, reason] : connects) {
        const ErrorRef error = connect();
        // With no error this gives 0 and an empty text, so a connect that wrongly succeeds fails
        // the comparison and does not dereference null.
        EXPECT_EQ(std::tuple(CodeOf(error), error ? error->GetReason() : String()), std::tuple(code, String(reason)))
            << name;
    }
    // The refused chat is not connected: a request finds it so.
    const auto [room, refusal] = Await<Messaging::WorldChatAssignResponse, ErrorRef>(
        [](auto done) { Messaging::AssignWorldChat({"Dominion"}, done); });
    EXPECT_EQ(CodeOf(refusal), 104);
}

TEST_F(StandInTest, AnIdleChatWaitsOnOneHeldPollAndHearsALineAtOnce) {
    // Counted while the server handles requests and read by the test, hence atomic. It is shared
    // because the filter stays with the server, which outlives the body of the test.
    auto polls = std::make_shared<std::atomic<int>>(0);
    m_server.Invoke([&] {
        // Only looks at the requests and leaves the response as it is; the paths that end in
        // "/events" are the polls.
        m_server.Routes().AddFilter([polls](const DevServer::Request& request, DevServer::Response&) {
            if (request.Path().ends_with("/events")) ++*polls;
        });
    });
    TakeName("Ada");
    const auto listener = Make<ChatListener>();
    const auto room = JoinWorld(listener);
    EXPECT_EQ(room->Type(), TesselBridge_MessagingChannelType::WORLD);
    // Three seconds with nothing to hear: one poll is held open for all of it, where one every 250 ms would be twelve.
    const int before = *polls;
    const auto idle = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The frames must go on during the three seconds for the client to poll at all. The limit of 4
    // lies beyond them, so the condition ends the wait, and its result does not matter.
    static_cast<void>(StepUntil([&] { return std::chrono::steady_clock::now() > idle; }, 4));
    // Two are allowed, since a held poll may end and be followed by the next one within the
    // window.
    EXPECT_LE(*polls - before, 2);
    // A line ends the held poll, and the line comes with the poll in order that follows it.
    Say(room, "hello");
    ASSERT_TRUE(StepUntil([&] { return !listener->Lines.empty(); }, 3));
    EXPECT_THAT(listener->Lines, ElementsAre(String("Ada: hello")));
}

/// The other process of `TwoClientsChatAndBecomeFriends`, which runs it.
TEST_F(StandInTest, DISABLED_SecondClient) {
    // Disabled because it cannot pass alone: it needs the two messages, the acceptance and the
    // "welcome" of the other client.
    TakeName("Bo");
    const auto listener = Make<ChatListener>();
    const auto room = JoinWorld(listener);
    const auto history = History(room);
    // Exactly the two messages sent before this process was started; the newest comes first.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(LineOf(history[0]), "Ada: two");
    Say(room, "hello");
    // The other client waits for this invitation. Its id is taken from the author of a message, as
    // the two processes share nothing but the server.
    Friends::SendInvitation(history[0]->GetAuthorUserId(), Ignore);
    ASSERT_TRUE(StepUntil([&] { return listener->Lines.size() >= 2; }, 30));
    // The older "one" and "two" belong to the history and must not be heard here again.
    EXPECT_THAT(listener->Lines, ElementsAre("Bo: hello", "Ada: welcome"));
    // Asked only after "welcome", which the other client says after it has accepted the
    // invitation.
    EXPECT_EQ(FriendList().at(0)->DisplayName(), "Ada");
}

TEST_F(StandInTest, TwoClientsChatAndBecomeFriends) {
    using Notifications = TesselBridge_FriendsNotificationService;
    TakeName("Ada");
    const auto listener = Make<ChatListener>();
    auto room = JoinWorld(listener);
    Say(room, "one");
    Say(room, "two");
    EXPECT_EQ(History(room).size(), 2u);  // They are in this page, so they must not also come live.
    // Drops what was heard so far, so that the counts below start with the second client's lines.
    listener->Lines.clear();
    // Connected before the second client starts, so that its invitation is announced to this one.
    Await<ErrorRef>(Notifications::Connect);

    // Runs this same executable. Its path is resolved here because "/proc/self/exe" would mean
    // another process in the started shell. The filter matches only the disabled test, so the
    // child does not start this one again, and the repeat count is fixed because a second round
    // would find more than two messages in the history.
    const std::string command = fmt::format(
        "{}={} '{}' --gtest_brief=1 --gtest_repeat=1 --gtest_also_run_disabled_tests --gtest_filter=*SecondClient",
        PEER_SERVER_VARIABLE, m_server.Url(""), std::filesystem::read_symlink("/proc/self/exe").string());
    // std::system blocks until the child has ended, while this thread has to keep stepping frames
    // to answer it, so the call runs on a thread of its own. If an assertion ends the test early,
    // the future's destructor waits for the child.
    auto peer = std::async(std::launch::async, [command] { return std::system(command.c_str()); });
    const auto [invitation] = Await<Notifications::FriendsNotification>(Notifications::AddFriendsNotificationListener);
    EXPECT_EQ(invitation.fromDisplayName, "Bo");
    // Accepted before "welcome" is said, because the second client takes that line as the sign to
    // look at its friend list.
    Friends::AcceptInvitation(invitation.fromPersonaId, Ignore);
    Say(room, "welcome");
    EXPECT_EQ(FriendList().at(0)->UserId(), invitation.fromPersonaId);
    ASSERT_TRUE(StepUntil([&] { return listener->Lines.size() >= 2; }));
    // The child needs nothing more from this client, so blocking is fine now. A failed expectation
    // over there gives a nonzero status and fails this test too.
    EXPECT_EQ(peer.get(), 0);

    Messaging::Disconnect();
    // Joins twice with the same listener. Neither the reconnect nor the second join may repeat old
    // lines or double new ones, so "back" is expected once, as the third line.
    JoinWorld(listener);
    room = JoinWorld(listener);
    Say(room, "back");
    ASSERT_TRUE(StepUntil([&] { return listener->Lines.size() >= 3; }));
    EXPECT_THAT(listener->Lines, ElementsAre("Bo: hello", "Ada: welcome", "Ada: back"));
}

}  // namespace
}  // namespace Brask
