#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "boot/flow/authentication_steps.h"
#include "boot/flow/bootflow_state.h"
#include "boot/flow/ui_steps.h"
#include "components/messages/client_config.h"
#include "contracts/services/i_client_logger_service.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/settings/brask_client_config.h"
#include "services/game/platform/system_status_service.h"
#include "states/state_event.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/presentation/styles/style_manager.h"
#include "ui/scripted_bundles.h"

namespace Brask {
namespace {

/// Signs out when asked, and tells of the new status only when the test says so.
class SigningOut final : public SessionOnlyAuthService {
public:
    void Logout() override { ++Logouts; }
    Ref<StatusUpdateListener> AddKeymarkStatusUpdateListener(
        const TesselBridge_KeymarkService::StatusUpdateCallback& callback) override {
        Listener = callback;
        return Make<StatusUpdateListener>();
    }
    void TellStatus() const { Listener(TesselBridge_KeymarkService::StatusInfo{}); }
    bool IsLoggedIntoHubline() const override { return SignedIn; }

    int Logouts = 0;
    bool SignedIn = false;
    TesselBridge_KeymarkService::StatusUpdateCallback Listener;
};

class CountingErrorHandler final : public IErrorHandlerService {
public:
    void GenerateErrorTelemetry(const Ref<ErrorInfo>&) override { ++Telemetry; }
    void HandleError(ClientLoggerRequestData::LogLevelEnum, const Ref<ErrorInfo>& info) override {
        Handled.push_back(info->Description);
    }
    void Withdraw(const Ref<ErrorInfo>&) override {}
    bool BootflowRestart() override { return false; }
    void HandleSystemCapacity(const Ref<ErrorInfo>&) override {}
    int Telemetry = 0;
    std::vector<String> Handled;
};

class CountingClientLogger final : public IClientLoggerService {
public:
    void Log(LogLevel, OperationErrorCode, const String&) override { ++Logged; }
    void Log(LogLevel, const Ref<ErrorInfo>&) override { ++Logged; }
    void Log(const Ref<ClientLoggerRequestData>&) override { ++Logged; }
    int Logged = 0;
};

class Root final : public State {
public:
    using State::State;
};

/// A step of the boot flow that does nothing of its own, so that what reaches the container is the test's.
class QuietStep final : public HierarchicalState<BootflowState> {
public:
    explicit QuietStep(BootflowState& bootflow) : HierarchicalState(bootflow) {}
};

/// The boot flow's container in one of two quiet steps of its own, with the services it speaks to standing in.
class BootflowContainer : public EngineFixture {
protected:
    BootflowContainer() {
        ApplicationManager::InitializeOnLoadBeforeScene();
        m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        m_services->Register<IEventDispatcherService>(Make<EventDispatcherService>());
        m_services->Register<IAuthService>(m_auth);
        m_services->Register<IUIActionRegistry>(m_actions);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<IErrorHandlerService>(m_errors);
        m_services->Register<IClientLoggerService>(m_logger);
        m_services->Register<ITransitionCoordinatorService>(Make<RecordingTransitions>());
        m_services->Register<IUIPanelService>(m_panels);
        m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
        m_bootflow = Make<BootflowState>(*m_root);
        m_root->AddTransition("enter_bootflow", m_bootflow);
        for (const char* step : {"quiet_one", "quiet_two"}) {
            m_steps.Add(step, Make<QuietStep>(*m_bootflow));
            m_bootflow->AddTransition(step, m_steps.At(step));
        }
        m_root->Enter();
        m_root->DoTransition("enter_bootflow");
        m_bootflow->Advance("quiet_one");  // before the boot UI's step, which loads a scene, is entered
        m_root->Update(0);
    }
    ~BootflowContainer() override { m_root->Leave(); }

