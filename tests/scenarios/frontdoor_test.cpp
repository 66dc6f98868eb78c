#include <gmock/gmock.h>

#include "app/application_state.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "devserver/dev_server.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/world_text.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/persistence/persistent_data.h"
#include "foundation/service_context.h"
#include "services/account/auth/i_platform_login.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "states/stately/stately_state.h"
#include "support/game/game_scenario.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

/// A player comes in through the front door: first-run questions, profile creation, sign-in by e-mail, and back.
class FrontDoor : public GameScenario {
protected:
    void FirstRun() {
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
    }
    void TypeAndEnter(std::string_view path, String text) {
        Type(path, std::move(text));
        Ui().Press(Engine::Key::Return);
    }
    void CreateProfile(const char* factionButton, const String& name) {
        Tap(factionButton);
        Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
        TypeAndEnter(NameField, name);
        Tap(Confirm);
    }
    void SignIn(const std::string& email) {
        ForgetCodes();  // Only the newest code works.
        Tap("PlayerFactionSelectMenu/Card/SignInButton");
        TypeAndEnter("LoginAuthenticationMenu/Card/Email", String(email));
        Tap("LoginAuthenticationMenu/Card/Buttons/ContinueButton");
        TypeAndEnter(CodeField, AwaitCodeSentTo(email));
        Tap("LoginKivoVerificationMenu/Card/Privacy");
        Tap(Submit);
    }
    void ExpectInGameAs(const String& name) {
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        const auto player = Services().GetProvider<ILocalPlayerService>();
        EXPECT_TRUE(Await([&] { return player->PlayerName() == name; })) << player->PlayerName();
    }
    static String Text(std::string_view path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); }
    /// Shown, whether or not it takes touches.
    static bool Shown(std::string_view path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    }

    /// The window's size in pixels for the clients started from now on; the default one while unset.
    std::optional<std::pair<int, int>> m_size;
    void Configure(ApplicationOptions& options) override {
        if (m_size) std::tie(options.Runtime.Width, options.Runtime.Height) = *m_size;
    }
    /// Where the widget lies on the screen, in pixels, y upward.
    static Engine::Rect ScreenBox(std::string_view path) {
        const auto object = Engine::SceneObject::Find(path);
        if (!object) return {};
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    }

    static constexpr const char* NameField = "PlayerNameSelectMenu/Card/Name/InputField";
    static constexpr const char* Confirm = "PlayerNameSelectMenu/Card/Steps/NextButtonContainer";
    static constexpr const char* CodeField = "LoginKivoVerificationMenu/Card/Code";
    static constexpr const char* Submit = "LoginKivoVerificationMenu/Card/Buttons/SubmitButton";
    // The game's message box, styled once the screens know the player's faction.
    static constexpr const char* BoxMessage = "GenericMessageBox_Styled(Clone)/Message";
    static constexpr const char* BoxTitle = "GenericMessageBox_Styled(Clone)/Title";
    static constexpr const char* BoxOk = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
};

