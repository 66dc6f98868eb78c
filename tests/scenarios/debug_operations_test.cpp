#include <gmock/gmock.h>

#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/register_types.h"
#include "components/messages/fleets.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "devserver/game/fleet_orders.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/ui_data_provider.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "server_api/requests/i_debug_requests.h"
#include "services/game/dev/i_dev_options_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "support/game/game_scenario.h"
#include "support/game/taf_test_thread.h"
#include "support/raise_action.h"
#include "taf/engine_proxy.h"
#include "taf/taf.h"
#include "taf/taf_core.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

using Taf::TAF;

/// The cheats that in-game tests set the stage with, sent by a player in the live base: a test body runs on a thread
/// of its own, as the test runner runs it, while the scenario plays the game's frames. The body asks for the cheat
/// in a game-thread call and polls the inventory until the server's push has changed it, as the test helpers do.
class DebugOperations : public GameScenario {
protected:
    void SetUp() override { EnterGameAs("Kestrel", "Dominion"); }

    std::exception_ptr RunTest(const std::function<void()>& body) {
        ConnectAutomationToFramework();
        Taf::EngineProxy::Instantiate();  // which takes the test's calls and polls on the game's frames
        return Taf::RunOnTestThread(body, [this] { Step(); });
    }
    static std::string MessageOf(const std::exception_ptr& failure) {
        return Taf::TAFCore::FormatTestResultDescription(failure).Str();
    }
    /// Game thread.
    static int64_t CountOf(const char* item) {
        const auto player = Services().GetProvider<ILocalPlayerService>();
        return Services().GetProvider<IInventoryService>()->GetItemCount(player->InventoryId(), item);
    }
    static IDebugRequests& Cheats() { return *Services().GetProvider<IDebugRequests>(); }
};

TEST_F(DebugOperations, ItemsAreGrantedAndRemovedThroughAServerStartedWithTheDebugSwitch) {
    m_server.Invoke([this] { m_server.Game().ServesDebugOperations = true; });
    const auto failure = RunTest([] {
        TAF::Call("grant", [] { Cheats().GrantItem("con_rush_1m", 3); });
        TAF::PollUntil("3 rushes", [] { return CountOf("con_rush_1m") == 3; });
        TAF::Call("remove", [] { Cheats().RemoveItem("crystals", 150); });
        TAF::PollUntil("100 crystals", [] { return CountOf("crystals") == 100; });
    });
    EXPECT_FALSE(failure) << MessageOf(failure) << Log();
}

TEST_F(DebugOperations, WithoutTheSwitchTheTestThatNeedsOneFailsAtOnceWithTheServersReason) {
    const auto failure = RunTest([] {
        TAF::Call("grant", [] { Cheats().GrantItem("con_rush_1m", 3); });
        TAF::PollUntil("3 rushes", [] { return CountOf("con_rush_1m") == 3; });
    });
    ASSERT_TRUE(failure);
    const std::string message = MessageOf(failure);
    EXPECT_THAT(message, testing::HasSubstr("refused the debug operation GrantItem (403)"));
    EXPECT_THAT(message, testing::HasSubstr("started with --debug"));
}

// The test helper asks the server only for what falls short of the bound it is given, and waits for the push.
TEST_F(DebugOperations, TheTestHelperAsksForItemsOnlyWhereTheCountFallsShortOfItsBound) {
    using Automation::BraskTestHelper;
    m_server.Invoke([this] { m_server.Game().ServesDebugOperations = true; });
    BraskTestHelper::SetServices(Ref<IServiceContext>(&Services()));
    int64_t crystals = -1;
    int64_t rushes = -1;
    const auto failure = RunTest([&] {
        const int64_t held = TAF::Call<int64_t>("crystals held", [] { return CountOf("crystals"); });
        BraskTestHelper::EnsureItemCount("crystals", held);          // reached: nothing asked
        BraskTestHelper::EnsureItemCountLessThan("crystals", held);  // at the bound, which counts as below it
        BraskTestHelper::EnsureItemCount("con_rush_1m", 3);
        BraskTestHelper::EnsureItemCountLessThan("crystals", 0);
        crystals = TAF::Call<int64_t>("crystals left", [] { return CountOf("crystals"); });
        rushes = TAF::Call<int64_t>("rushes", [] { return CountOf("con_rush_1m"); });
    });
    BraskTestHelper::SetServices(nullptr);
    EXPECT_FALSE(failure) << MessageOf(failure) << Log();
    EXPECT_EQ(crystals, 0);
    EXPECT_EQ(rushes, 3);
    std::vector<std::string> asked;
    for (const auto& path : m_server.RequestPaths()) {
        if (path.starts_with("/debug/item/")) asked.push_back(path);
    }
    ASSERT_EQ(asked.size(), 2u) << testing::PrintToString(asked);
    EXPECT_EQ(asked[0], "/debug/item/con_rush_1m/grant/3");
    EXPECT_TRUE(asked[1].starts_with("/debug/item/crystals/remove/")) << asked[1];
}

