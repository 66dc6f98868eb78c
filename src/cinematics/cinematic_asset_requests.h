#pragma once

#include <functional>

#include "contracts/boot/i_asset_handle.h"
#include "core/containers.h"

namespace Brask {

class IAssetBundleManager;

namespace Engine {
class SceneObject;
}

/// A few model requests to the content bundles that end together: in success once every one has loaded, in failure at
/// the first that fails, like a flow of asset steps. The owner gives the handles back.
class CinematicAssetRequests final : public Object {
public:
    using Done = std::function<void(bool success)>;

    explicit CinematicAssetRequests(Ref<IAssetBundleManager> bundles) : m_bundles(std::move(bundles)) {}

    /// A null handle without a bundle manager.
    Ref<IAssetHandle> Request(const String& assetName);
    /// Calls back once; at once with no requests.
    void Start(Done done);
    /// Calls back no more.
    void Cancel();
    bool IsRunning() const { return m_done != nullptr; }

    /// The model of a loaded handle; null for anything that is not a scene object.
    static Ref<Engine::SceneObject> ModelOf(const Ref<IAssetHandle>& handle);
    /// Gives the handle back, if there is one, and forgets it.
    void Release(Ref<IAssetHandle>& handle) const;

private:
    void OnStatusChanged(const Ref<IAssetHandle>& handle);
    void Finish(bool success);

    Ref<IAssetBundleManager> m_bundles;
    std::vector<Ref<IAssetHandle>> m_handles;
    Done m_done;
};

}  // namespace Brask
