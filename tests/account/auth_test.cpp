/*
 * Checks the account layer from sign-in to player reports, mostly against the fixture's scripted
 * server and its canned identity; a few tests exercise the facade, the account and the error
 * handling without the fixture. A server test usually sets a route and an answer, acts, and then
 * steps frames until the answer has been handled, because callbacks come on later frames. Services
 * that a test wants to observe are replaced by registering a recording one over them. Native SDK
 * entries are scripted per test, with notes kept in statics that the script holder clears when it
 * goes out of scope.
 */
#include <gmock/gmock.h>

#include "account/account_fixture.h"
#include "components/messages/players.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "network/settings/brask_client_config.h"
#include "sdk_bridge/identity/tessel_bridge_google_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_ref_auth_service.h"
#include "sdk_bridge/native_library.h"
#include "server_api/requests/player_request_service.h"
#include "services/account/auth/brask_account.h"
#include "services/account/auth/platform_logins.h"
#include "services/account/lumio_desk_service.h"
#include "services/account/remote_player_info_service.h"
#include "services/telemetry_recorder.h"
#include "support/game/service_stand_ins.h"
#include "support/log_capture.h"
#include "tessel/native_objects.h"
#include "tessel/reply.h"

namespace Brask {
namespace {

using AuthTest = AccountFixture;
using testing::ElementsAre;

/// Keeps the description of each record logged, and how each error was logged.
class RecordingClientLogger final : public IClientLoggerService {
public:
    // Fills Logged only. Errors stays empty for this overload, so a test that reads Errors sees
    // just the records that came with an ErrorInfo.
    void Log(LogLevel, OperationErrorCode, const String& text) override { Logged.push_back(text); }
    void Log(LogLevel level, const Ref<ErrorInfo>& info) override {
        Logged.push_back(info->Description);
        // Packs level, priority, destination and text into one string, so a single comparison
        // covers all four. An error meant for the server reads, for example, "ERROR Tessel to
        // server: refused".
        Errors.push_back(fmt::format("{} {} {}: {}", EnumName(level), EnumName(info->ErrorPriority),
                                     info->LogToServer() ? "to server" : "here", info->Description));
    }
    void Log(const Ref<ClientLoggerRequestData>&) override {}
    std::vector<String> Logged;
    /// "level priority to server|here: description".
    std::vector<std::string> Errors;
};

/// Scripts entries of the SDK for one test, and notes the calls that the scripts stand for.
class ScriptedSdk {
public:
    // Takes every script out again and empties the shared notes, so the next test starts with the
    // SDK's own entries and no calls. Keep the object alive for as long as scripted entries may be
    // called.
    ~ScriptedSdk() {
        for (const Tessel::EntryName* entry : m_replaced) NativeLibrary::Replace(*entry, nullptr);
        Calls().clear();
    }
    // The signature is deduced from the entry alone, which lets a lambda without captures convert
    // to the matching function pointer. A capturing lambda cannot convert, and that is why the
    // scripts reach their notes and state through static functions. The entry's address is kept
    // for the destructor, so the entry must outlive this object.
    template <class Signature>
    void Script(const Tessel::Entry<Signature>& entry, typename Tessel::Entry<Signature>::Function function) {
        NativeLibrary::Replace(entry, reinterpret_cast<void*>(function));
        m_replaced.push_back(&entry);
    }
    /// The platform's sign-in: its state, and its login and logout, which are noted.
    void ScriptGoogle() {
        using namespace Tessel::Entries;
        Script(TesselBridge_GoogleService_getState, [] { return GoogleState(); });
        // Answers the callback before it returns, so a login completes within the call that starts
        // it. Only the number of scopes is noted, not their text.
        Script(TesselBridge_GoogleService_login,
               [](Tessel::TextArray scopes, Tessel::TextFn done, Tessel::CallbackData data) {
                   Calls().push_back(fmt::format("login with {} scopes", Tessel::TakeTexts(scopes).size()));
                   Tessel::Reply<Tessel::Text, Tessel::Handle>(done, data)("", nullptr);
               });
        Script(TesselBridge_GoogleService_logout, [] { Calls().push_back("logout"); });
    }
    /// A conflict's resolver, whose answers are noted.
    Ref<TesselBridge_KeymarkRefAuthResolver> Resolver() {
        using namespace Tessel::Entries;
        Script(TesselBridge_KeymarkRefAuthResolver_continueWithPlatformAuthenticator,
               [](Tessel::Handle) { Calls().push_back("continue"); });
        Script(TesselBridge_KeymarkRefAuthResolver_dropPlatformAuthenticator,
               [](Tessel::Handle) { Calls().push_back("drop"); });
        // The scripts ignore the handle they receive, so a fresh token is enough and no native
        // object has to exist. Both entries are scripted before the resolver is handed out,
        // whichever way the conflict goes.
        return Make<TesselBridge_KeymarkRefAuthResolver>(Tessel::NewToken());
    }

    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    // Shared by all tests in the process and not reset by the destructor, so a test that depends
    // on a certain state has to set it first.
    static int32_t& GoogleState() {
        static int32_t state = int32_t(TesselBridge_GoogleService::State::LOGGED_OUT);
        return state;
    }

private:
    std::vector<const Tessel::EntryName*> m_replaced;
};

// A JSON member without the surrounding braces, so that a test can set it beside other members of
// one object. The player id p7 is the one the tests later expect as the local player.
const std::string NewSession = R"("Session": {"Id": "session-token", "PlayerId": "p7", "Locale": "en_US"})";
/// Sessions that no header could carry whole: far too long, or with a line break in them.
const std::string LongSession = R"("Session": {"Id": ")" + std::string(1025, 'a') + R"(", "PlayerId": "p7"})";
// In a raw literal the backslashes reach the JSON text as they are; parsing the body then turns
// them into a real carriage return and line feed inside the session id.
const std::string BrokenSession = R"("Session": {"Id": "a\r\nX-Other: 1", "PlayerId": "p7"})";

// The limit is inclusive: a birth date exactly thirteen years before now passes, and one second
// later fails. The last check reads the age through a new wrapper, which shows that the birth date
// is kept outside the object that set it.
TEST_F(AuthTest, APlayerIsOldEnoughFromTheThirteenthBirthday) {
    const DateTime birthday = Clock::LocalNow().AddYears(-13);
    m_tessel->SetPlayerBirthdate(birthday);
    EXPECT_TRUE(m_tessel->IsCoppaCompliant());
    m_tessel->SetPlayerBirthdate(birthday.AddSeconds(1));
    EXPECT_FALSE(m_tessel->IsCoppaCompliant());
    m_tessel->SetPlayerAge(20);
    EXPECT_EQ(Make<EditorTesselWrapper>()->GetPlayerAge(), 20);
}

/// The facade without an SDK, with a minimum age of the test's choosing, that notes what a purchase hands it.
class AgeTessel final : public EditorTesselWrapper {
public:
    int GetMinAge() override { return MinAge; }
    using EditorTesselWrapper::PurchaseItem;
    // Overriding one overload would hide the others by name, so the using declaration brings them
    // back. The test calls the form without metadata and looks at what arrives here.
    Ref<TesselBridge_Error> PurchaseItem(const String&, const MTXTransactionCallback&, const MTXTransactionCallback&,
                                         const String& metadata) override {
        Metadata = metadata;
        return nullptr;
    }

    int MinAge = DEFAULT_COPPA_COMPLIANCE_AGE;
    // Being optional, it separates a purchase that never reached the override from one that
    // arrived with a null text.
    std::optional<String> Metadata;
};

// Assumes that nothing in the process has loaded a configuration yet, which the first assertion
// checks. It then goes through the switches without a birth date, the minimum ages with one, a
// leap day, and finally the notifications and the metadata of a purchase.
TEST(TesselFacadeTest, WithoutABirthDateTheConfigurationDecidesAndWithOneOnlyTheMinimumAgeDoes) {
    const auto tessel = Make<AgeTessel>();
    // Every call installs a new configuration, so switches from the call before are gone. The
    // second call shows it: the value switch was true in the first, yet the answer with only the
    // rule turned off is false.
    const auto configure = [](std::initializer_list<std::pair<const char*, bool>> switches) {
        const auto config = Make<ClientConfigData>();
        for (const auto& [name, on] : switches) config->FeatureSwitches.Add(name, on);
        BraskClientConfig::Instance().SetConfigFromServer(config);
    };
    ASSERT_FALSE(BraskClientConfig::IsLoaded());
    EXPECT_FALSE(tessel->IsCoppaCompliant()) << "no configuration yet";
    EXPECT_EQ(tessel->IsCoppaCompliantAsInt(), 0);
    EXPECT_EQ(tessel->GetPlayerBirthdateAsString(), "0001-01-01");
    EXPECT_EQ(tessel->GetPlayerAge(), 0);
    configure({{BraskClientConfig::FeatureCoppaComplianceValIfDisabled, true}});
    EXPECT_FALSE(tessel->IsCoppaCompliant()) << "the age rule is on";
    configure({{BraskClientConfig::FeatureCoppa, false}});
    EXPECT_FALSE(tessel->IsCoppaCompliant()) << "off, with false as its value";
    configure(
        {{BraskClientConfig::FeatureCoppa, false}, {BraskClientConfig::FeatureCoppaComplianceValIfDisabled, true}});
    EXPECT_TRUE(tessel->IsCoppaCompliant()) << "off, with true as its value";
    EXPECT_EQ(tessel->IsCoppaCompliantAsInt(), 1);

    // With a birth date the switch is no longer asked.
    const DateTime now = Clock::LocalNow();
    // The minimum age picks the threshold. The two rows with -1 behave as with 13, so a negative
    // minimum falls back to that age, while 0 is taken at its word: born now passes and born
    // tomorrow does not. The rows for 13 and 18 show that someone too young fails although the
    // configuration in force would say yes.
    const struct {
        int MinAge;
        DateTime Birthdate;
        bool Compliant;
    } cases[] = {
        {13, now.AddYears(-5), false},
        {-1, now.AddYears(-13), true},
        {-1, now.AddYears(-13).AddSeconds(1), false},
        {0, now, true},
        {0, now.AddDays(1), false},
        {18, now.AddYears(-17), false},
        {18, now.AddYears(-18), true},
    };
    for (const auto& c : cases) {
        tessel->MinAge = c.MinAge;
        tessel->SetPlayerBirthdate(c.Birthdate);
        EXPECT_EQ(tessel->IsCoppaCompliant(), c.Compliant) << c.MinAge << " " << c.Birthdate.ToString("yyyy-MM-dd");
    }
    // The birth date left by the last row of the table, written as year, month and day.
    EXPECT_EQ(tessel->GetPlayerBirthdateAsString(), now.AddYears(-18).ToString("yyyy-MM-dd"));

    // On a 29 February the threshold falls on the 28th of a year that has no 29th.
    Clock::UseStepped(DateTime(2032, 2, 29, 12, 0, 0).ToUniversalTime());
    tessel->MinAge = 13;
    // Thirteen years before noon on 29 February 2032 is noon on 28 February 2019. A birth at that
    // very second is old enough, and the one a second later below is not.
    tessel->SetPlayerBirthdate(DateTime(2019, 2, 28, 12, 0, 0));
    EXPECT_TRUE(tessel->IsCoppaCompliant());
    tessel->SetPlayerBirthdate(DateTime(2019, 2, 28, 12, 0, 1));
    EXPECT_FALSE(tessel->IsCoppaCompliant());

    // Setting an age sets the birth date, which tells, and then tells again itself.
    int told = 0;
    tessel->OnCoppaStatusUpdated.Add([&] { ++told; });
    tessel->SetPlayerAge(20);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(tessel->GetPlayerAge(), 20);

    tessel->PurchaseItem("100001", {}, {});
    ASSERT_TRUE(tessel->Metadata.has_value());
    EXPECT_FALSE(tessel->Metadata->IsNull()) << "a purchase without metadata hands on the empty text";
}

// Runs the facade with no native SDK behind it. Status changes, logins and refusals are all
// answered within the call, so no frames are stepped and the checks follow directly.
TEST(TesselFacadeTest, WithoutAnSdkTheIdentityIsCannedTheBirthDateIsKeptAndTheStoreAndPushDecline) {
    const auto tessel = Make<EditorTesselWrapper>();
    EXPECT_FALSE(tessel->HasPlayerBirthdate()) << "a first run";
    tessel->SetPlayerAge(20);
    EXPECT_EQ(Make<EditorTesselWrapper>()->GetPlayerBirthdate(), tessel->GetPlayerBirthdate()) << "the next run";

    using Status = TesselWrapperBase::StatusInfo::Status;
    // Keeps the listener's name with each status, so the order across listeners can be checked as
    // well as the statuses. Listener b is removed as soon as it is added and must not appear.
    std::vector<std::pair<char, Status>> heard;
    const auto listen = [&](char name) {
        return tessel->AddStatusUpdateListener(
            [&heard, name](const auto& info) { heard.emplace_back(name, info.status); });
    };
    listen('a');
    tessel->RemoveStatusUpdateListener(listen('b'));
    listen('c');
    tessel->LateInit();
    tessel->OnFocus(false);
    tessel->GoOfflineWhenFocusLost = true;
    tessel->OnFocus(false);
    EXPECT_EQ(tessel->GetKeymarkStatus().status, Status::READY) << "only listeners hear that it is offline";
    tessel->OnPause(false);
    using P = std::pair<char, Status>;
    // Four rounds of a then c: LateInit says READY; losing focus says READY while
    // GoOfflineWhenFocusLost is unset and OFFLINE once it is set; the end of the pause says READY
    // again.
    EXPECT_THAT(heard, ElementsAre(P{'a', Status::READY}, P{'c', Status::READY}, P{'a', Status::READY},
                                   P{'c', Status::READY}, P{'a', Status::OFFLINE}, P{'c', Status::OFFLINE},
                                   P{'a', Status::READY}, P{'c', Status::READY}));

    // One number covers both the count and the outcome: 1 means a single callback without an
    // error, 2 would mean two callbacks, and 100 or more an error.
    int answers = 0;
    tessel->LoginWithCode("ada@example.com", "123456",
                          [&](const Json&, const auto& error) { answers += error ? 100 : 1; });
    EXPECT_EQ(answers, 1);
    const String ada = tessel->GetPersona().personaId;
    // The persona is the CRC-32 of the e-mail's bytes printed as a signed 32-bit number, so it can
    // be negative. It depends on the address alone, which is why the login with a password below
    // gives the same persona as the one with a code.
    EXPECT_EQ(ada, std::to_string(static_cast<int32_t>(Crc32(AsBytes(String("ada@example.com"))))));
    EXPECT_NE(ada, EditorTesselWrapper::FAKE_ANONYMOUS_PERSONAID);
    tessel->LoginWithPassword("ada@example.com", "secret", [](const auto&...) {});
    EXPECT_EQ(tessel->GetPersona().personaId, ada);
    tessel->Logout();
    EXPECT_EQ(tessel->GetPersona().personaId, "9090909090");

    // The refusal is an error object whose code is NOT_A_ERROR. A caller learns that the store
    // declined from the object being there and from its reason, not from the code.
    for (const auto& refusal : {tessel->PurchaseItem("100001", {}, {}), tessel->FinalizeTransaction("t1", {})}) {
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->GetCode(), TesselBridge_Error::Code::NOT_A_ERROR);
        EXPECT_EQ(refusal->GetReason(), "Tessel Editor does not support MTX");
    }
    std::vector<String> pushed;
    const auto note = [&](const char* name) {
        return [&pushed, name](int32_t code, const String& text) {
            pushed.push_back(Format("{0} {1} {2}", name, code, text));
        };
    };
    // Of the four callbacks only the error one may speak, and it does so before PushNoteStart
    // returns.
    tessel->PushNoteStart("alias", 0, true, note("registered"), note("error"), note("tracked"), note("in-app"));
    EXPECT_THAT(pushed, ElementsAre("error -1 Tessel Editor does not support push notifications"));
}

// StartAccounts disposes the current service and makes a new one, which has to find its accounts
// in the cache file. Switching between alpha and beta shows that accounts are kept per server.
TEST_F(AuthTest, AccountsOutliveTheRunForEachServerAndTheirSecretsStayHidden) {
    const auto account = m_accounts->CreateBraskAccountLocally("Kestrel", "Dominion");
    m_accounts->UpdateAccountCacheWithSession(account, Session("session-token"));
    // Looks for the secrets in the two places where they could leak as readable text: the cache as
    // it is stored and the account's printed form.
    for (const String& text : {PersistentData::Load(AuthService::AccountCacheFile), account->ToString()}) {
        EXPECT_FALSE(text.Contains(account->BraskSecret.Key));
        EXPECT_FALSE(text.Contains("session-token"));
    }

    StartAccounts("beta");
    EXPECT_FALSE(m_accounts->HasAccountData());
    m_accounts->CreateFTUEAccountLocally("Dominion");
    StartAccounts("alpha");
    // Just the one account: the first-session account made under beta does not show up under
    // alpha. The secret and the session token come back whole, although neither was readable in
    // the file.
    ASSERT_EQ(m_accounts->Accounts().size(), 1u);
    EXPECT_EQ(m_accounts->GetAccountWithUsername("Kestrel")->BraskSecret, account->BraskSecret);
    EXPECT_EQ(m_accounts->GetAccountWithUsername("Kestrel")->BraskToken, "session-token");

    // The platform's own sign-in is tried by itself once, and the try is kept with the accounts.
    EXPECT_FALSE(m_accounts->HasAttemptedAutoPlatformLogin());
    m_accounts->AttemptAutoPlatformLogin();
    StartAccounts("alpha");
    EXPECT_TRUE(m_accounts->HasAttemptedAutoPlatformLogin());

    // A cache that cannot be read counts as having no accounts; the start itself still has to
    // succeed.
    PersistentData::Write(AuthService::AccountCacheFile, "garbage");
    StartAccounts("alpha");
    EXPECT_FALSE(m_accounts->HasAccountData());
}

// Feeds status changes to the service through the fixture's identity and follows three things
// apart: whether the service is ready, what its listeners are told, and whether a conflict is
// held. Listeners hear true for READY and false for OFFLINE, but nothing for AUTHENTICATING, even
// though that status already ends readiness.
TEST_F(AuthTest, TheIdentityIsReadyOnlyWhileTheSdkSaysSoAndAConflictWaitsForItsQuestion) {
    EXPECT_TRUE(m_accounts->IsReady());
    EXPECT_FALSE(m_accounts->HasAccountData());
    EXPECT_FALSE(PersistentData::Exists(AuthService::AccountCacheFile)) << "a first start writes nothing";

    using Status = AuthService::StatusInfo::Status;
    std::vector<bool> told;
    m_accounts->OnAuthServiceReady.Add([&](bool ready) { told.push_back(ready); });
    // Each status carries a default-made error object, so the service also has to cope with an
    // error that reports nothing.
    const auto tell = [&](Status status, bool conflict = false) {
        m_tessel->Tell({.status = status, .hasPersonaConflict = conflict, .error = Make<TesselBridge_Error>()});
    };
    tell(Status::AUTHENTICATING);
    EXPECT_FALSE(m_accounts->IsReady());
    EXPECT_THAT(told, testing::IsEmpty()) << "authenticating is not an outcome";
    tell(Status::READY);
    m_tessel->Authenticators.Add("HUBLINE");
    EXPECT_TRUE(m_accounts->IsLoggedIntoHublineAndReady());
    m_tessel->Authenticators.Remove("HUBLINE");
    EXPECT_FALSE(m_accounts->IsLoggedIntoHublineAndReady()) << "ready, but signed in to no maker account";
    tell(Status::OFFLINE);
    EXPECT_THAT(told, ElementsAre(true, false));
    EXPECT_FALSE(m_accounts->IsReady());
    // TesselStatus does not follow the change to OFFLINE, so it cannot stand in for IsReady.
    EXPECT_EQ(m_accounts->TesselStatus(), Status::READY) << "it has been ready";

    EXPECT_FALSE(m_accounts->HasAuthConflict());
    m_accounts->ResolveTesselConflict(nullptr);
    EXPECT_TRUE(m_popups->Open.IsEmpty()) << "no conflict, no question";
    tell(Status::READY, true);
    EXPECT_TRUE(m_accounts->HasAuthConflict());
    EXPECT_TRUE(m_popups->Open.IsEmpty()) << "the question waits for the login check";
    EXPECT_THAT(told, ElementsAre(true, false, true));
    // Plays the part of the login check. The same call did nothing above, when no conflict was
    // held; now it opens the question.
    m_accounts->ResolveTesselConflict(nullptr);
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, AuthServiceConstants::REF_ACCOUNT_ERROR_TITLE);
}

