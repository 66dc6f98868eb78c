#pragma once

#include <climits>

#include "core/delegate.h"
#include "core/enum.h"
#include "core/string.h"
#include "ui/presentation/anchors/cross_layer_anchor.h"
#include "ui/presentation/layers/layer_content.h"

namespace Brask {

/// What a provider builds: so far only a copy of a template from the content bundles.
BRASK_ENUM(DynamicAnchorContentType, Template);

/// An order for a follower.
struct DynamicAnchorRequest {
    /// Takes the next request id.
    DynamicAnchorRequest(int contentType, String contentId);

    int ContentType;
    String ContentId;
    int RequestId;
};

/// A follower that was built for a request.
class DynamicAnchorInstance final : public Object {
public:
    DynamicAnchorInstance(int requestId, Ref<LayerContent> content, Ref<CrossLayerAnchor> anchor)
        : Content(std::move(content)), Anchor(std::move(anchor)), RequestId(requestId) {}

    Ref<LayerContent> Content;
    Ref<CrossLayerAnchor> Anchor;
    int RequestId;
};

/// Builds the followers of dynamic anchor points.
class ICrossLayerAnchorProvider : public virtual Object {
public:
    /// Is given null when the follower cannot be built.
    using FetchCallback = Delegate<void(const Ref<DynamicAnchorInstance>&)>;

    virtual void FetchDynamicAnchor(const DynamicAnchorRequest& request, FetchCallback callback) = 0;
    virtual void ReleaseDynamicAnchor(const Ref<DynamicAnchorInstance>& instance) = 0;
};

/// Pairs anchors with anchor points: by name, or by having a follower built for a point.
class ICrossLayerAnchorManager : public virtual Object {
public:
    /// What a request gives while there is no provider.
    static constexpr int InvalidRequestId = INT_MAX;

    virtual void RegisterNamedAnchorPoint(const String& name, const Ref<CrossLayerAnchorPoint>& point) = 0;
    virtual void UnregisterNamedAnchorPoint(const String& name, const Ref<CrossLayerAnchorPoint>& point) = 0;
    /// The one registered last under that name, or null.
    virtual Ref<CrossLayerAnchorPoint> TryGetNamedAnchorPoint(const String& name) const = 0;

    /// Gives the request's id.
    virtual int RequestDynamicAnchor(int contentType, const String& contentId, const String& layerId,
                                     const Ref<CrossLayerAnchorPoint>& anchorPoint, int requesterId) = 0;
    virtual void ReleaseDynamicAnchor(int requesterId, int requestId) = 0;
    virtual void ReleaseDynamicAnchorsForRequester(int requesterId) = 0;
    virtual void ResetDynamicAnchors() = 0;
    /// Replaces the earlier one.
    virtual void RegisterDynamicAnchorProvider(const Ref<ICrossLayerAnchorProvider>& provider) = 0;

    Event<const String&, const Ref<CrossLayerAnchorPoint>&> AnchorPointRegistered;
    Event<const String&, const Ref<CrossLayerAnchorPoint>&> AnchorPointUnregistered;
};

}  // namespace Brask
