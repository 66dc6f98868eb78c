#include "devserver/dev_server.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/tasks/tasks_processor.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "contracts/services/i_local_player_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "states/navigation/i_navigation_service.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

/// A server on a loaded machine: it answers late, or turns a request away for a moment, while the player plays on.
class SlowServer : public GameScenario {
protected:
    void EnterBase() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Kestrel", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << Log();
    }
    static Ref<TasksProcessor> Processor() { return Services().EntityManager()->GetProcessor<TasksProcessor>(); }
    static int64_t Count(const char* item) {
        const auto player = Services().GetProvider<ILocalPlayerService>();
        return Services().GetProvider<IInventoryService>()->GetItemCount(player->InventoryId(), item);
    }
    static bool Loading() { return Services().GetProvider<ITransitionCoordinatorService>()->IsLoadingScreenActive(); }
};

TEST_F(SlowServer, ATaskCollectedWhileThePingStallsAndTheServerRefusesAMomentEndsInTheBase) {
    EnterBase();
    const auto building =
        Services().GetProvider<IPlayerBaseUtilityService>()->GetBuildingByType(BuildingType::Shipyard);
    ASSERT_TRUE(building);
    Services().GetProvider<IBuildingRequestService>()->UpgradeBuilding(building->UniqueId(), true);
    ASSERT_TRUE(Await([] { return Processor()->IsTaskAwaitingCollection("tsk_live_01_shipyard"); })) << Log();
    ReadGuidance();
    ASSERT_TRUE(AwaitWidget("PinnedTaskHud/PinnedTask/Card/CollectButton")) << Log();
    const int64_t credits = Count("credits");

    // The next ping is never answered and, for a moment, everything else is turned away.
    m_server.InjectFault("POST", "/ping", {.InjectedFault = DevServer::Fault::Stall}, 1);
    m_server.InjectFault("*", "/", DevServer::Response::Text("Busy", 503), 3);
    m_server.DropConnections();
    Tap("PinnedTaskHud/PinnedTask/Card/CollectButton");
    for (int second = 0; second < 90; ++second) {
        Pass(1);
        if (second == 5) m_server.ClearFaults();
        if (CanSee(PopupButton)) Tap(PopupButton);
        if (CanSee(MessageBoxButton)) Tap(MessageBoxButton);
        if (CanSee("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral"))
            Tap("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral");
    }
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultBase") && !Loading(); }))
        << StateOf("base") << " loading " << Loading() << Log();
    EXPECT_TRUE(Await([&] { return Count("credits") >= credits + 1000; })) << Log();
}

}  // namespace
}  // namespace Brask
