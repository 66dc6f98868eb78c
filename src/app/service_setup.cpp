/*
 * Makes the services that last as long as the application state, registers each under the type it
 * is looked up by, and makes the processors that work beside them. `SetUpServices` adds the
 * services in four groups, from the base up to the game's own features, and then connects the
 * objects that had to exist before the registry was filled. The processors come from a second
 * call, which the application state makes afterwards, because their constructors are handed the
 * filled registry. Services that belong to a single game session are not made here but in
 * `EndpointServicesUtils`.
 */
#include "app/service_setup.h"

#include "app/application_manager.h"
#include "app/application_state.h"
#include "app/engine_application.h"
#include "boot/content/asset_bundle_manager.h"
#include "boot/content/background_dlc_service.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/download/download_network.h"
#include "boot/content/download/downloader.h"
#include "boot/content/packages/data_packages_service.h"
#include "boot/content/packages/i_data_packages_service.h"
#include "boot/content/streamed_assets_pool.h"
#include "cinematics/cinematic_service.h"
#include "components/definitions/i_definition_database.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_downloader.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_login_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_localization_manager.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_style_manager.h"
#include "contracts/ui/i_ui_layer_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "definitions/faction_config_provider_service.h"
#include "definitions/i_faction_config.h"
#include "devtools/diagnostics/loading_stall_reporter.h"
#include "first_session/ftue_account_service.h"
#include "flow/flow.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/event_dispatcher.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/service_context.h"
#include "foundation/settings/brask_build_settings.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/universe_time_provider.h"
#include "navigation/links/navigation_flow_service.h"
#include "navigation/tutorial/guidance_behaviours.h"
#include "network/connectivity/network_controller.h"
#include "network/connectivity/network_status_overlay.h"
#include "network/errors/error_handler_service.h"
#include "network/errors/i_error_handler_service.h"
#include "network/http/http_client_settings_service.h"
#include "network/http/http_request_service.h"
#include "network/http/i_http_request_serializer.h"
#include "network/http/i_http_request_service.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_server_settings.h"
#include "network/view/entity_update_parser.h"
#include "network/view/i_view_service.h"
#include "network/view/i_view_service_basic.h"
#include "network/view/view_service.h"
#include "network/view/visibility_service.h"
#include "processors/alliance/rally_list_processor.h"
#include "processors/player/item_processors.h"
#include "processors/player/player_capacity_processor.h"
#include "processors/player/player_processors.h"
#include "processors/player/player_service_processors.h"
#include "processors/player/player_summary_processor.h"
#include "processors/player_base/local_player_building_processors.h"
#include "processors/sectors/sector_processors.h"
#include "processors/shared_processor_service.h"
#include "processors/tasks/special_project_processors.h"
#include "screens/base/rarity_service.h"
#include "screens/profile/frontend/account_menu_providers.h"
#include "screens/world/entity_specific_ui_service.h"
#include "server_api/requests/consumable_requests_service.h"
#include "server_api/requests/dummy_debug_requests.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "server_api/requests/i_debug_requests.h"
#include "server_api/requests/player_requests.h"
#include "services/account/auth/auth_service.h"
#include "services/account/auth/login_service.h"
#include "services/account/local_push_notification_service.h"
#include "services/account/logging/client_logger_service.h"
#include "services/account/lumio_desk_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/telemetry_data_processor.h"
#include "services/account/telemetry/telemetry_util.h"
#include "services/commerce/app_rating_service.h"
#include "services/commerce/interstitial_service.h"
#include "services/commerce/local_mail_service.h"
#include "services/commerce/mtx_service.h"
#include "services/commerce/offer_service.h"
#include "services/commerce/store_service.h"
#include "services/game/audio/audio_service.h"
#include "services/game/dev/dev_options_service.h"
#include "services/game/expressions/basic_expression_parser.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/guidance/triggerable_message_service.h"
#include "services/game/guidance/tutorial_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/platform/input_service.h"
#include "services/game/platform/name_validation_service.h"
#include "services/game/platform/scheduling_service.h"
#include "services/game/platform/system_status_service.h"
#include "services/game/platform/url_manager_service.h"
#include "services/game/player/commander_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/player/player_history_service.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "services/game/preferences/persistent_data_service.h"
#include "services/game/preferences/user_preference_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/settings/client_config_service.h"
#include "services/game/settings/quality_settings_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/transitions/camera_wipe_service.h"
#include "services/game/transitions/transition_coordinator_service.h"
#include "services/game/ui/screen_selections.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/i_overview_service.h"
#include "services/game/world/local_intelligence_service.h"
#include "services/game/world/overview_service.h"
#include "services/game/world/send_fleet_information_service.h"
#include "services/game/world/space_node_data_service.h"
#include "services/game/world/unit_loader.h"
#include "states/i_application_state_service.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/anchors/cross_layer_anchor_manager.h"
#include "ui/presentation/layers/ui_layer_manager.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/presentation/log_proxy.h"
#include "ui/presentation/panels/panel_service.h"
#include "ui/presentation/popups/popup_service.h"
#include "ui/presentation/styles/style_manager.h"
#include "ui/presentation/tooltips/tooltip_service.h"
#include "ui/presentation/ui_root_setup.h"
#include "world/cameras/camera_service.h"

