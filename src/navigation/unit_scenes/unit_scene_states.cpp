/*
 * Loads and unloads the unit scenes through a small family of states. The root state makes the
 * loader on entry, the loading state below it borrows that loader, and the active state lifts the
 * loading screen. The root alone unloads the scene, so the scene outlasts the step from loading to
 * active.
 */
#include "navigation/unit_scenes/unit_scene_states.h"

#include "boot/content/content_errors.h"
#include "boot/content/operations/load_scene_operation.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "definitions/i_faction_config.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/messages/update_message.h"
#include "network/view/i_view_service.h"

namespace Brask {

using UnitScene = UnitSceneStateAssetLoader::UnitScene;

UnitSceneStateAssetLoader::UnitSceneStateAssetLoader(IServiceContext& services, UnitScene scene)
    : m_services(&services),
      m_assetBundleManager(services.GetProvider<IAssetBundleManager>()),
      m_localPlayerService(services.GetProvider<ILocalPlayerService>()),
      m_viewService(services.GetProvider<IViewService>()) {
    // The scene name is settled once, at construction; a later change of faction does not reach
    // this loader.
    const auto config = m_localPlayerService->PlayerFactionConfig();
    if (!config) return;
    switch (scene) {
        case UnitScene::TrainUnits: m_sceneName = config->TrainUnitsSceneName(); break;
        case UnitScene::DestroyUnits: m_sceneName = config->DestroyUnitsSceneName(); break;
        default: m_sceneName = String(""); break;
    }
}

void UnitSceneStateAssetLoader::BeginLoading() {
    m_loadSceneOperation = m_assetBundleManager->LoadScene(m_sceneName, {Engine::LoadSceneMode::Additive, false}, 0);
    // Captures a weak context and a copy of the name instead of `this`, so a late failure can be
    // reported even after the loader is gone.
    m_loadSceneOperation->OnFailure([services = m_services, name = m_sceneName](const auto&,
                                                                                const Ref<OperationException>& error) {
        if (const auto context = services.Lock()) {
            RaiseDlcError(context->GetProvider<IErrorHandlerService>(), error, String("Failed to load scene ") + name);
        }
    });
}

bool UnitSceneStateAssetLoader::Update(float /*deltaTime*/) {
    // Nothing to report until BeginLoading has run.
    if (!m_loadSceneOperation) return false;
    // The scene wakes only once the player's own data has arrived, since what it shows is read from it.
    if (!m_viewService->IsPlayerReady(m_localPlayerService->LocalPlayerId().ToString())) return false;
    // Sets the flag once, on the first update with the player ready. A failed load never makes
    // this function return true; it is reported through OnFailure.
    if (!m_loadSceneOperation->AllowSceneActivation()) m_loadSceneOperation->SetAllowSceneActivation(true);
    return m_loadSceneOperation->IsFinishedSuccessfully();
}

void UnitSceneStateAssetLoader::Unload() {
    // The name may be unset when the faction had no config; there is then no scene to unload.
    if (!m_sceneName.IsNullOrEmpty()) m_assetBundleManager->UnloadSceneDelayed(m_sceneName);
}

bool ShowUnitSceneError(IServiceContext& services, const Ref<ErrorInfo>& info) {
    const auto message = info ? info->ExtraData.As<UpdateMessage>() : nullptr;
    // False leaves the error to other handlers. Only the first detail is shown when there are
    // several.
    if (!message || message->ErrorDetails.empty()) return false;
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = "txt_general_error_title",
        .Message = PopupText::Plain(message->ErrorDetails.front()),
    });
    return true;
}

void UnitSceneNavState::OnEnter() {
    // This only makes the loader; loading starts with BeginLoading. `Brask::` is needed because
    // the accessor of the same name hides the class inside this scope.
    m_assetLoader = Make<Brask::UnitSceneStateAssetLoader>(Services(), Scene());
}

void UnitSceneNavState::OnLeave() {
    if (m_assetLoader) m_assetLoader->Unload();
    m_assetLoader = nullptr;
}

void TrainUnitsNavState::Describe(Fields<TrainUnitsNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void DestroyUnitsNavState::Describe(Fields<DestroyUnitsNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void UnitSceneLoadingState::Describe(Fields<UnitSceneLoadingState>& fields) {
    fields.Base<LoadingNavigationState>();
}

void UnitSceneLoadingState::OnEnter() {
    const auto root = GetParentOfType<UnitSceneNavState>();
    // Set before the base's OnEnter, so FetchStateAssetLoader has the loader ready when the base
    // asks for it. Without a unit scene root above, it is null.
    m_assetLoader = root ? root->UnitSceneStateAssetLoader() : nullptr;
    DoTransition("global_menu_close");
    LoadingNavigationState::OnEnter();
}

void UnitSceneLoadingState::OnLeave() {
    LoadingNavigationState::OnLeave();
    // Drops this state's reference only, after the base has left; unloading stays with the root.
    m_assetLoader = nullptr;
}

void UnitSceneActiveNavState::OnEnter() {
    // The id must be the one under which the loading screen was requested, which is why each
    // scene's active state supplies its own.
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(LoadingRequest());
}

void TrainUnitsActiveNavState::Describe(Fields<TrainUnitsActiveNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

TransitionId TrainUnitsActiveNavState::LoadingRequest() const {
    return TransitionId::LOAD_TO_TRAIN_UNITS;
}

void DestroyUnitsActiveNavState::Describe(Fields<DestroyUnitsActiveNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

TransitionId DestroyUnitsActiveNavState::LoadingRequest() const {
    return TransitionId::LOAD_TO_DESTROY_UNITS;
}

}  // namespace Brask