// An error of the platform's sign-in that the identity reports is logged and shown as the platform sees the player:
// signed in, its authentication failed, and otherwise its sign-in. Each such error is logged, also one whose box the
// box already up holds back. An error from elsewhere is not the platform's.
TEST_F(AuthTest, APlatformErrorOfTheIdentityIsLoggedAndShownOneBoxAtATime) {
    ScriptedSdk sdk;
    sdk.ScriptGoogle();
    const auto logged = m_services->Register<IClientLoggerService>(Make<RecordingClientLogger>());
    using Code = TesselBridge_Error::Code;
    // Nests three errors: the outer one gives the reason that ends up in the log, its cause
    // carries the domain that says where the failure came from, and an empty one ends the chain.
    // Recognising a platform error therefore means looking at the cause, not at the outer error.
    const auto errorFrom = [](const char* domain, const char* reason) {
        return Make<TesselBridge_Error>(
            Code::INVALID_ARGUMENT, reason,
            Make<TesselBridge_Error>(Code::NETWORK_NO_CONNECTION, "cause", Make<TesselBridge_Error>(), domain));
    };
    const auto tell = [&](const Ref<TesselBridge_Error>& error) {
        m_tessel->Tell({.status = AuthService::StatusInfo::Status::READY, .error = error});
    };
    tell(errorFrom("KeymarkError", "not the platform's"));
    EXPECT_THAT(logged->Errors, testing::IsEmpty());
    EXPECT_TRUE(m_popups->Open.IsEmpty());

    using State = TesselBridge_GoogleService::State;
    // The platform's own state selects the texts. The same error is a failed sign-in for a player
    // who is signed out and a failed authentication for one who is signed in.
    const struct {
        State Platform;
        const char* Title;
        const char* Message;
    } cases[] = {
        {State::LOGGED_OUT, "txt_platform_signin_failed_title", "txt_google_signin_failed_msg"},
        {State::LOGGED_IN, "txt_platform_auth_failed_title", "txt_google_auth_failed_msg"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Title);
        logged->Errors.clear();
        ScriptedSdk::GoogleState() = static_cast<int32_t>(each.Platform);
        const char* domain = TesselBridge_GoogleError::TESSEL_GOOGLE_ERROR_DOMAIN;
        tell(errorFrom(domain, "refused"));
        tell(errorFrom(domain, "refused again"));
        // Each report leaves two records, one as an error and one as a warning, both bound for the
        // server and both with the outer reason. Two reports thus give four records, but the
        // second finds a box already open and adds none.
        EXPECT_THAT(logged->Errors,
                    ElementsAre("ERROR Tessel to server: refused", "WARN Tessel to server: refused",
                                "ERROR Tessel to server: refused again", "WARN Tessel to server: refused again"));
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(m_popups->Front().Title.Text, each.Title);
        EXPECT_EQ(m_popups->Front().Message.Text, each.Message);
        // Closes the box, so the next row starts with none open and its first error can show
        // again.
        m_popups->Press(0);
        EXPECT_TRUE(m_popups->Open.IsEmpty());
    }
}

