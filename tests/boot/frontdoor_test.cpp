/*
 * Plays the front door of the game as a person would: it starts the application against a
 * development server in the same process, taps and types through the screens, and checks the
 * state, player and messages that result. The server and its backends last for a whole test, while
 * Start replaces the application and selects a data folder, which is how one test plays on several
 * devices. Time is stepped, so game time moves only as Step runs frames, and each wait is a loop
 * of such frames. Codes for signing in come from the server's thread through a map guarded by a
 * mutex.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "app/application.h"
#include "app/application_state.h"
#include "app/navigation/i_navigation_service.h"
#include "app/stately/stately_state.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/global.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "engine/assets/resources.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/toggle.h"
#include "engine/scene/scene_object.h"
#include "engine/canvas/button.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "ui/binding/ui_data_provider.h"
#include "services/account/auth/brask_account.h"
#include "services/account/i_auth_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/game/player/i_local_player_service.h"
#include "support/log_capture.h"
#include "support/pump.h"
#include "support/temp_folder.h"
#include "support/ui_driver.h"

namespace Brask {
namespace {

/// The whole application against the development server, driven through the front-door screens by taps.
class FrontDoorTest : public testing::Test {
protected:
    // Both backends add their routes before the server starts to answer. The clock is stepped from
    // the present moment on, so that frames decide how fast time passes.
    FrontDoorTest() {
        m_game.emplace(m_folder / "game", Engine::Resources::Folder() / "../server", m_platform);
        m_game->Mount(m_server.Routes());
        m_platform.Mount(m_server.Routes());
        m_server.Start();
        Clock::UseStepped(Clock::UtcNow());
    }
    ~FrontDoorTest() override {
        // The application goes first, while the server it talks to and the stepped clock are still
        // there. The system clock comes back last, for the tests that follow.
        m_application.reset();
        m_server.Stop();
        Clock::UseSystem();
    }

    /// On a device of its own: each has its own data folder, and so its own identity and account cache.
    void Start(const char* device = "first") {
        // The order matters: the old application must be gone before the globals under it are torn
        // down, and the data folder must be set before the new application reads it. Calling this
        // again with an earlier name continues with that device's saved data.
        m_application.reset();
        TearDownGlobals();
        SetDataFolder(m_folder / device);
        m_application.emplace(
            ApplicationOptions{{.Display = Engine::DisplayMode::None}, m_server.Url(""), DataFolder(), {}});
    }
    void Step() {
        // One frame is a hundredth of a second of game time, however long it really takes.
        Clock::Step(0.01);
        m_application->Runtime().RunFrame();
    }
    bool Await(const std::function<bool()>& condition) {
        // The comma runs a frame first and then gives the condition's value, so at least one frame
        // passes even if the condition already holds.
        return PumpUntil([&] { return Step(), condition(); }, std::chrono::seconds(8));
    }
    // The driver is given Step as its way to let frames pass, so its input goes through the same
    // clock and runtime as the waiting does.
    UiDriver Driver() {
        return UiDriver([this] { Step(); });
    }
    void WaitFor(const char* path) {
        // A failure names the current state and the logged errors, as the path alone would not
        // tell where the application got stuck. The ASSERT ends only this function; the caller
        // goes on.
        ASSERT_TRUE(Await([&] { return UiDriver::CanReach(path); })) << path << " in " << State() << ": "
                                                                      << Join("\n", m_log.Errors());
        // 60 frames of 0.01 seconds make 0.6 seconds of game time.
        for (int frame = 0; frame < 60; ++frame) Step();  // Buttons wait for their panel to come to rest.
    }
    void Tap(const char* path) {
        WaitFor(path);
        Driver().Tap(path);
    }
    void TypeName(const String& name) {
        WaitFor(NameField);
        Driver().Type(NameField, name);
        Driver().Press(Engine::Key::Return);
    }
    // Goes through the screens that a device with an empty data folder shows. A device that has
    // been through them before does not get them again, so calling this there would wait in vain.
    void FirstRun() {
        Tap("GenericMessageBox/Options/Option0");
        Tap("CoppaInput/Age/Older");
        Tap("CoppaInput/SubmitAge");
        Tap("LoginLegalMenu/Accept");
    }
    // Each link may still be missing while the application starts, and this is also called for
    // failure messages, so a gap gives "(none)" and not a crash.
    String State() const {
        const auto& services = ApplicationState::ServiceInstance();
        const auto navigation = services ? services->TryGetServiceProvider<INavigationService>() : nullptr;
        const auto state = navigation ? navigation->GetCurrentState("base") : nullptr;
        return state ? state->Path() : String("(none)");
    }
    // Waits for the state and then for the name, because the player's data may arrive after the
    // base is shown. The ASSERT returns before the services are used if the base was never
    // reached.
    void ExpectInGameAs(const String& name) {
        ASSERT_TRUE(Await([&] { return State().EndsWith("/DefaultBase"); })) << State() << Join("\n", m_log.Errors());
        IServiceContext& services = *ApplicationState::ServiceInstance();
        EXPECT_TRUE(Await([&] { return services.GetProvider<ILocalPlayerService>()->PlayerName() == name; }))
            << services.GetProvider<ILocalPlayerService>()->PlayerName();
    }
    // Starts at the choice of faction, takes the avatar that is offered and replaces the suggested
    // name.
    void CreateProfile(const char* factionButton, const String& name) {
        Tap(factionButton);
        Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
        TypeName(name);
        Tap("PlayerNameSelectMenu/Card/Steps/NextButtonContainer");
    }
    // The lock is taken anew for each look, so the server's thread can store the code between
    // frames. The code is copied while the lock is held. After a timeout the result is an empty
    // string and the test is already marked as failed.
    String CodeFor(const std::string& email) {
        std::string code;
        EXPECT_TRUE(Await([&] {
            std::scoped_lock lock(m_mutex);
            return m_codes.contains(email) && !(code = m_codes.at(email)).empty();
        }));
        return code;
    }
    void Type(const char* path, const String& text) {
        WaitFor(path);
        Driver().Type(path, text);
        Driver().Press(Engine::Key::Return);
    }
    void SignIn(const std::string& email) {
        {
            // The inner block gives the mutex back before the screens are used. The server needs
            // it to store the new code and CodeFor takes it again on this thread, so holding it
            // longer would block both.
            std::scoped_lock lock(m_mutex);
            m_codes.erase(email);  // Only the newest code works.
        }
        Tap("PlayerFactionSelectMenu/Card/SignInButton");
        Type("LoginAuthenticationMenu/Card/Email", String(email));
        Tap("LoginAuthenticationMenu/Card/Buttons/ContinueButton");
        Type("LoginKivoVerificationMenu/Card/Code", CodeFor(email));
        Tap("LoginKivoVerificationMenu/Card/Privacy");
        Tap(Submit);
    }
    // The component is used without a check, so the screen that holds it has to be awaited first.
    static String Text(const char* path) { return UiDriver::Find<Engine::CanvasText>(path)->Text(); }

    // The game's message box, as the screens show it.
    static constexpr const char* BoxMessage = "GenericMessageBox_Styled(Clone)/Message";
    static constexpr const char* BoxOk = "GenericMessageBox_Styled(Clone)/Options/Option0";
    static constexpr const char* Submit = "LoginKivoVerificationMenu/Card/Buttons/SubmitButton";
    static constexpr const char* NameField = "PlayerNameSelectMenu/Card/Name/InputField";

    LogCapture m_log;
    TempFolder m_folder;
    /// The codes that the server sent, by address; written on the server's thread.
    std::mutex m_mutex;
    std::map<std::string, std::string> m_codes;
    // Declared after the mutex and the map, which its callback uses from the server's thread, so
    // both exist before it and outlive it.
    DevServer::PlatformBackend m_platform{m_folder / "platform", [this](const String& email, const String& code) {
                                              std::scoped_lock lock(m_mutex);
                                              m_codes[email.Str()] = code.Str();
                                          }};
    // Optional because it is built in the constructor's body, from the folder and the platform
    // backend.
    std::optional<DevServer::GameBackend> m_game;
    DevServer::HttpServer m_server;
    std::optional<Application> m_application;
};

TEST_F(FrontDoorTest, ANewPlayerOfEitherFactionReachesTheGameAndTheNextStartNeedsNoTap) {
    // The button and the faction are listed separately because they differ: the Commonwealth
    // button gives a player whose faction is "Insurgency".
    const struct {
        const char* Device;
        const char* Button;
        const char* Faction;
        const char* Name;
    } cases[] = {{"first", "DominionButton", "Dominion", "Kestrel"},
                 {"second", "CommonwealthButton", "Insurgency", "Corvid"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Faction);
        Start(each.Device);
        FirstRun();
        Tap(each.Button);
        // These steps are written out, without CreateProfile, so that the suggested name can be
        // seen before the typed one replaces it.
        Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
        WaitFor(NameField);
        EXPECT_TRUE(Await([] { return !UiDriver::Find<Engine::InputField>(NameField)->Text().IsNullOrEmpty(); }))
            << "a name suggested by the server";
        TypeName(each.Name);
        Tap("PlayerNameSelectMenu/Card/Steps/NextButtonContainer");
        ExpectInGameAs(each.Name);
        EXPECT_EQ(ApplicationState::ServiceInstance()->GetProvider<ILocalPlayerService>()->PlayerFaction(), each.Faction);
    }

    // The folder of the first device already holds its account, so the game is reached without a
    // tap, even though another device has played since.
    Start("first");
    ExpectInGameAs("Kestrel");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(FrontDoorTest, ATakenNameIsRefusedAndTheNextNameUsesTheSameAccount) {
    Start("first");
    FirstRun();
    CreateProfile("DominionButton", "Kestrel");
    ExpectInGameAs("Kestrel");

    Start("second");
    FirstRun();
    // Differs from the taken name only in its capital letter, so names are compared without regard
    // to case.
    CreateProfile("CommonwealthButton", "kestrel");
    WaitFor(BoxOk);
    EXPECT_EQ(Text(BoxMessage), "That name is already taken. Please choose another.");
    Tap(BoxOk);
    // After the box is closed the name screen is still open, so only the name is entered again;
    // faction and avatar are kept.
    TypeName("Corvid");
    Tap("PlayerNameSelectMenu/Card/Steps/NextButtonContainer");
    ExpectInGameAs("Corvid");
    // One account shows that the refused name did not leave an extra one behind.
    EXPECT_EQ(ApplicationState::ServiceInstance()->GetProvider<IAuthService>()->Accounts().size(), 1u);
}

TEST_F(FrontDoorTest, AnEmailCodeBringsTheCommanderToAnotherDevice) {
    for (const char* device : {"first", "second"}) {
        SCOPED_TRACE(device);
        Start(device);
        FirstRun();
        TesselUtil::Instance().SetPlayerAge(30);  // Old enough for an account of one's own.
        SignIn("ada@example.com");
        // Only the first device makes a profile. On the second, signing in must lead straight to
        // the same commander. Making a std::string of one side compares the text and not the
        // pointers.
        if (device == std::string("first")) CreateProfile("DominionButton", "Kestrel");
        ExpectInGameAs("Kestrel");
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(FrontDoorTest, AWrongCodeIsRefusedAndTheRightOneStillWorks) {
    Start();
    FirstRun();
    TesselUtil::Instance().SetPlayerAge(30);
    Tap("PlayerFactionSelectMenu/Card/SignInButton");
    Type("LoginAuthenticationMenu/Card/Email", "ada@example.com");
    Tap("LoginAuthenticationMenu/Card/Buttons/ContinueButton");
    WaitFor(Submit);
    // The button can already be reached but not pressed; it takes the tap on the privacy policy
    // further down.
    EXPECT_FALSE(UiDriver::Find<Engine::Button>(Submit)->Interactable()) << "the privacy policy comes first";
    // The right code with six digits in front is longer than the right code, so it is wrong
    // whatever code the server chose.
    Type("LoginKivoVerificationMenu/Card/Code", "000000" + CodeFor("ada@example.com"));
    Tap("LoginKivoVerificationMenu/Card/Privacy");
    Tap(Submit);
    WaitFor(BoxOk);
    EXPECT_EQ(Text(BoxMessage), "That code is wrong or has expired. Check it and try again, or ask for a new one.");
    Tap(BoxOk);
    // No new code was requested, so this is the same one as before: a wrong try must not use it
    // up. The privacy policy is not tapped again, since the earlier choice still stands.
    Type("LoginKivoVerificationMenu/Card/Code", CodeFor("ada@example.com"));
    Tap(Submit);
    ASSERT_TRUE(Await([] { return ApplicationState::ServiceInstance()->GetProvider<IAuthService>()->IsLoggedIntoHubline(); }));
    // The account is signed in but has no profile yet, so the choice of faction comes next.
    WaitFor("DominionButton");
}

TEST_F(FrontDoorTest, LeavingTheGameAndComingBackDoublesAndLeaksNothing) {
    Start();
    FirstRun();
    CreateProfile("CommonwealthButton", "Corvid");
    ExpectInGameAs("Corvid");
    // The same services are used throughout: leaving the game does not replace them, which is why
    // counts taken before and after can be compared.
    IServiceContext& services = *ApplicationState::ServiceInstance();
    const auto providers = services.GetProvider<IUIDataProvidingService>();
    std::vector<size_t> counts;
    for (int session = 0; session < 2; ++session) {
        for (int frame = 0; frame < 30; ++frame) Step();
        // Packs two counts into one number: 40 processors and 300 providers give 40300. The two
        // stay apart as long as there are fewer than 1000 providers.
        counts.push_back(services.EntityManager()->Processors().size() * 1000 + providers->AllProviders().size());
        // What the account menus' logout leads to.
        services.GetProvider<INavigationService>()->HandleNavigationRequest("quit_game");
        Tap("LoginSelectTypeMenu/Card/AnonymousButton");
        WaitFor("LoginMenu/Card/NewButton");
        std::vector<Ref<Engine::SceneObject>> rows;
        // The list may also hold rows that are switched off, so only the active ones are counted
        // as accounts.
        std::ranges::copy_if(UiDriver::Find("LoginMenu/Card/Accounts")->Children(), std::back_inserter(rows),
                             [](const auto& row) { return row->ActiveSelf(); });
        ASSERT_EQ(rows.size(), 1u) << "one account on this device";
        // The row's name is read from the screen, not assumed. The joined path is a temporary that
        // lives until the end of the statement, long enough for the call.
        EXPECT_EQ(Text(("LoginMenu/Card/Accounts/" + rows[0]->Name() + "/Name").CStr()), "Corvid");
        Tap(("LoginMenu/Card/Accounts/" + rows[0]->Name() + "/PlayButton").CStr());
        ExpectInGameAs("Corvid");
    }
    // The same pause of 30 frames as before the earlier counts, so all three are taken in a
    // settled game.
    for (int frame = 0; frame < 30; ++frame) Step();
    counts.push_back(services.EntityManager()->Processors().size() * 1000 + providers->AllProviders().size());
    // The first count is taken before the game was ever left, the others after one and two
    // returns. Anything left over or registered twice would make a later number differ.
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(counts[2], counts[0]);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
