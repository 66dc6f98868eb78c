/*
 * Runs the player's base as a set of states under one root. On entry the root creates the scene
 * loader, the touch selection and the data processors, and on leaving it takes them down; the
 * loading state borrows the root's loader. Afterwards the selected entity, shared through
 * IEntitySelectionService, steers the states: the idle base turns a selection into a transition,
 * and the detail states focus the camera on it or go back when it offers nothing to show. Move
 * mode turns touch selection off and reads the pointer itself, so that the selected building stays
 * selected while a target slot is picked.
 */
#include "navigation/player_base/player_base_nav_states.h"

#include "boot/content/content_errors.h"
#include "boot/content/operations/load_scene_operation.h"
#include "components/definitions/buildings.h"
#include "components/messages/fleets.h"
#include "components/messages/player_base.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/screens/i_purchase_building_requirements_data_provider.h"
#include "contracts/screens/i_watermark_controller.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "contracts/world/i_building_slot_manager.h"
#include "contracts/world/i_game_camera.h"
#include "contracts/world/i_touch_selection.h"
#include "core/error.h"
#include "definitions/building_definition.h"
#include "definitions/i_faction_config.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/input/input_manager.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/logging/log.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/messages/update_message.h"
#include "processors/player_base/player_base_building_processor.h"
#include "processors/scene/pooled_streamed_prefab_processor.h"
#include "processors/scene/streamed_prefab_processor.h"
#include "processors/sectors/sector_processors.h"
#include "processors/tasks/tasks_processor.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/account/local_push_notification_utils.h"
#include "services/commerce/interstitial_service.h"
#include "services/game/audio/i_audio_service.h"
#include "services/game/audio/sound_events.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {
namespace {

// The loading state registers this request and the idle base withdraws it, so both must use the
// same id.
constexpr TransitionId LoadingScreen = TransitionId::LOAD_TO_BASE;

Ref<ITouchCamera> ActiveTouchCamera() {
    const auto camera = IGameCamera::Active();
    return camera ? camera->GetTouchCamera() : nullptr;
}

void FocusOn(const Ref<Engine::SceneObject>& object) {
    // Without a touch camera or an object the camera simply stays as it is.
    if (const auto touchCamera = ActiveTouchCamera(); touchCamera && object) touchCamera->SetFocusedObject(object);
}

Ref<IBuildingSlotManager> FindSlotManager() {
    return Engine::Scenes::FindComponent<IBuildingSlotManager>();
}

/// The slot object of a selected slot entity, when the scene has it.
Ref<Engine::SceneObject> SlotObjectOf(const Ref<IBuildingSlotManager>& slots, const Ref<RuntimeEntity>& selection) {
    const auto slot = selection ? selection->Current<BuildingSlotDefinitionData>() : nullptr;
    if (!slots || !slot || !slot->SlotData) return nullptr;
    const int id = slot->SlotData->Id;
    // The id serves as an index into the scene's slot objects. With 12 objects, ids 0 to 11 are
    // looked up, while -1 and 12 give null.
    return id >= 0 && id < slots->SlotObjectCount() ? slots->SlotObject(id) : nullptr;
}

Ref<Engine::SceneObject> SceneObjectOf(const Ref<RuntimeEntity>& entity) {
    const auto data = entity ? entity->Current<SceneObjectData>() : nullptr;
    return data ? data->SceneObject : nullptr;
}

int SlotIdOf(const RuntimeEntity& slot) {
    const auto data = slot.Current<BuildingSlotDefinitionData>();
    // -1 stands for an entity without slot data.
    return data && data->SlotData ? data->SlotData->Id : -1;
}

void ClearSelection(IServiceContext& services) {
    // The service is optional here, so states can call this on their way out even when it is not
    // registered.
    if (const auto selection = services.TryGetServiceProvider<IEntitySelectionService>())
        selection->SetSelectedEntity(nullptr);
}

Ref<RuntimeEntity> CurrentSelection(IServiceContext& services) {
    const auto selection = services.TryGetServiceProvider<IEntitySelectionService>();
    return selection ? selection->SelectedEntity() : nullptr;
}

/// The loader's steps, for whoever follows the test automation's log.
void Report(const String& line) {
    Log::Info(LogGroups::Brask, "{0}", line);
}

Ref<SelectionChangedEvent> AsSelectionChange(const Ref<Navigation::StateEvent>& evt) {
    // Null for other kinds of event, which the callers then pass to their base class.
    return evt.As<SelectionChangedEvent>();
}

}  // namespace

