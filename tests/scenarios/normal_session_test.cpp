#include "components/definitions/galaxy.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "support/game/game_scenario.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask {
namespace {

/// A session as a newcomer plays it, through the maps and every sector of the galaxy. Nothing in it is a fault, so the
/// log holds no error.
class NormalSession : public GameScenario {
protected:
    void EnterBase(const String& name, const String& faction) {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode(name, faction);
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    }
    static void Navigate(const char* transition) {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String(transition));
    }
    void Visit(const char* sector) {
        Services().GetProvider<INavigationService>()->PropertyBlock()->SetProperty("Sector", String(sector));
        Navigate("enter_sector");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); }))
            << sector << ": " << StateOf("base") << Log();
        Step(60);
    }
    /// Every sector of the live galaxy, as its definition lists them.
    static std::vector<String> Sectors() {
        const auto galaxy =
            Services().EntityManager()->EntityTemplateProvider()->FindData<GalaxyDefinitionData>("galaxy_default");
        std::vector<String> sectors;
        if (galaxy) {
            for (const auto& entry : galaxy->Sectors) sectors.push_back(entry->Template);
        }
        return sectors;
    }
};

TEST_F(NormalSession, TheMapsAndEverySectorLogNoError) {
    for (const auto& [name, faction] : {std::pair{"Kestrel", "Dominion"}, std::pair{"Corvid", "Insurgency"}}) {
        SCOPED_TRACE(faction);
        UseDevice(faction);
        EnterBase(name, faction);
        Navigate("enter_galaxy_map");
        ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
        Step(60);
        const std::vector<String> sectors = Sectors();
        ASSERT_GE(sectors.size(), 5u);
        for (const String& sector : sectors) Visit(sector.Str().c_str());
        Navigate("enter_galaxy_map");
        ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
        Step(60);
        Navigate("enter_base");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        Step(60);
        EXPECT_EQ(m_log.Errors(), std::vector<String>());
        Close();
    }
}

TEST_F(NormalSession, TelemetryIsUploadedOneFileASendInterval) {
    // An adult, who shares usage data, on a server that takes telemetry every 30 s.
    m_server.Invoke([this] {
        m_server.Game().ClientConfig["NorlandSenderEnabled"] = true;
        m_server.Game().ClientConfig["NorlandFowarderEnabled"] = true;
    });
    Start(Engine::DisplayMode::Offscreen);
    Tap(MessageBoxButton);
    Type("CoppaInput/Age/Years", "25");
    Ui().Press(Engine::Key::Return);
    Tap("CoppaInput/SubmitAge");
    Tap("LoginLegalMenu/Accept");
    CreatePlayerInCode("Kestrel", "Dominion");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    const auto uploads = [&] {
        int count = 0;
        for (const auto& path : m_server.RequestPaths()) count += path.starts_with("/telemetry/");
        return count;
    };
    m_server.ForgetReceived();
    // A minute and a half of play between the base and the galaxy map, a frame every 50 ms: a second is twenty frames,
    // and no more time than that passes. The send interval is the clock's, not the frames', so the frames are as few as
    // the play needs: a loaded machine runs each of them slowly.
    for (int second = 0; second < 95; ++second) {
        if (second % 5 == 0) Navigate(second % 10 == 0 ? "enter_galaxy_map" : "enter_base");
        for (int frame = 0; frame < 20; ++frame) Pass(0.04);
    }
    // One file every 30 s, however many events the play made: three or four in 95 s, by where the interval stood.
    EXPECT_GE(uploads(), 3) << Log();
    EXPECT_LE(uploads(), 4) << Log();
}

// Every telemetry event carries who plays: the galaxy, the faction, the headquarters and the best commander, as the
// game found them when it finished loading.
TEST_F(NormalSession, TelemetryIsToldWhoPlaysAsTheGameFinishesLoading) {
    EnterBase("Kestrel", "Insurgency");
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
    Close();
    m_server.Invoke([&] {
        const auto content = m_server.Game().Live().FindPlayer(player);
        for (const auto& building : content->Buildings) {
            if (building->IsHeadquarters) building->Level = 4;
        }
        ASSERT_FALSE(content->Commanders.empty());
        content->Commanders.front()->Level = 5;
    });
    Start(Engine::DisplayMode::Offscreen);
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    const auto& keys = BraskTelemetryController::Instance().CustomKeys();
    const String galaxy = Services().GetProvider<IAuthService>()->CurrentSession()->GalaxyId;
    EXPECT_FALSE(galaxy.IsNullOrEmpty());
    EXPECT_EQ(keys.GetOrDefault("galaxy_id"), galaxy);
    EXPECT_EQ(keys.GetOrDefault("faction"), "Insurgency");
    EXPECT_EQ(keys.GetOrDefault("hq_level"), "4");
    EXPECT_EQ(keys.GetOrDefault("max_commander_level"), "5");
}

}  // namespace
}  // namespace Brask
