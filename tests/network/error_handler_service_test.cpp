#include "network_fixture.h"

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/services/i_login_service.h"
#include "engine/platform/device.h"
#include "network/messages/update_message.h"

namespace Brask {

namespace {

/// A player signed in to the account backend, whose identity status is ready unless told otherwise.
class HublineAuth final : public SessionOnlyAuthService {
public:
    bool IsLoggedIntoHubline() const override { return Hubline; }
    bool IsReady() const override { return Ready; }
    void Logout() override { ++Logouts; }

    bool Hubline = true;
    bool Ready = true;
    int Logouts = 0;
};

class ErrorHandlerServiceTest : public NetworkFixture {
protected:
    void Raise(const Ref<ErrorInfo>& error) {
        m_services->GetProvider<IErrorHandlerService>()->HandleError(error);
        StepFrames(3);
    }
    void Raise(ErrorPriority priority, String text) { Raise(Make<GenericErrorInfo>(priority, text, nullptr, false)); }
    void RaiseFromServer(ExceptionType type, int code, std::vector<String> lines) {
        Raise(Make<WebsocketErrorInfo>(type, code, lines, nullptr));
    }
};

TEST_F(ErrorHandlerServiceTest, OnlyAHigherPriorityReplacesTheDialog) {
    Raise(ErrorPriority::FollowUp, "quiet");
    RaiseFromServer(ExceptionType::General, 1, {"for the log"});
    EXPECT_EQ(m_popups->Open.Count(), 0);
    EXPECT_EQ(Errors().size(), 1u);

    Raise(ErrorPriority::Rest, "first");
    Raise(ErrorPriority::Rest, "second");
    EXPECT_EQ(m_popups->Front().Message.Text, "first");
    Raise(ErrorPriority::Boot, std::string(601, 'x'));
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, std::string(600, 'x') + "...");

    m_popups->Press(0);
    EXPECT_EQ(m_state->Restarts, 1);
    Raise(ErrorPriority::Tessel, "low");
    EXPECT_EQ(m_popups->Front().Message.Text, "low");
}

// An error withdrawn before its box could go up never shows, and the next one shows as usual.
TEST_F(ErrorHandlerServiceTest, AnErrorWithdrawnBeforeItsBoxIsUpNeverShows) {
    const auto errors = m_services->GetProvider<IErrorHandlerService>();
    const auto outage = Make<GenericErrorInfo>(ErrorPriority::Rest, "unreachable", nullptr, false);
    errors->HandleError(outage);
    errors->Withdraw(outage);
    StepFrames(3);
    EXPECT_EQ(m_popups->Open.Count(), 0);
    Raise(ErrorPriority::Rest, "next");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, "next");
}

TEST_F(ErrorHandlerServiceTest, AClosedCapacityNoticeMutesNothing) {
    RaiseFromServer(ExceptionType::SystemCapacityNearing, 0, {"Sector"});
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_systemcapacitynearing_sector_title");
    m_popups->Press(0);
    EXPECT_EQ(m_state->Restarts, 0);

    RaiseFromServer(ExceptionType::IllegalFleetOperation, 0, {"A", "B"});
    EXPECT_EQ(m_popups->Front().Title.Text, "IllegalFleetOperation");
    EXPECT_EQ(m_popups->Front().Message.Text, "Error message received from the server:\n\nA\nB\n");
}

TEST_F(ErrorHandlerServiceTest, AnOrderIsHeardRefusedByTheServersErrorFramesOnly) {
    int refusals = 0;
    Subscriptions subscriptions;
    subscriptions.Add(m_services->GetProvider<IErrorHandlerService>()->OrderRefused, [&] { ++refusals; });
    const auto frame = Make<UpdateMessage>();
    Raise(Make<WebsocketErrorInfo>(ExceptionType::IllegalFleetOperation, 0, std::vector<String>{"No"}, frame));
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(m_popups->Open.Count(), 1) << "the player still reads why";
    Raise(ErrorPriority::Rest, "a request that failed");
    RaiseFromServer(ExceptionType::IllegalFleetOperation, 0, {"without the server's update"});
    Raise(Make<WebsocketErrorInfo>(ExceptionType::General, 1, std::vector<String>{"for the log"}, frame));
    EXPECT_EQ(refusals, 1);
}