// A conflict that comes with its resolver goes on with the platform's sign-in while the player is signed in to the
// platform, and otherwise signs out of the platform and drops it. Out of the game the question waits for the login
// check; in the game it is asked at once.
TEST_F(AuthTest, AConflictsResolverKeepsOrDropsThePlatformAndTheGameAsksAtOnce) {
    ScriptedSdk sdk;
    sdk.ScriptGoogle();
    const auto resolver = sdk.Resolver();
    using State = TesselBridge_GoogleService::State;
    ScriptedSdk::GoogleState() = static_cast<int32_t>(State::LOGGED_OUT);
    m_tessel->Conflict(resolver);
    // The order matters: the player is signed out of the platform before the resolver drops it.
    EXPECT_THAT(ScriptedSdk::Calls(), ElementsAre("logout", "drop"));
    EXPECT_TRUE(m_accounts->HasAuthConflict());
    EXPECT_TRUE(m_popups->Open.IsEmpty());

    ScriptedSdk::Calls().clear();
    // The first conflict is still held at this point. Clearing it, together with the notes, lets
    // the second conflict start from nothing.
    m_accounts->ClearAuthConflict();
    ScriptedSdk::GoogleState() = static_cast<int32_t>(State::LOGGED_IN);
    // Stands for being in the game. With it on, the question opens within the Conflict call, and
    // no login check has to follow.
    m_accounts->SetAutoResolveConflict(true);
    m_tessel->Conflict(resolver);
    EXPECT_THAT(ScriptedSdk::Calls(), ElementsAre("continue"));
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, AuthServiceConstants::REF_ACCOUNT_ERROR_TITLE);
}

