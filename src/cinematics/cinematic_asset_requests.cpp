/*
 * Gathers asset handles, listens to them together and reports one result. Callers make each
 * Request first and then Start; status changes lead to Finish, which unsubscribes through Cancel
 * and calls back. The handles remain the caller's to Release afterwards.
 */
#include "cinematics/cinematic_asset_requests.h"

#include "contracts/boot/i_asset_bundle_manager.h"
#include "engine/scene/scene_object.h"

namespace Brask {

Ref<IAssetHandle> CinematicAssetRequests::Request(const String& assetName) {
    if (!m_bundles) return nullptr;
    auto handle = m_bundles->RequestAsset<Engine::SceneObject>(assetName, 0);
    m_handles.push_back(handle);
    return handle;
}

void CinematicAssetRequests::Start(Done done) {
    m_done = std::move(done);
    if (m_handles.empty()) return Finish(true);
    // The callback may drop the last outside reference, and Finish empties m_handles, so the loop
    // keeps this object alive and walks a copy.
    const Ref<CinematicAssetRequests> self(this);
    for (const auto& handle : std::vector(m_handles)) {
        if (!m_done) return;
        handle->AddOnStatusChange(Bind(this, &CinematicAssetRequests::OnStatusChanged));
    }
}

void CinematicAssetRequests::OnStatusChanged(const Ref<IAssetHandle>& handle) {
    if (!m_done) return;
    if (handle->Status() == AssetStatus::Error) return Finish(false);
    for (const auto& each : m_handles) {
        if (each->Status() != AssetStatus::Loaded) return;
    }
    Finish(true);
}

void CinematicAssetRequests::Finish(bool success) {
    const auto done = std::exchange(m_done, nullptr);
    // Unsubscribing comes before the call, so the callback already sees IsRunning as false.
    Cancel();
    if (done) done(success);
}

void CinematicAssetRequests::Cancel() {
    m_done = nullptr;
    for (const auto& handle : std::exchange(m_handles, {})) {
        handle->RemoveOnStatusChange(Bind(this, &CinematicAssetRequests::OnStatusChanged));
    }
}

Ref<Engine::SceneObject> CinematicAssetRequests::ModelOf(const Ref<IAssetHandle>& handle) {
    return handle ? handle->Asset().As<Engine::SceneObject>() : nullptr;
}

void CinematicAssetRequests::Release(Ref<IAssetHandle>& handle) const {
    if (handle && m_bundles) m_bundles->ReleaseAssetHandle(handle);
    handle = nullptr;
}

}  // namespace Brask
