#include <gmock/gmock.h>

#include "boot/flow/bootflow_state.h"
#include "contracts/navigation/i_navigation_service.h"
#include "engine/assets/resources.h"
#include "engine/scene/scene.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "network/errors/i_error_handler_service.h"
#include "services/account/achievement_services.h"
#include "services/commerce/corbel_record_transaction_request_builder.h"
#include "services/commerce/store_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/world/visible_fleets_service.h"
#include "states/i_application_state_service.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

/// What a run of the client leaves in the process: all of it must start afresh with the next run.
struct ProcessState {
    std::vector<int> ProcessorSerials;
    Path ContentFolder;
    bool HasAdvertisingIdentifier = false;

    bool operator==(const ProcessState&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const ProcessState& state) {
        return out << "serials " << testing::PrintToString(state.ProcessorSerials) << ", content "
                   << state.ContentFolder << ", advertising identifier " << state.HasAdvertisingIdentifier;
    }
};

using Restart = GameScenario;

// The client is started, played up to the question of the player's age and closed, twice in one process; between the
// runs, the first one changes what it can of the process's state.
TEST_F(Restart, ASecondRunInTheSameProcessStartsAsTheFirstDid) {
    const auto look = [&] {
        // The notice before it is shown once for a data folder.
        constexpr const char* AgeQuestion = "CoppaInput/Age/Older";
        EXPECT_TRUE(Await([] { return CanSee(MessageBoxButton) || CanSee(AgeQuestion); })) << Log();
        if (CanSee(MessageBoxButton)) Tap(MessageBoxButton);
        EXPECT_TRUE(AwaitWidget(AgeQuestion)) << Log();
        ProcessState state;
        for (const auto& processor : Services().EntityManager()->Processors())
            state.ProcessorSerials.push_back(processor->Serial());
        state.ContentFolder = Engine::Resources::Folder();
        state.HasAdvertisingIdentifier = CorbelRecordTransactionRequestBuilder::AdvertisingIdentifier()([](auto...) {});
        return state;
    };

    Start();
    const ProcessState first = look();
    ASSERT_FALSE(first.ProcessorSerials.empty());
    EXPECT_EQ(first.ProcessorSerials.front(), 0);
    Engine::Resources::SetFolder(m_folder / "no content here");
    CorbelRecordTransactionRequestBuilder::AdvertisingIdentifier() = [](auto answer) {
        answer("an identifier", true, "");
        return true;
    };
    Close();

    Start();
    SCOPED_TRACE("the second run");
    EXPECT_EQ(look(), first);
}

/// The loaded scenes of that name.
size_t ScenesNamed(std::string_view name) {
    return std::ranges::count_if(Engine::Scenes::Loaded(), [&](const auto& scene) { return scene->Name() == name; });
}

// A restart asked for while the player is in the game leaves the navigation, enters the boot flow at once, and
// the boot flow, reset, tears the game's UI down and brings the player back to the base in a UI of its own.
TEST_F(Restart, ARestartFromTheGameGoesThroughTheBootFlowBackToTheBase) {
    ASSERT_NO_FATAL_FAILURE(EnterGameAs("Wren", "Dominion"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    const auto firstUi = Engine::Scenes::Find("UIRoot");
    ASSERT_TRUE(firstUi);
    m_server.ForgetReceived();
    EXPECT_TRUE(Services().GetProvider<IErrorHandlerService>()->BootflowRestart());
    const auto root = Services().GetProvider<IApplicationStateService>()->ApplicationState();
    EXPECT_TRUE(root->ActiveState()->GetStateFromHierarchy<BootflowState>()) << "the boot flow is entered at once";
    ASSERT_TRUE(Await([&] {
        return !root->ActiveState()->GetStateFromHierarchy<BootflowState>() && IsIn("base", "DefaultBase");
    })) << StateOf("base")
        << Log();
    EXPECT_THAT(m_server.RequestPaths(), testing::Contains(testing::HasSubstr("/player/"))) << "it signed in again";
    EXPECT_FALSE(firstUi->IsLoaded()) << "the reset unloaded the game's UI";
    EXPECT_EQ(ScenesNamed("UIRoot"), 1u);
}

// The navigation's client restart asks for the same restart from inside the game.
TEST_F(Restart, TheClientRestartStateSendsTheGameBackThroughTheBootFlow) {
    ASSERT_NO_FATAL_FAILURE(EnterGameAs("Wren", "Dominion"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("client_restart");
    const auto root = Services().GetProvider<IApplicationStateService>()->ApplicationState();
    ASSERT_TRUE(Await([&] { return root->ActiveState()->GetStateFromHierarchy<BootflowState>() != nullptr; }))
        << StateOf("base") << Log();
    ASSERT_TRUE(Await([&] {
        return !root->ActiveState()->GetStateFromHierarchy<BootflowState>() && IsIn("base", "DefaultBase");
    })) << StateOf("base")
        << Log();
}

// Leaving the game takes its own services out of the registry, but not those that something registered in their place
// while it ran.
TEST_F(Restart, LeavingTheGameUnregistersOnlyTheServicesThatAreStillItsOwn) {
    ASSERT_NO_FATAL_FAILURE(EnterGameAs("Wren", "Dominion"));
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
    auto& services = Services();
    const auto achievements = services.Register<IAchievementService>(Make<AndroidAchievementService>());
    const auto recommendations =
        services.Register<StoreRecommendationsService>(Make<StoreRecommendationsService>(services));
    const auto fleets = services.Register<IVisibleFleetsService>(Make<VisibleFleetsService>());
    ASSERT_TRUE(services.TryGetServiceProvider<IVisibleFleetsUpdaterService>());

    EXPECT_TRUE(services.GetProvider<IErrorHandlerService>()->BootflowRestart());
    ASSERT_TRUE(Await([&] { return !services.TryGetServiceProvider<IRequirementsService>(); }))
        << "the game is left; " << Log();
    EXPECT_EQ(services.TryGetServiceProvider<IAchievementService>(), achievements);
    EXPECT_EQ(services.TryGetServiceProvider<StoreRecommendationsService>(), recommendations);
    EXPECT_EQ(services.TryGetServiceProvider<IVisibleFleetsService>(), fleets);
    EXPECT_FALSE(services.TryGetServiceProvider<IVisibleFleetsUpdaterService>()) << "still the game's own";
}

}  // namespace
}  // namespace Brask