// An error of the SDK, of a call whose only way to fail is to throw, becomes an exception; no error is none.
TEST(AuthServiceTest, AnErrorOfTheSdkIsThrownAndNoErrorIsNone) {
    // Both forms of "no error" are accepted: a null reference and a default-made error object.
    EXPECT_NO_THROW(AuthService::HandleError(nullptr));
    EXPECT_NO_THROW(AuthService::HandleError(Make<TesselBridge_Error>()));
    try {
        AuthService::HandleError(Make<TesselBridge_Error>(TesselBridge_Error::Code::INVALID_ARGUMENT, "refused"));
        ADD_FAILURE() << "not thrown";
    } catch (const Error& error) {
        // Catching by hand makes it possible to check the text as well as the type. The message is
        // a fixed one; the SDK's reason, "refused", does not appear in it.
        EXPECT_STREQ(error.what(), "Error with account creation!");
    }
}

// An account that leaves its first session keeps its persona and key, and forgets the game id and the mark.
TEST(BraskAccountTest, EndingTheFirstSessionForgetsTheGameIdAndTheMark) {
    BraskAccount account(BraskSecretKey{}, "persona-1");
    account.BraskId = "brask-1";
    account.InFTUE = true;
    account.EndFTUE();
    EXPECT_TRUE(account.BraskId.IsNullOrEmpty());
    EXPECT_FALSE(account.InFTUE);
    EXPECT_EQ(account.PersonaId, "persona-1");
}

// Makes one ordinary and two first-session accounts, then checks what a logout and a restart
// leave, which account each removal takes, and when an e-mail may be linked. The repeated
// StartAccounts calls make the checks read from the stored accounts rather than from memory.
TEST_F(AuthTest, ALogoutKeepsTheAccountsAndFirstSessionAccountsGoOneAtATime) {
    // The identifier set here becomes the e-mail of the account created next. The logout forgets
    // the identifier but leaves all three accounts.
    m_accounts->SetIdentifier("ada@example.com");
    const auto kestrel = m_accounts->CreateBraskAccountLocally("Kestrel", "Dominion");
    EXPECT_EQ(kestrel->Email, "ada@example.com");
    const auto first = m_accounts->CreateFTUEAccountLocally("Dominion");
    const auto second = m_accounts->CreateFTUEAccountLocally("Insurgency");
    m_accounts->SetCurrentSession(Session("session-token"));
    m_accounts->Logout();
    StartAccounts("alpha");
    EXPECT_TRUE(m_accounts->Identifier().IsNull());
    EXPECT_EQ(m_accounts->Accounts().size(), 3u);

    // The first removal takes the older first-session account and leaves the second as the current
    // one. Of the two further calls below, the first removes that one, and the last finds none and
    // must leave the ordinary account alone.
    m_accounts->RemoveFTUEAccount();
    StartAccounts("alpha");
    ASSERT_TRUE(m_accounts->GetCurrentFTUEAccount());
    EXPECT_EQ(m_accounts->GetCurrentFTUEAccount()->BraskSecret, second->BraskSecret);
    m_accounts->RemoveFTUEAccount();
    m_accounts->RemoveFTUEAccount();
    EXPECT_EQ(m_accounts->Accounts().size(), 1u);
    EXPECT_NE(first->BraskSecret, second->BraskSecret);

    // An e-mail is registered only for an account of this device.
    std::vector<std::string> outcomes;
    // Turns the result into text, so that failures and successes land in one list in order. A null
    // exception pointer means that the link succeeded.
    const auto link = [&](const BraskSecretKey& key, const char* email) {
        m_accounts->LinkNewAccount(key, email, [&](std::exception_ptr failure) {
            try {
                if (failure) std::rethrow_exception(failure);
                outcomes.emplace_back("linked");
            } catch (const std::exception& error) {
                outcomes.emplace_back(error.what());
            }
        });
    };
    // A newly generated key belongs to no account here, so the link fails before the identity
    // service is asked; the list of registered e-mails stays empty.
    link(BraskSecretKey::GenerateSecretKey(), "bo@example.com");
    EXPECT_THAT(m_tessel->RegisteredEmails, testing::IsEmpty());
    m_tessel->RegisterError = Make<TesselBridge_Error>(TesselBridge_Error::Code::NETWORK_NO_CONNECTION, "offline");
    link(kestrel->BraskSecret, "bo@example.com");
    m_tessel->RegisterError = nullptr;
    link(kestrel->BraskSecret, "cy@example.com");
    EXPECT_THAT(outcomes, ElementsAre(testing::HasSubstr("Account with this secret could not be found"),
                                      testing::HasSubstr("Error registering email: offline"), "linked"));
    // Only the last attempt succeeded, so its address is the one that survives the restart, marked
    // as waiting for verification.
    StartAccounts("alpha");
    const auto linked = m_accounts->GetAccountWithUsername("Kestrel");
    EXPECT_EQ(linked->Email, "cy@example.com");
    EXPECT_TRUE(linked->IsPendingVerification);
}

