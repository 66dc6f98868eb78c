#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/application_state.h"
#include "app/register_types.h"
#include "contracts/app/application_types.h"
#include "engine/assets/load_operation.h"
#include "engine/assets/quality_settings.h"
#include "engine/platform/screen.h"
#include "engine/scene/time.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/view/i_view_service.h"
#include "network/view/i_view_service_basic.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "support/engine_fixture.h"
#include "support/packed_content.h"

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

// Every key that the application state registers.
constexpr const char* RegistryKeys[] = {"IUserAgentService",
                                        "ISystemStatusService",
                                        "IHttpManagerService",
                                        "IHttpRequestSerializer",
                                        "IClientConfigService",
                                        "IQualitySettingsService",
                                        "IApplicationManager",
                                        "IEventDispatcherService",
                                        "IEntityManagerService",
                                        "IDefinitionDatabase",
                                        "IDefinitionDatabaseService",
                                        "ISpaceNodeDataService",
                                        "ISharedProcessorService",
                                        "IFactionConfigProviderService",
                                        "ITimeProvider",
                                        "IUniverseTimeProvider",
                                        "IDownloader",
                                        "IDataPackagesService",
                                        "IAssetBundleManager",
                                        "IStreamedAssetsPool",
                                        "ILocalPlayerService",
                                        "ICameraService",
                                        "ICameraWipeService",
                                        "IVisibilityService",
                                        "IApplicationStateService",
                                        "IErrorHandlerService",
                                        "IWebsocketErrorHandlerService",
                                        "IClientLoggerService",
                                        "IURLManagerService",
                                        "IPersistentDataService",
                                        "IUnitLoader",
                                        "IPlayerHistoryService",
                                        "ICinematicService",
                                        "IAuthService",
                                        "IHTTPRequestService",
                                        "IViewService",
                                        "IViewServiceBasic",
                                        "ILoginService",
                                        "IGetMoreService",
                                        "IDebugRequests",
                                        "ICapacityService",
                                        "IInventoryService",
                                        "ISendFleetInformationService",
                                        "ISharedConstantsService",
                                        "INameValidationService",
                                        "ICommanderService",
                                        "ILocalIntelligenceService",
                                        "IAudioService",
                                        "IFlowService",
                                        "INavigationFlowService",
                                        "IEntitySpecificUiDataProviderService",
                                        "IEntitySelectionService",
                                        "IActiveSectorService",
                                        "IOverviewService",
                                        "IGovernanceMenuInfoService",
                                        "IBasicExpressionParserService",
                                        "IEventSystemService",
                                        "ILocalPushNotificationService",
                                        "IVipService",
                                        "MTXService",
                                        "IFTUEAccountService",
                                        "OfferService",
                                        "StoreService",
                                        "PennantService",
                                        "InterstitialService",
                                        "LocalMailService",
                                        "SchedulingService",
                                        "AppRatingService",
                                        "ITutorialService",
                                        "ITriggerableMessageService",
                                        "IProgressPointsService",
                                        "ILumioDeskService",
                                        "IDeferredConsumableRequestService",
                                        "IRarityService",
                                        "IBackgroundDLCService",
                                        "ILocalizationService",
                                        "IStyleManager",
                                        "IUILayerService",
                                        "IUIPanelService",
                                        "IUIPopupService",
                                        "IUIDataProvidingService",
                                        "IUIDataProvider",
                                        "IUIActionRegistry",
                                        "ITooltipService",
                                        "ITransitionCoordinatorService",
                                        "ICrossLayerAnchorManager",
                                        "IEntityStoreService",
                                        "IGameVersionManager",
                                        "IEngineApplication",
                                        "IUserPreferenceService",
                                        "IInputService",
                                        "INetworkStatusOverlay"};

bool IsRegistered(const ServiceContext& registry, std::string_view name) {
    const auto mangled = fmt::format("N5Brask{}{}E", name.size(), name);
    for (const auto& [type, provider] : registry.RegisteredProviders()) {
        if (type.name() == mangled && provider) return true;
    }
    return false;
}