// The loader.

PlayerBaseStateAssetLoader::PlayerBaseStateAssetLoader(IServiceContext& services, const Ref<PlayerBaseNavState>& owner)
    : m_services(&services), m_playerBaseNavState(owner) {}

void PlayerBaseStateAssetLoader::BeginLoading() {
    const auto services = m_services.Lock();
    // The name is kept because the failure report and Unload need it after this call. The service
    // context must still be alive here, as it is used without a test.
    m_sceneName = services->GetProvider<IPlayerBaseUtilityService>()->GetPlayerBaseScene();
    Report(String("PlayerBaseStateAssetLoader: Loading scene ") + m_sceneName);
    Report("PlayerBaseStateAssetLoader: beginning load");
    // Additive loading keeps the scenes that are already open.
    m_loadSceneOperation = services->GetProvider<IAssetBundleManager>()->LoadScene(
        m_sceneName, {Engine::LoadSceneMode::Additive, true}, 0);
    m_loadSceneOperation->OnFailure(
        [self = WeakRef(this), services = m_services](const auto&, const Ref<OperationException>& exception) {
            const auto loader = self.Lock();
            if (!loader || !services) return;
            Report("PlayerBaseStateAssetLoader: loading of scene " + loader->m_sceneName + " has failed");
            RaiseDlcError(services->GetProvider<IErrorHandlerService>(), exception,
                          "Failed to load base scene " + loader->m_sceneName);
            // Without an operation Update keeps returning false, so a failed load is never taken
            // for a finished one.
            loader->m_loadSceneOperation = nullptr;
        });
}

bool PlayerBaseStateAssetLoader::Update(float /*deltaTime*/) {
    // True tells the caller that loading is done. A load that is still running or has failed gives
    // false.
    if (!m_loadSceneOperation || !m_loadSceneOperation->Succeeded()) return false;
    // Later calls end here, so the slot manager is initialized once per loader.
    if (m_slotsInitialized) return true;
    if (!m_reportedLoaded) {
        Report("PlayerBaseStateAssetLoader: Player base scene " + m_sceneName + " has loaded successfully");
        // The search for the slot manager below may be repeated on later calls, and this mark
        // keeps the success line from being logged each time.
        m_reportedLoaded = true;
    }
    const auto slots = FindSlotManager();
    // A scene without a slot manager still counts as loaded. The mark stays unset, so a further
    // call looks for the manager again.
    if (!slots) return true;
    Report("PlayerBaseStateAssetLoader: Building slot manager has been found");
    const auto services = m_services.Lock();
    if (!services) return false;
    slots->Initialize(*services);
    m_slotsInitialized = true;
    Report("PlayerBaseStateAssetLoader: Building slot manager has been Initialized");
    // The transforms of the buildings are refreshed only now, after the slots have been
    // initialized. The owner is held weakly and may already be gone.
    if (const auto owner = m_playerBaseNavState.Lock()) owner->UpdateBuildingProcessor();
    return true;
}

void PlayerBaseStateAssetLoader::Unload() {
    const auto services = m_services.Lock();
    Report("PlayerBaseStateAssetLoader: Unloading scene asset");
    // Without a scene name, as before BeginLoading, there is nothing to unload.
    if (services && !m_sceneName.IsNullOrEmpty())
        services->GetProvider<IAssetBundleManager>()->UnloadScene(m_sceneName);
}

// The root of the base.

