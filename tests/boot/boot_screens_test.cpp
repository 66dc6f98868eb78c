#include <gtest/gtest.h>

#include "app/application.h"
#include "core/clock.h"
#include "core/global.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "engine/assets/resources.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/world_text.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/render/i_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "services/account/auth/auth_service.h"
#include "services/account/watermark_controller.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "support/ui_driver.h"

namespace Brask {
namespace {

/// The first start of the real application, drawn, at the shapes of screen that phones have.
class BootScreens : public testing::TestWithParam<std::pair<int, int>> {
protected:
    BootScreens() {
        m_game.emplace(m_folder / "game", Engine::Resources::Folder() / "../server", m_platform);
        m_game->Mount(m_server.Routes());
        m_platform.Mount(m_server.Routes());
        m_server.Routes().AddFilter([this](const DevServer::Request& request, DevServer::Response& response) {
            if (request.Path().starts_with("/config/client") && m_configStatus != 200) response.Status = m_configStatus;
        });
        m_server.Start();
        Clock::UseStepped(Clock::UtcNow());
        TearDownGlobals();
        const auto [width, height] = GetParam();
        m_application.emplace(ApplicationOptions{
            {.Display = Engine::DisplayMode::Offscreen, .Width = width, .Height = height, .DrawsOnlyWhenAsked = true},
            m_server.Url(""),
            m_folder / "data",
            // The first session's own screens are the first-session scenarios' to show.
            {{AuthService::SKIP_FIRST_SESSION, "true"}}});
    }
    ~BootScreens() override {
        m_application.reset();
        m_server.Stop();
        Clock::UseSystem();
    }

    void Step() {
        Clock::Step(0.02);
        m_application->Runtime().RunFrame();
    }
    /// Runs frames until the condition holds: at least 800 of them, however slowly a busy machine runs them, and then
    /// 8 seconds. Between frames the server and the network have their turn.
    [[nodiscard]] bool Await(const std::function<bool()>& condition) {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        for (int frame = 1;; ++frame) {
            Step();
            if (condition()) return true;
            if (frame >= 800 && steady_clock::now() - start > seconds(8)) return false;
            Engine::MainThreadQueue::Instance()->WaitForPost(milliseconds(1));
        }
    }
    /// Waits until the widget has been reachable for 60 frames on end, so that its panel has come to rest (a box that
    /// a tap sends away is still hit while it leaves), and checks that the panel lies wholly on the screen.
    void Show(const char* path, const char* panel, const char* picture) {
        int reachable = 0;
        ASSERT_TRUE(Await([&] {
            reachable = UiDriver::CanReach(path) ? reachable + 1 : 0;
            return reachable >= 60;
        })) << path
            << ": " << Join("\n", m_log.Errors());
        const auto [width, height] = GetParam();
        for (const Vector2& corner : {UiDriver::PointOn(panel, {0, 0}), UiDriver::PointOn(panel, {1, 1})}) {
            EXPECT_TRUE(corner.x >= 0 && corner.y >= 0 && corner.x <= width && corner.y <= height)
                << panel << " reaches " << corner.x << ", " << corner.y;
        }
        Capture(picture);
    }
    /// The space behind every screen of the front door is dark; the base is the planet's lit ground.
    void Capture(const char* picture, bool isOnSpace = true) {
        const auto [width, height] = GetParam();
        m_application->Runtime().DrawNextFrame();
        Step();
        const auto capture = m_application->Runtime().Renderer().Capture();
        const auto corner = capture->GetPixel(2, 2);
        if (isOnSpace) EXPECT_LT(corner.R + corner.G + corner.B, 120) << picture;
        if (const char* folder = std::getenv("BRASK_SCREENSHOTS")) {
            WriteFile(Path(folder) / fmt::format("{}_{}x{}.png", picture, width, height), capture->EncodePng());
        }
    }
    void Tap(const char* path) {
        UiDriver([this] { Step(); }).Tap(path);
    }

