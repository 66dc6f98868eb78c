/*
 * Pairs anchor points with followers in two ways. Named points are kept in a table per name, and
 * changes to it are raised as events for the anchors that listen. Dynamic followers are ordered
 * from a provider: a request first gets an entry without an instance, and the provider's callback
 * later fills it, moves the content to its layer and pairs the two. The entry decides who owns a
 * follower, so one that arrives after its entry is gone goes straight back to the provider.
 */
#include "ui/presentation/anchors/cross_layer_anchor_manager.h"

#include "core/global.h"

namespace Brask {
namespace {

// The first id is INT_MIN, the next -2147483647, and so on upwards. InvalidRequestId, which is
// INT_MAX, would come up only after 4294967295 earlier requests.
struct RequestIds {
    /// Unsigned, so that it wraps.
    uint32_t Next = static_cast<uint32_t>(INT_MIN);
};

}  // namespace

DynamicAnchorRequest::DynamicAnchorRequest(int contentType, String contentId)
    : ContentType(contentType),
      ContentId(std::move(contentId)),
      RequestId(static_cast<int>(Global<RequestIds>::Get().Next++)) {}

CrossLayerAnchorManager::CrossLayerAnchorManager(Ref<IUILayerService> layerManager,
                                                 Ref<ICrossLayerAnchorProvider> provider)
    : m_layerManager(std::move(layerManager)), m_anchorProvider(std::move(provider)) {}

void CrossLayerAnchorManager::RegisterNamedAnchorPoint(const String& name, const Ref<CrossLayerAnchorPoint>& point) {
    if (!m_activeNamedAnchorPoints.Contains(name)) m_activeNamedAnchorPoints.Add(name, {});
    auto& points = m_activeNamedAnchorPoints.At(name);
    // A point that is already there keeps its place in the order, and no event is raised a second
    // time.
    if (Contains(points, point)) return;
    points.push_back(point);
    AnchorPointRegistered.Raise(name, point);
}

void CrossLayerAnchorManager::UnregisterNamedAnchorPoint(const String& name, const Ref<CrossLayerAnchorPoint>& point) {
    // The point is erased before the event, so a listener that looks the name up again gets one of
    // those that remain. An unknown name or point raises nothing. The list may end up empty but
    // stays in the map.
    if (m_activeNamedAnchorPoints.Contains(name) && std::erase(m_activeNamedAnchorPoints.At(name), point) > 0) {
        AnchorPointUnregistered.Raise(name, point);
    }
}

Ref<CrossLayerAnchorPoint> CrossLayerAnchorManager::TryGetNamedAnchorPoint(const String& name) const {
    const auto points = m_activeNamedAnchorPoints.GetOrDefault(name);
    // If A and then B registered, this gives B, and A once B has left.
    return points.empty() ? nullptr : points.back();
}

int CrossLayerAnchorManager::RequestDynamicAnchor(int contentType, const String& contentId, const String& layerId,
                                                  const Ref<CrossLayerAnchorPoint>& anchorPoint, int requesterId) {
    const auto provider = m_anchorProvider;
    if (!provider) return InvalidRequestId;
    const DynamicAnchorRequest request(contentType, contentId);
    // The entry must exist before the fetch: a provider may call back at once, and OnAnchorFetched
    // gives back a follower that has no entry.
    m_activeAnchorRequests.Add(request.RequestId, {requesterId, nullptr});
    provider->FetchDynamicAnchor(request, [self = Ref(this), layerId, anchorPoint](const auto& instance) {
        if (instance) self->OnAnchorFetched(instance, layerId, anchorPoint);
    });
    return request.RequestId;
}

void CrossLayerAnchorManager::OnAnchorFetched(const Ref<DynamicAnchorInstance>& instance, const String& layerId,
                                              const Ref<CrossLayerAnchorPoint>& anchorPoint) {
    // With its point destroyed, nothing would ever take the follower off the screen.
    if (!anchorPoint) m_activeAnchorRequests.Remove(instance->RequestId);
    // This is how a request that was released while its follower was being built ends.
    if (!m_activeAnchorRequests.Contains(instance->RequestId)) return GiveBack(instance);

    m_activeAnchorRequests.At(instance->RequestId).Instance = instance;
    m_layerManager->SetContentLayer(instance->Content, layerId);
    // The content must be on its new layer before the anchor looks for that layer, and the anchor
    // is paired last so that it does not follow the point from the old one.
    instance->Anchor->Reorient();
    instance->Anchor->SetAnchorPoint(anchorPoint);
}

void CrossLayerAnchorManager::ReleaseDynamicAnchor(int requesterId, int requestId) {
    if (!m_activeAnchorRequests.Contains(requestId)) return;
    // A copy, because the entry is removed before its instance is given back.
    const ActiveRequest request = m_activeAnchorRequests.At(requestId);
    if (request.RequesterId != requesterId) return;
    m_activeAnchorRequests.Remove(requestId);
    GiveBack(request.Instance);
}

void CrossLayerAnchorManager::ReleaseDynamicAnchorsForRequester(int requesterId) {
    // The ids of other requesters are passed too; ReleaseDynamicAnchor leaves those alone.
    for (const int requestId : m_activeAnchorRequests.Keys()) ReleaseDynamicAnchor(requesterId, requestId);
}

void CrossLayerAnchorManager::ResetDynamicAnchors() {
    const auto requests = m_activeAnchorRequests.Values();
    // With the table cleared, followers that are still being built are given back when they
    // arrive.
    m_activeAnchorRequests.Clear();
    for (const auto& request : requests) GiveBack(request.Instance);
}

void CrossLayerAnchorManager::RegisterDynamicAnchorProvider(const Ref<ICrossLayerAnchorProvider>& provider) {
    m_anchorProvider = provider;
}

void CrossLayerAnchorManager::GiveBack(const Ref<DynamicAnchorInstance>& instance) {
    // The instance is null when a request is released before its follower was built.
    if (const auto provider = m_anchorProvider; provider && instance) provider->ReleaseDynamicAnchor(instance);
}

}  // namespace Brask