void PlayerBaseNavState::OnEnter() {
    // PlayerBaseLoadingNavState fetches this loader from the root, so it has to exist before that
    // state asks for it. Each entry gets a new one, with its marks unset.
    m_assetLoader = Make<PlayerBaseStateAssetLoader>(Services(), Ref(this));
    m_touchSelection = TouchSelectionFactories::Create("TouchSelection", Services());
    if (!m_dataProcessorCollection) {
        // Kept apart from the collection as well, so that UpdateBuildingProcessor can reach it
        // when the loader reports that the slots are ready.
        m_baseBuildingProcessor = Make<PlayerBaseBuildingProcessor>(Services());
        m_dataProcessorCollection = Make<DataProcessorCollection>(std::vector<Ref<DataProcessor>>{
            Make<PositionProcessor>(Services()), m_baseBuildingProcessor, Make<StreamedPrefabProcessor>(Services()),
            Make<PooledStreamedPrefabProcessor>(Services())});
    }
    // The processors are initialized before the entity manager gets them.
    m_dataProcessorCollection->InitializeProcessors();
    m_dataProcessorCollection->AddProcessors(*Services().EntityManager());
    // Each handler added here must be removed in OnLeave with the same binding, or the automation
    // would go on calling a state that has been left.
    TAFBrask::OnTapSelectableEntry.Add(Bind(this, &PlayerBaseNavState::TAFClickOnBuldingSlot));
    TAFBrask::OnTapDeselect.Add(Bind(this, &PlayerBaseNavState::TAFDeselect));
}

void PlayerBaseNavState::OnUpdate(float deltaTime) {
    if (m_touchSelection) m_touchSelection->OnUpdate(deltaTime);
}

void PlayerBaseNavState::OnLeave() {
    // The automation's hooks go first, so no tap from there arrives while the rest is being taken
    // down.
    TAFBrask::OnTapSelectableEntry.Remove(Bind(this, &PlayerBaseNavState::TAFClickOnBuldingSlot));
    TAFBrask::OnTapDeselect.Remove(Bind(this, &PlayerBaseNavState::TAFDeselect));
    if (const auto selection = Services().TryGetServiceProvider<IEntitySelectionService>()) {
        // The selection is emptied while the processors and the scene are still in place, so
        // nothing stays selected from a base that is about to be unloaded.
        selection->SetSelectedEntity(nullptr);
    } else {
        GameStateLogger::LogMessage(
            "PlayerBaseNavState: EntitySelectionService does not exist when leaving the PlayerBaseNavState.");
    }
    m_touchSelection = nullptr;
    if (m_dataProcessorCollection) {
        // The processors are detached from the entity manager before they are cleared. Setting the
        // collection to null makes the next OnEnter build a new set.
        m_dataProcessorCollection->RemoveProcessors(*Services().EntityManager());
        m_dataProcessorCollection->ClearProcessors();
        m_dataProcessorCollection = nullptr;
        m_baseBuildingProcessor = nullptr;
    }
    if (m_assetLoader) {
        // The scene goes last, after the processors have been detached. The member is emptied
        // before Unload runs, so one entry unloads at most once.
        std::exchange(m_assetLoader, nullptr)->Unload();
    } else {
        GameStateLogger::LogMessage(
            "PlayerBaseNavState: Base Asset Loader already null when leaving the PlayerBaseNavState.");
    }
}

void PlayerBaseNavState::UpdateBuildingProcessor() {
    // There is no processor before the root is entered or after it is left, and the call then does
    // nothing.
    if (m_baseBuildingProcessor) m_baseBuildingProcessor->UpdateAllTransforms();
}

bool PlayerBaseNavState::TAFClickOnBuldingSlot(const String& objectName) {
    // False also when the base has no touch selection, so the automation can tell that the tap did
    // not land.
    return m_touchSelection && m_touchSelection->TapSelectableEntryByName(objectName);
}

bool PlayerBaseNavState::TAFDeselect() {
    if (!m_touchSelection) return false;
    m_touchSelection->Deselect();
    return true;
}

// Loading.

