#pragma once

#include "boot/content/dlc_operation.h"
#include "engine/scene/scene.h"

namespace Brask {

class AssetBundleManager;
class AssetListingInstance;

struct LoadSceneParams {
    Engine::LoadSceneMode LoadSceneMode = Engine::LoadSceneMode::Additive;
    bool AllowSceneActivation = true;
};

/// Loads a scene out of its bundle, holding the bundle and its dependencies until it ends. The manager updates it. It
/// is cancelled when the player declines the download.
class LoadSceneOperation final : public DlcOperation<LoadSceneOperation> {
public:
    static Ref<LoadSceneOperation> Create(AssetBundleManager& manager, Ref<AssetListingInstance> listing,
                                          const LoadSceneParams& loadSceneParams, int priority);
    LoadSceneOperation(AssetBundleManager& manager, Ref<AssetListingInstance> listing,
                       const LoadSceneParams& loadSceneParams, int priority);

    /// While neither this nor the parameters allow it, the scene does not appear and the operation does not end.
    bool AllowSceneActivation() const { return m_activateScene; }
    void SetAllowSceneActivation(bool allow);
    /// In milliseconds.
    int64_t TimeInOperation() const;

    bool Update() override;

private:
    void WaitForBundle();
    void StartSceneLoad();
    void WaitForScene();
    void Fail(std::string_view reason);
    void OnCleanUp() override;

    WeakRef<AssetBundleManager> m_assetBundleManager;
    Ref<AssetListingInstance> m_assetListingInstance;
    LoadSceneParams m_loadSceneParams;
    int m_priority;
    Ref<Engine::SceneOperation> m_sceneOperation;
    bool m_activateScene = false;
    double m_startedAt;
    std::optional<double> m_endedAt;
};

/// The engine's unloading of a scene, as an operation. It never fails.
class SceneUnloadOperation final : public IOperation {
public:
    explicit SceneUnloadOperation(Ref<Engine::SceneOperation> unload) : m_unload(std::move(unload)) {}

    Ref<OperationException> Exception() const override { return nullptr; }
    bool IsFinished() const override { return m_unload->IsDone(); }
    bool Succeeded() const override { return IsFinished(); }
    bool Update() override { return !IsFinished(); }
    void UpdatePriority(int, bool) override {}

private:
    Ref<Engine::SceneOperation> m_unload;
};

}  // namespace Brask