// The OK of a notice that capacity is reached leads away from the full area: back to the galaxy map from a sector or a
// node, and into the game again for the galaxy; the OK of a nearing one closes it alone.
TEST_F(ErrorHandlerServiceTest, AReachedCapacityLeadsAwayFromTheFullArea) {
    struct Case {
        ExceptionType Status;
        const char* Area;
        bool HasNavigation;
        std::vector<String> Requests;
        int Restarts;
    };
    const Case cases[] = {
        {ExceptionType::SystemCapacityReached, "Sector", true, {"enter_galaxy_map"}, 0},
        {ExceptionType::SystemCapacityReached, "SpaceNode", true, {"enter_galaxy_map"}, 0},
        {ExceptionType::SystemCapacityReached, "Sector", false, {}, 0},
        {ExceptionType::SystemCapacityReached, "Galaxy", true, {"refresh_data"}, 0},
        {ExceptionType::SystemCapacityReached, "Galaxy", false, {}, 1},
        {ExceptionType::SystemCapacityNearing, "Sector", true, {}, 0},
        {ExceptionType::SystemCapacityNearing, "Galaxy", true, {}, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(fmt::format("{} {} {}", EnumName(each.Status), each.Area, each.HasNavigation));
        const auto navigation = Make<RecordingNavigation>();
        if (each.HasNavigation) m_services->Register<INavigationService>(navigation);
        m_state->Restarts = 0;
        RaiseFromServer(each.Status, 0, {each.Area});
        ASSERT_EQ(m_popups->Open.Count(), 1);
        m_popups->Press(0);
        EXPECT_EQ(navigation->Requests, each.Requests);
        EXPECT_EQ(m_state->Restarts, each.Restarts);
        m_services->UnregisterServiceProvider<INavigationService>(navigation);
    }

    // A fleet order's answer that says the node is full leads away the same way; other answers show nothing here.
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>());
    const auto errors = m_services->GetProvider<IErrorHandlerService>();
    errors->HandleSystemCapacity(Make<GenericErrorInfo>(ErrorPriority::Rest, "not a capacity", nullptr, false));
    EXPECT_TRUE(m_popups->Open.IsEmpty());
    errors->HandleSystemCapacity(Make<SystemCapacityInfo>("SystemCapacityReached", SystemCapacityType::SpaceNode));
    ASSERT_EQ(m_popups->Open.Count(), 1);
    m_popups->Press(0);
    EXPECT_EQ(navigation->Requests, std::vector<String>{"enter_galaxy_map"});
}

// Only a player signed in to the account backend, whose identity is ready and whose device is online, is offered to
// log out of a dialog; of a capacity notice, only when capacity is reached.
TEST_F(ErrorHandlerServiceTest, ALogOutIsOfferedOnlyToASignedInReadyPlayerOnline) {
    struct Case {
        const char* Name;
        bool Hubline, Ready, Online, IsNotice, IsReached;
        bool OffersLogOut;
    };
    const Case cases[] = {
        {"error, all three", true, true, true, false, false, true},
        {"error, not signed in", false, true, true, false, false, false},
        {"error, identity not ready", true, false, true, false, false, false},
        {"error, offline", true, true, false, false, false, false},
        {"reached notice", true, true, true, true, true, true},
        {"reached notice, offline", true, true, false, true, true, false},
        {"nearing notice", true, true, true, true, false, false},
    };
    const auto auth = Make<HublineAuth>();
    m_services->Register<IAuthService>(auth);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        auth->Hubline = each.Hubline;
        auth->Ready = each.Ready;
        Engine::Device::Status().SetNetwork({.Wifi = each.Online});
        StepFrames(1);
        if (each.IsNotice) {
            RaiseFromServer(
                each.IsReached ? ExceptionType::SystemCapacityReached : ExceptionType::SystemCapacityNearing, 0,
                {"Galaxy"});
        } else {
            Raise(ErrorPriority::Rest, "refused");
        }
        ASSERT_EQ(m_popups->Open.Count(), 1);
        const auto& options = m_popups->Front().Options;
        ASSERT_EQ(options.size(), each.OffersLogOut ? 2u : 1u);
        if (!each.OffersLogOut) {
            m_popups->Press(0);
            continue;
        }
        EXPECT_EQ(options[1].ButtonText.Text, "txt_btn_logout");
        const int logouts = auth->Logouts;
        m_popups->Press(1);
        EXPECT_EQ(auth->Logouts, logouts + 1);
    }
}

