/*
 * Checks how the application state starts, what it pushes into the engine and what it leaves
 * behind once disposed. The fixture registers the types, supplies the settings file and starts the
 * application manager; a test then prepares the process-wide values it depends on, makes an
 * ApplicationState and reads the outcome from its services, from the engine's statics or from a
 * recording crash reporter. That order matters, because the checks right after construction expect
 * the start-up work to be done already. Tests that make a state also dispose it, and one test
 * exercises the frame-rate and sleep setters without a state.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/application_state.h"
#include "app/register_types.h"
#include "contracts/app/application_types.h"
#include "core/clock.h"
#include "engine/assets/load_operation.h"
#include "engine/assets/quality_settings.h"
#include "engine/platform/device.h"
#include "engine/platform/screen.h"
#include "engine/scene/time.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/device/memory_utils.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/persistence/player_prefs_util.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/settings/brask_server_settings.h"
#include "network/view/i_view_service.h"
#include "network/view/i_view_service_basic.h"
#include "services/account/sdk/editor_tessel_wrapper.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "support/engine_fixture.h"
#include "support/packed_content.h"

namespace Brask {
namespace {

/// The real application state over the game's own settings, without a scene or a server.
class ApplicationStateTest : public EngineFixture {
protected:
    // Googletest constructs the fixture anew for each test, after the EngineFixture base, so these
    // steps run before every test body. The settings content is in place before the application
    // manager is initialized, and the manager exists before a test makes its ApplicationState.
    ApplicationStateTest() {
        RegisterTypes(Engine::ContentTypes());
        m_content =
            PackedContent::FromFiles({{"resources/settings.yaml", PackedContent::GameFile("resources/settings.yaml")}});
        ApplicationManager::InitializeOnLoadBeforeScene();
    }

    // Held as a member so that the content lasts for the whole test body. As a member of the
    // derived class it is destroyed before the EngineFixture base is.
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

// Looks a key up by its type name, so the table can list interfaces as plain strings. The text
// built is the Itanium C++ ABI's mangled form for a type directly inside Brask, with the name's
// length before the name: "IAuthService" has 12 characters and gives "N5Brask12IAuthServiceE". A
// key in a nested namespace, or a compiler with another mangling scheme, would not match.
bool IsRegistered(const ServiceContext& registry, std::string_view name) {
    const auto mangled = fmt::format("N5Brask{}{}E", name.size(), name);
    for (const auto& [type, provider] : registry.RegisteredProviders()) {
        // A key whose provider is null does not count as registered.
        if (type.name() == mangled && provider) return true;
    }
    return false;
}

/// Whether the two keys give the one object.
template <class A, class B>
bool IsOneObject(const IServiceProvider& services) {
    // A and B are unrelated types to the compiler, so both providers are converted to Ref<Object>
    // to be compared as the same type.
    return Ref<Object>(services.GetProvider<A>()) == Ref<Object>(services.GetProvider<B>());
}

// Builds the whole state twice and requires that nothing it registered survives. Strong references
// may be held only briefly here: one still in scope at the final loop would keep its object alive
// and look like a leak.
TEST_F(ApplicationStateTest, BuildsEveryServiceAndProcessorAndLetsGoOfThemAllWhenDisposed) {
    // The second pass shows that a state can be built again after an earlier one was disposed in
    // the same process, which leftover global state could prevent.
    for (int run = 0; run < 2; ++run) {
        auto state = Make<ApplicationState>();
        // The cast to a reference throws std::bad_cast if the services are of another class, which
        // fails the test at once. The reference belongs to the state and must not be used after
        // the state is released.
        const auto& registry = dynamic_cast<ServiceContext&>(state->Services());
        // Stops the build when a key is added or dropped without changing the count. The loop
        // below proves only that the listed keys are present; a further registered key would pass
        // unnoticed.
        static_assert(std::size(RegistryKeys) == 92);
        for (const char* key : RegistryKeys) EXPECT_TRUE(IsRegistered(registry, key)) << key;
        // Unlike the key check, this is an exact count, so adding or removing a processor means
        // changing it.
        EXPECT_EQ(state->Services().EntityManager()->Processors().size(), 17u);
        // One object under two keys, and the engine's own frame loop.
        const auto& services = state->Services();
        // The extra parentheses keep the preprocessor from taking the comma between the template
        // arguments as a separator of macro arguments.
        EXPECT_TRUE((IsOneObject<ITimeProvider, IUniverseTimeProvider>(services)));
        EXPECT_TRUE((IsOneObject<IViewService, IViewServiceBasic>(services)));
        EXPECT_TRUE((IsOneObject<IUIDataProvidingService, IUIDataProvider>(services)));
        EXPECT_EQ(Ref<Object>(services.GetProvider<IApplicationManager>()),
                  Ref<Object>(ApplicationManager::Instance()));
        // ElementsAre demands exactly these names in this order, so a renamed, moved or additional
        // level fails.
        EXPECT_THAT(Engine::QualitySettings::Names(), testing::ElementsAre("MinSpec", "Standard", "High"));
        // The language preference is enacted as the services are set up: with none stored, the device's language is
        // taken and chat is translated into it.
        {
            // The enclosing block ends this handle's life before the release check, so it cannot
            // hold the preference service up.
            const auto preferences = services.GetProvider<IUserPreferenceService>();
            EXPECT_TRUE(preferences->AutoTranslateChat);
            EXPECT_EQ(preferences->ChatTranslationLanguage, preferences->GetCurrentLanguage());
        }

        // The application manager is the engine's, and outlives every application state.
        std::vector<WeakRef<Object>> held;
        // Only weak references are collected, so the list itself keeps nothing alive. An object
        // registered under two keys appears twice, which merely repeats the check.
        for (const auto& [type, provider] : registry.RegisteredProviders()) {
            if (provider != ApplicationManager::Instance()) held.emplace_back(provider);
        }
        for (const auto& processor : state->Services().EntityManager()->Processors()) held.emplace_back(processor);
        StepFrames(2);
        // Dispose comes first, then the test drops its own reference, then two frames run, so
        // objects let go during those frames still count as released.
        state->Dispose();
        state = nullptr;
        StepFrames(2);
        for (const auto& object : held) {
            // Lock gives a strong reference for this one iteration, so that a survivor can be
            // named in the failure message. The empty String gives both branches of the
            // conditional the same type.
            const auto alive = object.Lock();
            EXPECT_FALSE(alive) << "run " << run << ": " << (alive ? alive->ToString() : String());
        }
        // No global service context may remain, so the next run starts without one.
        EXPECT_FALSE(IServiceContext::Instance());
    }
}

// The frame rate and the screen's sleep reach the engine only when they change; the first of a run always does.
TEST_F(ApplicationStateTest, TheFrameRateAndSleepReachTheEngineOnlyWhenTheyChange) {
    // Each row is a request and the rate the engine should then show, starting from 45. Asking 30
    // shows 30; asking 30 again is not passed on, so 45 stays; 15 gets through, and so does 30
    // after it. The second row also shows that the comparison is with the last request and not
    // with the engine's current rate.
    const struct {
        int Asked;
        int Shown;
    } rates[] = {{30, 30}, {30, 45}, {15, 15}, {30, 30}};
    // 45 is never requested in the table, so seeing it afterwards can only mean that the call was
    // held back.
    Engine::Time::SetTargetFrameRate(45);
    for (const auto& each : rates) {
        ApplicationEngineSettings::SetTargetFrameRate(each.Asked);
        EXPECT_EQ(Engine::Time::TargetFrameRate(), each.Shown) << each.Asked;
        // Changed behind its back, the engine shows whether the next call reached it.
        Engine::Time::SetTargetFrameRate(45);
    }
    // 5 does here what 45 does for the frame rate: it marks a request that did not reach the
    // engine.
    Engine::Screen::SetSleepTimeout(5);
    // Only the first element names std::pair, which is enough to deduce the list's type; the bare
    // braces after it convert to the same pair.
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
    // Set to a different priority beforehand, so that High can only come from making the state.
    Engine::SetBackgroundLoadingPriority(Engine::LoadingPriority::Normal);
    const auto state = Make<ApplicationState>();
    EXPECT_EQ(Engine::BackgroundLoadingPriority(), Engine::LoadingPriority::High);
    EXPECT_EQ(Engine::Time::TargetFrameRate(), TARGET_GAMEPLAY_FRAMERATE);
    state->Dispose();
}

/// The crash-report SDK as the application state sees it.
struct RecordingCrashReporter final : Engine::ICrashReporter {
    // The recorder stores values and lines even when it was never started. That lets the test
    // notice data sent without consent, which a recorder that ignored such calls would hide.
    void Start() override { Started = true; }
    bool IsStarted() const override { return Started; }
    // The views are copied into String because the caller's text need not outlive the call.
    void SetKeyValue(std::string_view key, std::string_view value) override { Values.Set(String(key), String(value)); }
    void Log(std::string_view line) override { Lines.emplace_back(line); }
    Map<String, String> Keys() const override { return Values; }
    std::vector<String> Breadcrumbs() const override { return Lines; }

    bool Started = false;
    Map<String, String> Values;
    std::vector<String> Lines;
};

// Crash reports go out only for a player of age who shares usage, as the run starts, and name the server and the
// galaxy played on; a low-memory notice then reaches the report with the count so far.
TEST_F(ApplicationStateTest, StartsTheCrashReporterOnlyWithConsentAndTellsItOfLowMemory) {
    // Each refused case differs from the consenting one in a single input, so either condition is
    // shown to be enough to block the start. Ages 30 and 9 lie on opposite sides of the limit; the
    // exact limit is not pinned here.
    const struct {
        const char* Case;
        bool SharingDisabled;
        int Age;
        bool Started;
    } cases[] = {{"consent", false, 30, true}, {"sharing off", true, 30, false}, {"under age", false, 9, false}};
    // Installed once and shared by all the cases; each case then sets its own age on this
    // instance.
    TesselUtil::SetInstance(Make<EditorTesselWrapper>());
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Case);
        const auto reporter = Make<RecordingCrashReporter>();
        // Reporter, sharing preference and age are all set before the state is made, because
        // whether it started is checked straight after construction, with no frame in between. A
        // new reporter for each case keeps earlier records out.
        Engine::Device::Install<Engine::ICrashReporter>(reporter);
        // Written in every case, also when false, so that no case inherits the value of the one
        // before.
        PlayerPrefsUtil::SetValue(PlayerPrefsUtil::DisableUsageSharingSetting, each.SharingDisabled);
        TesselUtil::Instance().SetPlayerAge(each.Age);
        const auto state = Make<ApplicationState>();
        EXPECT_EQ(reporter->Started, each.Started);
        // A report names the server and the galaxy that the run plays on.
        const auto& server = BraskServerSettings::Instance();
        if (each.Started) {
            // These two conditions give the comparisons below their force: an empty galaxy id
            // could equal the default returned for a missing key, and equal values would hide the
            // two being swapped.
            ASSERT_FALSE(server.CurrentGalaxyId().IsNullOrEmpty());
            ASSERT_NE(server.CurrentServerAddress(), server.CurrentGalaxyId());
            EXPECT_EQ(reporter->Values.GetOrDefault("current_server_address"), server.CurrentServerAddress());
            EXPECT_EQ(reporter->Values.GetOrDefault("current_galaxy"), server.CurrentGalaxyId());
            EXPECT_THAT(reporter->Lines, testing::Contains("ApplicationState: Initialized."));
        } else {
            EXPECT_TRUE(reporter->Values.IsEmpty());
        }

        GetRuntime().ReportLowMemory();
        if (each.Started) {
            // The expected count is read back after the notice instead of being written as a
            // number, so notices counted earlier in the process do not matter. It is formatted
            // because the reporter receives values as text.
            EXPECT_EQ(reporter->Values.GetOrDefault("low_memory_warning"),
                      fmt::format("{}", MemoryUtils::NumberOfLowMemoryWarnings()));
            EXPECT_THAT(reporter->Lines, testing::Contains("Low memory warning."));
        } else {
            // Checked again after the notice, since a low-memory report must not get round a
            // refused start.
            EXPECT_FALSE(reporter->Values.Contains("low_memory_warning"));
        }
        state->Dispose();
        Clock::Step(60);  // So that the next notice is not part of this one's burst.
    }
}

}  // namespace
}  // namespace Brask
