/*
 * Runs a game session from loading to teardown in two states. The loading state moves through a
 * chain of callbacks (push registration, the first-session check, the view service, the
 * subscriptions) while its update polls until the player's data is there and a minimum time has
 * passed; it then starts the session services and requests the first screen. Its flags keep late
 * or repeated callbacks from running a step twice and tell the leaving code which loading screen
 * requests are still its own. The play state registers services and entity processors on entry,
 * updates entities and flow, and on leaving resets the screen services before it ends the session.
 */
#include "app/states/game_states.h"

#include "app/endpoint_services_utils.h"
#include "boot/content/packages/data_package_manifest_processor.h"
#include "components/common.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/tasks.h"
#include "components/messages/commanders.h"
#include "components/messages/jobs.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "components/messages/session.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/services/i_login_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/services/telemetry_types.h"
#include "contracts/ui/i_tooltip_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "core/engine_log.h"
#include "definitions/i_faction_config.h"
#include "first_session/ftue_controller.h"
#include "flow/flow.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "navigation/game_view_state_data_util.h"
#include "navigation/recoverable_state.h"
#include "network/errors/i_error_handler_service.h"
#include "network/stomp/i_websocket_service.h"
#include "network/view/init_view_service_operation.h"
#include "processors/player_base/local_player_building_processors.h"
#include "screens/shared/profile/shared_model_service.h"
#include "services/account/achievement_services.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/commerce/app_rating_service.h"
#include "services/commerce/interstitial_service.h"
#include "services/commerce/local_mail_service.h"
#include "services/commerce/mtx_service.h"
#include "services/commerce/offer_service.h"
#include "services/commerce/store_service.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/inventory/i_rarity_service.h"
#include "services/game/platform/scheduling_service.h"
#include "services/game/platform/system_status_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "services/game/requirements/dynamic_amount_service.h"
#include "services/game/requirements/requirement_service.h"
#include "services/game/ui/i_toast_service.h"
#include "services/game/world/unit_loader.h"
#include "services/game/world/visible_fleets_service.h"
#include "ui/presentation/anchors/cross_layer_anchor.h"
#include "ui/presentation/popups/login_reminder_popup.h"