// Only the last row of the table meets all three conditions: signed in, past the first session and
// with the reward not yet received. Each of the other rows breaks exactly one or more of them and
// must send nothing.
TEST_F(AuthTest, TheServerHearsOfTheLoginRewardOnlyForASignedInPlayerWhoHasNotHadIt) {
    Listen("/player/onPlayerLoggedIn");
    m_services->Register<IPlayerRequestService>(Make<PlayerRequestService>(*m_services));
    m_services->GetProvider<ILocalPlayerService>()->SetLocalPlayerId(EntityId("p7"));
    const auto entities = m_services->GetProvider<IEntityManagerService>()->EntityManager();
    // Sends the flag in as an update of the player's entity, as the service reads it from there.
    // The entity id must match the local player id set above, and Update applies what was queued.
    const auto reward = [&](bool received) {
        const auto state = Make<PlayerInternalUpdateData>();
        state->ReceivedLoginReward = received;
        entities->UpdateEntityData(EntityId("p7"), "player", {state});
        entities->Update();
    };
    const struct {
        bool Received;
        bool SignedIn;
        bool InFirstSession;
        size_t Requests;
    } cases[] = {
        {false, false, false, 0},
        {true, true, false, 0},
        {false, true, true, 0},
        {false, true, false, 1},
    };
    // A running total, because the fixture keeps the requests of the whole test. After the four
    // rows it stands at 0, 0, 0 and 1.
    size_t sent = 0;
    for (const auto& c : cases) {
        reward(c.Received);
        m_tessel->Authenticators = c.SignedIn ? Set<String>{"HUBLINE"} : Set<String>{};
        if (c.InFirstSession)
            m_accounts->CreateFTUEAccountLocally("Dominion");
        else
            m_accounts->CreateBraskAccountLocally("Kestrel", "Dominion");
        m_accounts->CheckPlayerLoginReward();
        ASSERT_TRUE(AwaitAnswers());
        sent += c.Requests;
        EXPECT_EQ(Requests().size(), sent) << c.Received << c.SignedIn << c.InFirstSession;
    }
}

// A player signed in to the maker's account who comes back from the background is signed in again, and the server
// hears once that they logged in, so that a login reward not yet had is given.
TEST_F(AuthTest, AReturnFromTheBackgroundTellsTheServerOfTheLoginOnce) {
    // Both paths share the fixture's single answer, so the login notice is also answered with the
    // login's body. The requests are told apart by method and path in the count below.
    Listen("/player/login/kivo");
    Listen("/player/onPlayerLoggedIn");
    // Doubled braces are literal ones in a format string, so the text starts with one brace, takes
    // the session member in place of the empty pair, and ends with two closing braces.
    Answer(200, fmt::format(R"({{{}, "PlayerTOSState": {{"Status": "Active"}}}})", NewSession));
    m_services->Register<IPlayerRequestService>(Make<PlayerRequestService>(*m_services));
    m_tessel->Authenticators = {"HUBLINE"};
    m_accounts->LoginWithKivoAccount([](const auto&) {}, [] {}, [](const auto&) {}, [](const auto&...) {});
    ASSERT_TRUE(AwaitAnswers());
    ASSERT_TRUE(Await([&] { return m_login->IsLoggedIntoGame(); }));
    // The player's state arrives only after the login has finished, with the reward still open, so
    // that the return from the background finds something to report.
    const auto state = Make<PlayerInternalUpdateData>();
    state->ReceivedLoginReward = false;
    const auto entities = m_services->GetProvider<IEntityManagerService>()->EntityManager();
    entities->UpdateEntityData(EntityId("p7"), "player", {state});
    entities->Update();
    const auto told = [&] {
        return std::ranges::count_if(Requests(), [](const auto& request) {
            return request.Method == "POST" && request.Path() == "/player/onPlayerLoggedIn";
        });
    };
    ASSERT_EQ(told(), 0) << "the login itself tells nothing";

    // Raises the pause and the return directly, one after the other with no frames between them.
    // The wait that follows covers the new login, and the count must have gone up by exactly one.
    ApplicationManager::Instance()->OnPause.Raise(true);
    ApplicationManager::Instance()->OnPause.Raise(false);
    ASSERT_TRUE(Await([&] { return m_login->IsLoggedIntoGame(); }));
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(told(), 1);
    EXPECT_FALSE(m_transitions->IsLoadingScreenActive());
}

// Runs a login for each kind of answer and records which callbacks ran, in what order, and what
// telemetry was sent. The second half reuses the same route to sign in again, where only success
// or failure is reported.
TEST_F(AuthTest, EachAnswerToALoginHasItsOwnOutcome) {
    const auto withTerms = [](const char* status) {
        return fmt::format(R"({{{}, "PlayerTOSState": {{"Status": "{}"}}}})", NewSession, status);
    };
    // Calls lists the callback words in order, each with a trailing space, so an extra or repeated
    // callback would show. A warned player, for example, gets "terms success ": the terms come up
    // first and the login still goes through. A null Telemetry means that no status may be sent,
    // as for an unknown or a locked-out player.
    const struct {
        int Status;
        std::string Body;
        const char* Calls;
        const char* Telemetry;
    } cases[] = {
        {404, "{}", "missing ", nullptr},
        {500, "{}", "txt_err_session_creation ", "error game_server_timeout"},
        {200, "{}", "txt_err_session_creation ", "error game_server_timeout"},
        // Maintenance and a refused session are handled by the network layer, which lets go of the request.
        {503, "{}", "txt_err_session_creation ", "error game_server_timeout"},
        {401, "{}", "txt_err_session_creation ", "error game_server_timeout"},
        {200, "{" + LongSession + R"(, "PlayerTOSState": {"Status": "Active"}})", "txt_err_session_creation ",
         "error game_server_timeout"},
        {200, "{" + BrokenSession + R"(, "PlayerTOSState": {"Status": "Active"}})", "txt_err_session_creation ",
         "error game_server_timeout"},
        {200, withTerms("Banned"), "terms ", nullptr},
        {200, withTerms("Suspended"), "terms ", nullptr},
        {200, withTerms("Warned"), "terms success ", "success"},
        {200, withTerms("Active"), "success ", "success"},
    };
    Listen("/player/login/kivo");
    const auto telemetry = TelemetryRecorder::Start("login");
    // The rows that succeed stand last. No session from an earlier success is then around when a
    // failing row checks that there is none.
    for (const auto& each : cases) {
        Answer(each.Status, each.Body);
        telemetry->Statuses.clear();
        String calls;
        m_accounts->LoginWithKivoAccount([&](const auto&) { calls += "success "; }, [&] { calls += "missing "; },
                                         [&](const auto&) { calls += "terms "; },
                                         [&](const String&, const String& message) { calls += message + " "; });
        ASSERT_TRUE(AwaitAnswers());
        EXPECT_TRUE(Await([&] { return !calls.IsNullOrEmpty(); })) << each.Status;
        EXPECT_EQ(calls, each.Calls) << each.Body;
        // The session and the login state must agree with the callbacks: both are present exactly
        // when success was called.
        EXPECT_EQ(m_accounts->CurrentSession() != nullptr, calls.Contains("success"));
        EXPECT_EQ(m_login->IsLoggedIntoGame(), calls.Contains("success"));
        EXPECT_EQ(telemetry->Statuses,
                  each.Telemetry ? std::vector<std::string>{each.Telemetry} : std::vector<std::string>{})
            << each.Body;
    }

    // A player the server does not know is new, and begins with the first session.
    Answer(404);
    m_accounts->LoginWithKivoAccount([](const auto&) {}, [] {}, [](const auto&) {}, [](const auto&...) {});
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(Await([&] { return m_accounts->IsCurrentUserInFTUE(); }));

    // For signing in again a warning is no obstacle. The authenticator is added because
    // Reauthenticate needs a way to sign in, and the failure callback fails the test if it runs.
    Answer(200, withTerms("Warned"));
    m_tessel->Authenticators.Add("HUBLINE");
    int successes = 0;
    m_accounts->Reauthenticate([&] { ++successes; }, [] { FAIL(); });
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(successes, 1);

    // A player locked out since fails to sign in again.
    int failures = 0;
    for (const char* status : {"Banned", "Suspended"}) {
        Answer(200, withTerms(status));
        // Counts the answers so far, so the wait below ends on the callback of this status and not
        // on one from an earlier pass.
        const int answered = successes + failures;
        m_accounts->Reauthenticate([&] { ++successes; }, [&] { ++failures; });
        ASSERT_TRUE(AwaitAnswers());
        EXPECT_TRUE(Await([&] { return successes + failures > answered; })) << status;
    }
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 2);

    // Signed in to no maker account, and no account of this device is behind the session: nothing to sign in with.
    m_tessel->Authenticators.Remove("HUBLINE");
    m_accounts->SetCurrentSession(nullptr);
    m_accounts->Reauthenticate([&] { ++successes; }, [&] { ++failures; });
    // Checked without stepping any frames: with nothing to sign in with, the failure is reported
    // within the call and no request is waited for.
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(successes, 1);
}