TEST_F(ErrorHandlerServiceTest, AnOrderSentWhileThePushChannelIsDownIsRaisedAsAnErrorAndNotRetried) {
    bool retried = false;
    m_services->GetProvider<IWebsocketErrorHandlerService>()->OnNotConnected("SubscribeToErrorChannel", "SUBSCRIBE",
                                                                             [&] { retried = true; });
    StepFrames(3);
    ASSERT_EQ(Errors().size(), 1u);
    const auto error = Errors().front().As<WebsocketErrorInfo>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->WebSocketInfo->ErrorType, WebSocketErrorType::FailedToConnect);
    EXPECT_TRUE(error->LogToServer());
    EXPECT_EQ(error->Description,
              "Tried to SUBSCRIBE when websocket was not connected. Identifier: SubscribeToErrorChannel");
    EXPECT_FALSE(retried);
}

/// Keeps what is sent to the server's client log.
class RecordingClientLogger final : public IClientLoggerService {
public:
    void Log(LogLevel, OperationErrorCode, const String&) override {}
    void Log(LogLevel logLevel, const Ref<ErrorInfo>& errorInfo) override { Logged.emplace_back(logLevel, errorInfo); }
    void Log(const Ref<ClientLoggerRequestData>&) override {}

    std::vector<std::pair<LogLevel, Ref<ErrorInfo>>> Logged;
};

/// A navigation whose states take every error they are offered.
class TakingNavigation final : public RecordingNavigation {
public:
    bool OnError(const Ref<ErrorInfo>& info) override {
        Offered.push_back(info);
        return true;
    }
    std::vector<Ref<ErrorInfo>> Offered;
};

/// A player in the game, whose logout is recorded.
class InGameLogin final : public ILoginService {
public:
    void CreateAccountLocally(const String&, const String&) override {}
    void CreateGameSession(const Ref<BraskAccount>&, ResultCallback) override {}
    bool IsLoggedIntoGame() const override { return true; }
    void GenerateGameLoginTelemetry(const String&, const String&) override {}
    void GenerateGameLogoutTelemetry(const String& endReason, const String&) override {
        LogoutReasons.push_back(endReason);
    }
    std::vector<String> LogoutReasons;
};

TEST_F(ErrorHandlerServiceTest, TheServersLogHearsOnlyOfErrorsMeantForItAtTheirLevel) {
    const auto logger = m_services->Register<IClientLoggerService>(Make<RecordingClientLogger>());
    using Level = IClientLoggerService::LogLevel;
    const auto logged = Make<GenericErrorInfo>(ErrorPriority::FollowUp, "for the server", nullptr, true);
    m_services->GetProvider<IErrorHandlerService>()->HandleError(Level::WARN, logged);
    m_services->GetProvider<IErrorHandlerService>()->HandleError(
        Level::WARN, Make<GenericErrorInfo>(ErrorPriority::FollowUp, "for the device", nullptr, false));
    ASSERT_EQ(logger->Logged.size(), 1u);
    EXPECT_EQ(logger->Logged[0].first, Level::WARN);
    EXPECT_EQ(logger->Logged[0].second, logged);
}

// A navigation state that takes an error shows it in its own way, so neither the global dialog nor the state machine
// hears of it.
TEST_F(ErrorHandlerServiceTest, AnErrorTheNavigationTakesOpensNoDialog) {
    const auto navigation = m_services->Register<INavigationService>(Make<TakingNavigation>());
    Raise(ErrorPriority::Rest, "the fleet cannot go there");
    EXPECT_EQ(navigation->Offered.size(), 1u);
    EXPECT_EQ(m_popups->Open.Count(), 0);
    EXPECT_TRUE(Errors().empty());
}

// Each dialog shown is reported once, a dropped one not at all; its OK ends the game session for an error.
TEST_F(ErrorHandlerServiceTest, AShownDialogIsReportedAndItsOkEndsTheSessionForAnError) {
    std::vector<String> reported;
    m_services->Register<IErrorHandlerService>(Make<ErrorHandlerService>(
        *m_state, *m_services,
        ErrorReporting{.GenerateTelemetry = [&](const ErrorInfo& info) { reported.push_back(info.Description); }}));
    const auto login = m_services->Register<ILoginService>(Make<InGameLogin>());
    Raise(ErrorPriority::Boot, "shown");
    Raise(ErrorPriority::Rest, "dropped below it");
    EXPECT_EQ(reported, std::vector<String>{"shown"});
    EXPECT_TRUE(login->LogoutReasons.empty());
    m_popups->Press(0);
    EXPECT_EQ(login->LogoutReasons, std::vector<String>{"error"});
}