namespace Brask {

using EndpointServicesUtils::UnregisterService;

// Scans the commander summaries known to the entity manager. Entities whose properties are null
// are skipped, and the result starts at 0, so levels 12, null and 30 give 30, and no commanders
// give 0.
int GameStateLoading::GetHighestCommanderLevel(const EntityManager& entityManager) {
    int level = 0;
    for (const auto& commander : entityManager.GetEntitiesWithData<CommanderSummaryData>()) {
        const auto& properties = commander->Current<CommanderSummaryData>()->CommanderProperties;
        if (properties) level = std::max(level, properties->Level);
    }
    return level;
}

void GameStateLoading::OnEnter() {
    // Clears what an earlier visit left behind. With m_hasStartedViews still set, StartViewService
    // would return at once and loading would never begin.
    m_hasStartedViews = m_isWaitingForPlayer = m_hasHandedOverLoadingScreen = false;
    Services().GetProvider<ISystemStatusService>()->SetActivityState("Loading scene");
    // Held for the whole stay in this state; OnLeave releases it under the same id.
    Services().GetProvider<ITransitionCoordinatorService>()->RegisterLoadingScreenRequest(
        TransitionId::GAME_STATE_LOADING);

    const auto tessel = Services().GetProvider<IAuthService>()->TesselWrapper();
    // Without this consent state the push registration is skipped altogether and the views start
    // at once.
    if (!tessel->IsCoppaCompliant()) return StartViewService();
    // The game goes on whether or not the device could be registered for pushes.
    const auto onAnswer = [self = Ref(this)](int32_t, const String&) { self->StartViewService(); };
    // One callback fills both answer slots, so either outcome leads on to StartViewService. It
    // holds a strong reference, which keeps this state alive until the answer comes, even if the
    // state has been left by then.
    tessel->PushNoteStart(tessel->GetPersona().personaId, static_cast<double>(tessel->GetPlayerBirthdateAsEpoch()),
                          !tessel->IsLiveTesselConfiguration(), onAnswer, onAnswer, nullptr, nullptr);
}

void GameStateLoading::StartViewService() {
    // An answer may arrive after the state was left, or more than once. IsEntered is tested first,
    // so a late answer does not touch the flag; exchange then returns the old value, so the first
    // call reads false and goes on while a second reads true and stops.
    if (!IsEntered() || std::exchange(m_hasStartedViews, true)) return;
    // The minimum time counts from here, not from OnEnter, so time spent waiting for the push
    // answer is not part of it.
    m_fLoadingTime = MinimumSeconds;
    // From now on OnUpdate polls for the player, alongside the callbacks that follow.
    m_isWaitingForPlayer = true;
    Services().GetProvider<IUnitLoader>()->InitUnitData();
    FTUEController::CheckAndInitializeFTUE(Services(),
                                           [self = Ref(this)](bool isFTUE) { self->OnFTUECheckComplete(isFTUE); });
}

// Picks the endpoint services for a first session or a normal one, then initializes the view
// service. Recovered purchases are processed only in the normal case. Subscriptions start only
// once the view service reports success.
void GameStateLoading::OnFTUECheckComplete(bool isFTUE) {
    if (isFTUE) {
        EndpointServicesUtils::SetupAsFTUE(Services());
    } else {
        EndpointServicesUtils::SetupAsNormal(Services());
        Services().GetProvider<MTXService>()->ProcessRecoveredTransactions();
    }
    // Fetched up front and captured by value, so the failure handler needs neither this state nor
    // a later lookup.
    const auto errors = Services().GetProvider<IErrorHandlerService>();
    Make<InitViewServiceOperation>(*Services().GetProvider<IViewService>())
        ->OnSuccess([self = Ref(this)](const auto&) { self->SubscribeToViews(); })
        ->OnFailure([errors](const auto&, const Ref<OperationException>& exception) {
            if (exception) errors->HandleError(Make<DlcErrorInfo>(exception, "Failed to init view service"));
        });
}

void GameStateLoading::SubscribeToViews() {
    // Held weakly because the callbacks below capture it and are handed to that same service; a
    // strong reference could make the service keep itself alive.
    const WeakRef<IViewService> views = Services().GetProvider<IViewService>();
    const auto pushes = Services().GetProvider<ILocalPushNotificationService>();
    const String playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id();
    // The nesting fixes the order: confirmation channel, then error channel, and only then the
    // player and galaxy data. The lambdas copy the locals they use and do not capture this state.
    views->SubscribeToConfirmationChannel(playerId, [=] {
        views->SubscribeToErrorChannel(playerId, [=] {
            views->SubscribeToPlayer(playerId);
            views->SubscribeToGalaxy();
            // Set once the subscriptions are requested; GameState::ResetScreenServices clears it
            // again when the session ends.
            pushes->SetCurrentPlayer(playerId);
        });
    });
}

void GameStateLoading::OnUpdate(float deltaTime) {
    if (!m_isWaitingForPlayer) return;
    // The countdown runs while the data is still loading, so the two waits overlap. With a minimum
    // of 2 seconds, data that is ready after 0.5 waits until 2, and data that is ready after 5
    // goes on at 5.
    m_fLoadingTime -= deltaTime;
    // IsPlayerReady has to come first in this test: it also starts the stored settings, which
    // would otherwise wait until the minimum time was over.
    if (!IsPlayerReady() || m_fLoadingTime > 0) return;
    // Cleared before the steps below, so they run once per visit even if updates go on until the
    // transition happens.
    m_isWaitingForPlayer = false;
    // The faction is read from the local player, so this subscription cannot join the earlier ones
    // and waits for the player's data.
    Services().GetProvider<IViewService>()->SubscribeToFaction(
        Services().GetProvider<ILocalPlayerService>()->PlayerFaction());
    Services().GetProvider<IAssetBundleManager>()->InitiateUnloadUnusedAssets();
    LoadingFinished();
}

// Ready means that the player entity exists, the view service agrees, the stored settings are
// initialized and the base data has arrived. Despite being const, it also starts the settings
// initialization, so it is meant to be polled.
bool GameStateLoading::IsPlayerReady() const {
    const auto localPlayer = Services().GetProvider<ILocalPlayerService>();
    const auto entity = localPlayer->LocalPlayerEntity();
    if (!entity || !Services().GetProvider<IViewService>()->IsPlayerReady(localPlayer->LocalPlayerId().Id()))
        return false;

    const auto preferences = Services().GetProvider<IUserPreferenceService>();
    // Starts the settings only when they are neither running nor done, so polling each frame does
    // not start them again. If they finish at once, the return below already sees it; if not, a
    // later call does.
    if (!preferences->StoredPlayerSettingsInitializing() && !preferences->StoredPlayerSettingsInitialized()) {
        preferences->InitializeStoredPlayerSettings(entity->Current<StoredPlayerSettingsData>());
    }
    return preferences->StoredPlayerSettingsInitialized() && entity->ContainsData<PlayerBaseUpdateData>();
}

// Ends loading: hands over the loading screen, starts the session's services and asks for the
// first screen. Needs the player entity, which OnUpdate has checked through IsPlayerReady.
void GameStateLoading::LoadingFinished() {
    HandOverLoadingScreen();
    // A player in the first session leaves here, so telemetry keys, store, offers, mail, rating
    // and login reward are not touched for them.
    if (Services().GetProvider<IAuthService>()->IsCurrentUserInFTUE())
        return RequestStartScreen(FTUEStartScreen(Services()));
    DescribePlayerToTelemetry();
    Services().GetProvider<SchedulingService>()->Initialize();
    Services().GetProvider<StoreService>()->Initialize();
    Services().GetProvider<PennantService>()->Initialize();
    const auto interstitials = Services().GetProvider<InterstitialService>();
    const auto mail = Services().GetProvider<LocalMailService>();
    const auto offers = Services().GetProvider<OfferService>();
    interstitials->Initialize();
    mail->Initialize();
    offers->Initialize();
    const auto rating = Services().GetProvider<AppRatingService>();
    rating->Initialize();
    // Loading begins only after all four of these services are initialized, so none of them loads
    // while another is still unprepared.
    interstitials->Load();
    mail->Load();
    offers->Load();
    rating->Load();
    Services().GetProvider<IAuthService>()->CheckPlayerLoginReward();
    LoginReminderPopup::CheckReminderScheduled(Services());
    const auto player = Services().GetProvider<ILocalPlayerService>();
    // A recovered state brings its own destination, so no start screen may be requested on top of
    // it.
    if (RecoverableStateUtility::RecoverState(Services(), player->LocalPlayerId().Id())) return;
    RequestStartScreen(StartScreen::Base);
}

// Takes the start screen from the definition of the first task in progress; later tasks do not
// count. No player entity, no task data, an empty list, a null first task or an unknown definition
// all lead to the base.
GameStateLoading::StartScreen GameStateLoading::FTUEStartScreen(const IServiceContext& services) {
    const auto entity = services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto tasks = entity ? entity->Current<PlayerTasksUpdateData>() : nullptr;
    if (!tasks || tasks->InProgress.empty() || !tasks->InProgress.front()) return StartScreen::Base;
    const auto definition =
        services.GetProvider<IDefinitionDatabase>()->FindData<TaskDefinitionData>(tasks->InProgress.front()->Task);
    return definition ? definition->FtueInitialState : StartScreen::Base;
}

// Turns a start screen into a flow transition. A value without a case is logged and requests no
// transition.
void GameStateLoading::RequestStartScreen(StartScreen screen) {
    switch (screen) {
        case StartScreen::Base: return DoTransition("enter_base");
        case StartScreen::Sector: {
            const auto properties = Services().GetProvider<INavigationService>()->PropertyBlock();
            // The sector and its focus are stored before the transition is requested, so that they
            // are in place when the sector map is entered.
            properties->SetProperty("Sector", HomeSectorId(Services()));
            properties->SetProperty("SectorFocus", GameViewStateDataUtil::SectorFocus::Overview);
            return DoTransition("enter_sector_map");
        }
        case StartScreen::Galaxy: return DoTransition("enter_galaxy_map");
        default: EngineLog::Warning(fmt::format("The game has no start screen {}.", EnumName(screen)));
    }
}

// Must run before any transition is requested, since the flag it sets tells OnLeave to leave the
// LOGIN_TO_GALAXY request open.
void GameStateLoading::HandOverLoadingScreen() {
    // The account picker opens this request on its way here, and the loading of the base, the galaxy map or a sector
    // lets it go once that screen can show; a start with a kept session never passes the picker, so this state opens
    // it itself. Its own request ends as it is left, and the map's data may come long after that.
    m_hasHandedOverLoadingScreen = true;
    Services().GetProvider<ITransitionCoordinatorService>()->RegisterLoadingScreenRequest(
        TransitionId::LOGIN_TO_GALAXY);
}

// Follows the player entity to its base data, from there to the home entity, and from that one's
// summary to the sector id. Each step tolerates a missing predecessor, and a gap anywhere gives an
// empty String.
String GameStateLoading::HomeSectorId(const IServiceContext& services) {
    const auto entity = services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto base = entity ? entity->Current<PlayerBaseUpdateData>() : nullptr;
    const auto home = base ? services.EntityManager()->GetEntity(base->HomePOI) : nullptr;
    const auto summary = home ? home->Current<SpaceNodeSummaryData>() : nullptr;
    return summary ? summary->Sector.EntityId().Id() : String();
}

void GameStateLoading::DescribePlayerToTelemetry() const {
    using namespace TelemetryConstants;
    auto& telemetry = BraskTelemetryController::Instance();
    const auto localPlayer = Services().GetProvider<ILocalPlayerService>();
    telemetry.AddCustomKey(GALAXYID, Services().GetProvider<IAuthService>()->CurrentSession()->GalaxyId);
    telemetry.AddCustomKey(FACTION, localPlayer->PlayerFaction());
    // The entity is used without a check because this runs only from LoadingFinished, after
    // IsPlayerReady has found it. The summary may still be missing, and then the HQ level key is
    // left out.
    const auto summary = localPlayer->LocalPlayerEntity()->Current<PlayerSummaryData>();
    if (summary && summary->Contents) telemetry.AddCustomKey(HQ_LEVEL, std::to_string(summary->Contents->HqLevel));
    telemetry.AddCustomKey(MAX_COMMANDER_LEVEL, std::to_string(GetHighestCommanderLevel(*Services().EntityManager())));
}

// Releases the state's own loading screen request in every case, and the account picker's only if
// loading did not get as far as the handover.
void GameStateLoading::OnLeave() {
    const auto transitions = Services().GetProvider<ITransitionCoordinatorService>();
    transitions->UnregisterLoadingScreenRequest(TransitionId::GAME_STATE_LOADING);
    // Left before any start screen was requested (the session ended, the game restarts): no screen's loading will let
    // the account picker's request go.
    if (!m_hasHandedOverLoadingScreen) transitions->UnregisterLoadingScreenRequest(TransitionId::LOGIN_TO_GALAXY);
    Services().GetProvider<ISystemStatusService>()->SetActivityState("");
}

// Sets up what lives as long as one session. What is registered or switched on here is undone by
// ResetScreenServices and EndSession, so an addition here needs its counterpart there.
void GameState::OnEnter() {
    IServiceContext& services = Services();
    services.GetProvider<IAuthService>()->SetAutoResolveConflict(true);
    services.Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(services));
    services.Register<IRequirementsService>(Make<RequirementService>(services));
    services.Register<IDynamicAmountService>(Make<DynamicAmountService>(services));
    services.GetProvider<IFactionConfigProviderService>()->Initialize();
    services.GetProvider<IRarityService>()->Initialize();
    services
        .Register<ISharedModelService>(Make<SharedModelService>(services.GetProvider<IApplicationManager>(), services))
        ->Initialize();
    // One object serves under two interfaces, so it has to be unregistered under both. The member
    // is kept because unregistering takes the instance.
    m_visibleFleetsService =
        services.Register<IVisibleFleetsService, IVisibleFleetsUpdaterService>(Make<VisibleFleetsService>());

