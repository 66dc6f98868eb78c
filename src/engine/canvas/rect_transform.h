#pragma once

#include <array>

#include "core/enum.h"
#include "engine/math/rect.h"
#include "engine/scene/scene_object.h"

namespace Brask::Engine {

class Canvas;
class Graphic;
struct LayoutParts;

/// The transform of a UI element: a rectangle that hangs from two anchors in its parent's rectangle. Anchors and the
/// pivot are fractions, from (0, 0) at the bottom left to (1, 1) at the top right. Everything is up to date at once,
/// on inactive objects too. Where a function takes an axis, 0 is x and 1 is y.
class RectTransform final : public Transform {
public:
    /// The object's transform if it is a rect transform, otherwise null.
    static Ref<RectTransform> Of(const Ref<SceneObject>& object);
    /// The same, replacing a plain transform. Null for a destroyed object.
    static Ref<RectTransform> Ensure(const Ref<SceneObject>& object);
    /// A new object with a rect transform, on its parent's layer.
    static Ref<RectTransform> Create(String name, const Ref<SceneObject>& parent = nullptr);
    static void Describe(Fields<RectTransform>& fields);

    RectTransform();
    ~RectTransform() override;

    const Vector2& AnchorMin() const { return m_anchorMin; }
    void SetAnchorMin(const Vector2& anchor) { Change(m_anchorMin, anchor); }
    const Vector2& AnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(const Vector2& anchor) { Change(m_anchorMax, anchor); }
    const Vector2& Pivot() const { return m_pivot; }
    void SetPivot(const Vector2& pivot) { Change(m_pivot, pivot); }
    /// Where the pivot is, from the point between the anchors that has the pivot's fractions.
    const Vector2& AnchoredPosition() const { return m_anchoredPosition; }
    void SetAnchoredPosition(const Vector2& position) { Change(m_anchoredPosition, position); }
    /// How much larger the rectangle is than the space between its anchors.
    const Vector2& SizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(const Vector2& size) { Change(m_sizeDelta, size); }
    /// The bottom-left corner from the lower anchor, and the top-right corner from the upper one.
    Vector2 OffsetMin() const { return m_anchoredPosition - m_sizeDelta * m_pivot; }
    void SetOffsetMin(const Vector2& offset);
    Vector2 OffsetMax() const { return m_anchoredPosition + m_sizeDelta * (1.0f - m_pivot); }
    void SetOffsetMax(const Vector2& offset);

    /// Sets all four at once.
    void SetPlacement(const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& anchoredPosition,
                      const Vector2& sizeDelta);
    /// Fills the parent.
    void Stretch() { SetPlacement(Vector2(0), Vector2(1), Vector2(0), Vector2(0)); }
    /// Gives the rectangle this size along an axis, keeping the anchors.
    void SetSizeAlong(int axis, float size);
    /// Anchors it to the parent's left (axis 0) or top (axis 1) edge, at this distance and with this size.
    void SetInsetAndSize(int axis, float inset, float size);

    /// In its own space, where the pivot is the origin.
    const Rect& GetRect() const { return m_rect; }
    Vector2 Size() const { return m_rect.Size(); }
    /// Bottom left, top left, top right, bottom right.
    std::array<Vector3, 4> WorldCorners() const;
    Ref<RectTransform> ParentRect() const;

protected:
    void OnLocalPositionSet() override;
    void OnMoved() override;
    void OnPlaced(Keep keep) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnParentChanged() override;
    void OnChildrenChanged() override;
    void OnFieldsAnimated() override;

private:
    friend class Canvas;
    friend class CanvasBatcher;
    friend class Graphic;
    friend struct LayoutParts;

    static RectTransform* Peek(const Ref<SceneObject>& object);

    void Change(Vector2& member, const Vector2& value);
    void Refresh();
    Vector2 AnchorPoint(const Rect& parent) const;
    Rect ParentArea() const;

    Vector2 m_anchorMin{0.5f};
    Vector2 m_anchorMax{0.5f};
    Vector2 m_pivot{0.5f};
    Vector2 m_anchoredPosition{0};
    Vector2 m_sizeDelta{100};
    Rect m_rect{-50, -50, 100, 100};
    // What is on the object, so that the canvas need not search for it.
    WeakRef<Graphic> m_graphic;
    WeakRef<Canvas> m_canvas;
    std::unique_ptr<LayoutParts> m_layoutParts;
};

/// A component of a UI element. It gives its object a rect transform if that has none.
class UIComponent : public Component {
public:
    /// Null once the object is destroyed.
    Ref<RectTransform> GetRectTransform() const { return RectTransform::Ensure(GetSceneObject()); }
    /// Whether it takes part in layout and input.
    virtual bool IsActive() const { return IsActiveAndEnabled(); }

protected:
    /// Sets a member and tells whether that changed it.
    template <class T>
    static bool Assign(T& member, const T& value) {
        if (member == value) return false;
        member = value;
        return true;
    }
};

}  // namespace Brask::Engine
