/*
 * Lets a flow wait for content, either by polling the status of an asset handle in each update or
 * by starting a scene load and finishing from its callbacks.
 */
#include "flow/loading_steps.h"

#include "boot/content/content_errors.h"
#include "boot/content/operations/load_scene_operation.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "foundation/service_context.h"
#include "network/errors/i_error_handler_service.h"

namespace Brask {

AssetHandleLoading::AssetHandleLoading(IServiceContext& services, Ref<IAssetHandle> assetHandle)
    : BaseStep(services), m_assetHandle(std::move(assetHandle)) {}

void AssetHandleLoading::Update(float /*deltaTime*/) {
    // A status that is neither loaded nor an error leaves the step running, to be looked at again
    // in the next update.
    if (!m_assetHandle || m_assetHandle->Status() == AssetStatus::Loaded) {
        Succeed();
    } else if (m_assetHandle->Status() == AssetStatus::Error) {
        Fail();
    }
}

SceneLoadingStep::SceneLoadingStep(IServiceContext& services, String sceneName)
    : BaseStep(services), m_sceneName(std::move(sceneName)) {}

void SceneLoadingStep::OnStart() {
    const auto bundles = Services().GetProvider<IAssetBundleManager>();
    m_operation = bundles->LoadScene(m_sceneName, {Engine::LoadSceneMode::Additive, true});
    m_operation->OnSuccess(Bind(this, &SceneLoadingStep::OnLoaded))->OnFailure(Bind(this, &SceneLoadingStep::OnFailed));
}

void SceneLoadingStep::OnFailed(const Ref<LoadSceneOperation>&, const Ref<OperationException>& exception) {
    // Raised before `Fail`, which calls the finish callback at once and so may end the whole flow
    // before it returns.
    RaiseDlcError(Services().GetProvider<IErrorHandlerService>(), exception,
                  String("Failed to load scene ") + m_sceneName);
    Fail();
}

}  // namespace Brask
