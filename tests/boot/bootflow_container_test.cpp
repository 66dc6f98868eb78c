#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "boot/flow/authentication_steps.h"
#include "boot/flow/bootflow_state.h"
#include "boot/flow/content_steps.h"
#include "boot/flow/side_steps.h"
#include "boot/flow/startup_steps.h"
#include "boot/flow/ui_steps.h"
#include "components/messages/client_config.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/ui/i_tooltip_service.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/settings/brask_client_config.h"
#include "services/account/auth/platform_logins.h"
#include "services/account/sdk/editor_tessel_wrapper.h"
#include "services/game/platform/system_status_service.h"
#include "services/game/preferences/dummy_user_preference_service.h"
#include "states/state_event.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/layers/ui_layer.h"
#include "ui/presentation/layers/ui_layer_manager.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/presentation/styles/style_manager.h"
#include "ui/presentation/tooltips/tooltip_service.h"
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
    bool IsReady() const override { return Ready; }
    Ref<IPlatformLogin> PlatformLogin() const override { return Platform; }
    bool HasAttemptedAutoPlatformLogin() const override { return AutoPlatformLogins > 0; }
    void AttemptAutoPlatformLogin() override { ++AutoPlatformLogins; }

    int Logouts = 0;
    bool SignedIn = false;
    bool Ready = false;
    Ref<IPlatformLogin> Platform;
    int AutoPlatformLogins = 0;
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

/// Counts its resets, and shows no tooltip.
class CountingTooltips final : public ITooltipService {
public:
    void ActivateTooltip(const TooltipInitializeData&) override {}
    void DeactivateAllTooltips() override {}
    void DeactivateAllPopups() override {}
    void Reset() override { ++Resets; }
    bool IsPopupActive(int) const override { return false; }
    bool IsPopupDisplayed(int) const override { return false; }
    bool IsAnyPopupActive() const override { return false; }
    bool AreAnyPopupsInTransition() const override { return false; }
    void RegisterPopupProvider(const Ref<IPopupProvider>&) override {}
    int Resets = 0;
};

class Root final : public State {
public:
    using State::State;
};

