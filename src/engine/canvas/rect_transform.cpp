/*
 * Derives a rectangle and a local position from anchors, pivot, anchored position and size delta,
 * relative to the parent's rectangle. `Refresh` does this and passes a changed rectangle on to the
 * children, the layout system and the object's listeners. When the local position is set directly,
 * the anchored position is worked out backwards from it, so that the two agree.
 */
#include "engine/canvas/rect_transform.h"

#include "core/fields.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/layout_parts.h"

namespace Brask::Engine {

RectTransform* RectTransform::Peek(const Ref<SceneObject>& object) {
    // The class is final, and comparing types is much cheaper than a cast that searches the bases.
    Transform* transform = object.Get() ? object->GetTransform().Get() : nullptr;
    return transform && typeid(*transform) == typeid(RectTransform) ? static_cast<RectTransform*>(transform) : nullptr;
}

Ref<RectTransform> RectTransform::Of(const Ref<SceneObject>& object) {
    return Peek(object);
}

Ref<RectTransform> RectTransform::Ensure(const Ref<SceneObject>& object) {
    if (RectTransform* rect = Peek(object)) return rect;
    return object ? object->AddComponent<RectTransform>() : nullptr;
}

Ref<RectTransform> RectTransform::Create(String name, const Ref<SceneObject>& parent) {
    const Ref<SceneObject> object = SceneObject::Create(std::move(name), parent);
    if (parent) object->SetLayer(parent->Layer());
    const auto rect = object->AddComponent<RectTransform>();
    // Whatever position adding the component left, the pivot now sits on the anchor point.
    rect->SetAnchoredPosition(Vector2(0));
    return rect;
}

void RectTransform::Describe(Fields<RectTransform>& fields) {
    // The offsets are for authors, in place of the position and the size.
    fields.Base<Transform>()
        .Property("AnchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Property("AnchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Property("Pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
        .Property("AnchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("SizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .Property("OffsetMin", &RectTransform::OffsetMin, &RectTransform::SetOffsetMin)
        .Property("OffsetMax", &RectTransform::OffsetMax, &RectTransform::SetOffsetMax);
}

RectTransform::RectTransform() {
    HearMoves();
    HearPositionSets();
}
RectTransform::~RectTransform() = default;

// The upper right corner stays put. With a pivot of 0.5, a shift of 10 takes 10 off the size and
// moves the position by 5, so the lower edge moves by 10 and the upper one by 0.
void RectTransform::SetOffsetMin(const Vector2& offset) {
    const Vector2 shift = offset - OffsetMin();
    SetPlacement(m_anchorMin, m_anchorMax, m_anchoredPosition + shift * (1.0f - m_pivot), m_sizeDelta - shift);
}

void RectTransform::SetOffsetMax(const Vector2& offset) {
    const Vector2 shift = offset - OffsetMax();
    SetPlacement(m_anchorMin, m_anchorMax, m_anchoredPosition + shift * m_pivot, m_sizeDelta + shift);
}

// Changing all four values together costs one `Refresh`, and no hook sees a half-set placement.
// Equal values stop here, so repeating a layout causes no further work.
void RectTransform::SetPlacement(const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& anchoredPosition,
                                 const Vector2& sizeDelta) {
    const auto wanted = std::tuple(anchorMin, anchorMax, anchoredPosition, sizeDelta);
    auto current = std::tie(m_anchorMin, m_anchorMax, m_anchoredPosition, m_sizeDelta);
    if (current == wanted) return;
    current = wanted;
    Refresh();
}

void RectTransform::SetSizeAlong(int axis, float size) {
    Vector2 delta = m_sizeDelta;
    // The anchors already supply part of the size: stretched over a parent of 200, a size of 150
    // needs a delta of -50.
    delta[axis] = size - ParentArea().Size()[axis] * (m_anchorMax[axis] - m_anchorMin[axis]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSize(int axis, float inset, float size) {
    Vector2 anchorMin = m_anchorMin, anchorMax = m_anchorMax, position = m_anchoredPosition, delta = m_sizeDelta;
    // Both anchors go to the parent's left or top edge, so the size no longer depends on the
    // parent's. As y points up, an inset from the top is negative: an inset of 10 and a size of 40
    // with a pivot of 0.5 give 30 on x and -30 on y.
    anchorMin[axis] = anchorMax[axis] = axis == 0 ? 0.0f : 1.0f;
    position[axis] = axis == 0 ? inset + size * m_pivot.x : -inset - size * (1 - m_pivot.y);
    delta[axis] = size;
    SetPlacement(anchorMin, anchorMax, position, delta);
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
    return {TransformPoint({m_rect.X, m_rect.Y, 0}), TransformPoint({m_rect.X, m_rect.YMax(), 0}),
            TransformPoint({m_rect.XMax(), m_rect.YMax(), 0}), TransformPoint({m_rect.XMax(), m_rect.Y, 0})};
}

Ref<RectTransform> RectTransform::ParentRect() const {
    return GetSceneObject().Get() ? Of(GetSceneObject()->Parent()) : nullptr;
}

// Without a parent rectangle the area is empty, so the size is the size delta alone and the anchor
// point is the origin.
Rect RectTransform::ParentArea() const {
    const Ref<RectTransform> parent = ParentRect();
    return parent.Get() ? parent->m_rect : Rect();
}

Vector2 RectTransform::AnchorPoint(const Rect& parent) const {
    return parent.Min() + parent.Size() * (m_anchorMin + (m_anchorMax - m_anchorMin) * m_pivot);
}

void RectTransform::Change(Vector2& member, const Vector2& value) {
    if (member == value) return;
    member = value;
    Refresh();
}

void RectTransform::Refresh() {
    const Rect parent = ParentArea();
    // This comes before the early return below, since the position can change while the rectangle
    // stays the same.
    StoreLocalPosition({AnchorPoint(parent) + m_anchoredPosition, LocalPosition().z});

    const Vector2 size = parent.Size() * (m_anchorMax - m_anchorMin) + m_sizeDelta;
    const Rect rect{-size.x * m_pivot.x, -size.y * m_pivot.y, size.x, size.y};
    // The new rectangle is stored before the children refresh, because they read it through
    // `ParentArea`. Their placement depends on nothing else here, so an equal rectangle ends the
    // descent.
    if (std::exchange(m_rect, rect) == rect) return;
    const Ref<SceneObject> object = GetSceneObject();
    if (!object) return;
    // By index, since the children's hooks may change the hierarchy.
    for (int i = 0; i < object->ChildCount(); ++i) {
        if (const auto child = Of(object->Children()[i])) child->Refresh();
    }
    Layout::MarkResized(this);
    object->Notify(Notification::RectSizeChanged);
}

// The size does not depend on the position, so no `Refresh` is needed.
void RectTransform::OnLocalPositionSet() {
    m_anchoredPosition = Vector2(LocalPosition()) - AnchorPoint(ParentArea());
}

void RectTransform::OnMoved() {
    if (const auto graphic = m_graphic.Lock()) graphic->InvalidatePlacement();
}

void RectTransform::OnPlaced(Keep keep) {
    // This must come before `Refresh`, which would otherwise overwrite the local position from the
    // old anchored one. In the other case the anchored position is kept and applied to the new
    // parent.
    if (keep == Keep::World) OnLocalPositionSet();
    Refresh();
}

void RectTransform::OnEnable() {
    Layout::MarkDirty(this);
}

// The object itself no longer takes part in layout, but a group on the parent has to close the
// gap.
void RectTransform::OnDisable() {
    const Ref<RectTransform> parent = ParentRect();
    if (parent && LayoutParts::Of(*parent).HasActiveGroup()) Layout::MarkDirty(parent);
}

void RectTransform::OnParentChanged() {
    Layout::MarkDirty(this);
}

// Only drawing is dealt with here; a layout group marks itself through its own hook.
void RectTransform::OnChildrenChanged() {
    Canvas::InvalidateDrawList(this);
}

void RectTransform::OnFieldsAnimated() {
    Transform::OnFieldsAnimated();
    // Running after the base lets the position derived from the anchors have the last word.
    Refresh();
}

}  // namespace Brask::Engine
