/*
 * Brings the game's UI up after the content is there, and takes it down again for a restart. The
 * first step runs its loads as watched operations and polls them until they have all succeeded or
 * one has failed. The second step clears the boot UI, registers what it finds in the loaded root
 * scene and hands over to navigation, so it depends on that scene being loaded already. The static
 * teardown can run at any point of the flow, and so copes with either scene being absent.
 */
#include "boot/flow/ui_steps.h"

#include "boot/content/operations/load_scene_operation.h"
#include "boot/content/operations/load_style_definitions_operation.h"
#include "boot/content/operations/warm_shaders_operation.h"
#include "boot/flow/bootflow_state.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_style_manager.h"
#include "contracts/ui/i_tooltip_service.h"
#include "contracts/ui/i_ui_layer_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/i_ui_root_setup.h"
#include "core/routine.h"
#include "engine/canvas/event_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/operation.h"
#include "foundation/service_context.h"
#include "network/connectivity/network_status_overlay.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "services/game/audio/i_audio_service.h"
#include "services/game/platform/input_service.h"
#include "services/game/ui/i_toast_service.h"

namespace Brask {
namespace {

using BootflowStateConstants::UI_ROOT_SCENE;

/// Makes the scene's event system the current one, in place of the boot UI's.
void InitializeEventSystem(Engine::SceneObject& root) {
    // Only a root that carries the event system itself is switched off and on; the others keep
    // their state undisturbed.
    if (!root.GetComponent<Engine::EventSystem>()) return;
    root.SetActive(false);
    root.SetActive(true);
}

}  // namespace

// Puts an operation under this step's control: OnUpdate counts it towards success, leaving the
// step cancels it, and a failure is stored for the next update instead of being handled inside the
// callback. The weak reference lets a late failure pass without effect once the step is gone. If
// two fail before the next update, the later exception replaces the earlier.
template <class T>
Ref<T> UiSetupState::Watch(Ref<T> operation) {
    m_operations.push_back(operation);
    CancelOnLeave(operation);
    return operation->OnFailure([self = WeakRef(this)](const auto&, const Ref<OperationException>& exception) {
        if (self) self->m_exception = exception;
    });
}

void UiSetupState::OnEnter() {
    SetActivity("Processing UI");
    ShowLoadingScreen(TransitionId::UI_STATE_SETUP);
    const auto bundles = Get<IAssetBundleManager>();
    Watch(LoadStyleDefinitionsOperation::Create(bundles, Get<IStyleManager>(), "styles_dlc"))
        ->OnSuccess(Bind(this, &UiSetupState::OnStyleDefinitionSuccess));
    Watch(WarmShadersOperation::Create(*bundles, "CoreScenes"));
}

// The scene load starts only now, so the styles are in place before the UI that uses them.
void UiSetupState::OnStyleDefinitionSuccess(const Ref<LoadStyleDefinitionsOperation>&) {
    m_loadUiRootSceneOperation =
        Watch(Get<IAssetBundleManager>()->LoadScene(UI_ROOT_SCENE, {Engine::LoadSceneMode::Additive, true}));
}

// The null test matters because the scene operation joins the list late. Styles and shaders may
// both have succeeded before the success callback has run; all_of would then be true for two
// operations out of three.
void UiSetupState::OnUpdate(float /*deltaTime*/) {
    if (m_loadUiRootSceneOperation && std::ranges::all_of(m_operations, [](auto& each) { return each->Succeeded(); })) {
        Advance("enter_final_ui_setup");
    } else if (m_exception) {
        // Taking the exception out of the member makes each stored failure get handled once.
        HandleError(std::exchange(m_exception, nullptr));
    }
}

void UiSetupState::HandleError(const Ref<OperationException>& exception) {
    RaiseError(BootflowStateConstants::UI_SETUP_ERROR);
    Get<IErrorHandlerService>()->GenerateErrorTelemetry(Make<DlcErrorInfo>(exception, "Cannot config UI state"));
    for (const auto& operation : m_operations) operation->Cancel();
}

// The list has to be emptied: a failed or cancelled operation left in it would keep all_of false
// on the next pass, and the step could never advance.
void UiSetupState::OnLeave() {
    BootStep::OnLeave();
    m_operations.clear();
    m_loadUiRootSceneOperation = nullptr;
    m_exception = nullptr;
    SetActivity("");
}

// Resets the UI services first, while the scenes still exist, and only then unloads the scenes.
// The bootflow is held by Ref because the routine outlives the frame it began in. The active state
// is told through a Reset event. Each unload is polled once a frame, so whoever awaits this
// routine resumes only when both scenes are gone.
Routine FinalUiSetupState::Destroy(Ref<BootflowState> bootflow) {
    IServiceContext& services = bootflow->Services();
    const auto panels = services.GetProvider<IUIPanelService>();
    panels->Reset(true);
    panels->RegisterPanelProvider(nullptr);
    services.GetProvider<IUILayerService>()->Reset();
    services.GetProvider<IUIPopupService>()->Reset();
    services.GetProvider<ITooltipService>()->Reset();
    services.GetProvider<ITransitionCoordinatorService>()->Reset(true);
    bootflow->ActiveState()->TriggerEvent(Make<Reset>());

    // A restart may come before the game's UI scene was loaded, and then this part is skipped.
    if (const auto scene = Engine::Scenes::Find(UI_ROOT_SCENE)) {
        for (const auto unload = Engine::Scenes::UnloadAsync(scene); !unload->IsDone();) co_await NextFrame();
    }
    for (const auto unload = BootflowStateUtils::UnloadBootflowUIScene(); unload && !unload->IsDone();) {
        co_await NextFrame();
    }
}

void FinalUiSetupState::OnEnter() {
    CleanUpBootflowUI();
    const auto setup = Get<IUIRootSetup>();
    Ref<Engine::SceneObject> firstLayer;
    bool hasNavigation = false;
    // The loop runs over a copy of the roots, so registration may change the scene's own list
    // without upsetting the iteration.
    for (const auto& root : std::vector(Engine::Scenes::Find(UI_ROOT_SCENE)->Roots())) {
        const auto layer = setup->RegisterGameLayers(*root);
        // Keeps the first layer that is not null, which later serves both as the sound reference
        // and for the panel provider.
        if (!firstLayer) firstLayer = layer;
        // Short-circuits after the first hit. With roots A, B and C and a navigation host under B,
        // A is searched in vain, B is initialized and C is not searched.
        hasNavigation = hasNavigation || InitializeNavigationManager(*root);
        setup->RegisterGameProviders(*root);
        InitializeEventSystem(*root);
    }
    Get<IAudioService>()->SetUIGameObjectSoundReference(firstLayer);
    setup->RegisterGamePanelProvider(firstLayer);
    UiSetupDone();
}

// Runs before the new roots are registered, so the boot UI's layers and event system are out of
// the way. The network overlay stays disabled from here until UiSetupDone.
void FinalUiSetupState::CleanUpBootflowUI() {
    Get<INetworkStatusOverlay>()->Disable();
    Get<IUIPanelService>()->SoftReset();
    if (const auto events = Engine::SceneObject::Find("BootflowUIRoot/EventSystem")) Engine::Destroy(events);
    Get<IUILayerService>()->UnregisterAllLayers();
}

bool FinalUiSetupState::InitializeNavigationManager(Engine::SceneObject& root) {
    const auto navigation = root.GetComponentInChildren<INavigationHost>();
    if (!navigation) return false;
    navigation->RegisterWithServices(Services());
    // Fetched after the host has registered, so the input service receives what the registry holds
    // from then on.
    Get<IInputService>()->SetNavigationService(Get<INavigationService>());
    return true;
}

void FinalUiSetupState::UiSetupDone() {
    Get<INetworkStatusOverlay>()->Enable();
    Services().Register<IToastService>(ToastServiceFactories::Create("ToastService", Services()));
    Advance("enter_navigation_container");
}

}  // namespace Brask
