/*
 * Requests the named template, waits until it is loaded and the frame's budget allows a copy, then
 * instantiates it under its own scene object. The handle is held only until the copy is made; a
 * new name or destruction discards both.
 */
#include "boot/content/asset_instantiator.h"

#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "core/engine_log.h"
#include "core/fields.h"
#include "engine/scene/scene_object.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/pooling/instantiators.h"
#include "foundation/service_context_source.h"

namespace Brask {

void AssetInstantiator::Describe(Fields<AssetInstantiator>& fields) {
    fields.Base<Component>()
        .Add("PrefabName", &AssetInstantiator::m_prefabName)
        .Method("SetPrefabName", &AssetInstantiator::SetPrefabName);
}

void AssetInstantiator::SetPrefabName(const String& prefabName) {
    if (prefabName == m_prefabName) return;
    m_prefabName = prefabName;
    // Before `OnStart` there is no manager, so the name is only stored and requested there.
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
        // `m_handle` is set before the callback is added, because that calls back at once and a
        // loaded asset is then read through it. The local copy survives if the callback clears the
        // member.
        const auto handle = m_handle = m_assetBundleManager->RequestAsset<Engine::SceneObject>(m_prefabName);
        handle->AddOnStatusChange(Bind(this, &AssetInstantiator::OnStatusChange));
    });
}

void AssetInstantiator::OnStatusChange(const Ref<IAssetHandle>& handle) {
    if (handle->Status() == AssetStatus::Loaded) TryToInstantiate();
}

void AssetInstantiator::TryToInstantiate() {
    const bool made = InstantiationBudget::TrySpend([self = Ref(this)] {
        // The template is taken first, since releasing the handle may make the listing drop it.
        const auto objectTemplate = self->m_handle->Asset().As<Engine::SceneObject>();
        self->CleanUpHandle();
        if (objectTemplate) self->m_instance = Engine::Instantiate(objectTemplate, self->GetSceneObject());
    });
    // Retries in later updates, subscribed once however often the budget is spent. `CleanUpHandle`
    // ends the retries.
    if (!made && m_deferral.IsEmpty()) {
        m_deferral.Add(IApplicationManager::Instance()->OnUpdate, Bind(this, &AssetInstantiator::TryToInstantiate));
    }
}

void AssetInstantiator::CleanUpHandle() {
    m_deferral.Clear();
    const auto handle = std::exchange(m_handle, nullptr);
    // The manager is held weakly and may be gone first; then there is nobody to give the handle
    // back to.
    if (handle && m_assetBundleManager) m_assetBundleManager->ReleaseAssetHandle(handle);
}

void AssetInstantiator::Clear() {
    CleanUpHandle();
    if (const auto instance = std::exchange(m_instance, nullptr)) Engine::Destroy(instance);
}

}  // namespace Brask
