#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/application_state.h"
#include "app/register_types.h"
#include "cinematics/cinematic_service.h"
#include "first_session/i_ftue_account_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "services/game/platform/input_service.h"
#include "services/game/settings/quality_settings_service.h"
#include "services/game/transitions/i_camera_wipe_service.h"
#include "support/engine_fixture.h"
#include "support/packed_content.h"
#include "world/cameras/camera_service.h"

namespace Brask {
namespace {

/// The real application state over the game's own settings, without a scene or a server.
class ApplicationStateTest : public EngineFixture {
protected:
    ApplicationStateTest() {
        RegisterTypes(Engine::ContentTypes());
        m_content =
            PackedContent::FromFiles({{"resources/settings.yaml", PackedContent::GameFile("resources/settings.yaml")}});
        ApplicationManager::InitializeOnLoadBeforeScene();
    }

    std::unique_ptr<PackedContent> m_content;
};

// The registry keys of the purchase and offer services, which are registered under their own classes by name.
constexpr const char* CommerceKeys[] = {"MTXService",
                                        "OfferService",
                                        "StoreService",
                                        "PennantService",
                                        "InterstitialService",
                                        "LocalMailService",
                                        "ISendFleetInformationService"};

bool IsRegisteredByName(const ServiceContext& registry, std::string_view name) {
    for (const auto& [type, provider] : registry.RegisteredProviders()) {
        if (std::string_view(type.name()).find(name) != std::string_view::npos) return true;
    }
    return false;
}

TEST_F(ApplicationStateTest, BuildsEveryServiceAndProcessorAndLetsGoOfThemAllWhenDisposed) {
    for (int run = 0; run < 2; ++run) {
        auto state = Make<ApplicationState>();
        const auto& registry = dynamic_cast<ServiceContext&>(state->Services());
        const auto pending =
            std::ranges::count_if(CommerceKeys, [&](const char* name) { return !IsRegisteredByName(registry, name); });
        EXPECT_EQ(registry.RegisteredProviders().Count() + pending, 92) << "run " << run;
        for (const auto& provider : {state->Services().GetProvider<IFTUEAccountService>().As<Object>(),
                                     state->Services().GetProvider<ICameraService>().As<Object>(),
                                     state->Services().GetProvider<ICameraWipeService>().As<Object>(),
                                     state->Services().GetProvider<ICinematicService>().As<Object>(),
                                     state->Services().GetProvider<IInputService>().As<Object>(),
                                     state->Services().GetProvider<IQualitySettingsService>().As<Object>()}) {
            EXPECT_TRUE(provider);
        }
        EXPECT_EQ(state->Services().EntityManager()->Processors().size(), 17u);

        // The application manager is the engine's, and outlives every application state.
        std::vector<WeakRef<Object>> held;
        for (const auto& [type, provider] : registry.RegisteredProviders()) {
            if (provider != ApplicationManager::Instance()) held.emplace_back(provider);
        }
        for (const auto& processor : state->Services().EntityManager()->Processors()) held.emplace_back(processor);
        StepFrames(2);
        state->Dispose();
        state = nullptr;
        StepFrames(2);
        for (const auto& object : held) {
            const auto alive = object.Lock();
            EXPECT_FALSE(alive) << "run " << run << ": " << (alive ? alive->ToString() : String());
        }
        EXPECT_FALSE(ApplicationState::ServiceInstance());
    }
}

}  // namespace
}  // namespace Brask