// Works through the answers to a request for a new session, then uses the session from the last
// row to follow the player into the background and back, once with a good answer and once with a
// refused one.
TEST_F(AuthTest, ASessionIsOnlyCreatedByASuccessThatCarriesOne) {
    // A success needs both an accepted outcome and a usable session. "Success" without a session
    // is refused, and so is outcome 99 with a good one. The name refusals each have their own
    // message and count as invalid credentials in telemetry; the other failures count as a
    // timeout.
    const struct {
        int Status;
        std::string Body;
        const char* Message;
        const char* Telemetry;
    } cases[] = {
        {500, "{}", "txt_err_create_maintenance_mode", "error game_server_timeout"},
        {200, R"({"SessionCreationOutcome": "DuplicatePlayerName"})", "txt_err_create_duplicate_name",
         "error invalid_credentials"},
        {200, R"({"SessionCreationOutcome": "BlacklistedPlayerName"})", "txt_err_create_blacklisted_name",
         "error invalid_credentials"},
        {200, R"({"SessionCreationOutcome": "InvalidPlayerName"})", "txt_err_create_invalid_name",
         "error invalid_credentials"},
        {200, R"({"SessionCreationOutcome": "Success"})", "txt_err_session_creation", "error game_server_timeout"},
        {200, R"({"SessionCreationOutcome": 99, )" + NewSession + "}", "txt_err_session_creation",
         "error game_server_timeout"},
        {200, R"({"SessionCreationOutcome": "Success", )" + LongSession + "}", "txt_err_session_creation",
         "error game_server_timeout"},
        {200, R"({"SessionCreationOutcome": "CloneLinkedToClient", )" + NewSession + "}", "", "success"},
    };
    Listen("/player/kivo");
    const auto telemetry = TelemetryRecorder::Start("login");
    const auto account = m_accounts->CreateBraskAccountLocally("Kestrel", "Dominion");
    for (const auto& each : cases) {
        Answer(each.Status, each.Body);
        telemetry->Statuses.clear();
        // The starting text matches no expected message, so a callback that never runs fails the
        // comparison.
        String result = "no callback";
        m_login->CreateGameSession(account, [&](const String&, const String& message) { result = message; });
        ASSERT_TRUE(AwaitAnswers());
        EXPECT_EQ(result, each.Message) << each.Body;
        // The message is null on success, so a null result and being logged in have to go
        // together.
        EXPECT_EQ(m_login->IsLoggedIntoGame(), result.IsNull());
        EXPECT_THAT(telemetry->Statuses, ElementsAre(each.Telemetry)) << each.Body;
    }
    // Holds because the last row is the one that succeeds and its session names p7. The account
    // and the local player service must both have taken that id over.
    EXPECT_EQ(account->BraskId, "p7");
    EXPECT_EQ(m_services->GetProvider<ILocalPlayerService>()->LocalPlayerId(), EntityId("p7"));

    // The background logs the player out, and the return logs in again behind a loading screen.
    ApplicationManager::Instance()->OnPause.Raise(true);
    // The logout happens within the pause itself. On the return the loading screen is up at once,
    // while the login takes frames; the server still gives the last row's answer, so it succeeds.
    EXPECT_FALSE(m_login->IsLoggedIntoGame());
    ApplicationManager::Instance()->OnPause.Raise(false);
    EXPECT_TRUE(m_transitions->IsLoadingScreenActive());
    EXPECT_TRUE(Await([&] { return m_login->IsLoggedIntoGame(); }));
    EXPECT_FALSE(m_transitions->IsLoadingScreenActive());

    // A return whose new session is refused takes the loading screen away and ends the game.
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>());
    // From here each new session is refused as a duplicate name, so the return ends in a request
    // to quit instead of a login. Navigation is recorded rather than carried out.
    Answer(200, R"({"SessionCreationOutcome": "DuplicatePlayerName"})");
    ApplicationManager::Instance()->OnPause.Raise(true);
    ApplicationManager::Instance()->OnPause.Raise(false);
    EXPECT_TRUE(m_transitions->IsLoadingScreenActive());
    EXPECT_TRUE(Await([&] { return !navigation->Requests.empty(); }));
    EXPECT_EQ(navigation->Requests, std::vector<String>{"quit_game"});
    EXPECT_FALSE(m_transitions->IsLoadingScreenActive());
    EXPECT_FALSE(m_login->IsLoggedIntoGame());
}

// Asks twice in each round and expects one box, so a question already open holds back the next.
// Over the rounds no, yes and no, only the two without a press on yes count as refusals.
TEST_F(AuthTest, ClosingTheConflictQuestionMeansNoAndLetsTheNextOneShow) {
    const auto handler = Make<AuthServiceMessageHandler>(*m_accounts, *m_services);
    int refusals = 0;
    handler->OnRefAuthConflictIgnored += [&](const auto&) { ++refusals; };
    for (const bool pressesYes : {false, true, false}) {
        handler->OnRefAuthConflict(nullptr);
        handler->OnRefAuthConflict(nullptr);
        ASSERT_EQ(m_popups->Open.Count(), 1);
        // Copied before the press, because the box may be gone afterwards. Calling it after yes
        // shows that the close which follows an answer is not counted as a refusal as well.
        const Action onClosed = m_popups->Front().CloseAction;
        if (pressesYes) m_popups->Press(1);
        onClosed();
    }
    EXPECT_EQ(refusals, 2);
}