void PlayerBaseLoadingNavState::OnEnter() {
    // Set first, because FetchStateAssetLoader gets the loader through it.
    m_playerBaseNavState = GetParentOfType<PlayerBaseNavState>();
    if (const auto watermark = Engine::Scenes::FindComponent<IWatermarkController>()) watermark->Initialize(Services());
    const auto transitions = Services().GetProvider<ITransitionCoordinatorService>();
    // The base takes over the loading screen from the login: that request is dropped and the
    // base's own registered. It stays until PlayerBaseDefaultNavState withdraws it, not merely
    // until the scene has loaded.
    transitions->UnregisterLoadingScreenRequest(TransitionId::LOGIN_TO_GALAXY);
    transitions->RegisterLoadingScreenRequest(LoadingScreen);
    DoTransition("global_menu_close");
    if (const auto tasks = Services().EntityManager()->GetProcessor<TasksProcessor>()) tasks->CheckDialogue();
    LoadingNavigationState::OnEnter();
}

Ref<IStateAssetLoader> PlayerBaseLoadingNavState::FetchStateAssetLoader() {
    const auto root = m_playerBaseNavState.Lock();
    // Null when the root is already gone.
    return root ? root->AssetLoader() : nullptr;
}

void PlayerBaseLoadingNavState::OnLoadComplete() {
    // "advance" is requested in every case and comes first. The interstitial is asked for on top
    // of it, and only when its service exists and wants to show one.
    DoTransition("advance");
    const auto interstitials = Services().TryGetServiceProvider<InterstitialService>();
    if (interstitials && interstitials->ShouldShowInterstitial()) DoTransition("open_interstitial");
}

// The idle base.

void PlayerBaseDefaultNavState::OnEnter() {
    // Set on every entry and not just after loading, so the withdrawal and the BaseView report
    // also happen when the player comes back from another screen.
    m_loadingScreenRequestIsPending = true;
    ClearSelection(Services());
    m_audioService = Services().TryGetServiceProvider<IAudioService>();
    // The detail states may have focused the camera on an object; this hands it back to the
    // player.
    if (const auto touchCamera = ActiveTouchCamera()) touchCamera->SetUserControlled();
}

void PlayerBaseDefaultNavState::OnUpdate(float /*deltaTime*/) {
    // Once the request is withdrawn, the rest of the stay ends here at little cost.
    if (!m_loadingScreenRequestIsPending || TAFBrask::IsLoadingInProgressGame()) return;
    // While a panel is still loading or coming in, no button takes a press, though nothing on screen says so: the
    // loading screen stays until the base can take the player's first tap.
    const auto panels = Services().TryGetServiceProvider<IUIPanelService>();
    // Without a panel service there is nothing to wait for.
    if (panels && panels->AreAnyPanelsInTransition()) return;
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(LoadingScreen);
    m_loadingScreenRequestIsPending = false;
    TAFBrask::RespondGameEvent(GameEvent::BaseView);  // on every arrival, once the base shows
}

void PlayerBaseDefaultNavState::OnLeave() {
    // A player who leaves before the panels have settled would otherwise take the loading screen
    // along to the next state. The exchange reads and clears the mark in one step, and BaseView is
    // not reported for such a stay.
    if (!std::exchange(m_loadingScreenRequestIsPending, false)) return;
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(LoadingScreen);
}

