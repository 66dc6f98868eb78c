#pragma once

#include "foundation/service_context.h"
#include "ui/presentation/anchors/i_cross_layer_anchor_manager.h"

namespace Brask {

/// Builds dynamic followers as copies of templates from the content bundles.
class BraskCrossLayerAnchorProvider final : public Engine::Component, public ICrossLayerAnchorProvider {
public:
    void SetServiceContext(IServiceContext& services) { m_services = &services; }

    /// Other kinds of content than templates are passed over, without a callback.
    void FetchDynamicAnchor(const DynamicAnchorRequest& request, FetchCallback callback) override;
    void ReleaseDynamicAnchor(const Ref<DynamicAnchorInstance>& instance) override;

private:
    static Routine LoadAnchor(Ref<BraskCrossLayerAnchorProvider> self, DynamicAnchorRequest request,
                              FetchCallback callback);
    /// Null for a template that lacks a layer content or an anchor.
    Ref<DynamicAnchorInstance> CreateInstance(const Ref<Engine::SceneObject>& original, int requestId);

    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
