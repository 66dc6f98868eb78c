#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "support/game/game_scenario.h"
#include "world/player_base/building_views.h"

namespace Brask {
namespace {

/// What the base's buildings show of their state, against the dev server: scaffolding while one is built or upgraded,
/// a beacon while it works.
class BuildingStates : public GameScenario {
protected:
    void EnterBase() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Kestrel", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
        ASSERT_TRUE(Await([] { return View(Headquarters) != nullptr; })) << Log();
        ReadGuidance();
    }
    static constexpr const char* Headquarters = "bld_dominion_headquarters_0";
    static constexpr const char* Exchange = "bld_dominion_credits_8";

    static Ref<BuildingController> View(const std::string& name) {
        const auto object = Engine::SceneObject::Find(name);
        const auto view = object ? object->GetComponent<BuildingController>() : nullptr;
        return view && view->IsInitialized() ? view : nullptr;
    }
    /// Which of the building's state parts show, as "Scaffold Sparks WorkLamp" and the like.
    static std::string Shown(const std::string& building) {
        const auto state = Engine::SceneObject::Find(building + "/State");
        std::string shown;
        for (const auto& part : state ? state->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (!part->ActiveInHierarchy()) continue;
            shown += (shown.empty() ? "" : " ") + part->Name().Str();
        }
        return shown;
    }
    static float ModelHeight(const std::string& building) {
        return Engine::SceneObject::Find(building + "/Model")->GetTransform()->LocalScale().y;
    }
    static Ref<PlayerBaseUtilityService> Base() { return Services().GetProvider<IPlayerBaseUtilityService>(); }
    static Ref<IBuildingRequestService> Buildings() { return Services().GetProvider<IBuildingRequestService>(); }
};

TEST_F(BuildingStates, ABuildingStandsInScaffoldingWhileItIsBuiltOrUpgradedAndShowsItsBeaconAtWork) {
    EnterBase();
    EXPECT_TRUE(Await([] { return Shown(Headquarters) == "Beacon"; })) << Shown(Headquarters);

    // A new credit exchange rises, low, out of its cage, with sparks flying and the work lamp blinking.
    Buildings()->CreateBuilding("bld_dominion_credits", 8);
    ASSERT_TRUE(Await([] { return View(Exchange) != nullptr; })) << Log();
    EXPECT_TRUE(Await([] { return Shown(Exchange) == "Scaffold Sparks WorkLamp"; })) << Shown(Exchange);
    EXPECT_LT(ModelHeight(Exchange), 1.0f) << "a building under construction stands low";
    Step(40);
    SaveScreenshot("base_building_scaffolding");

    // Finished, it stands at full height and its beacon pulses.
    const auto exchange = Base()->GetBuildingInSlot(8);
    Buildings()->RushUpgradeBuilding(exchange->UniqueId());
    ASSERT_TRUE(Await([&] {
        return Base()->GetBuildingLevel(exchange) == 1 && !Base()->BuildingIsUpgrading(exchange);
    })) << Log();
    EXPECT_TRUE(Await([] { return Shown(Exchange) == "Beacon"; })) << Shown(Exchange);
    EXPECT_FLOAT_EQ(ModelHeight(Exchange), 1.0f);

    // An upgrade puts the standing headquarters back in its cage, at full height.
    const auto headquarters = Engine::SceneObject::Find(Headquarters);
    const auto entity = Base()->GetBuildingInSlot(0);
    Buildings()->UpgradeBuilding(entity->UniqueId(), false);
    ASSERT_TRUE(Await([&] { return Base()->BuildingIsUpgrading(entity); })) << Log();
    EXPECT_TRUE(Await([] { return Shown(Headquarters) == "Scaffold Sparks WorkLamp"; })) << Shown(Headquarters);
    EXPECT_FLOAT_EQ(ModelHeight(Headquarters), 1.0f);
    Step(40);
    SaveScreenshot("base_building_upgrading");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