bool PlayerBaseDefaultNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto change = AsSelectionChange(evt);
    if (!change) return HierarchicalNavigationState::OnEvent(evt);
    const auto& selected = change->CurrentSelection;
    // A deselection needs no transition, since this is already the state without a selection.
    if (!selected) return true;
    // The order of the tests decides for an entity that carries several kinds of data: fleet
    // first, then building, then slot.
    if (selected->ContainsData<FleetSummaryData>()) {
        DoTransition("enter_fleet_inspection");
        return true;
    }
    if (selected->ContainsData<BuildingDefinitionData>()) {
        DoTransition("enter_selected_building");
        return true;
    }
    const auto slot = selected->Current<BuildingSlotDefinitionData>();
    if (!slot) return true;
    const int slotId = SlotIdOf(*selected);
    const auto rules = Services().GetProvider<IPlayerBaseUtilityService>();
    // A slot with a building in it stands for the building, which has its own entity and selection.
    if (rules->IsBuildingSlotFilled(slotId)) {
        // The event object is shared, so whoever looks at it afterwards finds no selection in it.
        // Returning false marks the event as not handled here.
        change->CurrentSelection = nullptr;
        return false;
    }
    const auto requirements = Services().TryGetServiceProvider<IRequirementsService>();
    const auto definition = Services().GetProvider<ILocalPlayerService>()->PlayerFactionConfig();
    const auto slotDefinition = definition ? definition->GetBuildingSlotData(slotId) : nullptr;
    // Unmet requirements only add a sound. The transition below is requested either way, and a
    // missing service or definition merely leaves the sound out.
    if (requirements && slotDefinition && !requirements->EvaluateRequirements(slotDefinition->Requirements) &&
        m_audioService) {
        if (const auto locked = FindSoundEvent("bld_PlotLocked")) m_audioService->PostEventForUI(*locked);
    }
    DoTransition(PlayerBaseSlotSelectRedirectNavState::GetAppropriateTransitionForSlot(slotId, Services()));
    return true;
}

// Slots.

String PlayerBaseSlotSelectRedirectNavState::GetAppropriateTransitionForSlot(int slotId, IServiceContext& services) {
    const auto rules = services.GetProvider<IPlayerBaseUtilityService>();
    // A slot for a single building type goes to the upgrade screen whether it is available or not.
    // A slot for several types leads to the purchase menu when it is available and to the
    // requirements when it is not.
    if (!rules->DoesSlotSupportMultipleBuildingTypes(slotId)) return "enter_upgrade_building";
    return rules->IsBuildingSlotAvailable(slotId) ? "enter_purchase_building_menu" : "enter_building_slot_requirements";
}

void PlayerBaseSlotSelectRedirectNavState::OnEnter() {
    const auto selected = CurrentSelection(Services());
    // This state shows nothing of its own: it passes on at once, or goes back when the selection
    // is missing or is no slot.
    if (!selected || !selected->ContainsData<BuildingSlotDefinitionData>()) return DoTransition("back");
    DoTransition(GetAppropriateTransitionForSlot(SlotIdOf(*selected), Services()));
}

// A selected building.

bool PlayerBaseBuildingSelectedNavState::NavigationAllowed() const {
    const auto flow = Services().TryGetServiceProvider<INavigationFlowService>();
    // While a navigation flow is running, this state must not pull the player elsewhere. Without a
    // flow service nothing restricts it.
    return !flow || !flow->IsInFlow();
}

void PlayerBaseBuildingSelectedNavState::TransitionIfAllowed(const String& transition, bool allowed) {
    // A transition that is not allowed is dropped, not kept for later.
    if (allowed) DoTransition(transition);
}

void PlayerBaseBuildingSelectedNavState::OnEnter() {
    // The mark belongs to one stay: a new entry reacts to selections again.
    m_isDeselecting = false;
    // The entry is told apart because a slot without a building object is then answered with
    // "back", whereas the same slot picked during the stay opens its own screen.
    Handle(CurrentSelection(Services()), true);
}

bool PlayerBaseBuildingSelectedNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto change = AsSelectionChange(evt);
    // ClearSelection in Handle can come back here as a change to no selection. Without the mark,
    // that change would request "back" a second time.
    if (!change || m_isDeselecting) return HierarchicalNavigationState::OnEvent(evt);
    Handle(change->CurrentSelection, false);
    return true;
}

