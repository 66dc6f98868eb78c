#pragma once

#include "flow/flow.h"

namespace Brask {

class IAssetHandle;
class LoadSceneOperation;
class OperationException;

/// Waits until an asset has loaded, or has failed to. Without a handle it succeeds.
class AssetHandleLoading final : public BaseStep {
public:
    AssetHandleLoading(IServiceContext& services, Ref<IAssetHandle> assetHandle);

    void Update(float deltaTime) override;

private:
    Ref<IAssetHandle> m_assetHandle;
};

/// Loads a scene from the bundles, beside those that are loaded. A failure is also raised as an error.
class SceneLoadingStep final : public BaseStep {
public:
    SceneLoadingStep(IServiceContext& services, String sceneName);

    void Reset() override { m_operation = nullptr; }

private:
    void OnStart() override;
    void OnLoaded(const Ref<LoadSceneOperation>&) { Succeed(); }
    void OnFailed(const Ref<LoadSceneOperation>&, const Ref<OperationException>& exception);

    String m_sceneName;
    Ref<LoadSceneOperation> m_operation;
};

}  // namespace Brask
