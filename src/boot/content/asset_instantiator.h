#pragma once

#include "engine/scene/component.h"

namespace Brask {

class IAssetBundleManager;
class IAssetHandle;

/// Shows a copy of one object template from the bundles as its child. It makes its copy on the budget that it shares
/// with the budgeted instantiators (`InstantiationBudget`), and waits for a later frame when this one's is spent.
class AssetInstantiator final : public Engine::Component {
public:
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