/// A step of the boot flow that does nothing of its own, so that what reaches the container is the test's. It counts
/// how often it is entered.
class QuietStep final : public HierarchicalState<BootflowState> {
public:
    explicit QuietStep(BootflowState& bootflow) : HierarchicalState(bootflow) {}
    void OnEnter() override { ++Entries; }
    int Entries = 0;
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

/// An error of a REST exchange of the kind given.
Ref<ErrorEvent> RestError(RestInfoErrorType type) {
    const auto info = Make<RestErrorInfo>(type, "From the server", nullptr);
    info->RestInfo = Make<RestInfo>(type, "r1", 503, "");
    return Make<ErrorEvent>(info);
}

// While the boot UI loads, an error is only reported, with no box; a notice of maintenance is still the container's.
TEST_F(BootflowContainer, WhileTheBootUiLoadsAnErrorIsOnlyReported) {
    const auto maintenance = ReplaceStep("maintenance_mode");
    const auto loading = Make<LoadBootflowUiState>(*m_bootflow);
    m_bootflow->RemoveTransition("enter_load_bootflow_ui");
    m_bootflow->AddTransition("enter_load_bootflow_ui", loading);
    m_bootflow->Advance("enter_load_bootflow_ui");
    m_root->Update(0);
    ASSERT_EQ(Active(), loading);
    EXPECT_TRUE(RaiseError("Too early"));
    EXPECT_TRUE(m_popups->Open.IsEmpty());
    EXPECT_EQ(m_errors->Telemetry, 1);
    EXPECT_EQ(m_logger->Logged, 1);
    EXPECT_EQ(Active(), loading);

    EXPECT_TRUE(Active()->TriggerEvent(RestError(RestInfoErrorType::MaintenanceMode)));
    m_root->Update(0);
    EXPECT_EQ(Active(), maintenance);
}

// While the boot flow resets, an error is only reported: no box and no side step, not even maintenance, and the reset
// goes on to load the boot UI again. A minimum version error alone is the container's, which takes the forced update.
TEST_F(BootflowContainer, DuringAResetAnErrorIsOnlyReportedButAnOldVersionMustUpdate) {
    const auto layers = m_services->Register<IUILayerService>(Make<UILayerManager>());
    m_services->Register<ITooltipService>(Make<TooltipService>(*m_services, layers));
    const auto loadUi = ReplaceStep("enter_load_bootflow_ui");
    const auto update = ReplaceStep("forced_update");
    ReplaceStep("maintenance_mode");
    const auto reset = Make<BootResetState>(*m_bootflow);
    m_bootflow->RemoveTransition("boot_reset");
    m_bootflow->AddTransition("boot_reset", reset);

    m_bootflow->Advance("boot_reset");
    m_root->Update(0);
    ASSERT_EQ(Active(), reset);
    EXPECT_TRUE(Active()->TriggerEvent(RestError(RestInfoErrorType::MaintenanceMode)));
    EXPECT_TRUE(RaiseError("Mid-reset"));
    m_root->Update(0);
    EXPECT_EQ(Active(), reset);
    EXPECT_TRUE(m_popups->Open.IsEmpty());
    EXPECT_EQ(m_errors->Telemetry, 2);
    EXPECT_EQ(m_logger->Logged, 2);
    StepFrames(3);
    m_root->Update(0);
    EXPECT_EQ(Active(), loadUi) << "the reset went on";

    m_bootflow->Advance("boot_reset");
    m_root->Update(0);
    ASSERT_EQ(Active(), reset);
    EXPECT_TRUE(Active()->TriggerEvent(RestError(RestInfoErrorType::MinimumVersionNotMet)));
    m_root->Update(0);
    EXPECT_EQ(Active(), update);
}

// A reset tears the game's UI down before the boot UI loads again: the panels, layers, popups, tooltips and loading
// screens start afresh, the boot flow forgets its box, and the game's UI scene is unloaded.
TEST_F(BootflowContainer, AResetTearsTheGamesUiDownBeforeTheBootUiLoadsAgain) {
    const auto layers = m_services->Register<IUILayerService>(Make<UILayerManager>());
    const auto tooltips = m_services->Register<ITooltipService>(Make<CountingTooltips>());
    const auto transitions = m_services->GetProvider<ITransitionCoordinatorService>().As<RecordingTransitions>();
    const auto layer = Engine::SceneObject::Create("GlobalPopupLayer")->AddComponent<UILayer>();
    layers->RegisterLayer(layer);
    ASSERT_TRUE(layers->HasLayer("GlobalPopupLayer"));
    Engine::Scenes::Create("UIRoot");
    EXPECT_TRUE(RaiseError("Before the reset"));
    ASSERT_EQ(m_popups->Open.Count(), 1);
    const auto loadUi = ReplaceStep("enter_load_bootflow_ui");
    const auto reset = Make<BootResetState>(*m_bootflow);
    m_bootflow->RemoveTransition("boot_reset");
    m_bootflow->AddTransition("boot_reset", reset);

    m_bootflow->Advance("boot_reset");
    m_root->Update(0);
    ASSERT_EQ(Active(), reset);
    for (int frame = 0; frame < 10 && Active() != loadUi; ++frame) {
        StepFrames(1);
        m_root->Update(0);
    }
    ASSERT_EQ(Active(), loadUi);
    EXPECT_EQ(m_panels->Resets, std::vector<bool>{true}) << "at once";
    EXPECT_EQ(m_panels->ProvidersRegistered, std::vector<bool>{false});
    EXPECT_FALSE(layers->HasLayer("GlobalPopupLayer"));
    EXPECT_TRUE(m_popups->Open.IsEmpty());
    EXPECT_EQ(tooltips->Resets, 1);
    EXPECT_EQ(transitions->Resets, std::vector<bool>{true}) << "at once";
    EXPECT_FALSE(Engine::Scenes::Find("UIRoot"));
    // The box is forgotten with the popups: the next error has one of its own.
    EXPECT_TRUE(RaiseError("After the reset"));
    EXPECT_EQ(m_popups->Open.Count(), 1);
}

// Accepting the terms tries the platform's sign-in once, for a player old enough who is not signed in to it, and
// goes on to the content, or to the account check when the server asks for an account.
TEST_F(BootflowContainer, TheTermsAcceptedTryThePlatformsSignInForAnAdultOnly) {
    const auto tessel = Make<EditorTesselWrapper>();
    m_auth->Wrapper = tessel;
    m_auth->Platform = Make<GooglePlayLogin>(*m_services);
    m_services->Register<IUserPreferenceService>(Make<DummyUserPreferenceService>());
    m_services->Register<ISystemStatusService>(Make<SystemStatusService>());
    const auto content = ReplaceStep("enter_dlc_setup");
    const auto check = ReplaceStep("enter_check_authentication");
    m_bootflow->AddTransition("legal", Make<LegalMenuState>(*m_bootflow));
    const struct {
        int Age;
        bool AccountRequired;
        int Tries;
        Ref<QuietStep> Next;
    } cases[] = {{9, false, 0, content}, {30, true, 1, check}, {30, false, 1, content}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Age);
        tessel->SetPlayerAge(each.Age);
        const auto config = Make<ClientConfigData>();
        config->FeatureSwitches.Add(BraskClientConfig::FeatureForceHublineAuthentication, each.AccountRequired);
        BraskClientConfig::Instance().SetConfigFromServer(config);
        m_services->GetProvider<IUserPreferenceService>()->SetAcceptedTOS(false);
        m_bootflow->Advance("legal");
        m_root->Update(0);
        ASSERT_TRUE(m_panels->IsPanelDisplayed("LoginLegalMenu"));
        m_actions->TriggerAction("AcceptTOS");
        m_root->Update(0);
        EXPECT_EQ(m_auth->AutoPlatformLogins, each.Tries);
        EXPECT_EQ(Active(), each.Next);
    }
}