    m_processors = {Make<LocalPlayerBuildingConstructionProcessor>(services),
                    Make<DataPackageManifestProcessor>(services)};
    // Each processor is initialized before the entity manager knows it, so no update can reach an
    // unprepared one.
    for (const auto& processor : m_processors) {
        processor->Initialize();
        services.EntityManager()->AddProcessor(processor);
    }
    m_storeRecommendationsService =
        services.Register<StoreRecommendationsService>(Make<StoreRecommendationsService>(services));
    m_achievementService = services.Register<IAchievementService>(Make<AndroidAchievementService>());
}

void GameState::OnUpdate(float deltaTime) {
    // Entities are updated only when the player is logged in or a first session is running. The
    // second lookup uses the Try form because that service is absent in a normal session. The flow
    // below is updated regardless.
    if (Services().GetProvider<ILoginService>()->IsLoggedIntoGame() ||
        Services().TryGetServiceProvider<IFTUEService>()) {
        Services().EntityManager()->Update();
    }
    Services().GetProvider<IFlowService>()->Update(deltaTime);
}

// The screen services go first, while the entities, definitions and endpoint services they may
// refer to still exist.
void GameState::OnLeave() {
    ResetScreenServices();
    EndSession();
}

void GameState::ResetScreenServices() {
    IServiceContext& services = Services();
    services.GetProvider<PennantService>()->Clear();
    services.GetProvider<InterstitialService>()->Reset();
    services.GetProvider<LocalMailService>()->Reset();
    services.GetProvider<OfferService>()->Reset();
    services.GetProvider<AppRatingService>()->Reset();
    services.GetProvider<IUIPanelService>()->Reset(true);
    services.GetProvider<ITooltipService>()->DeactivateAllTooltips();
    UnregisterOwnServices();
    services.GetProvider<ILocalPushNotificationService>()->SetCurrentPlayer(nullptr);
    services.GetProvider<IAuthService>()->SetAutoResolveConflict(false);
    services.GetProvider<IToastService>()->Clear();
    services.GetProvider<IUnitLoader>()->UnloadAllUnits();
    services.GetProvider<IFactionConfigProviderService>()->CleanUp();
    services.GetProvider<IRarityService>()->CleanUp();
    services.GetProvider<ISharedModelService>()->Reset();
}