    Ref<State> Active() const { return m_root->ActiveState(); }
    /// Puts a quiet step in place of one of the boot flow's own, so that a test sees it taken.
    Ref<QuietStep> ReplaceStep(const char* transition) {
        m_bootflow->RemoveTransition(transition);
        auto step = Make<QuietStep>(*m_bootflow);
        m_bootflow->AddTransition(transition, step);
        return step;
    }
    bool RaiseError(const char* description) {
        return Active()->TriggerEvent(
            Make<ErrorEvent>(Make<GenericErrorInfo>(ErrorPriority::Boot, description, nullptr, true)));
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<SigningOut> m_auth = Make<SigningOut>();
    Ref<UIActionRegistry> m_actions = Make<UIActionRegistry>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<RecordingPanels> m_panels = Make<RecordingPanels>();
    Ref<CountingErrorHandler> m_errors = Make<CountingErrorHandler>();
    Ref<CountingClientLogger> m_logger = Make<CountingClientLogger>();
    Ref<Root> m_root = Make<Root>(m_services);
    Ref<BootflowState> m_bootflow;
    Map<String, Ref<QuietStep>> m_steps;
};

TEST_F(BootflowContainer, TwoErrorsInARowShowOneBoxAndAreReportedOnce) {
    ASSERT_EQ(Active(), m_steps.At("quiet_one"));
    EXPECT_TRUE(RaiseError("The first"));
    EXPECT_TRUE(RaiseError("The second"));
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_initial_setup");
    EXPECT_EQ(m_popups->Front().Message.Text, "The first");
    EXPECT_FALSE(m_popups->Front().Message.Localize) << "translated already";
    EXPECT_EQ(m_errors->Telemetry, 1) << "the swallowed error sends no telemetry";
    EXPECT_EQ(m_logger->Logged, 1) << "nor a log record";

    // Its retry button starts the boot flow again, after which a new error has a box of its own.
    m_popups->Press(0);
    EXPECT_TRUE(RaiseError("After the retry"));
    EXPECT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_errors->Telemetry, 2);
}

TEST_F(BootflowContainer, AStepIsHeldBackWhileASignOutIsUnderWayAndTheLastOneHeldIsTaken) {
    m_actions->TriggerAction("BootflowLogout");
    EXPECT_EQ(m_auth->Logouts, 1);
    EXPECT_EQ(m_actions->GetActionContext("BootflowLogout")->Context(), ActionContextValue::Invalid);
    m_bootflow->Advance("quiet_two");
    m_bootflow->Advance("quiet_one");
    m_root->Update(0);
    EXPECT_EQ(Active(), m_steps.At("quiet_one")) << "no step while the sign-out is under way";
    m_bootflow->Advance("quiet_two");  // the last one held wins
    m_auth->TellStatus();
    m_root->Update(0);
    EXPECT_EQ(Active(), m_steps.At("quiet_two"));
    EXPECT_EQ(m_actions->GetActionContext("BootflowLogin")->Context(), ActionContextValue::Valid) << "signed out";

    // Once the status has come, steps go on at once.
    m_bootflow->Advance("quiet_one");
    m_root->Update(0);
    EXPECT_EQ(Active(), m_steps.At("quiet_one"));
}

TEST_F(BootflowContainer, ARestartTriesAgainAResetForgetsTheBoxAndLeavingClosesIt) {
    const auto reset = ReplaceStep("boot_reset");
    EXPECT_TRUE(RaiseError("The first"));
    EXPECT_TRUE(Active()->TriggerEvent(Make<Reset>()));
    EXPECT_EQ(m_popups->Open.Count(), 1) << "the box is the popup service's to close";
    EXPECT_TRUE(RaiseError("The second")) << "a box of its own, since the first was cleared";
    EXPECT_EQ(m_popups->Open.Count(), 2);

    EXPECT_TRUE(Active()->TriggerEvent(Make<Restart>()));
    m_root->Update(0);
    EXPECT_EQ(Active(), reset);

    EXPECT_TRUE(RaiseError("The third"));
    ASSERT_EQ(m_popups->Open.Count(), 3);
    m_root->Leave();
    EXPECT_EQ(m_popups->Open.Count(), 2) << "the box on screen goes with the boot flow";
    EXPECT_EQ(m_popups->Front().Message.Text, "The first");
}

// A sign-in menu is shown while its step lasts; a restart from it (the retry of a failed sign-in) starts the boot flow
// again at the client's configuration.
TEST_F(BootflowContainer, ARestartFromASignInMenuGoesBackToTheClientsConfiguration) {
    const auto status = m_services->Register<ISystemStatusService>(Make<SystemStatusService>());
    const auto config = ReplaceStep("enter_client_config");
    m_bootflow->AddTransition("login_menu", Make<BootflowLoginUIState>(*m_bootflow, "LoginSelectTypeMenu", ""));
    m_bootflow->Advance("login_menu");
    m_root->Update(0);
    EXPECT_TRUE(m_panels->IsPanelDisplayed("LoginSelectTypeMenu"));
    EXPECT_TRUE(status->GetStatus().WaitsOnPlayer) << "the menu asks the player";

    EXPECT_TRUE(Active()->TriggerEvent(Make<Restart>()));
    m_root->Update(0);
    EXPECT_EQ(Active(), config);
    EXPECT_FALSE(m_panels->IsPanelDisplayed("LoginSelectTypeMenu")) << "the menu goes with its step";
    EXPECT_FALSE(status->GetStatus().WaitsOnPlayer) << "and the player is waited on no more";
}

// A style that cannot be loaded stops the set-up of the game's UI with its error, told to telemetry, and what else
// the step was loading is let go.
TEST_F(BootflowContainer, AStyleThatFailsToLoadStopsTheUiSetUpWithItsError) {
    const auto bundles = m_services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    m_services->Register<IStyleManager>(Make<BraskStyleManager>(*m_services));
    m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services))
        ->LocalizedTextTable()
        .AddTable({{"txt_err_uisetup", "The screens could not be set up"}});
    m_services->Register<ISystemStatusService>(Make<SystemStatusService>());
    const auto next = ReplaceStep("enter_final_ui_setup");
    for (const char* asset : {"CoreScenes", "title"}) bundles->List(asset);
    m_bootflow->AddTransition("ui_setup", Make<UiSetupState>(*m_bootflow));
    m_bootflow->Advance("ui_setup");
    m_root->Update(0);
    bundles->Finish("title", nullptr);
    StepFrames(2);
    m_root->Update(0);
    EXPECT_EQ(m_errors->Handled, std::vector<String>{"The screens could not be set up"});
    EXPECT_EQ(m_errors->Telemetry, 1);
    EXPECT_EQ(bundles->OpenHandles(), 0) << "the shaders' warm-up is cancelled";
    m_root->Update(0);
    EXPECT_NE(Active(), next);
}