void PlayerBaseBuildingSelectedNavState::Handle(const Ref<RuntimeEntity>& selection, bool onEntry) {
    const bool allowed = NavigationAllowed();
    if (!selection) return TransitionIfAllowed("back", allowed);
    const auto rules = Services().GetProvider<IPlayerBaseUtilityService>();
    const auto building = rules->GetBuildingEntityFromSelection(selection);
    // The selection may be a slot, so the building is looked up through it. Focusing the camera
    // does not depend on the flow; only transitions do.
    if (const auto object = SceneObjectOf(building)) return FocusOn(object);
    // A selection that is no slot and has no building object to focus on, such as a building whose
    // object is not in the scene yet, leaves the state as it is.
    if (!selection->ContainsData<BuildingSlotDefinitionData>()) return;
    if (onEntry) {
        // The mark has to be set before the selection is cleared, as the clearing may raise the
        // event that it guards against.
        m_isDeselecting = true;
        ClearSelection(Services());
        return TransitionIfAllowed("back", allowed);
    }
    TransitionIfAllowed(
        PlayerBaseSlotSelectRedirectNavState::GetAppropriateTransitionForSlot(SlotIdOf(*selection), Services()),
        allowed);
}

// Upgrade, slab and research screens.

void PlayerBaseBuildingUpgradeNavState::OnEnter() {
    // Fetched before Handle, which needs it to find the object of a slot.
    m_buildingSlotManager = FindSlotManager();
    Handle(CurrentSelection(Services()));
}

bool PlayerBaseBuildingUpgradeNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto change = AsSelectionChange(evt);
    if (!change) return HierarchicalNavigationState::OnEvent(evt);
    Handle(change->CurrentSelection);
    return true;
}

void PlayerBaseBuildingUpgradeNavState::Handle(const Ref<RuntimeEntity>& selection) {
    // The object of the selected entity comes first, then the object of its slot, so a slot that
    // has nothing built on it can be shown too. With neither, the screen has no subject and goes
    // back.
    if (const auto object = SceneObjectOf(selection)) return FocusOn(object);
    if (const auto slot = SlotObjectOf(m_buildingSlotManager, selection)) return FocusOn(slot);
    DoTransition("back");
}

void PlayerBaseBuildingUpgradeNavState::OnLeave() {
    // Nothing stays selected after this screen, so the next state starts without the building or
    // slot shown here.
    ClearSelection(Services());
    m_buildingSlotManager = nullptr;
}

void PlayerBaseSlabSelectedNavState::OnEnter() {
    // As in the upgrade screen, the manager must be there before Handle looks for the slot object.
    m_buildingSlotManager = FindSlotManager();
    Handle(CurrentSelection(Services()));
}

bool PlayerBaseSlabSelectedNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto change = AsSelectionChange(evt);
    if (!change) return HierarchicalNavigationState::OnEvent(evt);
    Handle(change->CurrentSelection);
    return true;
}

void PlayerBaseSlabSelectedNavState::Handle(const Ref<RuntimeEntity>& selection) {
    // Only slots count here: a selected entity without slot data goes back, even when it has a
    // scene object of its own.
    if (const auto slot = SlotObjectOf(m_buildingSlotManager, selection)) return FocusOn(slot);
    DoTransition("back");
}

void PlayerBaseBuildingResearchNavState::OnEnter() {
    Handle(CurrentSelection(Services()));
}

bool PlayerBaseBuildingResearchNavState::OnEvent(const Ref<Navigation::StateEvent>& evt) {
    const auto change = AsSelectionChange(evt);
    if (!change) return HierarchicalNavigationState::OnEvent(evt);
    Handle(change->CurrentSelection);
    return true;
}

void PlayerBaseBuildingResearchNavState::Handle(const Ref<RuntimeEntity>& selection) {
    const auto object = SceneObjectOf(selection);
    // Unlike the upgrade screen, this one does not fall back to the slot's object: without a scene
    // object of its own, the selection leads back.
    if (!object) return DoTransition("back");
    FocusOn(object);
}

bool PlayerBaseBuildingResearchNavState::OnError(const Ref<ErrorInfo>& info) {
    const auto message = info ? info->ExtraData.As<UpdateMessage>() : nullptr;
    // Only an update message that carries details is answered here; other errors, and a null info,
    // go to the base class. Of several details just the first is shown: "A" for a list of "A" and
    // "B".
    if (!message || message->ErrorDetails.empty()) return HierarchicalNavigationState::OnError(info);
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = ErrorHandlerConstants::GENERAL_ERROR_TITLE,
        .Message = PopupText::Plain(message->ErrorDetails.front()),
    });
    return true;
}