// The order matters: a constructor may fetch whatever was registered before it, and the frame callbacks that
// constructors add run in this order.

namespace Brask {
namespace {

void RegisterBaseServices(IServiceContext& services, const Ref<ApplicationManager>& application) {
    // Made ahead of its registration because it is shared: the entity templates, the database
    // service, the space node data and the faction configuration are all given this same object,
    // so they work on one set of definitions.
    const auto definitions = Make<DefinitionDatabase>();
    services.Register<IUserAgentService>(Make<UserAgentService>());
    services.Register<ISystemStatusService>(Make<SystemStatusService>());
    services.Register<IHttpManagerService>(Make<HttpClientSettingsService>());
    services.Register<IHttpRequestSerializer>(Make<JsonHttpRequestSerializer>());
    // The first service that is given the context. Its constructor can fetch only the four
    // registered above it; anything further down has to be looked up later, when it is used.
    services.Register<IClientConfigService>(Make<ClientConfigService>(services));
    services.Register<IQualitySettingsService>(Make<QualitySettingsService>(services));
    // The manager is not made here. The start-up hook did that, and this line only lets it be
    // found through the registry. It belongs to the process and not to this run: it is no
    // `IDisposable`, so the disposal of the application state passes over it, and the next
    // application state registers the same instance again.
    services.Register<IApplicationManager>(application);
    services.Register<IEventDispatcherService>(Make<EventDispatcherService>());
    // The template provider gets the database as an argument, since `IDefinitionDatabase` is
    // registered only on the next line and could not be fetched yet.
    services.Register<IEntityManagerService>(Make<EntityManagerService>(Make<EntityTemplateProvider>(definitions)));
    services.Register<IDefinitionDatabase>(definitions);
    services.Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(definitions));
    services.Register<ISpaceNodeDataService>(Make<SpaceNodeDataService>(definitions));
    services.Register<ISharedProcessorService>(Make<SharedProcessorService>(services));
    services.Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(services, definitions));
    // One object under two interfaces, so a caller that asks for `ITimeProvider` and one that asks
    // for `IUniverseTimeProvider` read the same clock.
    services.Register<ITimeProvider, IUniverseTimeProvider>(Make<UniverseTimeProvider>(*application));
    services.Register<IDownloader>(Make<Downloader>(*application, Make<ControlledDownloadNetwork>()));
    services.Register<IDataPackagesService>(Make<DataPackagesService>(services));
    services.Register<IAssetBundleManager>(Make<AssetBundleManager>());
    // Stands after the downloader, the data packages and the bundle manager, so its constructor
    // can fetch all three. The data packages service is made before the bundle manager and cannot
    // do the same.
    services.Register<IStreamedAssetsPool>(Make<StreamedAssetsPool>(services));
    services.Register<ILocalPlayerService>(Make<LocalPlayerService>(services));
    services.Register<ICameraService>(Make<CameraService>());
    services.Register<ICameraWipeService>(Make<CameraWipeService>());
}

