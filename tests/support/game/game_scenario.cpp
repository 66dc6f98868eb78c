#include "support/game/game_scenario.h"

#include <thread>

#include "app/application_state.h"
#include "boot/content/packages/i_data_packages_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_login_service.h"
#include "core/clock.h"
#include "core/global.h"
#include "engine/assets/resources.h"
#include "engine/net/http.h"
#include "foundation/service_context.h"
#include "services/account/auth/auth_service.h"
#include "services/account/auth/brask_account.h"
#include "states/navigation/i_navigation_service.h"
#include "states/stately/stately_state.h"

namespace Brask {

GameScenario::GameScenario()
    : m_server({m_folder / "server", Engine::Resources::Folder() / "../server",
                [codes = m_codes](const String& email, const String& code) {
                    std::scoped_lock lock(codes->Mutex);
                    codes->ByEmail[email.Str()] = code.Str();
                }}) {
    m_server.Start();
    Clock::UseStepped(Clock::UtcNow());
}

GameScenario::~GameScenario() {
    Close();
    m_server.Stop();
    Clock::UseSystem();
}

void GameScenario::Start(Engine::DisplayMode display) {
    Close();
    TearDownGlobals();
    m_log.Reattach();
    ApplicationOptions options;
    options.Runtime.Display = display;
    options.Server = m_server.Url("");
    options.DataDir = m_folder / m_device;
    // New players start as players who have finished the first session, unless the scenario plays it.
    if (!m_playsFirstSession) options.LaunchParameters.Set(AuthService::SKIP_FIRST_SESSION, "true");
    Configure(options);
    m_application.emplace(options);
}

void GameScenario::Close() {
    m_application.reset();
}

void GameScenario::Step() {
    Clock::Step(0.01);
    m_application->Runtime().RunFrame();
}

void GameScenario::Step(int frames) {
    for (int frame = 0; frame < frames; ++frame) Step();
}

void GameScenario::Pass(double seconds) {
    Clock::Step(seconds);
    Step();
}

bool GameScenario::Await(const std::function<bool()>& condition) {
    constexpr int MinimumFrames = 800;
    using namespace std::chrono;
    const auto start = steady_clock::now();
    for (int frame = 1;; ++frame) {
        Step();  // a frame, which also delivers the network's callbacks
        const bool holds = condition();
        const auto now = steady_clock::now();
        m_lastWait = {frame, duration<double>(now - start).count()};
        if (holds) return true;
        if (frame >= MinimumFrames && now - start > seconds(8)) return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
}

bool GameScenario::PassUntil(const std::function<bool()>& condition, int seconds) {
    const auto settled = [&] { return condition() || Engine::HttpClient::Instance().PendingCount() == 0; };
    for (int second = 0; second < seconds; ++second) {
        if (!Await(settled)) return false;
        if (condition()) return true;
        Pass(1);
    }
    return Await(settled) && condition();
}

bool GameScenario::AwaitWidget(std::string_view path) {
    static constexpr std::string_view Guidance[] = {"TutorialPanel/Card/AdvanceTutorialButton",
                                                    "DialogueMenu/Box/Buttons/NextButton"};
    const bool reads = m_readsGuidance && !m_playsFirstSession &&
                       std::ranges::none_of(Guidance, [&](std::string_view guide) { return path.starts_with(guide); });
    return Await([&] {
        if (CanSee(path)) return true;
        if (reads) {
            for (const std::string_view guide : Guidance) {
                if (CanSee(guide)) Step(60), Ui().Tap(guide);
            }
        }
        return false;
    });
}

void GameScenario::Tap(std::string_view path) {
    ASSERT_TRUE(AwaitWidget(path)) << path << " never showed: " << UiDriver::WhatIsHit(path) << "; " << Log();
    Step(60);  // Buttons wait for their panel to come to rest.
    Ui().Tap(path);
}

void GameScenario::Type(std::string_view path, String text) {
    ASSERT_TRUE(AwaitWidget(path)) << path << " never showed: " << UiDriver::WhatIsHit(path) << "; " << Log();
    Step(60);
    Ui().Type(path, std::move(text));
}

IServiceContext& GameScenario::Services() {
    const auto& services = IServiceContext::Instance();
    if (!services) throw InvalidOperationError("The application has no services");
    return *services;
}

String GameScenario::StateOf(std::string_view graph) {
    const auto& services = IServiceContext::Instance();
    const auto navigation = services ? services->TryGetServiceProvider<INavigationService>() : nullptr;
    const auto state = navigation ? navigation->GetCurrentState(graph) : nullptr;
    return state ? state->Name() : String("");
}

bool GameScenario::HasDefinitions() {
    const auto& services = IServiceContext::Instance();
    const auto packages = services ? services->TryGetServiceProvider<IDataPackagesService>() : nullptr;
    return packages && !packages->Packages().empty() && !packages->HasPendingLoad();
}

void GameScenario::AnswerFirstRunQuestions() {
    Tap("CoppaInput/Age/Older");
    Tap("CoppaInput/SubmitAge");
    Tap("LoginLegalMenu/Accept");
}

void GameScenario::CreatePlayerInCode(const String& name, const String& faction) {
    ASSERT_TRUE(Await(HasDefinitions)) << Log();
    const auto login = Services().GetProvider<ILoginService>();
    const auto account = Services().GetProvider<IAuthService>()->CreateBraskAccountLocally(name, faction);
    login->CreateGameSession(account, nullptr);
    ASSERT_TRUE(Await([&] { return login->IsLoggedIntoGame(); })) << Log();
}

String GameScenario::AwaitCodeSentTo(const std::string& email) {
    std::string code;
    const bool hasCode = Await([&] {
        std::scoped_lock lock(m_codes->Mutex);
        const auto found = m_codes->ByEmail.find(email);
        if (found != m_codes->ByEmail.end()) code = found->second;
        return !code.empty();
    });
    return hasCode ? String(code) : String("");
}

void GameScenario::ForgetCodes() {
    std::scoped_lock lock(m_codes->Mutex);
    m_codes->ByEmail.clear();
}

std::string GameScenario::Log() const {
    return fmt::format("in \"{}\", the last wait ran {} frames in {:.1f} s; errors:\n{}", StateOf("base").Str(),
                       m_lastWait.Frames, m_lastWait.Seconds, Join("\n", m_log.Errors()).Str());
}

void GameScenario::EnterGameAs(const String& name, const String& faction) {
    Start(Engine::DisplayMode::Offscreen);
    Tap(MessageBoxButton);
    AnswerFirstRunQuestions();
    CreatePlayerInCode(name, faction);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
}

Path GameScenario::SaveScreenshot(const String& name) {
    const char* keep = std::getenv("BRASK_TEST_SCREENSHOTS");
    const Path file = (keep ? Path(keep) : m_folder.Root()) / (name.Str() + ".png");
    m_application->Runtime().SaveScreenshot(file);
    return file;
}

}  // namespace Brask