void PlayerBasePurchaseBuildingRequirementsNavState::Describe(
    Fields<PlayerBasePurchaseBuildingRequirementsNavState>& fields) {
    // The building's name is injected under this property, and OnEnter reads it to look up the
    // definition, so it has to be set before the state is entered.
    fields.Base<HierarchicalNavigationState>().Inject(BUILDING_PROPERTY,
                                                      &PlayerBasePurchaseBuildingRequirementsNavState::BuildingName);
}

void PlayerBasePurchaseBuildingRequirementsNavState::OnEnter() {
    const auto faction = Services().GetProvider<ILocalPlayerService>()->PlayerFactionConfig();
    m_definition = faction ? faction->GetBuildingDefinition(BuildingName.View()) : nullptr;
    // Without a player faction or a building of that name there is nothing to show. The definition
    // is then null, which also keeps HandOverDefinition idle.
    if (!m_definition) return DoTransition("back");
    HandOverDefinition();
}

void PlayerBasePurchaseBuildingRequirementsNavState::OnUpdate(float /*deltaTime*/) {
    // The panel may register its provider only after the state has been entered, so the handover
    // is tried again on each update.
    HandOverDefinition();
}

void PlayerBasePurchaseBuildingRequirementsNavState::HandOverDefinition() {
    const auto panel = Services().TryGetServiceProvider<IPurchaseBuildingRequirementsDataProvider>();
    // The comparison keeps the panel from being given the same definition again on every update,
    // yet replaces a different one that it still holds.
    if (m_definition && panel && panel->BuildingDefinition() != m_definition)
        panel->SetBuildingDefinition(m_definition);
}

void BuildingInfoNavState::OnEnter() {
    // Only the camera's mode changes here. PlayerBaseDefaultNavState makes it user controlled
    // again when it is entered.
    if (const auto touchCamera = ActiveTouchCamera()) touchCamera->SwitchToMode(CameraModes::Idle);
}

void BuildingInfoNavState::OnLeave() {
    ClearSelection(Services());
}

void PlayerBaseBuildingScreenNavState::OnLeave() {
    const auto selected = CurrentSelection(Services());
    // Only a selected building is dropped. Another selection, such as a slot without building
    // data, is left for the state that follows.
    if (selected && selected->ContainsData<BuildingInstanceData>()) ClearSelection(Services());
}

// Move mode.

Ref<IBuildingSlotManager> PlayerBaseBuildingMoveNavState::SlotManager() const {
    const auto slots = FindSlotManager();
    if (!slots)
        throw InvalidOperationError(
            "BuildingSlotManager is null.  Bases require a BuildingSlotManager compoenent to exist somewhere in the "
            "scene.");
    return slots;
}

void PlayerBaseBuildingMoveNavState::OnEnter() {
    // This comes first because it may throw: touch selection is then still switched on.
    SlotManager()->SetMoveMode(true);
    if (const auto root = GetParentOfType<PlayerBaseNavState>(); root && root->TouchSelection())
        root->TouchSelection()->SetIsAcceptingTouches(false);
    if (const auto touchCamera = ActiveTouchCamera()) touchCamera->SetUserControlled();
}

