/*
 * Loads a content scene by name through the bundle manager, holds on to it so that a component can
 * be looked up in it, and unloads it again. Load has to finish before the scene is held. After a
 * failed first load there is none, and Unload does nothing.
 */
#include "ui/presentation/ui_scene_load.h"

#include "boot/content/operations/load_scene_operation.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "core/engine_log.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"

namespace Brask {

UISceneLoad::UISceneLoad(IServiceContext& services, String sceneName, String failureMessage)
    : m_services(&services), m_sceneName(std::move(sceneName)), m_failureMessage(std::move(failureMessage)) {}

Routine UISceneLoad::Load() {
    // Keeps this object alive while the routine waits, and is shared with the failure callback.
    const Ref self(this);
    const auto bundles = m_services->GetProvider<IAssetBundleManager>();
    if (!bundles->IsAssetAccessible(m_sceneName)) co_return;

    Ref<LoadSceneOperation> operation;
    if (!CatchAndLog(m_failureMessage, [&] { operation = bundles->LoadScene(m_sceneName, {}); })) co_return;
    operation->OnFailure([self](const Ref<LoadSceneOperation>&, const Ref<OperationException>& exception) {
        // The services are held weakly and may be gone by the time the load fails.
        if (!exception || !self->m_services) return;
        const auto errors = self->m_services->GetProvider<IErrorHandlerService>();
        errors->HandleError(Make<DlcErrorInfo>(exception, self->m_failureMessage));
    });
    while (!operation->IsFinished()) co_await NextFrame();
    if (!operation->Succeeded()) co_return;

    // The newest: an earlier copy may still be unloading.
    for (const auto& scene : Engine::Scenes::Loaded()) {
        if (scene->Name() == m_sceneName) m_scene = scene;
    }
}

void UISceneLoad::Unload() {
    // Cleared before the call, so a second Unload does nothing.
    if (std::exchange(m_scene, nullptr) && m_services) {
        m_services->GetProvider<IAssetBundleManager>()->UnloadScene(m_sceneName);
    }
}

}  // namespace Brask