// Exchange empties each member while the local keeps the object alive until it is unregistered. A
// second call finds null and does nothing, as does a call before OnEnter has registered them.
void GameState::UnregisterOwnServices() {
    IServiceContext& services = Services();
    const auto achievements = std::exchange(m_achievementService, nullptr);
    const auto recommendations = std::exchange(m_storeRecommendationsService, nullptr);
    const auto fleets = std::exchange(m_visibleFleetsService, nullptr);
    if (achievements) services.UnregisterServiceProvider<IAchievementService>(achievements);
    if (recommendations) services.UnregisterServiceProvider<StoreRecommendationsService>(recommendations);
    if (fleets) {
        services.UnregisterServiceProvider<IVisibleFleetsService>(fleets);
        services.UnregisterServiceProvider<IVisibleFleetsUpdaterService>(fleets);
    }
}

// Stops the incoming data first by leaving the views and closing the socket, then clears entities,
// templates and definitions, and removes the services last, because the steps before still look
// them up.
void GameState::EndSession() {
    IServiceContext& services = Services();
    services.GetProvider<IViewService>()->ExitAllViews();
    services.GetProvider<IWebsocketService>()->Disconnect();
    services.GetProvider<ITutorialService>()->Clear();

    const auto entities = services.EntityManager();
    entities->CleanUp();
    // The clean-up dispatches the last changes to the models still shown, which may ask the shared model service
    // for models again after its reset. The empty models among those point at each other (a sector at its capital,
    // the capital at its sector), so they would outlive the session unless they are disposed too.
    services.GetProvider<ISharedModelService>()->Reset();
    // Templates and definitions outlast the entity clean-up, since the changes it dispatches may
    // still lead to code that reads them.
    entities->EntityTemplateProvider()->CleanUp();
    services.GetProvider<IDefinitionDatabase>()->Clear();
    // The processors stay attached until the entities are gone. Exchange leaves the list empty, so
    // none is removed twice or carried into the next session.
    for (const auto& processor : std::exchange(m_processors, {})) entities->RemoveProcessor(processor);
    // Left in place, these would go on listening beside those of the next session.
    UnregisterService<IDynamicAmountService>(services);
    UnregisterService<IRequirementsService>(services);
    UnregisterService<IPlayerBaseUtilityService>(services);

    // Takes down the endpoint services after the last lookup above, such as the view and websocket
    // services, has been made.
    EndpointServicesUtils::RemoveServices(services);
    FTUEController::StopFTUE(services);
}

}  // namespace Brask