// The first error box holds back both the second error and the question; nothing held back appears
// later by itself, so the question is asked again after the box is closed.
TEST_F(AuthTest, AnErrorBoxHoldsBackTheConflictQuestionAndYesLeadsToTheKivoLogin) {
    const auto handler = Make<AuthServiceMessageHandler>(*m_accounts, *m_services);
    int accepted = 0;
    handler->OnRefAuthConflictAuthenticate += [&](const auto&) { ++accepted; };
    const auto error = Make<TesselBridge_Error>(TesselBridge_Error::Code::INVALID_ARGUMENT, "refused");
    handler->OnTesselError(error, "txt_first_title", "txt_first_msg");
    handler->OnTesselError(error, "txt_second_title", "txt_second_msg");
    handler->OnRefAuthConflict(nullptr);
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_first_title");
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_first_msg");
    EXPECT_FALSE(m_popups->Front().ShowCloseButton);
    m_popups->Press(0);

    // Yes with no navigation to lead anywhere only closes the question.
    handler->OnRefAuthConflict(nullptr);
    EXPECT_EQ(m_popups->Front().Title.Text, AuthServiceConstants::REF_ACCOUNT_ERROR_TITLE);
    EXPECT_EQ(At(m_popups->Front().Options, 1).ButtonText.Text, "txt_btn_yes");
    // Accepting depends on a navigation service. With none registered, the press closes the box
    // and the acceptance event stays silent.
    m_popups->Press(1);
    EXPECT_EQ(accepted, 0);

    // Registered after the handler was made, and the handler still uses it, so it looks the
    // service up when it is needed and not at construction.
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>());
    handler->OnRefAuthConflict(nullptr);
    ASSERT_EQ(m_popups->Open.Count(), 1) << "the question shows again once the last one was answered";
    m_popups->Press(1);
    EXPECT_EQ(navigation->Requests, std::vector<String>{"enter_global_kivologin_flow"});
    EXPECT_EQ(accepted, 1);
}

TEST_F(AuthTest, NoClearsTheConflictThatTheAuthenticationServiceHolds) {
    // Counts the calls on a stand-alone service, so the handler is seen to clear the conflict on
    // the very service it was given. The service is made before the handler, which takes it by
    // reference and must not outlive it.
    struct Conflicted final : SessionOnlyAuthService {
        void ClearAuthConflict() override { ++Cleared; }
        int Cleared = 0;
    };
    const auto accounts = Make<Conflicted>();
    const auto handler = Make<AuthServiceMessageHandler>(*accounts, *m_services);
    handler->OnRefAuthConflict(nullptr);
    EXPECT_EQ(At(m_popups->Front().Options, 0).ButtonText.Text, "txt_btn_no");
    m_popups->Press(0);
    EXPECT_EQ(accounts->Cleared, 1);
}

// Two callers want the same player within a few frames, and the server returns fewer summaries
// than there are ids. The batch must still answer every caller once.
TEST_F(AuthTest, SummariesAreAskedForInOneRequestAndAShortAnswerLeavesNobodyWaiting) {
    Listen("/player/summariesV2");
    Answer(200, R"({"PlayerSummaries": [{}]})");
    const auto players = Make<RemotePlayerInfoService>(*m_services);
    std::vector<String> calls;
    const IRemotePlayerInfoService::SummaryCallback note = [&](const String& id, const auto& summary) {
        calls.push_back(id + (summary ? "+" : "-"));
    };
    players->RequestSummaries({"a", "b"}, note);
    StepFrames(2, 0);
    players->RequestSummary("a", note);  // two frames later, still within the batch
    ASSERT_TRUE(Await([&] { return !calls.empty(); }));
    // The answer holds one empty object with no id in it, so it can only be matched by position:
    // it goes to a, the first id asked for, and b gets none. Player a appears twice because two
    // callers asked for it.
    EXPECT_THAT(calls, ElementsAre("a+", "a+", "b-"));
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(ParseJson(Requests()[0].Body)["PlayerIds"], Json({"a", "b"})) << "each id once";

    // A failed request has to answer too. The minus sign shows that the caller was told there is
    // no summary.
    Answer(500);
    players->RequestSummary("c", note);
    EXPECT_TRUE(Await([&] { return calls.back() == "c-"; }));
}

// Follows the store of known personas through three calls: one that fills it, one answered from
// it, and one that mixes a known persona with an unknown one while the server refuses.
TEST_F(AuthTest, PersonasAreAskedForOnceAndThoseWithoutAPlayerAreLeftOut) {
    Listen("/player/idsFromPersonaIds");
    Answer(200, R"({"PlayerIds": [{"PlayerId": "p7", "PersonaId": "per7"}, {"PlayerId": "", "PersonaId": "per8"}]})");
    const auto players = Make<RemotePlayerInfoService>(*m_services);
    std::optional<std::vector<String>> heard;
    const auto note = [&](const std::vector<RuntimeEntityRef>& found) {
        // Makes the optional hold an empty list first, so "heard, with no players" differs from
        // "not heard yet", which the waits depend on.
        heard.emplace();
        for (const auto& player : found) heard->push_back(player.EntityId().Id());
    };
    players->GetBraskIdsFromPersonaIds({"per8", "per7"}, note);
    ASSERT_TRUE(Await([&] { return heard.has_value(); }));
    // The entry for per8 has no player id and is left out, so only one of the two personas yields
    // a player.
    EXPECT_THAT(*heard, ElementsAre("p7"));
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(ParseJson(Requests()[0].Body)["PersonaIds"], Json({"per8", "per7"}));

    heard.reset();
    players->GetBraskIdsFromPersonaIds({"per7"}, note);
    ASSERT_TRUE(heard.has_value()) << "a known persona is answered at once";
    EXPECT_THAT(*heard, ElementsAre("p7"));
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(Requests().size(), 1u);

    // A refusal is logged, and the caller hears once, of the players known already.
    Answer(500);
    heard.reset();
    int calls = 0;
    const LogCapture log;
    // The known per7 does not end the call here, because per9 still has to be asked for. That
    // makes the second request; when it fails, the one callback carries per7 alone.
    players->GetBraskIdsFromPersonaIds({"per7", "per9"}, [&](const auto& found) {
        ++calls;
        note(found);
    });
    ASSERT_TRUE(Await([&] { return heard.has_value(); }));
    EXPECT_THAT(*heard, ElementsAre("p7"));
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_TRUE(log.Contains("Error getting ids from persona ids"));
}