/// Whether the two keys give the one object.
template <class A, class B>
bool IsOneObject(const IServiceProvider& services) {
    return Ref<Object>(services.GetProvider<A>()) == Ref<Object>(services.GetProvider<B>());
}

TEST_F(ApplicationStateTest, BuildsEveryServiceAndProcessorAndLetsGoOfThemAllWhenDisposed) {
    for (int run = 0; run < 2; ++run) {
        auto state = Make<ApplicationState>();
        const auto& registry = dynamic_cast<ServiceContext&>(state->Services());
        static_assert(std::size(RegistryKeys) == 92);
        for (const char* key : RegistryKeys) EXPECT_TRUE(IsRegistered(registry, key)) << key;
        EXPECT_EQ(state->Services().EntityManager()->Processors().size(), 17u);
        // One object under two keys, and the engine's own frame loop.
        const auto& services = state->Services();
        EXPECT_TRUE((IsOneObject<ITimeProvider, IUniverseTimeProvider>(services)));
        EXPECT_TRUE((IsOneObject<IViewService, IViewServiceBasic>(services)));
        EXPECT_TRUE((IsOneObject<IUIDataProvidingService, IUIDataProvider>(services)));
        EXPECT_EQ(Ref<Object>(services.GetProvider<IApplicationManager>()),
                  Ref<Object>(ApplicationManager::Instance()));
        EXPECT_THAT(Engine::QualitySettings::Names(), testing::ElementsAre("MinSpec", "Standard", "High"));
        // The language preference is enacted as the services are set up: with none stored, the device's language is
        // taken and chat is translated into it.
        {
            const auto preferences = services.GetProvider<IUserPreferenceService>();
            EXPECT_TRUE(preferences->AutoTranslateChat);
            EXPECT_EQ(preferences->ChatTranslationLanguage, preferences->GetCurrentLanguage());
        }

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
        EXPECT_FALSE(IServiceContext::Instance());
    }
}

// The frame rate and the screen's sleep reach the engine only when they change; the first of a run always does.
TEST_F(ApplicationStateTest, TheFrameRateAndSleepReachTheEngineOnlyWhenTheyChange) {
    const struct {
        int Asked;
        int Shown;
    } rates[] = {{30, 30}, {30, 45}, {15, 15}, {30, 30}};
    Engine::Time::SetTargetFrameRate(45);
    for (const auto& each : rates) {
        ApplicationEngineSettings::SetTargetFrameRate(each.Asked);
        EXPECT_EQ(Engine::Time::TargetFrameRate(), each.Shown) << each.Asked;
        // Changed behind its back, the engine shows whether the next call reached it.
        Engine::Time::SetTargetFrameRate(45);
    }
    Engine::Screen::SetSleepTimeout(5);
    for (const auto& [asked, shown] : {std::pair{Engine::Screen::NeverSleep, Engine::Screen::NeverSleep},
                                       {Engine::Screen::NeverSleep, 5},
                                       {Engine::Screen::SystemSleepTimeout, Engine::Screen::SystemSleepTimeout}}) {
        ApplicationEngineSettings::SetSleepTimeout(asked);
        EXPECT_EQ(Engine::Screen::SleepTimeout(), shown) << asked;
        Engine::Screen::SetSleepTimeout(5);
    }
}

// The application plays at its gameplay frame rate, and lets background loading take most of each frame.
TEST_F(ApplicationStateTest, StartsAtTheGameplayFrameRateAndLoadsAtTheHighestPriority) {
    Engine::SetBackgroundLoadingPriority(Engine::LoadingPriority::Normal);
    const auto state = Make<ApplicationState>();
    EXPECT_EQ(Engine::BackgroundLoadingPriority(), Engine::LoadingPriority::High);
    EXPECT_EQ(Engine::Time::TargetFrameRate(), TARGET_GAMEPLAY_FRAMERATE);
    state->Dispose();
}

}  // namespace
}  // namespace Brask
