#include <gmock/gmock.h>

#include "account/account_fixture.h"
#include "components/messages/players.h"
#include "core/clock.h"
#include "services/account/auth/platform_logins.h"
#include "services/account/lumio_desk_service.h"
#include "services/account/remote_player_info_service.h"

namespace Brask {
namespace {

using AuthTest = AccountFixture;
using testing::ElementsAre;

/// Keeps the description of each record logged.
class RecordingClientLogger final : public IClientLoggerService {
public:
    void Log(LogLevel, OperationErrorCode, const String& text) override { Logged.push_back(text); }
    void Log(LogLevel, const Ref<ErrorInfo>& info) override { Logged.push_back(info->Description); }
    void Log(const Ref<ClientLoggerRequestData>&) override {}
    std::vector<String> Logged;
};

const std::string NewSession = R"("Session": {"Id": "session-token", "PlayerId": "p7", "Locale": "en_US"})";
/// Sessions that no header could carry whole: far too long, or with a line break in them.
const std::string LongSession = R"("Session": {"Id": ")" + std::string(1025, 'a') + R"(", "PlayerId": "p7"})";
const std::string BrokenSession = R"("Session": {"Id": "a\r\nX-Other: 1", "PlayerId": "p7"})";

TEST_F(AuthTest, APlayerIsOldEnoughFromTheThirteenthBirthday) {
    const DateTime birthday = Clock::LocalNow().AddYears(-13);
    m_tessel->SetPlayerBirthdate(birthday);
    EXPECT_TRUE(m_tessel->IsCoppaCompliant());
    m_tessel->SetPlayerBirthdate(birthday.AddSeconds(1));
    EXPECT_FALSE(m_tessel->IsCoppaCompliant());
    m_tessel->SetPlayerAge(20);
    EXPECT_EQ(Make<EditorTesselWrapper>()->GetPlayerAge(), 20);
}

TEST_F(AuthTest, AccountsOutliveTheRunForEachServerAndTheirSecretsStayHidden) {
    const auto account = m_accounts->CreateBraskAccountLocally("Kestrel", "Dominion");
    m_accounts->UpdateAccountCacheWithSession(account, Session("session-token"));
    for (const String& text : {PersistentData::Load(AuthService::AccountCacheFile), account->ToString()}) {
        EXPECT_FALSE(text.Contains(account->BraskSecret.Key));
        EXPECT_FALSE(text.Contains("session-token"));
    }

    StartAccounts("beta");
    EXPECT_FALSE(m_accounts->HasAccountData());
    m_accounts->CreateFTUEAccountLocally("Dominion");
    StartAccounts("alpha");
    ASSERT_EQ(m_accounts->Accounts().size(), 1u);
    EXPECT_EQ(m_accounts->GetAccountWithUsername("Kestrel")->BraskSecret, account->BraskSecret);
    EXPECT_EQ(m_accounts->GetAccountWithUsername("Kestrel")->BraskToken, "session-token");

    PersistentData::Write(AuthService::AccountCacheFile, "garbage");
    StartAccounts("alpha");
    EXPECT_FALSE(m_accounts->HasAccountData());
}

TEST_F(AuthTest, EachAnswerToALoginHasItsOwnOutcome) {
    const auto withTerms = [](const char* status) {
        return fmt::format(R"({{{}, "PlayerTOSState": {{"Status": "{}"}}}})", NewSession, status);
    };
    const struct {
        int Status;
        std::string Body;
        const char* Calls;
    } cases[] = {
        {404, "{}", "missing "},
        {500, "{}", "txt_err_session_creation "},
        {200, "{}", "txt_err_session_creation "},
        // Maintenance and a refused session are handled by the network layer, which lets go of the request.
        {503, "{}", "txt_err_session_creation "},
        {401, "{}", "txt_err_session_creation "},
        {200, "{" + LongSession + R"(, "PlayerTOSState": {"Status": "Active"}})", "txt_err_session_creation "},
        {200, "{" + BrokenSession + R"(, "PlayerTOSState": {"Status": "Active"}})", "txt_err_session_creation "},
        {200, withTerms("Banned"), "terms "},
        {200, withTerms("Warned"), "terms success "},
        {200, withTerms("Active"), "success "},
    };
    Listen("/player/login/kivo");
    for (const auto& each : cases) {
        Answer(each.Status, each.Body);
        String calls;
        m_accounts->LoginWithKivoAccount([&](const auto&) { calls += "success "; }, [&] { calls += "missing "; },
                                         [&](const auto&) { calls += "terms "; },
                                         [&](const String&, const String& message) { calls += message + " "; });
        ASSERT_TRUE(AwaitAnswers());
        EXPECT_TRUE(Await([&] { return !calls.IsNullOrEmpty(); })) << each.Status;
        EXPECT_EQ(calls, each.Calls) << each.Body;
        EXPECT_EQ(m_accounts->CurrentSession() != nullptr, calls.Contains("success"));
        EXPECT_EQ(m_login->IsLoggedIntoGame(), calls.Contains("success"));
    }

    Answer(200, withTerms("Warned"));
    m_tessel->Authenticators.Add("HUBLINE");
    int successes = 0;
    m_accounts->Reauthenticate([&] { ++successes; }, [] { FAIL(); });
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(successes, 1);
}

TEST_F(AuthTest, ASessionIsOnlyCreatedByASuccessThatCarriesOne) {
    const struct {
        int Status;
        std::string Body;
        const char* Message;
    } cases[] = {
        {500, "{}", "txt_err_create_maintenance_mode"},
        {200, R"({"SessionCreationOutcome": "DuplicatePlayerName"})", "txt_err_create_duplicate_name"},
        {200, R"({"SessionCreationOutcome": "Success"})", "txt_err_session_creation"},
        {200, R"({"SessionCreationOutcome": 99, )" + NewSession + "}", "txt_err_session_creation"},
        {200, R"({"SessionCreationOutcome": "Success", )" + LongSession + "}", "txt_err_session_creation"},
        {200, R"({"SessionCreationOutcome": "CloneLinkedToClient", )" + NewSession + "}", ""},
    };
    Listen("/player/kivo");
    const auto account = m_accounts->CreateBraskAccountLocally("Kestrel", "Dominion");
    for (const auto& each : cases) {
        Answer(each.Status, each.Body);
        String result = "no callback";
        m_login->CreateGameSession(account, [&](const String&, const String& message) { result = message; });
        ASSERT_TRUE(AwaitAnswers());
        EXPECT_EQ(result, each.Message) << each.Body;
        EXPECT_EQ(m_login->IsLoggedIntoGame(), result.IsNull());
    }
    EXPECT_EQ(account->BraskId, "p7");
    EXPECT_EQ(m_services->GetProvider<ILocalPlayerService>()->LocalPlayerId(), EntityId("p7"));

    // The background logs the player out, and the return logs in again behind a loading screen.
    ApplicationManager::Instance()->OnPause.Raise(true);
    EXPECT_FALSE(m_login->IsLoggedIntoGame());
    ApplicationManager::Instance()->OnPause.Raise(false);
    EXPECT_TRUE(m_transitions->IsLoadingScreenActive());
    EXPECT_TRUE(Await([&] { return m_login->IsLoggedIntoGame(); }));
    EXPECT_FALSE(m_transitions->IsLoadingScreenActive());
}

TEST_F(AuthTest, ClosingTheConflictQuestionMeansNoAndLetsTheNextOneShow) {
    const auto handler = Make<AuthServiceMessageHandler>(*m_accounts, *m_services);
    int refusals = 0;
    handler->OnRefAuthConflictIgnored += [&](const auto&) { ++refusals; };
    for (const bool pressesYes : {false, true, false}) {
        handler->OnRefAuthConflict(nullptr);
        handler->OnRefAuthConflict(nullptr);
        ASSERT_EQ(m_popups->Open.Count(), 1);
        const Action onClosed = m_popups->Front().CloseAction;
        if (pressesYes) m_popups->Press(1);
        onClosed();
    }
    EXPECT_EQ(refusals, 2);
}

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
    m_popups->Press(1);
    EXPECT_EQ(accepted, 0);

    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>());
    handler->OnRefAuthConflict(nullptr);
    ASSERT_EQ(m_popups->Open.Count(), 1) << "the question shows again once the last one was answered";
    m_popups->Press(1);
    EXPECT_EQ(navigation->Requests, std::vector<String>{"enter_global_kivologin_flow"});
    EXPECT_EQ(accepted, 1);
}