void PlayerBaseBuildingMoveNavState::OnUpdate(float /*deltaTime*/) {
    const auto camera = IGameCamera::Active();
    const auto input = InputManager::Instance();
    // Only a single touch can pick a slot; with two or more fingers down nothing is evaluated.
    if (!camera || !camera->Camera() || !input || input->NumTouches != 1) return;
    const auto& pointer = input->Pointers[0];
    // A pointer marked as used has been claimed elsewhere and does not pick a slot.
    if (!pointer || pointer->Used) return;
    if (pointer->State == PointerState::Began) {
        // Holds the pointer's position at the start of the touch, for telling a tap from a drag on
        // release.
        m_startCamPosition = pointer->Position();
        return;
    }
    if (pointer->State != PointerState::Released) return;
    // Only the start and the end are compared. From (100, 200) to (100.5, 200) the distance is 0.5
    // and counts as a tap, while to (103, 204) it is 5 and counts as a drag.
    if (glm::distance(pointer->Position(), m_startCamPosition) >= 1.0f) return;
    const auto& lens = *camera->Camera();
    // The ray is as long as the camera's view is deep, and the mask limits it to the slot layer,
    // so buildings and scenery on other layers do not block it.
    const auto hit = Engine::Physics::Raycast(lens.ScreenPointToRay(pointer->Position()),
                                              lens.FarClipPlane - lens.NearClipPlane, SLOT_LAYER_MASK);
    if (!hit || !hit->Collider || !hit->Collider->GetSceneObject()) return;
    // The collider may sit on a child object, so the entity is searched for up through the
    // parents.
    const auto holder = hit->Collider->GetSceneObject()->GetComponentInParent<EntityComponent>();
    const auto slot = holder ? holder->Entity : nullptr;
    const auto selectable = slot ? slot->Current<SelectableInstanceData>() : nullptr;
    if (!selectable || !selectable->Selectable || !slot->ContainsData<BuildingSlotDefinitionData>()) return;
    const auto rules = Services().GetProvider<IPlayerBaseUtilityService>();
    const auto building = CurrentSelection(Services());
    // A slot that refuses the building leaves move mode on, and the player can tap another one.
    if (building && rules->CanBuildingMoveToSlot(SlotIdOf(*slot), building)) MoveSelectedBuilding(slot);
}

void PlayerBaseBuildingMoveNavState::MoveSelectedBuilding(const Ref<RuntimeEntity>& slot) {
    // The caller has checked that a building is selected; it is dereferenced here without a test.
    // The local reference keeps it usable below even if the selection is cleared meanwhile.
    const auto building = CurrentSelection(Services());
    const int targetSlot = SlotIdOf(*slot);
    Services().GetProvider<IBuildingRequestService>()->MoveBuilding(building->UniqueId(), targetSlot);
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
    const auto rules = Services().GetProvider<IPlayerBaseUtilityService>();
    // Milliseconds, as the division by 1000 further down shows.
    const auto remaining = static_cast<int64_t>(rules->GetBuildingUpgradeTimeRemaining(building));
    // A construction whose end this device's clock has passed, before the server has told it done, has no time left
    // to carry: a note in the past would be refused.
    if (rules->GetBuildingLevel(building) != 0 || remaining <= 0) return;
    // Only a first construction, at level 0 with time left, gets this far. Upgrades of standing
    // buildings keep their notes untouched.
    const auto notes = Services().GetProvider<ILocalPushNotificationService>();
    const auto localization = Services().GetProvider<ILocalizationService>();
    // The notes are keyed by slot, so a move means cancelling one and scheduling another. For a
    // building moved from slot 3 to slot 7 with 90500 left, the note for 3 is cancelled and one
    // for 7 is scheduled with 90, the division dropping the rest.
    LocalPushNotificationUtils::CancelPush(*notes, LocalPushNotificationType::BUILDING_BUILT,
                                           {rules->GetBuildingSlotId(building)});
    const auto display = rules->GetBuildingDisplayData(building->TemplateName());
    // Without display data the note is still scheduled, with an empty name.
    const String name =
        display && display->UIDisplayFields ? localization->Translate(display->UIDisplayFields->DisplayName) : String();
    LocalPushNotificationUtils::SchedulePush(*notes, *localization, LocalPushNotificationType::BUILDING_BUILT,
                                             remaining / 1000, {targetSlot}, {name});
}

void PlayerBaseBuildingMoveNavState::OnLeave() {
    // Undoes what OnEnter switched: first move mode, then touch selection, which would otherwise
    // stay off for the rest of the stay in the base.
    SlotManager()->SetMoveMode(false);
    if (const auto root = GetParentOfType<PlayerBaseNavState>(); root && root->TouchSelection())
        root->TouchSelection()->SetIsAcceptingTouches(true);
}

}  // namespace Brask
