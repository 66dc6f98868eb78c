/*
 * Ties anchors and points to the anchor manager as their components are enabled, disabled and
 * destroyed. Named points enter the manager's table and leave it; named anchors look their name up
 * once and then follow the manager's events to change points. A dynamic point holds at most one
 * request, made when it is enabled with a template name and replaced when a bound name changes.
 * All of them do without a manager by doing nothing.
 */
#include "ui/presentation/anchors/managed_anchors.h"

#include "core/fields.h"
#include "engine/scene/scene_object.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/binding/binders/text_binders.h"

namespace Brask {
namespace {

Ref<ICrossLayerAnchorManager> FetchManager(const Engine::Component& component) {
    return BraskBinderUtils::FetchService<ICrossLayerAnchorManager>(component.GetSceneObject());
}

}  // namespace

void NamedCrossLayerAnchorPointBase::Describe(Fields<NamedCrossLayerAnchorPointBase>& fields) {
    fields.Base<Component>()
        .Add("AnchorPointName", &NamedCrossLayerAnchorPointBase::AnchorPointName)
        .Add("StayRegisteredWhenInactive", &NamedCrossLayerAnchorPointBase::StayRegisteredWhenInactive);
}

void NamedCrossLayerAnchorPointBase::OnStart() {
    CrossLayerAnchorPoint::OnStart();
    // If OnEnable has registered the point already, this does nothing.
    if (StayRegisteredWhenInactive) Register();
}

void NamedCrossLayerAnchorPointBase::OnEnable() {
    CrossLayerAnchorPoint::OnEnable();
    Register();
}

void NamedCrossLayerAnchorPointBase::OnDisable() {
    // Raised before the point leaves the manager, so the anchors paired with it hear that it was
    // disabled before they turn to another point.
    CrossLayerAnchorPoint::OnDisable();
    if (m_isRegistered && !StayRegisteredWhenInactive) Unregister();
}

void NamedCrossLayerAnchorPointBase::OnDestroy() {
    // The reverse of OnDisable: leaving first lets named anchors change to another point of the
    // name before this one reports its destruction.
    Unregister();
    CrossLayerAnchorPoint::OnDestroy();
}

void NamedCrossLayerAnchorPointBase::Register() {
    const auto manager = AnchorManager();
    // The flag is set only when there is a manager, so a failed attempt can be repeated at the
    // next enable.
    if (manager && !std::exchange(m_isRegistered, true)) manager->RegisterNamedAnchorPoint(AnchorPointName, this);
}

// The point is looked up by its present name, so AnchorPointName must not change while it is
// registered. It may be called for a point that is not registered; the manager ignores that.
void NamedCrossLayerAnchorPointBase::Unregister() {
    m_isRegistered = false;
    if (const auto manager = AnchorManager()) manager->UnregisterNamedAnchorPoint(AnchorPointName, this);
}

Ref<ICrossLayerAnchorManager> NamedCrossLayerAnchorPoint::AnchorManager() {
    if (!m_anchorManager) m_anchorManager = FetchManager(*this);
    return m_anchorManager.Lock();
}

void NamedCrossLayerAnchorBase::Describe(Fields<NamedCrossLayerAnchorBase>& fields) {
    fields.Base<CrossLayerAnchor>().Add("AnchorPointName", &NamedCrossLayerAnchorBase::AnchorPointName);
}

void NamedCrossLayerAnchorBase::OnEnable() {
    using Self = NamedCrossLayerAnchorBase;
    const auto manager = AnchorManager();
    // The subscriptions may have survived a disable, and adding them again would handle each event
    // twice.
    if (!m_isUsingNamedAnchorPoint || !manager || !m_managerSubscriptions.IsEmpty()) return;
    // Points that registered earlier raise no further event, so they have to be looked up here.
    if (const auto point = manager->TryGetNamedAnchorPoint(AnchorPointName)) SetAnchorPoint(point);
    m_managerSubscriptions.Add(manager->AnchorPointRegistered, Bind(this, &Self::OnAnchorPointRegistered));
    m_managerSubscriptions.Add(manager->AnchorPointUnregistered, Bind(this, &Self::OnAnchorPointUnregistered));
}

void NamedCrossLayerAnchorBase::OnDisable() {
    // An anchor that matches its point's activity may be switched off along with its content. It
    // keeps its point and its subscriptions, or it would miss the point's return.
    if (!ShouldMatchActive()) StopWatching();
}

void NamedCrossLayerAnchorBase::StopWatching() {
    SetAnchorPoint(nullptr);
    m_managerSubscriptions.Clear();
}

void NamedCrossLayerAnchorBase::OnAnchorPointRegistered(const String& name, const Ref<CrossLayerAnchorPoint>& point) {
    // A newer point does not take over from a present one. An anchor on A stays there when B
    // registers, and changes to B only when A leaves.
    if (!HasAnchorPoint() && name == AnchorPointName) SetAnchorPoint(point);
}

void NamedCrossLayerAnchorBase::OnAnchorPointUnregistered(const String&, const Ref<CrossLayerAnchorPoint>& point) {
    // The manager has already erased the point, so the lookup cannot find it again under this
    // name. Null unpairs the anchor.
    if (point == AnchorPoint()) SetAnchorPoint(AnchorManager()->TryGetNamedAnchorPoint(AnchorPointName));
}

void NamedCrossLayerAnchor::OnWake() {
    // Fetched here because OnEnable gives up without a manager. The base then notes whether there
    // is a name; one that is set after waking is not followed.
    m_anchorManager = FetchManager(*this);
    NamedCrossLayerAnchorBase::OnWake();
}

void DynamicAnchorPointBase::RequestDynamicAnchor(int contentType, const String& contentId, const String& layerId) {
    // A second request would overwrite the id that is needed to release the first.
    if (!m_anchorManager || m_hasAnchorRequest) return;
    m_anchorRequestId = m_anchorManager->RequestDynamicAnchor(contentType, contentId, layerId, this, InstanceId());
    m_hasAnchorRequest = true;
}

void DynamicAnchorPointBase::ReleaseDynamicAnchor() {
    if (!m_anchorManager || !std::exchange(m_hasAnchorRequest, false)) return;
    m_anchorManager->ReleaseDynamicAnchor(InstanceId(), m_anchorRequestId);
}

void DynamicAnchorPoint::Describe(Fields<DynamicAnchorPoint>& fields) {
    using Self = DynamicAnchorPoint;
    fields.Base<Component>()
        .Add("BindTemplateName", &Self::BindTemplateName)
        .Add("TemplateName", &Self::TemplateName)
        .Add("DataKey", &Self::DataKey)
        .Add("ContentLayer", &Self::ContentLayer)
        .Add("KeepAnchorWhenInactive", &Self::KeepAnchorWhenInactive);
}

void DynamicAnchorPoint::OnTemplateNameChanged(const String& name) {
    if (name.IsNullOrEmpty()) return;
    TemplateName = name;
    // While the object is switched off without a request, the name is only stored, and OnEnable
    // asks for it. A request that was kept while inactive is replaced at once.
    if (!m_hasAnchorRequest && !GetSceneObject()->ActiveSelf()) return;
    // Without this the new request would be ignored, as the old one is still held.
    ReleaseDynamicAnchor();
    RequestContent();
}

void DynamicAnchorPoint::OnWake() {
    // Taken once, so a later change of ContentLayer has no effect on requests.
    m_contentLayerName = EnumName(ContentLayer);
    if (!BindTemplateName) return;
    // Keeps OnEnable from requesting the authored template before the model has given a name.
    TemplateName = "";
    const auto binder = Make<GenericStringBinder>();
    binder->DataKey = DataKey;
    // The key and the subscription are in place before the binder is attached, so a value that it
    // reports while attaching is not missed.
    m_binderSubscription.Add(binder->StringValueChanged, Bind(this, &DynamicAnchorPoint::OnTemplateNameChanged));
    GetSceneObject()->Attach(binder);
}

void DynamicAnchorPoint::OnEnable() {
    DynamicAnchorPointBase::OnEnable();
    if (!m_anchorManager) SetAnchorManager(FetchManager(*this));
    // After a disable that kept the anchor, the request is still held and this changes nothing.
    if (!TemplateName.IsNullOrEmpty()) RequestContent();
}

void DynamicAnchorPoint::OnDisable() {
    DynamicAnchorPointBase::OnDisable();
    if (!KeepAnchorWhenInactive) ReleaseDynamicAnchor();
}

void DynamicAnchorPoint::OnDestroy() {
    m_binderSubscription.Clear();
    DynamicAnchorPointBase::OnDestroy();
}

void DynamicAnchorPoint::RequestContent() {
    RequestDynamicAnchor(static_cast<int>(DynamicAnchorContentType::Template), TemplateName, m_contentLayerName);
}

}  // namespace Brask
