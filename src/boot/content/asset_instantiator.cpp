#include "boot/content/asset_instantiator.h"

#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "core/clock.h"
#include "core/engine_log.h"
#include "core/fields.h"
#include "core/global.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/pooling/instantiators.h"
#include "foundation/service_context_source.h"

namespace Brask {
namespace {

struct SharedBudget {
    int PrevInstantiationFrameCount = -1;
    double CostThisFrame = 0;
};

}  // namespace

void AssetInstantiator::Describe(Fields<AssetInstantiator>& fields) {
    fields.Base<Component>()
        .Add("PrefabName", &AssetInstantiator::m_prefabName)
        .Method("SetPrefabName", &AssetInstantiator::SetPrefabName);
}

void AssetInstantiator::SetPrefabName(const String& prefabName) {
    if (prefabName == m_prefabName) return;
    m_prefabName = prefabName;
    if (!m_assetBundleManager) return;
    Clear();
    RequestAsset();
}

void AssetInstantiator::OnStart() {
    m_assetBundleManager =
        GetComponentInParent<IServiceContextSource>()->Services()->GetProvider<IAssetBundleManager>();
    RequestAsset();
}

void AssetInstantiator::RequestAsset() {
    if (m_prefabName.IsNullOrEmpty()) return;
    CatchAndLog(m_prefabName, [&] {
        const auto handle = m_handle = m_assetBundleManager->RequestAsset<Engine::SceneObject>(m_prefabName);
        handle->AddOnStatusChange(Bind(this, &AssetInstantiator::OnStatusChange));
    });
}

void AssetInstantiator::OnStatusChange(const Ref<IAssetHandle>& handle) {
    if (handle->Status() == AssetStatus::Loaded) TryToInstantiate();
}

void AssetInstantiator::TryToInstantiate() {
    auto& budget = Global<SharedBudget>::Get();
    if (const int frame = Engine::Time::FrameNumber(); frame != budget.PrevInstantiationFrameCount) budget = {frame, 0};
    if (budget.CostThisFrame >= MAX_COST_PER_FRAME) {
        if (m_deferral.IsEmpty()) {
            m_deferral.Add(IApplicationManager::Instance()->OnUpdate, Bind(this, &AssetInstantiator::TryToInstantiate));
        }
        return;
    }

    const double start = Clock::Monotonic();
    const auto objectTemplate = m_handle->Asset().As<Engine::SceneObject>();
    CleanUpHandle();
    if (objectTemplate) m_instance = Engine::Instantiate(objectTemplate, GetSceneObject());
    budget.CostThisFrame += Clock::Monotonic() - start;
}

void AssetInstantiator::CleanUpHandle() {
    m_deferral.Clear();
    const auto handle = std::exchange(m_handle, nullptr);
    if (handle && m_assetBundleManager) m_assetBundleManager->ReleaseAssetHandle(handle);
}

void AssetInstantiator::Clear() {
    CleanUpHandle();
    if (const auto instance = std::exchange(m_instance, nullptr)) Engine::Destroy(instance);
}

}  // namespace Brask