TEST_F(AuthTest, ARefusedMetricsSummaryIsShownAsAServerErrorAndAnsweredWithNone) {
    Listen("/player/playerMetricsSummary/{player}");
    Answer(500);
    const auto players = Make<RemotePlayerInfoService>(*m_services);
    // Takes the id when there is no summary, so the value shows both that the callback ran for p9
    // and that it brought none.
    std::optional<String> answered;
    players->RequestMetricsSummary(
        "p9", [&](const String& id, const auto& summary) { answered = summary ? "a summary" : id; });
    ASSERT_TRUE(Await([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, "p9");
    StepFrames(2, 0);
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_general_error_title");
}

// A change made before the server's copy has arrived is not sent, and the copy then overwrites it:
// the prompt setting was switched on here and reads false afterwards.
TEST_F(AuthTest, TheServersCopyOfTheSettingsWinsAndLaterChangesReachIt) {
    Listen("/player/settings");
    const auto preferences = m_services->GetProvider<IUserPreferenceService>();
    preferences->SetDisablePromptOnPremiumCurrencySpend(true);
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(Requests().empty());

    const auto stored = Make<StoredPlayerSettingsData>();
    // The value 5 has bits 0 and 2 set, so two of the three settings read true. Clearing usage
    // sharing takes away bit 0 and leaves 4, which is the body sent at the end; bit 33 does not
    // come back in it.
    stored->Settings = 5 | (int64_t{1} << 33);  // a bit above the 32 the client keeps
    preferences->InitializeStoredPlayerSettings(stored);
    EXPECT_TRUE(preferences->DisableUsageSharing());
    EXPECT_FALSE(preferences->DisablePromptOnPremiumCurrencySpend());
    EXPECT_TRUE(preferences->DisablePlayerPushNotifications());
    ASSERT_TRUE(AwaitAnswers());
    preferences->SetDisableUsageSharing(false);
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(Requests().back().Body, "4");
}

// Covers the login with a child's and an adult's age, first without a platform and then with a
// scripted one, and after that hands finished logins straight to OnLoginComplete to check what is
// logged and shown.
TEST_F(AuthTest, EachFailedPlatformSignInIsShownAndAChildIsNeverSignedIn) {
    const auto google = Make<GooglePlayLogin>(*m_services);
    m_tessel->SetPlayerAge(9);
    google->Login();
    StepFrames(3, 0);
    EXPECT_TRUE(m_popups->Open.IsEmpty());

    m_tessel->SetPlayerAge(30);
    google->Login();
    StepFrames(3, 0);
    EXPECT_TRUE(m_popups->Open.IsEmpty()) << "the desktop has no platform to sign in to";
    {
        // What the platform hears: a child is signed out and never in; an adult is signed in, with no scopes.
        ScriptedSdk sdk;
        // The scripts last only for this block. The checks after it run with the SDK's own entries
        // again, so the final "not logged in" does not read the scripted state.
        sdk.ScriptGoogle();
        m_tessel->SetPlayerAge(9);
        google->Login();
        EXPECT_THAT(ScriptedSdk::Calls(), ElementsAre("logout"));
        m_tessel->SetPlayerAge(30);
        google->Login();
        // The notes add up over the block: logout is still the child's, and the adult added only
        // the login.
        EXPECT_THAT(ScriptedSdk::Calls(), ElementsAre("logout", "login with 0 scopes"));
        StepFrames(3, 0);
    }

    using Code = TesselBridge_Error::Code;
    const auto failure = [](const char* reason) {
        return Make<TesselBridge_Error>(Code::INVALID_ARGUMENT, reason,
                                        Make<TesselBridge_Error>(Code::NETWORK_NO_CONNECTION, "offline"));
    };
    // An error that says NOT_A_ERROR both itself and in its cause counts as none. The count of two
    // boxes further down, for the two real failures, shows that this call opened no box.
    google->OnLoginComplete(
        nullptr, Make<TesselBridge_Error>(Code::NOT_A_ERROR, "", Make<TesselBridge_Error>(Code::NOT_A_ERROR, "")));
    const auto logged = m_services->Register<IClientLoggerService>(Make<RecordingClientLogger>());
    google->OnLoginComplete(nullptr, failure(""));
    google->OnLoginComplete(nullptr, failure("Play Games refused"));
    // An empty reason is replaced by the default text, while a reason that is given is logged as
    // it stands.
    EXPECT_THAT(logged->Logged, ElementsAre(GooglePlayLogin::DEFAULT_TESSEL_ERROR, "Play Games refused"));
    // Each failure gets its own box here, both open at once, and pressing the button on the front
    // one leaves the other.
    ASSERT_EQ(m_popups->Open.Count(), 2);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_platform_signin_failed_title");
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_google_signin_failed_msg");
    m_popups->Press(0);
    EXPECT_EQ(m_popups->Open.Count(), 1);
    EXPECT_FALSE(google->IsLoggedIn());
    EXPECT_FALSE(google->IsLoggedInAndAuthenticated());
}

// Sends three reports that meet three different answers, then checks the boxes and the exact
// request of the first two. The desk's address points at the test's own server under a separate
// path.
TEST_F(AuthTest, APetitionTravelsInTheQueryAndItsOutcomeIsShown) {
    const auto config = Make<ClientConfigData>();
    config->LumioDeskServer = m_server.Url("/desk");
    BraskClientConfig::Instance().SetConfigFromServer(config);
    // Shared with the server, which may still take a retried request after the test body has returned.
    const auto petitions = std::make_shared<std::vector<DevServer::Request>>();
    const std::vector<DevServer::Response> answers = {DevServer::Response::Text("", 200),
                                                      DevServer::Response::Text("", 500),
                                                      {.InjectedFault = DevServer::Fault::Drop}};
    // The request is stored first, so the size is at least 1 and the index starts at 0. The first
    // request gets 200, the second 500, and the third and any later retry stay on the last entry,
    // which drops the connection.
    Route("/desk/event/petition", [petitions, answers](const DevServer::Request& request) {
        petitions->push_back(request);
        return answers.at(std::min(petitions->size(), answers.size()) - 1);
    });
    const auto desk = Make<LumioDeskService>(*m_services);
    desk->ReportPlayer(ILumioDeskService::PlayerPetition("Hate & abuse", "42", "a b"));
    desk->ReportAllianceDescription(ILumioDeskService::AllianceDescriptionPetition("Spam", "al1", "Wolves", "Buy"));
    desk->ReportAllianceDescription({{"complaintType", "Spam"}});
    // One box per report: a single success, then one failure each for the error status and the
    // dropped connection. Which report meets which answer is not fixed, so the texts are compared
    // in any order.
    ASSERT_TRUE(Await([&] { return m_popups->Open.Count() == 3; }));

    std::vector<String> outcomes;
    for (const auto& [id, box] : m_popups->Open) outcomes.push_back(box.Title.Text + " " + box.Message.Text);
    EXPECT_THAT(outcomes,
                testing::UnorderedElementsAre(
                    "txt_ui_reportbehaviour_submitted_title txt_ui_reportbehaviour_submitted_body",
                    "txt_err txt_ui_reportbehaviour_error_body", "txt_err txt_ui_reportbehaviour_error_body"));
    // An empty step on the server, taken the same way the fixture reads its requests, so that the
    // handler's work so far is finished before the list is read here.
    m_server.Invoke([] {});
    ASSERT_GE(petitions->size(), 3u) << "the HTTP client may try a cut connection once more";
    // The three go out at once, so the server may take them in any order: each is found by what it reports.
    const auto sent = [&](std::string_view content) -> const DevServer::Request& {
        for (const auto& petition : *petitions) {
            if (petition.Target.find(content) != std::string::npos) return petition;
        }
        throw Error(fmt::format("No petition reports {}", content));
    };
    const auto& player = sent("contentType=CHAT");
    EXPECT_EQ(player.Method, "POST");
    // Shows the form encoding in full: "Hate & abuse" becomes Hate+%26+abuse, with a plus for each
    // space, and the bar in "42|PP" becomes %7c with a lower-case hex digit. The order of the
    // parameters is part of the check.
    EXPECT_EQ(player.Target,
              "/desk/event/petition?complaintType=Hate+%26+abuse&contentType=CHAT&target1accountId=42&"
              "target1accountType=HUBLINE&contentId=42%7cPP&petitionDetail=a+b&product=vantor-zenk&accountId=" +
                  m_accounts->GetActivePersonaId() +
                  "&"
                  "accountType=HUBLINE&subject=Inappropriate+chat");
    EXPECT_EQ(player.Header("Desk-RequestorId"), "DeraDaru-Portal");
    EXPECT_EQ(player.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(player.HasHeader("Authorization")) << "not the game's server";
    EXPECT_EQ(sent("contentId=al1").Target,
              "/desk/event/petition?complaintType=Spam&petitionDetail=Alliance+Description%3a+Buy+%3b+Alliance+Name%3a+"
              "Wolves&contentType=NAME&contentId=al1%7cAD&product=vantor-zenk&accountId=" +
                  m_accounts->GetActivePersonaId() + "&accountType=HUBLINE&subject=Inappropriate+Alliance+Description");

    // With no desk to send it to, the player is told at once that the report did not go.
    m_popups->Open.Clear();
    BraskClientConfig::Instance().SetConfigFromServer(Make<ClientConfigData>());
    desk->ReportPlayer(ILumioDeskService::PlayerPetition("Spam", "42", ""));
    // No wait is needed, because without an address nothing is sent and the box opens within the
    // call. The list of open boxes was emptied first, so this one is new.
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text + " " + m_popups->Front().Message.Text,
              "txt_err txt_ui_reportbehaviour_error_body");
}

}  // namespace
}  // namespace Brask