// Registers the UI services together with the frame callbacks that drive them. The three callbacks
// added here run each frame in the order data providers, actions, transitions. Constructors that
// are given `application` may add their own, and these fall in between according to where the
// constructor stands. Moving a line can therefore change the order of work within a frame as well
// as what a constructor is able to fetch.
void RegisterUiServices(IServiceContext& services, const Ref<ApplicationManager>& application) {
    // The binders and the log proxy are reached statically and not through the registry. Both are
    // set up before the first UI service is made, so a constructor below that binds or logs
    // already finds them.
    BraskBinderUtils::SetUiServiceContext(&services);
    LogProxy::Initialize(Make<UiLogProxy>());
    // Callers of either interface reach the same manager, so there is one current language. It
    // also stands ahead of the preferences, which put the saved language into effect further down.
    services.Register<ILocalizationService, ILocalizationManager>(Make<BraskLocalizationManager>(services));
    services.Register<IStyleManager>(Make<BraskStyleManager>(services));
    // Made here but registered only after the popups, which take it as an argument. A constructor
    // in between that asked the registry for `IUIDataProvidingService` would not find it. Its
    // frame callback is added at once, so it runs ahead of any that the panel and popup services
    // add.
    const auto dataProviding = Make<UIDataProvidingService>();
    application->OnUpdate.Add(Bind(dataProviding, &UIDataProvidingService::Update));
    // `Register` returns the service it was given, and the results are kept because later
    // constructors take them directly. The layers come first, since panels and popups are built
    // with them; the input service takes all three and so stands near the end.
    const auto layers = services.Register<IUILayerService>(Make<UILayerService>());
    const auto panels = services.Register<IUIPanelService>(Make<PanelService>(layers, *application));
    const auto popups = services.Register<IUIPopupService>(Make<PopupService>(layers, dataProviding, *application));
    services.Register<IUIDataProvidingService, IUIDataProvider>(dataProviding);
    const auto actions = services.Register<IUIActionRegistry>(Make<UIActionRegistry>());
    // Binding needs the concrete class that `Register` returned, because `Update` is named here as
    // a member of `UIActionRegistry` and not of the interface.
    application->OnUpdate.Add(Bind(actions, &UIActionRegistry::Update));
    services.Register<ITooltipService>(Make<TooltipService>(services, layers));
    const auto transitions =
        services.Register<ITransitionCoordinatorService>(Make<TransitionCoordinatorService>(services));
    // Added third, so a transition is updated after the data providers and the actions have had
    // their turn in the same frame.
    application->OnUpdate.Add(Bind(transitions, &TransitionCoordinatorService::Update));
    // Registered under its own class, so a lookup has to name `LoadingStallReporter` itself. The
    // registry also keeps the object alive, as no other reference to it is kept here.
    services.Register<LoadingStallReporter>(Make<LoadingStallReporter>(services, *application));
    services.Register<ICrossLayerAnchorManager>(Make<CrossLayerAnchorManager>(layers));
    services.Register<IUIRootSetup>(Make<UIRootSetup>(services));
    services.Register<IEntityStoreService>(Make<EntityStoreService>());
    services.Register<IGameVersionManager>(Make<GameVersionManagerWrapper>());
    services.Register<IEngineApplication>(Make<EngineApplication>());
    // The language is put into effect as soon as the preferences exist, so that services made
    // after this line start with the player's choice. The other kinds of preference are not
    // enacted here.
    services.Register<IUserPreferenceService>(Make<UserPreferenceService>(services))
        ->EnactUserPreferences(UserPreferenceType::PreferenceType_Language);
    services.Register<IInputService>(Make<InputService>(*application, layers, panels, popups));
    services.Register<INetworkStatusOverlay>(Make<NetworkStatusOverlay>(services));
}