// Once the boot flow has checked the account, a player signed in may sign out again from the loading screen, unless
// the server asks for an account.
TEST_F(BootflowContainer, AfterTheAccountCheckSigningOutIsOfferedUnlessTheServerAsksForAnAccount) {
    ReplaceStep("enter_check_authentication");
    for (const bool accountRequired : {false, true}) {
        const auto config = Make<ClientConfigData>();
        config->FeatureSwitches.Add(BraskClientConfig::FeatureForceHublineAuthentication, accountRequired);
        BraskClientConfig::Instance().SetConfigFromServer(config);
        m_auth->SignedIn = false;
        m_auth->TellStatus();
        m_bootflow->Advance("enter_check_authentication");
        m_root->Update(0);
        m_auth->SignedIn = true;
        m_auth->TellStatus();
        EXPECT_EQ(m_actions->GetActionContext("BootflowLogin")->Context(), ActionContextValue::Invalid);
        EXPECT_EQ(m_actions->GetActionContext("BootflowLogout")->Context(),
                  accountRequired ? ActionContextValue::Invalid : ActionContextValue::Valid)
            << accountRequired;
    }
}

TEST_F(BootflowContainer, ASignInAskedForComesBeforeTheNextStepOnEveryEntry) {
    const auto signIn = ReplaceStep("enter_check_authentication");
    m_actions->TriggerAction("BootflowLogin");
    EXPECT_EQ(m_actions->GetActionContext("BootflowLogin")->Context(), ActionContextValue::Invalid) << "taken once";
    m_bootflow->Advance("QUIET_TWO");
    m_root->Update(0);
    ASSERT_EQ(Active(), signIn);
    Active()->DoTransition("bootflow_login_completed");
    m_root->Update(0);
    EXPECT_EQ(Active(), m_steps.At("quiet_two")) << "where the step was going";
    m_bootflow->Advance("quiet_one");
    m_root->Update(0);
    EXPECT_EQ(Active(), m_steps.At("quiet_one")) << "once only";

    // Entered again, as after a restart, the container still hears its buttons.
    m_root->Leave();
    m_root->Enter();
    m_root->DoTransition("enter_bootflow");
    m_bootflow->Advance("quiet_one");
    m_root->Update(0);
    m_actions->TriggerAction("BootflowLogin");
    try {
        m_bootflow->Advance("no_such_step");
        ADD_FAILURE() << "a step that no state knows";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("Could not find requested state"));
    }
}

}  // namespace
}  // namespace Brask
