/*
 * Holds the state behind named and dynamic anchors: a list of points for each name, and a table of
 * requests by id. Releases and late provider callbacks both consult that table, so an entry has to
 * be present for as long as its follower is wanted.
 */
#pragma once

#include "contracts/ui/i_ui_layer_service.h"
#include "core/containers.h"
#include "ui/presentation/anchors/i_cross_layer_anchor_manager.h"

namespace Brask {

/// Keeps the named anchor points and the dynamic followers of the whole UI.
class CrossLayerAnchorManager final : public ICrossLayerAnchorManager {
public:
    // Without a provider, requests give InvalidRequestId and leave no entry, until
    // RegisterDynamicAnchorProvider supplies one.
    explicit CrossLayerAnchorManager(Ref<IUILayerService> layerManager,
                                     Ref<ICrossLayerAnchorProvider> provider = nullptr);

    void RegisterNamedAnchorPoint(const String& name, const Ref<CrossLayerAnchorPoint>& point) override;
    void UnregisterNamedAnchorPoint(const String& name, const Ref<CrossLayerAnchorPoint>& point) override;
    Ref<CrossLayerAnchorPoint> TryGetNamedAnchorPoint(const String& name) const override;
    int RequestDynamicAnchor(int contentType, const String& contentId, const String& layerId,
                             const Ref<CrossLayerAnchorPoint>& anchorPoint, int requesterId) override;
    void ReleaseDynamicAnchor(int requesterId, int requestId) override;
    void ReleaseDynamicAnchorsForRequester(int requesterId) override;
    void ResetDynamicAnchors() override;
    void RegisterDynamicAnchorProvider(const Ref<ICrossLayerAnchorProvider>& provider) override;

private:
    struct ActiveRequest {
        // Must match the id given on release, so that one requester cannot release another's
        // follower.
        int RequesterId = 0;
        /// Null while it is being built.
        Ref<DynamicAnchorInstance> Instance;
    };

    // Runs from the provider's callback, possibly before RequestDynamicAnchor has returned. It
    // keeps the follower only if the request is still in the table and the point still exists.
    void OnAnchorFetched(const Ref<DynamicAnchorInstance>& instance, const String& layerId,
                         const Ref<CrossLayerAnchorPoint>& anchorPoint);
    // Does nothing for a null instance or while there is no provider.
    void GiveBack(const Ref<DynamicAnchorInstance>& instance);

    /// In order of registration.
    Map<String, std::vector<Ref<CrossLayerAnchorPoint>>> m_activeNamedAnchorPoints;
    Ref<IUILayerService> m_layerManager;
    Ref<ICrossLayerAnchorProvider> m_anchorProvider;
    /// By request id.
    Map<int, ActiveRequest> m_activeAnchorRequests;
};

}  // namespace Brask
