#pragma once

#include "engine/scene/component.h"

namespace Brask {

class IAssetBundleManager;
class IAssetHandle;

/// Shows a copy of one object template from the bundles as its child. All instantiators share one budget of time for
/// each frame, and those over it wait for a later frame.
class AssetInstantiator final : public Engine::Component {
public:
    /// In seconds.
    static constexpr double MAX_COST_PER_FRAME = 0.1;

    static void Describe(Fields<AssetInstantiator>& fields);

    const String& PrefabName() const { return m_prefabName; }
    /// An empty name shows nothing.
    void SetPrefabName(const String& prefabName);
    bool IsInstantiated() const { return m_instance != nullptr; }

private:
    void OnStart() override;
    void OnDestroy() override { Clear(); }
    void RequestAsset();
    void OnStatusChange(const Ref<IAssetHandle>& handle);
    void TryToInstantiate();
    void CleanUpHandle();
    void Clear();

    String m_prefabName;
    WeakRef<IAssetBundleManager> m_assetBundleManager;
    Ref<IAssetHandle> m_handle;
    Ref<Engine::SceneObject> m_instance;
    Subscriptions m_deferral;
};

}  // namespace Brask
