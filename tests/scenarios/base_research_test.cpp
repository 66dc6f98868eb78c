#include "devserver/dev_server.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "states/navigation/i_navigation_service.h"
#include "support/game/game_scenario.h"
#include "ui/binding/ui_data_provider.h"
#include "ui/binding/models/primitive_models.h"
#include "world/player_base/building_views.h"

namespace Brask {
namespace {

/// A new player of the Dominion in their base, at the screens of the shipyard, the research lab and the tech shop.
class BaseResearch : public GameScenario {
protected:
    void EnterBase() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Kestrel", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
        ASSERT_TRUE(Await([] { return Engine::SceneObject::Find("bld_dominion_shipyard_1") != nullptr; })) << Log();
    }
    static void Navigate(const char* transition) {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(transition);
    }
    /// The value at a data key of the open screens, as its label would show it.
    static String ValueAt(std::string_view key) {
        const auto dataKey = UIDataKey::CreateDataKey(key);
        const auto model = dataKey ? Services().GetProvider<IUIDataProvidingService>()->TryGetModel<PrimitiveModel>(*dataKey)
                                   : nullptr;
        return model ? model->AsString() : String("(none)");
    }
};

TEST_F(BaseResearch, ThreeShipsOrderedAtTheShipyardJoinTheFleetWhenTheirTrainingEnds) {
    EnterBase();
    Navigate("enter_train_units");
    ASSERT_TRUE(Await([] { return IsIn("base", "TrainUnits"); })) << Log();
    // The first ship of the side is chosen as the screen opens.
    ASSERT_TRUE(AwaitWidget("UnitTrainingMenu/Card/Body/Order/OrderBody/Buttons/OrderButton")) << Log();
    EXPECT_EQ(ValueAt("UnitTraining.UnitList[0].Count"), "12");
    Tap("UnitTrainingMenu/Card/Body/Order/OrderBody/Count/PlusButton");
    Tap("UnitTrainingMenu/Card/Body/Order/OrderBody/Count/PlusButton");
    EXPECT_EQ(ValueAt("UnitTraining.BuildShips.NumToTrain.Current"), "3");
    Pass(0.5);
    SaveScreenshot("train_units_order");
    Tap("UnitTrainingMenu/Card/Body/Order/OrderBody/Buttons/OrderButton");

    // The order panel closes at once; the queue turns busy when the server's answer arrives.
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.ShowBuildShip") == "False"; }));
    ASSERT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "True"; })) << Log();
    EXPECT_EQ(ValueAt("UnitTraining.BuildQueue[0].Count"), "3");
    Pass(0.5);
    SaveScreenshot("train_units_queue");

    // Three starfighters take a minute of the shipyard's work; the server's clock runs on while the client's waits.
    m_server.AdvanceClock(std::chrono::seconds(61));
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.UnitList[0].Count") == "15"; })) << Log();
    EXPECT_TRUE(Await([] { return ValueAt("UnitTraining.BuildQueue[0].IsTraining") == "False"; })) << Log();
}

}  // namespace
}  // namespace Brask
