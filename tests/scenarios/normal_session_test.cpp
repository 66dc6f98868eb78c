#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "states/navigation/i_navigation_service.h"
#include "support/game/game_scenario.h"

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
};

TEST_F(NormalSession, TheMapsAndEverySectorLogNoError) {
    for (const auto& [name, faction] : {std::pair{"Kestrel", "Dominion"}, std::pair{"Corvid", "Insurgency"}}) {
        SCOPED_TRACE(faction);
        UseDevice(faction);
        EnterBase(name, faction);
        Navigate("enter_galaxy_map");
        ASSERT_TRUE(Await([] { return IsIn("base", "GalaxyDefault"); })) << StateOf("base") << Log();
        Step(60);
        for (const char* sector : {"sec_aurelon", "sec_velmora", "sec_quillan", "sec_tarnhollow"}) Visit(sector);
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

}  // namespace
}  // namespace Brask
