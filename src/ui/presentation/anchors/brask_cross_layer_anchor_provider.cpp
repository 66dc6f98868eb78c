/*
 * Loads a template from the asset bundles and hands its caller a copy as a dynamic anchor.
 * FetchDynamicAnchor starts LoadAnchor as a stepped task, which waits frame by frame, builds the
 * instance through CreateInstance and reports through the callback. ReleaseDynamicAnchor destroys
 * the copy.
 */
#include "ui/presentation/anchors/brask_cross_layer_anchor_provider.h"

#include "contracts/boot/i_asset_bundle_manager.h"
#include "engine/scene/scene_object.h"
#include "foundation/frame/i_application_manager.h"

namespace Brask {

void BraskCrossLayerAnchorProvider::FetchDynamicAnchor(const DynamicAnchorRequest& request, FetchCallback callback) {
    if (request.ContentType != static_cast<int>(DynamicAnchorContentType::Template)) return;
    m_services->GetProvider<IApplicationManager>()->StartSteppedTask(LoadAnchor(this, request, std::move(callback)));
}

void BraskCrossLayerAnchorProvider::ReleaseDynamicAnchor(const Ref<DynamicAnchorInstance>& instance) {
    if (instance->Content) Engine::Destroy(instance->Content->GetSceneObject());
}

// The parameters are taken by value because the routine lives on after FetchDynamicAnchor, whose
// request is only a reference, has returned.
Routine BraskCrossLayerAnchorProvider::LoadAnchor(Ref<BraskCrossLayerAnchorProvider> self, DynamicAnchorRequest request,
                                                  FetchCallback callback) {
    const auto bundles = self->m_services->GetProvider<IAssetBundleManager>();
    const auto handle = bundles->RequestAsset<Engine::SceneObject>(request.ContentId);
    while (handle->Status() != AssetStatus::Loaded && handle->Status() != AssetStatus::Error) co_await NextFrame();

    const auto original = handle->Asset().As<Engine::SceneObject>();
    // A failed load or an unsuitable template still reaches the callback, as null. The copy is
    // made before the handle is released, while the original is still held.
    const auto instance = self && original ? self->CreateInstance(original, request.RequestId) : nullptr;
    bundles->ReleaseAssetHandle(handle);
    callback(instance);
}

Ref<DynamicAnchorInstance> BraskCrossLayerAnchorProvider::CreateInstance(const Ref<Engine::SceneObject>& original,
                                                                         int requestId) {
    // Tested on the original, so an unsuitable template is never instantiated.
    if (!original->GetComponent<LayerContent>() || !original->GetComponent<CrossLayerAnchor>()) return nullptr;
    const auto copy = Engine::Instantiate(original, GetSceneObject());
    return Make<DynamicAnchorInstance>(requestId, copy->GetComponent<LayerContent>(),
                                       copy->GetComponent<CrossLayerAnchor>());
}

}  // namespace Brask