// The account check waits for an authentication service that is not ready yet: once ready it goes on, once; when it
// is not, its error, which the boot flow shows in its box, says that the server could not be reached.
TEST_F(BootflowContainer, TheAccountCheckWaitsForTheAuthenticationServiceOnce) {
    m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services))
        ->LocalizedTextTable()
        .AddTable({{"txt_error_auth_service", "The game server could not be reached."}});
    m_services->Register<ISystemStatusService>(Make<SystemStatusService>());
    const auto content = ReplaceStep("enter_dlc_setup");
    const auto check = Make<CheckAuthenticationState>(*m_bootflow);
    m_bootflow->RemoveTransition("enter_check_authentication");
    m_bootflow->AddTransition("enter_check_authentication", check);
    m_auth->SignedIn = true;
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready);
        m_bootflow->Advance("enter_check_authentication");
        m_root->Update(0);
        m_root->Update(0);
        ASSERT_EQ(Active(), check) << "it waits";
        const int entries = content->Entries;
        m_auth->OnAuthServiceReady.Raise(ready);
        m_auth->OnAuthServiceReady.Raise(ready);
        m_root->Update(0);
        EXPECT_EQ(content->Entries, entries + (ready ? 1 : 0));
    }
    EXPECT_EQ(m_errors->Handled, std::vector<String>{"The game server could not be reached."}) << "its box's text";
    EXPECT_EQ(Active(), check);
}

// Texts of the content that cannot be loaded stop its validation with an error of their own, and the built-in texts
// stay in use.
TEST_F(BootflowContainer, TextsThatCannotBeLoadedStopTheContentsValidation) {
    const auto bundles = m_services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    bundles->List("en-US_Texts");
    const auto texts = m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
    texts->LocalizedTextTable().AddTable({{"txt_dlc_validate_error", "The game's texts could not be loaded."}});
    m_services->Register<ISystemStatusService>(Make<SystemStatusService>());
    const auto next = ReplaceStep("enter_ui_setup");
    m_bootflow->AddTransition("validate", Make<DlcValidateState>(*m_bootflow));
    m_bootflow->Advance("validate");
    m_root->Update(0);
    bundles->Finish("en-US_Texts", nullptr);
    StepFrames(2);
    m_root->Update(0);
    EXPECT_EQ(m_errors->Handled, std::vector<String>{"The game's texts could not be loaded."});
    EXPECT_FALSE(texts->IsDlcAvailable());
    EXPECT_EQ(texts->Translate("txt_dlc_validate_error"), "The game's texts could not be loaded.");
    EXPECT_EQ(next->Entries, 0);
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