// The base helper reads a kind the base lacks as level 0, and refuses to destroy a building that stands alone before
// it taps anything.
TEST_F(DebugOperations, TheBaseHelperReadsAMissingKindAsLevelZeroAndKeepsALoneBuilding) {
    using Automation::BaseTestHelper;
    Automation::BraskTestHelper::SetServices(Ref<IServiceContext>(&Services()));
    int32_t missing = -1;
    int32_t headquarters = -1;
    bool cheat = true;
    const auto failure = RunTest([&] {
        missing = BaseTestHelper::GetBuildingLevel("Stargate");
        headquarters = BaseTestHelper::GetBuildingLevel("Headquarters");
        cheat = BaseTestHelper::IsCheatBuilding(BaseTestHelper::FindBuildingSlot("Headquarters").at(0));
        BaseTestHelper::DestroyBuilding("Headquarters");
    });
    Automation::BraskTestHelper::SetServices(nullptr);
    EXPECT_EQ(missing, 0);
    EXPECT_GE(headquarters, 1);
    EXPECT_FALSE(cheat) << "the only one of its kind";
    EXPECT_THAT(MessageOf(failure), testing::HasSubstr("Headquartersbuilding cannot be destoryed as only one exist"));
    EXPECT_FALSE(IsIn("base", "SelectedBuilding")) << "nothing was tapped";
}

/// "Rush" on a fleet under way, as the fleet's own buttons raise it, with the developer's fleet rush on or off.
class DevRush : public DebugOperations {
protected:
    /// Launches three starfighters of the player's commander from the server's side, and waits for the fleet's model.
    Ref<FleetModel> LaunchFleet() {
        const std::string me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            const auto player = world.FindPlayer(me);
            const auto sector = player->HomeSpaceNode->Sector();
            const auto node = std::ranges::find_if(
                sector->SpaceNodes, [&](const auto& each) { return each->Id != player->HomeSpaceNodeId; });
            auto params = Make<FleetCreateParamsData>();
            params->CommanderId = RuntimeEntityRef(EntityId(player->Commanders.front()->Id));
            params->Units = {{"ship_dominion_starfighter", 3}};
            m_fleetId = DevServer::FleetOrders(world, me).Launch((*node)->Id.Str(), *params)->FleetId.ToString().Str();
        });
        Ref<FleetModel> fleet;
        EXPECT_TRUE(Await([&] {
            fleet = FirstFleet();
            return fleet && fleet->IsTravelling();
        })) << Log();
        return fleet;
    }
    static Ref<FleetModel> FirstFleet() {
        const auto key = UIDataKey::CreateDataKey("PlayerCommanders.All");
        const auto all =
            key ? Services().GetProvider<IUIDataProvidingService>()->TryGetModel<ListModelCollection>(*key) : nullptr;
        const auto proxy = all && all->Count() > 0 ? all->Item(0).As<ProxyModel>() : nullptr;
        const auto slot = proxy ? proxy->TryCastReferencedModel<CommanderSlotModel>() : nullptr;
        return slot && !slot->FleetRef().IsEmpty() ? slot->GetFleetModel() : nullptr;
    }
    bool Sent(const std::string& path) {
        const auto paths = m_server.RequestPaths();
        return std::ranges::find(paths, path) != paths.end();
    }

    std::string m_fleetId;
};

TEST_F(DevRush, WithTheDevelopersRushOnRushLandsTheFleetThroughTheDebugRushAndOpensNoStore) {
    m_server.Invoke([this] { m_server.Game().ServesDebugOperations = true; });
    Services().GetProvider<IDevOptionsService>()->SetIsUsingDevRush(true);
    const auto fleet = LaunchFleet();
    ASSERT_TRUE(fleet);
    RaiseAction(fleet, "Rush");
    ASSERT_TRUE(Await([&] { return Sent("/debug/rushFleet/" + m_fleetId); })) << Log();
    // A second passes for the server and the client alike: the rushed fleet is there.
    m_server.AdvanceClock(std::chrono::seconds(1));
    Pass(1);
    EXPECT_TRUE(Await([&] { return !fleet->IsTravelling(); })) << Log();
    EXPECT_FALSE(IsIn("global", "Inventory Store"));
}

TEST_F(DevRush, WithItOffRushOpensTheStoresFleetRushes) {
    const auto fleet = LaunchFleet();
    ASSERT_TRUE(fleet);
    RaiseAction(fleet, "Rush");
    EXPECT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();
    EXPECT_FALSE(Sent("/debug/rushFleet/" + m_fleetId));
}

}  // namespace
}  // namespace Brask