TEST_F(AuthTest, NoClearsTheConflictThatTheAuthenticationServiceHolds) {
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

TEST_F(AuthTest, SummariesAreAskedForInOneRequestAndAShortAnswerLeavesNobodyWaiting) {
    Listen("/player/summariesV2");
    Answer(200, R"({"PlayerSummaries": [{}]})");
    const auto players = Make<RemotePlayerInfoService>(*m_services);
    std::vector<String> calls;
    const IRemotePlayerInfoService::SummaryCallback note = [&](const String& id, const auto& summary) {
        calls.push_back(id + (summary ? "+" : "-"));
    };
    players->RequestSummaries({"a", "b", "a"}, note);
    ASSERT_TRUE(Await([&] { return !calls.empty(); }));
    EXPECT_THAT(calls, ElementsAre("a+", "a+", "b-"));
    EXPECT_EQ(Requests().size(), 1u);

    Answer(500);
    players->RequestSummary("c", note);
    EXPECT_TRUE(Await([&] { return calls.back() == "c-"; }));
}

TEST_F(AuthTest, PersonasAreAskedForOnceAndThoseWithoutAPlayerAreLeftOut) {
    Listen("/player/idsFromPersonaIds");
    Answer(200, R"({"PlayerIds": [{"PlayerId": "p7", "PersonaId": "per7"}, {"PlayerId": "", "PersonaId": "per8"}]})");
    const auto players = Make<RemotePlayerInfoService>(*m_services);
    std::optional<std::vector<String>> heard;
    const auto note = [&](const std::vector<RuntimeEntityRef>& found) {
        heard.emplace();
        for (const auto& player : found) heard->push_back(player.EntityId().Id());
    };
    players->GetBraskIdsFromPersonaIds({"per8", "per7"}, note);
    ASSERT_TRUE(Await([&] { return heard.has_value(); }));
    EXPECT_THAT(*heard, ElementsAre("p7"));
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(ParseJson(Requests()[0].Body)["PersonaIds"], Json({"per8", "per7"}));

    heard.reset();
    players->GetBraskIdsFromPersonaIds({"per7"}, note);
    ASSERT_TRUE(heard.has_value()) << "a known persona is answered at once";
    EXPECT_THAT(*heard, ElementsAre("p7"));
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(AuthTest, ARefusedMetricsSummaryIsShownAsAServerErrorAndAnsweredWithNone) {
    Listen("/player/playerMetricsSummary/{player}");
    Answer(500);
    const auto players = Make<RemotePlayerInfoService>(*m_services);
    std::optional<String> answered;
    players->RequestMetricsSummary(
        "p9", [&](const String& id, const auto& summary) { answered = summary ? "a summary" : id; });
    ASSERT_TRUE(Await([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, "p9");
    StepFrames(2, 0);
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_general_error_title");
}

TEST_F(AuthTest, TheServersCopyOfTheSettingsWinsAndLaterChangesReachIt) {
    Listen("/player/settings");
    const auto preferences = m_services->GetProvider<IUserPreferenceService>();
    preferences->SetDisablePromptOnPremiumCurrencySpend(true);
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(Requests().empty());

    const auto stored = Make<StoredPlayerSettingsData>();
    stored->Settings = 5;
    preferences->InitializeStoredPlayerSettings(stored);
    EXPECT_TRUE(preferences->DisableUsageSharing());
    EXPECT_FALSE(preferences->DisablePromptOnPremiumCurrencySpend());
    ASSERT_TRUE(AwaitAnswers());
    preferences->SetDisableUsageSharing(false);
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(Requests().back().Body, "4");
}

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

    using Code = TesselBridge_Error::Code;
    const auto failure = [](const char* reason) {
        return Make<TesselBridge_Error>(Code::INVALID_ARGUMENT, reason,
                                        Make<TesselBridge_Error>(Code::NETWORK_NO_CONNECTION, "offline"));
    };
    google->OnLoginComplete(nullptr, Make<TesselBridge_Error>(Code::NOT_A_ERROR, "",
                                                              Make<TesselBridge_Error>(Code::NOT_A_ERROR, "")));
    const auto logged = m_services->Register<IClientLoggerService>(Make<RecordingClientLogger>());
    google->OnLoginComplete(nullptr, failure(""));
    google->OnLoginComplete(nullptr, failure("Play Games refused"));
    EXPECT_THAT(logged->Logged, ElementsAre(GooglePlayLogin::DEFAULT_TESSEL_ERROR, "Play Games refused"));
    ASSERT_EQ(m_popups->Open.Count(), 2);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_platform_signin_failed_title");
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_google_signin_failed_msg");
    m_popups->Press(0);
    EXPECT_EQ(m_popups->Open.Count(), 1);
    EXPECT_FALSE(google->IsLoggedIn());
    EXPECT_FALSE(google->IsLoggedInAndAuthenticated());
}

TEST_F(AuthTest, APetitionTravelsInTheQueryAndItsOutcomeIsShown) {
    const auto config = Make<ClientConfigData>();
    config->LumioDeskServer = m_server.Url("/desk");
    BraskClientConfig::Instance().SetConfigFromServer(config);
    // Shared with the server, which may still take a retried request after the test body has returned.
    const auto petitions = std::make_shared<std::vector<DevServer::Request>>();
    const std::vector<DevServer::Response> answers = {DevServer::Response::Text("", 200), DevServer::Response::Text("", 500),
                                                {.InjectedFault = DevServer::Fault::Drop}};
    Route("/desk/event/petition", [petitions, answers](const DevServer::Request& request) {
        petitions->push_back(request);
        return answers.at(std::min(petitions->size(), answers.size()) - 1);
    });
    const auto desk = Make<LumioDeskService>(*m_services);
    desk->ReportPlayer(ILumioDeskService::PlayerPetition("Hate & abuse", "42", "a b"));
    desk->ReportAllianceDescription(ILumioDeskService::AllianceDescriptionPetition("Spam", "al1", "Wolves", "Buy"));
    desk->ReportAllianceDescription({{"complaintType", "Spam"}});
    ASSERT_TRUE(Await([&] { return m_popups->Open.Count() == 3; }));

    std::vector<String> outcomes;
    for (const auto& [id, box] : m_popups->Open) outcomes.push_back(box.Title.Text + " " + box.Message.Text);
    EXPECT_THAT(outcomes,
                testing::UnorderedElementsAre("txt_ui_reportbehaviour_submitted_title txt_ui_reportbehaviour_submitted_body",
                                              "txt_err txt_ui_reportbehaviour_error_body",
                                              "txt_err txt_ui_reportbehaviour_error_body"));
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
    EXPECT_EQ(player.Target,
              "/desk/event/petition?complaintType=Hate+%26+abuse&contentType=CHAT&target1accountId=42&"
              "target1accountType=HUBLINE&contentId=42%7cPP&petitionDetail=a+b&product=vantor-zenk&accountId=" +
                  m_accounts->GetActivePersonaId() + "&"
              "accountType=HUBLINE&subject=Inappropriate+chat");
    EXPECT_EQ(player.Header("Desk-RequestorId"), "DeraDaru-Portal");
    EXPECT_EQ(player.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(player.HasHeader("Authorization")) << "not the game's server";
    EXPECT_EQ(sent("contentId=al1").Target,
              "/desk/event/petition?complaintType=Spam&petitionDetail=Alliance+Description%3a+Buy+%3b+Alliance+Name%3a+"
              "Wolves&contentType=NAME&contentId=al1%7cAD&product=vantor-zenk&accountId=" +
                  m_accounts->GetActivePersonaId() + "&accountType=HUBLINE&subject=Inappropriate+Alliance+Description");
}

}  // namespace
}  // namespace Brask