TEST_F(FrontDoor, ColdStart) {
    const struct {
        const char* Device;
        const char* Button;
        const char* Faction;
        const char* Name;
    } cases[] = {{"client", "DominionButton", "Dominion", "Kestrel"},
                 {"second", "CommonwealthButton", "Insurgency", "Corvid"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Faction);
        UseDevice(each.Device);
        Start();
        FirstRun();
        Tap(each.Button);
        Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
        ASSERT_TRUE(AwaitWidget(NameField)) << Log();
        EXPECT_TRUE(Await([] { return !UiDriver::Find<Engine::InputField>(NameField)->Text().IsNullOrEmpty(); }))
            << "a name suggested by the server";
        TypeAndEnter(NameField, each.Name);
        Tap(Confirm);
        ExpectInGameAs(each.Name);
        EXPECT_EQ(Services().GetProvider<ILocalPlayerService>()->PlayerFaction(), each.Faction);
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(FrontDoor, ColdStartRefusesATakenName) {
    Start();
    FirstRun();
    CreateProfile("DominionButton", "Kestrel");
    ExpectInGameAs("Kestrel");

    UseDevice("second");
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    CreateProfile("CommonwealthButton", "kestrel");
    ASSERT_TRUE(AwaitWidget(BoxOk)) << Log();
    EXPECT_EQ(Text(BoxMessage), "That name is already taken. Please choose another.");
    EXPECT_EQ(Text(BoxTitle), "That didn't work") << "a refusal of what the player chose, not a fault";
    Tap(BoxOk);
    // The field keeps a note of why, as it does for a name against the rules, until the name is changed.
    constexpr const char* Taken = "PlayerNameSelectMenu/Card/Taken";
    constexpr const char* Invalid = "PlayerNameSelectMenu/Card/Invalid";
    const auto shown = [](const char* path) {
        const auto found = Engine::SceneObject::Find(path);
        return found && found->ActiveInHierarchy();
    };
    ASSERT_TRUE(Await([&] { return shown(Taken); })) << Log();
    EXPECT_EQ(Text(Taken), "That name is already taken. Please choose another.");
    EXPECT_FALSE(shown(Invalid)) << "the name is taken, not against the rules";
    Step(60);
    SaveScreenshot("profile_name_taken");
    TypeAndEnter(NameField, "Corvid");
    EXPECT_TRUE(Await([&] { return !shown(Taken); }));
    Tap(Confirm);
    ExpectInGameAs("Corvid");
    EXPECT_EQ(Services().GetProvider<IAuthService>()->Accounts().size(), 1u) << "the refused try left no account";
}

TEST_F(FrontDoor, ANewPlayerWaitsOutAGlobalMaintenanceAndComesInOnFreshData) {
    const auto setMaintenance = [this](bool isOn) {
        m_server.Invoke([&] { m_server.Game().ClientConfig["GlobalServerMaintenanceModeEnabled"] = isOn; });
    };
    setMaintenance(true);
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    constexpr const char* Retry = "NavMaintenanceMenu/Card/Retry";
    ASSERT_TRUE(AwaitWidget(Retry)) << StateOf("base") << Log();
    SaveScreenshot("global_maintenance");
    // Each try loads the game's data again before it asks the server, which may have changed them.
    Tap(Retry);
    ASSERT_TRUE(Await([] { return IsIn("base", "Definitions"); })) << StateOf("base");
    ASSERT_TRUE(AwaitWidget(Retry)) << "still in maintenance; " << StateOf("base") << Log();
    setMaintenance(false);
    Tap(Retry);
    ASSERT_TRUE(Await([] { return IsIn("base", "Definitions"); })) << StateOf("base");
    CreateProfile("DominionButton", "Kestrel");
    ExpectInGameAs("Kestrel");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(FrontDoor, TheAgeIsTypedAsWellAsStepped) {
    for (const auto& [device, size] :
         {std::pair{"client", std::pair{1280, 720}}, std::pair{"wide", std::pair{1680, 720}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        UseDevice(device);
        m_size = size;
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        constexpr const char* Years = "CoppaInput/Age/Years";
        ASSERT_TRUE(AwaitWidget(Years)) << Log();
        EXPECT_TRUE(Await([&] { return UiDriver::Find<Engine::InputField>(Years)->Text() == "1"; }))
            << "it starts at one: " << UiDriver::Find<Engine::InputField>(Years)->Text();
        EXPECT_TRUE(Shown("CoppaInput/HintRoom/Hint")) << "it says how to set the age";
        TypeAndEnter(Years, "250");
        Step(5);
        EXPECT_TRUE(Shown("CoppaInput/HintRoom/Hint")) << "and still says so while the age is being set";
        EXPECT_TRUE(Await([&] { return UiDriver::Find<Engine::InputField>(Years)->Text() == "99"; }))
            << "kept within its bounds: " << UiDriver::Find<Engine::InputField>(Years)->Text();
        TypeAndEnter(Years, "25");
        Tap("CoppaInput/Age/Older");
        EXPECT_TRUE(Await([&] { return UiDriver::Find<Engine::InputField>(Years)->Text() == "26"; }));
        Step(30);
        SaveScreenshot(fmt::format("age_typed_{}x{}", size.first, size.second));
        Tap("CoppaInput/SubmitAge");
        ASSERT_TRUE(AwaitWidget("LoginLegalMenu/Accept")) << Log();
        EXPECT_EQ(TesselUtil::Instance().GetPlayerAge(), 26);
    }
}

TEST_F(FrontDoor, ATapIntoTheAgeTypesOverItAndTurnsContinueOnAtOnce) {
    Start(Engine::DisplayMode::Offscreen);
    Tap(MessageBoxButton);
    constexpr const char* Years = "CoppaInput/Age/Years";
    ASSERT_TRUE(AwaitWidget(Years)) << Log();
    const auto field = UiDriver::Find<Engine::InputField>(Years);
    const auto submit = Services().GetProvider<IUIActionRegistry>()->GetActionContext("CoppaSubmitAge");
    ASSERT_TRUE(Await([&] { return field->Text() == "1"; }));
    const auto button = UiDriver::Find<Engine::Button>("CoppaInput/SubmitAge");
    const auto looksOn = [&] { return button->State() != Engine::SelectableState::Disabled; };
    EXPECT_EQ(submit->Context(), ActionContextValue::Invalid) << "off until an age is given";
    EXPECT_TRUE(Await([&] { return !looksOn(); })) << "and looks off";
    // A plain tap and the digits, with no select-all first, as a player on a phone types.
    Tap(Years);
    Engine::Input::Post(Engine::TextEvent{"25"});
    Step(2);
    EXPECT_EQ(field->Text(), "25") << "the tap selected the starting age, so the typed one replaced it";
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(submit->Context(), ActionContextValue::Valid) << "on while the age is still being typed";
    EXPECT_TRUE(Await(looksOn)) << "and looks on";
    Tap("CoppaInput/SubmitAge");
    ASSERT_TRUE(AwaitWidget("LoginLegalMenu/Accept")) << Log();
    EXPECT_EQ(TesselUtil::Instance().GetPlayerAge(), 25);
}

// The back key while the age is typed puts the keyboard away and asks whether to leave; staying, the field still shows
// the age typed, and Continue, lit for it, gives that age.
TEST_F(FrontDoor, TheAgeTypedStaysBehindTheQuestionWhetherToLeave) {
    Start(Engine::DisplayMode::Offscreen);
    Tap(MessageBoxButton);
    constexpr const char* Years = "CoppaInput/Age/Years";
    constexpr const char* Stay = "GenericMessageBox/Options/Option0";
    ASSERT_TRUE(AwaitWidget(Years)) << Log();
    const auto field = UiDriver::Find<Engine::InputField>(Years);
    ASSERT_TRUE(Await([&] { return field->Text() == "1"; }));
    Tap(Years);
    Engine::Input::Post(Engine::TextEvent{"30"});
    Step(2);
    ASSERT_EQ(field->Text(), "30");
    Ui().Press(Engine::Key::Escape);
    ASSERT_TRUE(AwaitWidget(Stay)) << "the question whether to leave; " << Log();
    EXPECT_FALSE(field->IsFocused());
    Step(30);
    Tap(Stay);
    ASSERT_TRUE(Await([&] { return !CanSee(Stay); })) << "the question stays";
    EXPECT_EQ(field->Text(), "30") << "the age typed is lost";
    EXPECT_EQ(Services().GetProvider<IUIActionRegistry>()->GetActionContext("CoppaSubmitAge")->Context(),
              ActionContextValue::Valid);
    Tap("CoppaInput/SubmitAge");
    ASSERT_TRUE(AwaitWidget("LoginLegalMenu/Accept")) << Log();
    EXPECT_EQ(TesselUtil::Instance().GetPlayerAge(), 30);
}

// The boot flow's boxes dim the screens under them and keep their buttons from a tap: the notice keeps the loading
// screen's Sign in, which would be taken and kept until the next step, and the question whether to leave the game
// keeps the age that it stands over.
TEST_F(FrontDoor, TheBootsBoxesKeepTheScreensBelowFromATap) {
    constexpr const char* SignIn = "LoginDownloadingMenu/Account/SignInButton";
    constexpr const char* Submit = "CoppaInput/SubmitAge";
    constexpr const char* Stay = "GenericMessageBox/Options/Option0";
    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
    ASSERT_TRUE(Shown(SignIn)) << "the loading screen's Sign in under the notice";
    EXPECT_FALSE(CanSee(SignIn)) << UiDriver::WhatIsHit(SignIn);
    Step(30);
    SaveScreenshot("boot_notice_over_the_loading_screen");
    Tap(MessageBoxButton);
    ASSERT_TRUE(AwaitWidget(Submit)) << Log();
    Step(30);
    // The back key's question stands over the age, which it dims.
    Ui().Press(Engine::Key::Escape);
    ASSERT_TRUE(AwaitWidget(Stay)) << "the question whether to leave; " << Log();
    Step(30);
    EXPECT_FALSE(CanSee(Submit)) << UiDriver::WhatIsHit(Submit);
    SaveScreenshot("boot_leave_question_over_the_age");
    Tap(Stay);
    ASSERT_TRUE(Await([&] { return !CanSee(Stay); })) << "the question stays";
    Tap("CoppaInput/Age/Older");
    Tap(Submit);
    Tap("LoginLegalMenu/Accept");
    // No sign-in was asked for: the boot goes on to the game's own screens.
    EXPECT_TRUE(Await([] { return !StateOf("base").IsNullOrEmpty(); })) << Log();
    EXPECT_FALSE(Shown("LoginAuthenticationMenu/Card/Email"));
}

TEST_F(FrontDoor, AnInvalidNameIsAdvisedAtTheFieldAndTheServersRefusalSaysWhy) {
    Start();
    FirstRun();
    Tap("DominionButton");
    Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
    ASSERT_TRUE(AwaitWidget(NameField)) << Log();
    const auto SaysInvalid = [] {
        const auto hint = Engine::SceneObject::Find("PlayerNameSelectMenu/Card/Invalid");
        return hint && hint->ActiveInHierarchy();
    };
    for (const char* invalid : {"ab", "Kestrel Two", "Kestrel!"}) {
        SCOPED_TRACE(invalid);
        TypeAndEnter(NameField, invalid);
        EXPECT_TRUE(Await(SaysInvalid)) << "the rules' advice at the field";
        m_server.ForgetReceived();
        Tap(Confirm);
        ASSERT_TRUE(AwaitWidget(BoxOk)) << Log();
        EXPECT_EQ(Text(BoxMessage), "That name does not fit the rules. Use 3 to 16 letters, digits or underscores.");
        EXPECT_EQ(Text(BoxTitle), "That didn't work");
        EXPECT_THAT(m_server.RequestPaths(), testing::Contains("/player/kivo")) << "the server decides";
        Tap(BoxOk);
        EXPECT_TRUE(IsIn("base", "Name Select")) << StateOf("base");
    }
    TypeAndEnter(NameField, "Kestrel");
    EXPECT_TRUE(Await([&] { return !SaysInvalid(); }));
    Tap(Confirm);
    ExpectInGameAs("Kestrel");
}

TEST_F(FrontDoor, WarmStart) {
    Start();
    FirstRun();
    CreateProfile("DominionButton", "Kestrel");
    ExpectInGameAs("Kestrel");
    m_server.ForgetReceived();

    Start();
    ExpectInGameAs("Kestrel");
    EXPECT_TRUE(Await([] {
        const auto level = Engine::SceneObject::Find("bld_dominion_headquarters_0/Badge/Level");
        const auto text = level ? level->GetComponent<Engine::WorldText>() : nullptr;
        return text && text->Text() == "1";
    })) << "the base stands with the player's headquarters in its slot, at its level";
    const auto paths = m_server.RequestPaths();
    EXPECT_THAT(paths, testing::Not(testing::Contains("/player/kivo"))) << "the player was found, not made again";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Once the server asks for an account, the device's own player is signed out and forgotten; a player signed in to
// one goes on without being asked again.
TEST_F(FrontDoor, AnAccountThatTheServerAsksForIsAskedOfASignedOutPlayerOnly) {
    Start();
    FirstRun();
    CreateProfile("DominionButton", "Kestrel");
    ExpectInGameAs("Kestrel");
    ASSERT_TRUE(PersistentData::Exists("brask_account_cache"));

    m_server.Invoke([this] { m_server.Game().ClientConfig["FeatureSwitches"]["ForceHublineAuthentication"] = true; });
    Start();
    ASSERT_TRUE(AwaitWidget("LoginAuthenticationMenu/Email")) << Log();
    EXPECT_FALSE(PersistentData::Exists("brask_account_cache")) << "the device's player is forgotten";
    TesselUtil::Instance().SetPlayerAge(30);
    TypeAndEnter("LoginAuthenticationMenu/Email", "ada@example.com");
    Tap("LoginAuthenticationMenu/Buttons/ContinueButton");
    TypeAndEnter("LoginKivoVerificationMenu/Code", AwaitCodeSentTo("ada@example.com"));
    Tap("LoginKivoVerificationMenu/Privacy");
    Tap("LoginKivoVerificationMenu/Buttons/SubmitButton");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    const String name = Services().GetProvider<ILocalPlayerService>()->PlayerName();

    m_server.ForgetReceived();
    Start();
    ExpectInGameAs(name);
    EXPECT_THAT(m_server.RequestPaths(), testing::Not(testing::Contains(testing::HasSubstr("/validate"))))
        << "no address asked for";
}

// Where the server has no age rule, no age is asked.
TEST_F(FrontDoor, WithoutTheAgeRuleTheTermsComeStraightAfterTheNotice) {
    m_server.Invoke([this] { m_server.Game().ClientConfig["FeatureSwitches"]["Coppa"] = false; });
    Start();
    Tap(MessageBoxButton);
    ASSERT_TRUE(AwaitWidget("LoginLegalMenu/Accept")) << Log();
    EXPECT_FALSE(Shown("CoppaInput/SubmitAge"));
    EXPECT_FALSE(TesselUtil::Instance().HasPlayerBirthdate());
}

TEST_F(FrontDoor, SignInByEmail) {
    for (const char* device : {"client", "second"}) {
        SCOPED_TRACE(device);
        UseDevice(device);
        Start();
        FirstRun();
        TesselUtil::Instance().SetPlayerAge(30);  // Old enough for an account of one's own.
        SignIn("ada@example.com");
        if (device == std::string("client")) CreateProfile("DominionButton", "Kestrel");
        ExpectInGameAs("Kestrel");  // On the second device, the commander that the address made on the first.
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(FrontDoor, SignInByEmailRefusesAWrongCode) {
    Start();
    FirstRun();
    TesselUtil::Instance().SetPlayerAge(30);
    Tap("PlayerFactionSelectMenu/Card/SignInButton");
    TypeAndEnter("LoginAuthenticationMenu/Card/Email", "ada@example.com");
    Tap("LoginAuthenticationMenu/Card/Buttons/ContinueButton");
    ASSERT_TRUE(AwaitWidget(CodeField)) << Log();
    Step(60);
    EXPECT_FALSE(UiDriver::Find<Engine::Button>(Submit)->Interactable()) << "the privacy policy comes first";
    EXPECT_TRUE(Shown("LoginKivoVerificationMenu/Card/CodeMissing")) << "it asks for the code until one is typed";
    TypeAndEnter(CodeField, "000000" + AwaitCodeSentTo("ada@example.com"));
    EXPECT_TRUE(Await([] { return !Shown("LoginKivoVerificationMenu/Card/CodeMissing"); }));
    Tap("LoginKivoVerificationMenu/Card/Privacy");
    Tap(Submit);
    ASSERT_TRUE(AwaitWidget(BoxOk)) << Log();
    EXPECT_EQ(Text(BoxMessage), "That code is wrong or has expired. Check it and try again, or ask for a new one.");
    Tap(BoxOk);
    TypeAndEnter(CodeField, AwaitCodeSentTo("ada@example.com"));
    Tap(Submit);
    EXPECT_TRUE(Await([] { return Services().GetProvider<IAuthService>()->IsLoggedIntoHubline(); }));
    EXPECT_TRUE(AwaitWidget("PlayerFactionSelectMenu/Card/Factions/Dominion/DominionButton")) << Log();
}

TEST_F(FrontDoor, SignInByEmailWhenTheServerAsksForAnAccount) {
    m_server.Invoke([this] { m_server.Game().ClientConfig["FeatureSwitches"]["ForceHublineAuthentication"] = true; });
    Start();
    FirstRun();
    ASSERT_TRUE(AwaitWidget("LoginAuthenticationMenu/Email")) << "the boot flow's own sign-in; " << Log();
    Step(60);
    EXPECT_FALSE(UiDriver::Find<Engine::Button>("LoginAuthenticationMenu/Buttons/SkipButton")->Interactable())
        << "no way round the account";
    TesselUtil::Instance().SetPlayerAge(30);
    TypeAndEnter("LoginAuthenticationMenu/Email", "ada@example.com");
    Tap("LoginAuthenticationMenu/Buttons/ContinueButton");
    TypeAndEnter("LoginKivoVerificationMenu/Code", AwaitCodeSentTo("ada@example.com"));
    Tap("LoginKivoVerificationMenu/Privacy");
    Tap("LoginKivoVerificationMenu/Buttons/SubmitButton");
    EXPECT_TRUE(AwaitWidget("PlayerFactionSelectMenu/Card/Factions/Dominion/DominionButton"))
        << "the boot flow went on once signed in; " << StateOf("base") << Log();
}

// The boot's questions come between the logo and the status line, clear of both, at 16:9 and at 21:9 alike, and
// no step that is over is still named under them.
TEST_F(FrontDoor, TheAgeAndTheTermsKeepClearOfTheLogo) {
    for (const auto& [device, size] :
         {std::pair{"client", std::pair{1280, 720}}, std::pair{"wide", std::pair{1680, 720}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        UseDevice(device);
        m_size = size;
        Start(Engine::DisplayMode::Offscreen);
        // Under a question the loading screen no longer says that the client is reaching the server.
        ASSERT_TRUE(AwaitWidget(MessageBoxButton)) << Log();
        Step(10);
        EXPECT_FALSE(Shown("LoginDownloadingMenu/Status")) << "under the welcome";
        SaveScreenshot(fmt::format("boot_welcome_{}x{}", size.first, size.second));
        Tap(MessageBoxButton);
        const auto clear = [&](const char* dialog) {
            Step(10);
            ASSERT_EQ(Engine::Screen::Size(), Vector2(size.first, size.second));
            // A gap of a line's spacing at least, so that the frame does not touch the underline either.
            constexpr float gap = 12;
            const auto box = ScreenBox(dialog);
            EXPECT_LE(box.YMax() + gap, ScreenBox("LoginDownloadingMenu/Logo/Underline").Y) << dialog << " on the logo";
            EXPECT_GE(box.Y - gap, ScreenBox("LoginDownloadingMenu/Status").YMax()) << dialog << " on the status";
            // The question is what the boot waits on now; the configuration it loaded before is long there.
            EXPECT_EQ(Text("LoginDownloadingMenu/Activity"), "") << dialog << " under an old step";
            EXPECT_FALSE(Shown("LoginDownloadingMenu/Status")) << dialog << " under a line that the client is busy";
            SaveScreenshot(fmt::format("boot_{}_{}x{}", dialog, size.first, size.second));
        };
        ASSERT_TRUE(AwaitWidget("CoppaInput/SubmitAge")) << Log();
        clear("CoppaInput");
        Tap("CoppaInput/Age/Older");
        Tap("CoppaInput/SubmitAge");
        ASSERT_TRUE(AwaitWidget("LoginLegalMenu/Accept")) << Log();
        clear("LoginLegalMenu");
        Tap("LoginLegalMenu/Accept");
        EXPECT_TRUE(Await([] { return Shown("LoginDownloadingMenu/Status"); })) << "and says so again once answered";
    }
}

// The loading screen's own account buttons: signing in sends the boot's next step through the e-mail sign-in, and
// signing out, while the boot waits on the terms, leaves the game to the device's account.
TEST_F(FrontDoor, TheLoadingScreenSignsInOnTheWayAndOutAgain) {
    constexpr const char* SignIn = "LoginDownloadingMenu/Account/SignInButton";
    constexpr const char* SignOut = "LoginDownloadingMenu/Account/SignOutButton";
    const auto signedIn = [] { return Services().GetProvider<IAuthService>()->IsLoggedIntoHubline(); };
    Start(Engine::DisplayMode::Offscreen);
    Tap(MessageBoxButton);
    ASSERT_TRUE(AwaitWidget("CoppaInput/SubmitAge")) << Log();
    ASSERT_TRUE(AwaitTappable(SignIn)) << Log();
    EXPECT_FALSE(Shown(SignOut)) << "no account to sign out of";
    Step(30);
    SaveScreenshot("boot_account_buttons");
    Tap(SignIn);
    EXPECT_EQ(Services().GetProvider<IUIActionRegistry>()->GetActionContext("BootflowLogin")->Context(),
              ActionContextValue::Invalid)
        << "taken once";
    Tap("CoppaInput/Age/Older");
    Tap("CoppaInput/SubmitAge");
    ASSERT_TRUE(AwaitWidget("LoginAuthenticationMenu/Email")) << "the next step went through the sign-in; " << Log();
    TesselUtil::Instance().SetPlayerAge(30);
    TypeAndEnter("LoginAuthenticationMenu/Email", "ada@example.com");
    Tap("LoginAuthenticationMenu/Buttons/ContinueButton");
    TypeAndEnter("LoginKivoVerificationMenu/Code", AwaitCodeSentTo("ada@example.com"));
    Tap("LoginKivoVerificationMenu/Privacy");
    Tap("LoginKivoVerificationMenu/Buttons/SubmitButton");
    ASSERT_TRUE(Await(signedIn)) << Log();
    ASSERT_TRUE(AwaitWidget("LoginLegalMenu/Accept")) << "then on where the boot was going; " << Log();

    ASSERT_TRUE(AwaitTappable(SignOut)) << "signed in, so signing out is on; " << Log();
    EXPECT_FALSE(UiDriver::Find<Engine::Button>(SignIn)->Interactable());
    Step(30);
    SaveScreenshot("boot_account_signed_in");
    Tap(SignOut);
    EXPECT_TRUE(Await([&] { return !signedIn(); })) << Log();
    Tap("LoginLegalMenu/Accept");
    CreateProfile("DominionButton", "Kestrel");
    ExpectInGameAs("Kestrel");
    EXPECT_FALSE(signedIn()) << "the device's account";
}

// A player without an e-mail account is reminded a day on to link one, for a reward; the reminder's close button, a
// button of the widget kit, puts it off for another day.
TEST_F(FrontDoor, ADayOnThePlayerIsRemindedToLinkAnAccountAndTheCloseButtonPutsItOff) {
    constexpr const char* Close = "KivoIDLinking(Clone)/Close/framelet_close_button(Clone)";
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    CreateProfile("DominionButton", "Kestrel");
    ExpectInGameAs("Kestrel");
    Step(30);
    EXPECT_FALSE(CanSee(Close)) << "not before the day is out";
    Pass(24 * 3600 + 1);
    // A day without a tap asks first whether the player is still there.
    ASSERT_TRUE(AwaitWidget(BoxOk)) << Log();
    Tap(BoxOk);
    ASSERT_TRUE(AwaitTappable(Close)) << Log();
    EXPECT_EQ(Text("KivoIDLinking(Clone)/Reward/Amount"), "100") << "the reward for linking";
    Step(30);
    SaveScreenshot("login_reminder");
    Tap(Close);
    EXPECT_TRUE(Await([&] { return !CanSee("KivoIDLinking(Clone)/Message"); })) << "dismissed";
    Pass(12 * 3600);
    Step(30);
    EXPECT_FALSE(CanSee("KivoIDLinking(Clone)/Message")) << "put off for a fresh day";
}

// The settings sign in to the e-mail account and out again, each time after the player's say.
// A guest's commander lives on this device alone, and the log-out says so before it leaves; staying, the game goes on.
TEST_F(FrontDoor, AGuestsLogOutWarnsThatTheCommanderIsKeptOnThisDeviceOnly) {
    for (const auto& [device, size] :
         {std::pair{"client", std::pair{1280, 720}}, std::pair{"wide", std::pair{1680, 720}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        UseDevice(device);
        m_size = size;
        Start(Engine::DisplayMode::Offscreen);
        FirstRun();
        CreateProfile("DominionButton", String(fmt::format("Guest{}", size.first)));
        ExpectInGameAs(String(fmt::format("Guest{}", size.first)));
        Tap("Hud/Menus/MoreButton");
        constexpr const char* Logout = "MoreMenu/Buttons Container/Buttons/Logout";
        ASSERT_TRUE(AwaitWidget(Logout)) << Log();
        Tap(Logout);
        ASSERT_TRUE(AwaitWidget(BoxOk)) << Log();
        EXPECT_THAT(Text(BoxMessage).Str(), testing::HasSubstr("kept on this device only"));
        Step(30);
        SaveScreenshot(fmt::format("guest_logout_{}x{}", size.first, size.second));
        Tap("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/SecondButton/btn_neutral");
        EXPECT_TRUE(Await([&] { return !Shown(BoxOk); }));
        EXPECT_TRUE(IsIn("base", "DefaultBase"));
        // Logged out, the account list's tools sign the device out whether or not an e-mail account was signed in
        // to, and say so.
        Tap(Logout);
        ASSERT_TRUE(AwaitWidget(BoxOk)) << Log();
        Tap(BoxOk);
        ASSERT_TRUE(AwaitWidget("LoginSelectTypeMenu/Card/AnonymousButton")) << Log();
        Tap("LoginSelectTypeMenu/Card/AnonymousButton");
        ASSERT_TRUE(AwaitWidget("LoginMenu/Card/Footer/DebugToggleButton")) << Log();
        Tap("LoginMenu/Card/Footer/DebugToggleButton");
        ASSERT_TRUE(AwaitWidget("LoginMenu/Card/Debug/DebugLogoutButton")) << Log();
        EXPECT_EQ(Text("LoginMenu/Card/Debug/DebugLogoutButton/Label"), "Sign out and forget the saved sign-in");
        Step(30);
        SaveScreenshot(fmt::format("login_tools_{}x{}", size.first, size.second));
    }
}

TEST_F(FrontDoor, TheMoreMenuSignsInToTheAccountAndOutAgain) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    TesselUtil::Instance().SetPlayerAge(30);
    CreateProfile("DominionButton", "Kestrel");
    ExpectInGameAs("Kestrel");
    const auto auth = Services().GetProvider<IAuthService>();
    constexpr const char* Account = "MoreMenu/Buttons Container/Accounts/Account";
    constexpr const char* Device = "MoreMenu/Buttons Container/Accounts/Device";
    const auto shows = [](const std::string& path) {
        const auto found = Engine::SceneObject::Find(path);
        return found && found->ActiveInHierarchy();
    };
    // The menu comes with every row shown; its binders then show one of each pair.
    const auto openMore = [&](const char* button) {
        Tap("Hud/Menus/MoreButton");
        ASSERT_TRUE(AwaitWidget(std::string(Account) + button)) << Log();
        ASSERT_TRUE(Await([&] {
            return shows(std::string(Account) + "/SignedIn") != shows(std::string(Account) + "/SignedOut") &&
                   shows(std::string(Device) + "/SignedIn") != shows(std::string(Device) + "/SignedOut");
        }));
    };

    openMore("/SignInButton");
    EXPECT_TRUE(shows(std::string(Account) + "/SignedOut"));
    EXPECT_FALSE(shows(std::string(Account) + "/SignOutButton"));
    SaveScreenshot("more_menu_accounts");
    ForgetCodes();
    Tap(std::string(Account) + "/SignInButton");
    TypeAndEnter("LoginAuthenticationMenu/Card/Email", "ada@example.com");
    Tap("LoginAuthenticationMenu/Card/Buttons/ContinueButton");
    TypeAndEnter(CodeField, AwaitCodeSentTo("ada@example.com"));
    Tap("LoginKivoVerificationMenu/Card/Privacy");
    Tap(Submit);
    ASSERT_TRUE(Await([&] { return auth->IsLoggedIntoHubline() && IsIn("global", "Closed"); }))
        << StateOf("global") << Log();

    openMore("/SignOutButton");
    EXPECT_TRUE(shows(std::string(Account) + "/SignedIn"));
    EXPECT_FALSE(shows(std::string(Account) + "/SignInButton"));
    // A desktop has no device platform account: its sign-in is refused without a word, and the row stays signed out.
    EXPECT_TRUE(shows(std::string(Device) + "/SignedOut"));
    Tap(std::string(Device) + "/SignInButton");
    Step(30);
    EXPECT_TRUE(shows(std::string(Device) + "/SignedOut"));
    EXPECT_FALSE(auth->PlatformLogin()->IsLoggedInAndAuthenticated());
    SaveScreenshot("more_menu_signed_in");

    Tap(std::string(Account) + "/SignOutButton");
    ASSERT_TRUE(AwaitWidget(BoxOk)) << Log();
    EXPECT_EQ(Text(BoxMessage), "Sign out of your e-mail account?");
    Tap(BoxOk);
    // Asked once: no second box stands after the answer, to take the next one's taps.
    EXPECT_TRUE(Await([&] { return !shows(BoxOk); })) << "the sign-out was asked twice";
    // The address held this device's own persona, which stays: the game goes on, signed out.
    EXPECT_TRUE(Await([&] { return !auth->IsLoggedIntoHubline() && shows(std::string(Account) + "/SignedOut"); }));
    EXPECT_TRUE(shows(std::string(Account) + "/SignInButton"));
    EXPECT_TRUE(IsIn("base", "DefaultBase"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// On the code screen of the sign-in from the game's menus the player sends the code to another address instead: the
// address is checked as it is typed, and the code screen that follows sends its code there.
TEST_F(FrontDoor, TheCodeGoesToAnotherAddressTypedOnTheCodeScreen) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    TesselUtil::Instance().SetPlayerAge(30);
    CreateProfile("DominionButton", "Kestrel");
    ExpectInGameAs("Kestrel");
    const auto auth = Services().GetProvider<IAuthService>();
    Tap("Hud/Menus/MoreButton");
    Tap("MoreMenu/Buttons Container/Accounts/Account/SignInButton");
    TypeAndEnter("LoginAuthenticationMenu/Card/Email", "ada@example.com");
    Tap("LoginAuthenticationMenu/Card/Buttons/ContinueButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Login Verification"); })) << StateOf("global") << Log();

    Tap("LoginEmailChangeLink/Link/ChangeButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Login Email"); })) << StateOf("global") << Log();
    constexpr const char* Continue = "LoginEmailInputMenu/Card/Buttons/ContinueButton";
    EXPECT_FALSE(CanSee(Continue)) << "nothing is confirmed yet";
    const auto refused = [] {
        const auto hint = Engine::SceneObject::Find("LoginEmailInputMenu/Card/Invalid");
        return hint && hint->ActiveInHierarchy();
    };
    TypeAndEnter("LoginEmailInputMenu/Card/Email", "not an address");
    EXPECT_TRUE(Await(refused));
    EXPECT_FALSE(CanSee(Continue));
    ForgetCodes();
    TypeAndEnter("LoginEmailInputMenu/Card/Email", "bea@example.com");
    ASSERT_TRUE(AwaitWidget(Continue)) << "the server allows the address" << Log();
    EXPECT_FALSE(refused());
    SaveScreenshot("sign_in_another_address");
    Tap(Continue);

    ASSERT_TRUE(Await([] { return IsIn("global", "Login Verification"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([] { return Text("LoginKivoVerificationMenu/Card/Address") == "bea@example.com"; }));
    TypeAndEnter(CodeField, AwaitCodeSentTo("bea@example.com"));
    Tap("LoginKivoVerificationMenu/Card/Privacy");
    Tap(Submit);
    EXPECT_TRUE(Await([&] { return auth->IsLoggedIntoHubline() && IsIn("global", "Closed"); }))
        << StateOf("global") << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The server's configuration speaks at the door: a side it closes is not offered, and its word to all players stands on
// the splash screen with the address that tells more.
TEST_F(FrontDoor, TheServersWordAndAClosedSideShowAtTheDoor) {
    m_server.Invoke([&] {
        auto& config = m_server.Game().ClientConfig;
        config["MessageLogin"] = "The galaxy restarts at noon.";
        config["UrlLoginMoreInfo"] = "https://example.com/news";
        config["DisableDominion"] = true;
    });
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    constexpr const char* Factions = "PlayerFactionSelectMenu/Card/Factions";
    ASSERT_TRUE(AwaitWidget(std::string(Factions) + "/Insurgency/CommonwealthButton")) << Log();
    EXPECT_TRUE(Await([&] { return !Shown(std::string(Factions) + "/Dominion/DominionButton"); }));
    EXPECT_TRUE(Shown(std::string(Factions) + "/Dominion/DominionClosed"));
    EXPECT_FALSE(Shown(std::string(Factions) + "/Insurgency/CommonwealthClosed"));
    CreateProfile("CommonwealthButton", "Corvid");
    ExpectInGameAs("Corvid");

    Services().GetProvider<INavigationService>()->HandleNavigationRequest("quit_game");
    ASSERT_TRUE(AwaitWidget("LoginSelectTypeMenu/Card/AnonymousButton")) << Log();
    EXPECT_TRUE(Await([&] { return Text("LoginSelectTypeMenu/Card/LoginMessage") == "The galaxy restarts at noon."; }))
        << Text("LoginSelectTypeMenu/Card/LoginMessage");
    EXPECT_EQ(Text("LoginSelectTypeMenu/Card/LoginMessageLink"), "https://example.com/news");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The sign-in from the game's menus lets the player go on without an account.
TEST_F(FrontDoor, TheGamesSignInGoesOnWithoutAnAccount) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    CreateProfile("DominionButton", "Kestrel");
    ExpectInGameAs("Kestrel");
    Tap("Hud/Menus/MoreButton");
    Tap("MoreMenu/Buttons Container/Accounts/Account/SignInButton");
    ASSERT_TRUE(AwaitWidget("LoginAuthenticationMenu/Card/Buttons/AnonymousButton")) << Log();
    Tap("LoginAuthenticationMenu/Card/Buttons/AnonymousButton");
    EXPECT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    EXPECT_FALSE(Services().GetProvider<IAuthService>()->IsLoggedIntoHubline());
    EXPECT_TRUE(IsIn("base", "DefaultBase"));
}

// Drawn with the real renderer, so that the splash screen and the account picker are seen to draw.
TEST_F(FrontDoor, LogoutAndBack) {
    Start(Engine::DisplayMode::Offscreen);
    FirstRun();
    CreateProfile("CommonwealthButton", "Corvid");
    ExpectInGameAs("Corvid");
    IServiceContext& services = Services();
    const auto providers = services.GetProvider<IUIDataProvidingService>();
    const auto census = [&] {
        Step(30);
        return std::pair(services.EntityManager()->Processors().size(), providers->AllProviders().size());
    };
    const auto first = census();
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        // Where the account menus' logout leads.
        services.GetProvider<INavigationService>()->HandleNavigationRequest("quit_game");
        ASSERT_TRUE(AwaitWidget("LoginSelectTypeMenu/Card/AnonymousButton")) << Log();
        Step(60);
        if (session == 0) SaveScreenshot("splash_screen");
        Tap("LoginSelectTypeMenu/Card/AnonymousButton");
        ASSERT_TRUE(AwaitWidget("LoginMenu/Card/NewButton")) << Log();
        Step(60);
        if (session == 0) SaveScreenshot("account_picker");
        std::vector<Ref<Engine::SceneObject>> rows;
        std::ranges::copy_if(UiDriver::Find("LoginMenu/Card/Accounts")->Children(), std::back_inserter(rows),
                             [](const auto& row) { return row->ActiveSelf(); });
        ASSERT_EQ(rows.size(), 1u) << "one account on this device";
        const String row = "LoginMenu/Card/Accounts/" + rows[0]->Name();
        EXPECT_EQ(Text(row + "/Name"), "Corvid");
        if (session == 0) {
            // The account as the device keeps it, without its key or tokens.
            Tap(row + "/DetailsButton");
            ASSERT_TRUE(AwaitWidget(PopupButton)) << Log();
            const std::string details = Text("GenericMessageBox(Clone)/Message").Str();
            EXPECT_THAT(details, testing::HasSubstr("\"Username\": \"Corvid\""));
            EXPECT_THAT(details, testing::HasSubstr("\"Faction\": \"Insurgency\""));
            EXPECT_THAT(details, testing::Not(testing::HasSubstr("Token")));
            Tap(PopupButton);
            EXPECT_TRUE(Await([] { return !Shown(PopupButton); }));
        }
        Tap(row + "/PlayButton");
        ExpectInGameAs("Corvid");
        EXPECT_EQ(census(), first);
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