// A request that gets no answer, as when the server has just gone and before the heartbeat has told of it, opens a
// box whose OK leaves the player where they are; the OK of an error the server answered still loads the game again.
TEST_F(ErrorHandlerServiceTest, TheOkOfARequestThatGotNoAnswerLoadsNothingAgain) {
    m_services->Register<IErrorHandlerService>(Make<ErrorHandlerService>(*m_state, *m_services, ErrorReporting{}));
    const auto login = m_services->Register<ILoginService>(Make<InGameLogin>());
    Route("/lost", [](const auto&) { return DevServer::Response{.InjectedFault = DevServer::Fault::Drop}; });
    m_http->SendRequest("/lost", Engine::HttpMethod::Get, {}, {}, nullptr, nullptr, nullptr);
    ASSERT_TRUE(Await([&] { return m_popups->IsAnyPopupActive(); }));
    m_popups->Press(0);
    StepFrames(3);
    EXPECT_TRUE(login->LogoutReasons.empty()) << "the game was loaded again";

    Raise(ErrorPriority::Rest, "refused");
    m_popups->Press(0);
    EXPECT_EQ(login->LogoutReasons, std::vector<String>{"error"});
}

// A failed load of content has ended, and what waits on it waits for good: the box of an outage, which goes by itself
// once the server answers, keeps its box off the screen only while it shows itself, whether it came first or replaced
// it, and whether it is withdrawn or its OK is pressed. Another error that it replaced goes with it, as the outage's.
TEST_F(ErrorHandlerServiceTest, AFailedContentLoadsBoxComesBackOnceTheOutagesBoxHasGone) {
    m_services->Register<IErrorHandlerService>(Make<ErrorHandlerService>(*m_state, *m_services, ErrorReporting{}));
    const auto login = m_services->Register<ILoginService>(Make<InGameLogin>());
    const auto errors = m_services->GetProvider<IErrorHandlerService>();
    struct Case {
        const char* Name;
        bool OutageFirst;
        bool PressOk;
        bool Content;
        std::vector<String> Shown;
    };
    const Case cases[] = {
        {"replaced, withdrawn", false, false, true, {"bundle failed"}},
        {"replaced, its OK", false, true, true, {"bundle failed"}},
        {"behind it, withdrawn", true, false, true, {"bundle failed"}},
        {"behind it, its OK", true, true, true, {"bundle failed"}},
        {"another error, replaced", false, false, false, {}},
        {"another error, behind it", true, true, false, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        const auto failure =
            each.Content ? Ref<ErrorInfo>(Make<DlcErrorInfo>(OperationErrorCode::Network, "bundle failed"))
                         : Ref<ErrorInfo>(Make<GenericErrorInfo>(ErrorPriority::Rest, "refused", nullptr, false));
        const auto outage = Make<GenericErrorInfo>(ErrorPriority::Fatal, "unreachable", nullptr, false);
        outage->Passes = true;
        for (const auto& error : each.OutageFirst ? std::vector{Ref<ErrorInfo>(outage), failure}
                                                  : std::vector{failure, Ref<ErrorInfo>(outage)}) {
            Raise(error);
        }
        ASSERT_EQ(m_popups->Open.Count(), 1);
        ASSERT_EQ(m_popups->Front().Message.Text, "unreachable");
        each.PressOk ? m_popups->Press(0) : errors->Withdraw(outage);
        StepFrames(3);
        std::vector<String> shown;
        for (const auto& [id, box] : m_popups->Open) shown.push_back(box.Message.Text);
        EXPECT_EQ(shown, each.Shown);
        EXPECT_TRUE(login->LogoutReasons.empty()) << "the game was loaded again";
        if (m_popups->Open.Count() == 1) m_popups->Press(0);
        EXPECT_EQ(m_popups->Open.Count(), 0);
        login->LogoutReasons.clear();
    }
}

}  // namespace

}  // namespace Brask