    LogCapture m_log;
    TempFolder m_folder;
    DevServer::PlatformBackend m_platform{m_folder / "platform", [](const String&, const String&) {}};
    std::optional<DevServer::GameBackend> m_game;
    DevServer::HttpServer m_server;
    std::optional<Application> m_application;
    std::atomic<int> m_configStatus = 200;
};

TEST_P(BootScreens, EveryScreenOfAFirstStartFitsAndSitsOnDarkSpace) {
    Show("GenericMessageBox/Options/Option0", "GenericMessageBox", "notice");
    Tap("GenericMessageBox/Options/Option0");
    Show("CoppaInput/SubmitAge", "CoppaInput", "age");
    const Vector2 submit = UiDriver::PointOn("CoppaInput/SubmitAge", {0.5f, 0.5f});
    Tap("CoppaInput/Age/Older");
    Tap("CoppaInput/Age/Older");
    Show("CoppaInput/SubmitAge", "CoppaInput", "age_changed");
    EXPECT_EQ(UiDriver::PointOn("CoppaInput/SubmitAge", {0.5f, 0.5f}), submit)
        << "the age's Continue stays under the finger as the hint goes";
    Tap("CoppaInput/SubmitAge");
    Show("LoginLegalMenu/Accept", "LoginLegalMenu", "terms");
    Tap("LoginLegalMenu/Accept");

    Show("DominionButton", "PlayerFactionSelectMenu", "faction");
    Tap("DominionButton");
    Show("PlayerAvatarSelectMenu/Card/Steps/NextButton", "PlayerAvatarSelectMenu", "avatar");
    Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
    const char* name = "PlayerNameSelectMenu/Card/Name/InputField";
    Show(name, "PlayerNameSelectMenu", "name");
    UiDriver([this] { Step(); }).Type(name, "Kestrel");
    UiDriver([this] { Step(); }).Press(Engine::Key::Return);
    Tap("PlayerNameSelectMenu/Card/Steps/NextButtonContainer");

    // The base stands, with the player's headquarters in its slot at its level.
    ASSERT_TRUE(Await([&] {
        const auto level = Engine::SceneObject::Find("bld_dominion_headquarters_0/Badge/Level");
        const auto text = level ? level->GetComponent<Engine::WorldText>() : nullptr;
        return text && text->Text() == "1";
    })) << Join("\n", m_log.Errors());
    for (int frame = 0; frame < 60; ++frame) Step();
    Capture("base", false);

    // The watermark names the player, and wherever it moves it stays inside one of its areas.
    const auto watermark = Engine::Scenes::FindComponent<WatermarkController>();
    ASSERT_TRUE(watermark && watermark->IsInitialized());
    EXPECT_EQ(watermark->IdentifierLabel->Text(), "KESTREL");
    const auto inside = [](const auto& inner, const auto& outer) {
        return inner[0].x >= outer[0].x - 0.5f && inner[0].y >= outer[0].y - 0.5f && inner[2].x <= outer[2].x + 0.5f &&
               inner[2].y <= outer[2].y + 0.5f;
    };
    for (int move = 0; move < 40; ++move) {
        watermark->UpdateInternal();
        Step();
        const auto box = watermark->Watermark->WorldCorners();
        EXPECT_TRUE(std::ranges::any_of(watermark->SpawnBoundaries,
                                        [&](const auto& area) { return inside(box, area->WorldCorners()); }))
            << box[0].x << ", " << box[0].y;
    }
    Capture("base", false);
}

TEST_P(BootScreens, TheErrorAndMaintenanceScreensFitToo) {
    m_configStatus = 500;
    Show("GenericMessageBox/Options/Option0", "GenericMessageBox", "notice");
    Tap("GenericMessageBox/Options/Option0");
    Show("GenericMessageBox/Options/Option0", "GenericMessageBox", "error");
    m_configStatus = 503;
    Tap("GenericMessageBox/Options/Option0");
    Show("MaintenanceModeMenu/Retry", "MaintenanceModeMenu", "maintenance");
}

INSTANTIATE_TEST_SUITE_P(Shapes, BootScreens,
                         testing::Values(std::pair(1920, 1080), std::pair(2340, 1080), std::pair(2520, 1080)),
                         [](const auto& info) { return fmt::format("w{}", info.param.first); });

}  // namespace
}  // namespace Brask