// The one group that needs the application state itself, for the state service and for the error
// handler. The state is still under construction at this point, so the two may keep a reference to
// it but must not expect its processors or child states yet.
void RegisterSessionServices(IServiceContext& services, ApplicationState& state) {
    services.Register<IVisibilityService>(Make<VisibilityService>());
    // The service holds the state weakly. The state owns the registry and the registry owns this
    // service, so a strong reference would close a circle and none of them would be freed.
    services.Register<IApplicationStateService>(Make<ApplicationStateService>(&state));
    // Telemetry and the CRC checks are passed in as functions, so the error handler can trigger
    // both without depending on the telemetry or content modules.
    services.Register<IErrorHandlerService>(Make<ErrorHandlerService>(
        state, services,
        ErrorReporting{.GenerateTelemetry = &TelemetryUtil::GenerateTelemetryForErrorInfo,
                       .PerformCrcChecks = &BundleUtility::PerformCrcChecksForDefaultInterval}));
    services.Register<IWebsocketErrorHandlerService>(Make<WebsocketErrorHandlerService>(services));
    services.Register<IClientLoggerService>(Make<ClientLoggerService>(services));
    services.Register<IURLManagerService>(Make<URLManagerService>(services));
    services.Register<IPersistentDataService>(Make<PersistentDataService>());
    // Both arguments come from the base group. `GetProvider` throws when a service is missing, so
    // this line fails at start-up if either one is moved behind it.
    services.Register<IUnitLoader>(
        Make<UnitLoader>(services.GetProvider<IDefinitionDatabase>(), services.GetProvider<IAssetBundleManager>()));
    services.Register<IPlayerHistoryService>(Make<PlayerEventHistoryService>(services));
    services.Register<ICinematicService>(Make<CinematicService>());
    // Has to come before the auth service, which takes the wrapper as an argument. It is set anew
    // for each application state, because `Dispose` empties it.
    ApplicationState::TesselWrapper() = &TesselUtil::Instance();
    services.Register<IAuthService>(Make<AuthService>(services, ApplicationState::TesselWrapper(),
                                                      BraskServerSettings::Instance().CurrentServerAddress(),
                                                      BraskBuildSettings::Instance().TesselSecret));
    services.Register<IHTTPRequestService>(Make<HTTPRequestService>(services));
    // The parser is given the entity manager, whose service the base group has registered. One
    // view object answers for both interfaces, so code that knows only `IViewServiceBasic` works
    // with the same views as the rest.
    services.Register<IViewService, IViewServiceBasic>(
        Make<ViewService>(Make<EntityUpdateParser>(services.EntityManager()), services));
    // Last in its group, so that its constructor can fetch the auth, HTTP and view services.
    services.Register<ILoginService>(Make<LoginService>(services, PlayerRequests::getInstance()));
}

// The base, UI and session groups are complete by now, and a constructor here can fetch any of
// their services. Some services below are registered under an interface and others, such as
// `StoreService` and `OfferService`, under their own class; a lookup has to name the type that is
// given here.
void RegisterGameServices(IServiceContext& services) {
    services.Register<IGetMoreService>(Make<GetMoreService>(services));
    // Comes from a factory and not from `Make`, so the choice of the class behind the interface is
    // settled there.
    services.Register<IDebugRequests>(DebugRequestCreator::CreateDebugRequests(services));
#ifndef BRASK_WITHOUT_TAF
    // Builds that define `BRASK_WITHOUT_TAF` have no such service. Code that is also compiled for
    // them has to ask with `TryGetServiceProvider`, since `GetProvider` throws when there is none.
    services.Register<IDevOptionsService>(Make<DevOptionsService>());
#endif
    services.Register<ICapacityService>(Make<CapacityService>());
    services.Register<IInventoryService>(Make<InventoryService>(services));
    services.Register<ISendFleetInformationService>(Make<SendFleetInformationService>());
    // Kept in a variable because the name validation on the next line takes the constants as an
    // argument.
    const auto constants = services.Register<ISharedConstantsService>(Make<SharedConstantsService>(services));
    services.Register<INameValidationService>(Make<NameValidationService>(constants));
    services.Register<ICommanderService>(Make<CommanderService>());
    services.Register<ILocalIntelligenceService>(Make<LocalIntelligenceService>());
    services.Register<IAudioService>(Make<AudioService>(services));
    services.Register<IFlowService>(Make<FlowService>());
    services.Register<INavigationFlowService>(Make<NavigationFlowService>(services));
    services.Register<IEntitySpecificUiDataProviderService>(Make<EntitySpecificUiDataProviderService>(services));
    services.Register<IEntitySelectionService>(Make<EntitySelectionService>(services));
    services.Register<IActiveSectorService>(Make<ActiveSectorService>(services));
    services.Register<IOverviewService>(Make<OverviewService>(services));
    services.Register<IGovernanceMenuInfoService>(Make<GovernanceMenuInfoService>());
    services.Register<IBasicExpressionParserService>(Make<BasicExpressionParserService>());
    services.Register<IEventSystemService>(Make<EventSystemService>());
    services.Register<ILocalPushNotificationService>(Make<LocalPushNotificationService>());
    services.Register<IVipService>(Make<VipService>(services));
    services.Register<MTXService>(Make<MTXService>(services));
    // The server address is read from the settings at the moment the service is made, as it is for
    // the auth service.
    services.Register<IFTUEAccountService>(
        Make<FTUEAccountService>(services, BraskServerSettings::Instance().CurrentServerAddress()));
    services.Register<OfferService>(Make<OfferService>(services));
    services.Register<StoreService>(Make<StoreService>(services));
    services.Register<PennantService>(Make<PennantService>(services));
    services.Register<InterstitialService>(Make<InterstitialService>(services));
    services.Register<LocalMailService>(Make<LocalMailService>(services));
    services.Register<SchedulingService>(Make<SchedulingService>(services));
    services.Register<AppRatingService>(Make<AppRatingService>(services));
    services.Register<ITutorialService>(Make<TutorialService>(services));
    services.Register<IStatelyTutorialService>(Make<StatelyTutorialService>(services));
    services.Register<ITriggerableMessageService>(Make<TriggerableMessageService>(services));
    services.Register<IProgressPointsService>(Make<ProgressPointsService>());
    services.Register<ILumioDeskService>(Make<LumioDeskService>(services));
    // The same class that a live session registers under `IConsumableRequestsService`, here as a
    // second object under an interface of its own. Setting up or removing a session does not touch
    // this one, so it is also there during the offline first session, when the other interface is
    // filled by an offline class.
    services.Register<IDeferredConsumableRequestService>(Make<ConsumableRequestsService>(services));
    services.Register<IRarityService>(Make<RarityService>(services));
    services.Register<IBackgroundDLCService>(Make<BackgroundDLCService>(services));
}

