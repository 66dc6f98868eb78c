/*
 * Loads the faction scene behind a loading screen and keeps it for as long as the enclosing state
 * is active. That state creates the loader, the loading state inside it borrows and runs it, and
 * the active state withdraws the loading screen request. Leaving the enclosing state unloads the
 * scene. The scene's own component publishes itself through a global weak reference, so code
 * outside the scene can set its animator parameters.
 */
#include "boot/frontend/faction_select_states.h"

#include "boot/content/content_errors.h"
#include "boot/content/operations/load_scene_operation.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "core/fields.h"
#include "core/global.h"
#include "engine/animation/animator.h"
#include "foundation/operation.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/messages/update_message.h"

namespace Brask {
namespace {

constexpr TransitionId LoadingScreen = TransitionId::LOAD_TO_FACTION_SELECT;
using LiveSceneBehaviour = Global<WeakRef<FactionSelectSceneBehaviour>>;

}  // namespace

FactionSelectSceneStateAssetLoader::FactionSelectSceneStateAssetLoader(IServiceContext& services)
    : m_services(&services) {}

// Has to run before Update, which uses the operation without a null test. The failure callback
// captures the services and not the loader, so it does not depend on the loader still being there.
void FactionSelectSceneStateAssetLoader::BeginLoading() {
    m_loadSceneOperation = m_services->GetProvider<IAssetBundleManager>()->LoadScene(
        FACTION_SELECT_SCENE, {Engine::LoadSceneMode::Additive, false});
    m_loadSceneOperation->OnFailure([services = m_services](const auto&, const Ref<OperationException>& exception) {
        RaiseDlcError(services->GetProvider<IErrorHandlerService>(), exception,
                      String("Failed to load scene ") + FACTION_SELECT_SCENE);
    });
}

// Allows activation on each poll and reports true only on success. After a failure it goes on
// returning false.
bool FactionSelectSceneStateAssetLoader::Update(float /*deltaTime*/) {
    m_loadSceneOperation->SetAllowSceneActivation(true);
    return m_loadSceneOperation->Succeeded();
}

void FactionSelectSceneStateAssetLoader::Unload() {
    m_services->GetProvider<IAssetBundleManager>()->UnloadSceneDelayed(FACTION_SELECT_SCENE);
}

// Returns true only for an error that carries an UpdateMessage marked as an error; anything else
// gives false and shows no box. The server's text is passed as plain text, and just the first
// detail is shown.
bool FactionSelectStateBase::OnError(const Ref<ErrorInfo>& info) {
    const auto message = info->ExtraData.As<UpdateMessage>();
    if (!message || !message->IsError()) return false;
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = ErrorHandlerConstants::GENERAL_ERROR_TITLE,
        .Message = PopupText::Plain(message->ErrorDetails.front()),
    });
    return true;
}

void FactionSelectNavState::OnEnter() {
    // The matching withdrawal is in FactionSelectActiveNavState, so the screen stays up across the
    // loading state between them.
    Services().GetProvider<ITransitionCoordinatorService>()->RegisterLoadingScreenRequest(LoadingScreen);
    m_assetLoader = Make<FactionSelectSceneStateAssetLoader>(Services());
}

void FactionSelectNavState::OnLeave() {
    // Empties the member before unloading, so AssetLoader() gives null from then on and the next
    // entry makes a fresh loader.
    std::exchange(m_assetLoader, nullptr)->Unload();
}

// Works only beneath a FactionSelectNavState that has been entered, since its OnEnter makes the
// loader.
Ref<IStateAssetLoader> FactionSelectLoadingState::FetchStateAssetLoader() {
    return GetParentOfType<FactionSelectNavState>()->AssetLoader();
}

void FactionSelectActiveNavState::OnEnter() {
    Services().GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(LoadingScreen);
}

void FactionSelectSceneBehaviour::Describe(Fields<FactionSelectSceneBehaviour>& fields) {
    fields.Base<Component>().Add("Animators", &FactionSelectSceneBehaviour::Animators);
}

Ref<FactionSelectSceneBehaviour> FactionSelectSceneBehaviour::Instance() {
    const auto instance = LiveSceneBehaviour::Get().Lock();
    return instance ? instance : nullptr;
}

// Sends the same integer to each listed animator, despite the parameter's name.
void FactionSelectSceneBehaviour::SetAnimatorParameter(const String& triggerName, int triggerValue) {
    for (const auto& animator : Animators) animator->SetInteger(triggerName, triggerValue);
}

void FactionSelectSceneBehaviour::OnStart() {
    // The latest component to start replaces an earlier one. The reference is weak, so it does not
    // keep the component alive after its scene is unloaded.
    LiveSceneBehaviour::Get() = this;
}

}  // namespace Brask