// The second phase, for objects that were made without the registry. The network controller, for
// example, exists before the first service does and could not fetch anything in its constructor.
// All four groups must be registered before this runs.
void ConnectToServices(IServiceContext& services) {
    NetworkController::Instance()->InitializeDependencies(services);
    BraskTelemetryController::Instance().SetServices(services);
    // Uses the global that `RegisterSessionServices` has set, which is still null before that
    // group has run. The call waits until here so that the wrapper finishes its set-up with all
    // services in place.
    ApplicationState::TesselWrapper()->LateInit();
    // Follows the maker-account identity for as long as the application runs, and moves the boot flow on after a
    // sign-in.
    const auto authProvider = Make<AuthDataProvider>();
    // Initialized before it is added, so whoever finds it through the providing service gets one
    // that is ready. The local reference ends with this function, and from then on the providing
    // service holds the provider.
    authProvider->Initialize(services);
    services.GetProvider<IUIDataProvidingService>()->AddDataProvider(authProvider);
}

}  // namespace

// Runs inside the constructor of `state`, after the globals are set and before the processors and
// child states are made.
void SetUpServices(ApplicationState& state) {
    IServiceContext& services = state.Services();
    // Null when the start-up hook has not run. The base group dereferences it, so the hook has to
    // come before the first application state.
    const auto application = ApplicationManager::Instance();
    // The order of the groups follows from what they take from each other. The session group
    // fetches the definition database and the bundle manager from the base group, and the
    // connecting step fetches the data providing service from the UI group.
    RegisterBaseServices(services, application);
    RegisterUiServices(services, application);
    RegisterSessionServices(services, state);
    RegisterGameServices(services);
    ConnectToServices(services);
    GameStateLogger::LogMessage("ApplicationState: Services initialized.");
}

// Only makes and collects the processors. The caller initializes them and adds them to the entity
// manager, and in `Dispose` it removes them before the services are disposed, since each one is
// handed `services`. It has to be called after `SetUpServices`, because a constructor here may
// fetch any of the services registered there. A processor that should run for the whole life of
// the application, and not just for one session, belongs in this list.
Ref<DataProcessorCollection> CreateApplicationProcessors(IServiceContext& services) {
    auto processors = Make<DataProcessorCollection>();
    processors->Add(Make<PlayerCapacityProcessor>(services));
    processors->Add(Make<PlayerProcessor>(services));
    processors->Add(Make<ItemInventoryProcessor>(services));
    processors->Add(Make<LeasedItemProcessor>(services));
    processors->Add(Make<MetaInfoDataProcessor>(services));
    processors->Add(Make<PlayerCommandersProcessor>(services));
    processors->Add(Make<SpaceNodeSubscriptionProcessor>(services));
    processors->Add(Make<PlayerSpecialProjectsProcessor>(services));
    processors->Add(Make<SpecialProjectsProcessor>(services));
    processors->Add(Make<TelemetryDataProcessor>(services));
    processors->Add(Make<LocalPlayerBuildingSlotProcessor>(services));
    processors->Add(Make<RallyListProcessor>(services));
    processors->Add(Make<PlayerSoloContributionProcessor>(services));
    processors->Add(Make<PlayerSummaryProcessor>(services));
    processors->Add(Make<ProgressPointsRateProgressor>(services));
    processors->Add(Make<PlayerAchievementProcessor>(services));
    processors->Add(Make<PlayerChangeProcessor>(services));
    return processors;
}

}  // namespace Brask
