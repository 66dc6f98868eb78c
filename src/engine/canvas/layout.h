#pragma once

#include "engine/canvas/rect_transform.h"

// Layout runs in four passes over a subtree: widths are gathered from the leaves up and handed out from the root down,
// then heights likewise. So a height may depend on a width. Only enabled components on active objects take part.
namespace Brask::Engine {

/// A component that says how large its object wants to be. A negative size is no opinion; of several opinions the one
/// with the highest priority counts, and then the largest.
class ILayoutElement : public virtual Object {
public:
    /// The two gathering passes. The children's sizes are known by then.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}

    virtual float MinWidth() const { return -1; }
    virtual float PreferredWidth() const { return -1; }
    /// The element's share of the room left over after the preferred sizes.
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return -1; }
    virtual float PreferredHeight() const { return -1; }
    virtual float FlexibleHeight() const { return -1; }
    virtual int LayoutPriority() const { return 0; }
    /// Whether the parent's layout group leaves the object alone.
    virtual bool IgnoreLayout() const { return false; }
};

/// A component that sets its own object's rectangle in the two handing-out passes. It runs before the object's groups.
class ILayoutController : public virtual Object {
public:
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

/// A controller that sets the rectangles of its object's children. A change in a child lays out the group again.
class ILayoutGroup : public ILayoutController {};

BRASK_ENUM(RebuildStage, PreLayout, Layout, PostLayout);

/// Something that wants to be called around the next layout; see `Layout::RequestRebuild`.
class IRebuildListener : public virtual Object {
public:
    virtual void Rebuild(RebuildStage stage) = 0;
};

/// The layout system. Where a function takes an axis, 0 is x and 1 is y.
class Layout {
public:
    Layout() = delete;

    /// Has the element, and the groups that it is part of, laid out before the frame is drawn. Null is ignored.
    static void MarkDirty(const Ref<RectTransform>& rect);
    /// The same for an element whose own size changed; it does nothing when the layout under way did that.
    static void MarkResized(const Ref<RectTransform>& rect);
    /// Lays out the subtree at once.
    static void RebuildNow(const Ref<RectTransform>& rect);

    /// Calls the listener once for each stage, in the next update of the canvases.
    static void RequestRebuild(const Ref<IRebuildListener>& listener);
    static void CancelRebuild(const Ref<IRebuildListener>& listener);

    // What the object's layout elements say together; 0 when none has an opinion.
    static float MinSize(const Ref<RectTransform>& rect, int axis);
    /// At least the minimum.
    static float PreferredSize(const Ref<RectTransform>& rect, int axis);
    static float FlexibleSize(const Ref<RectTransform>& rect, int axis);
    static float PreferredHeight(const Ref<RectTransform>& rect) { return PreferredSize(rect, 1); }
    static bool IsIgnored(const Ref<RectTransform>& rect);
};

/// A component whose settings bear on layout: whatever happens to it marks its object for layout.
class LayoutComponent : public UIComponent {
protected:
    void SetDirty();
    template <class T>
    void Change(T& member, const T& value) {
        if (Assign(member, value)) SetDirty();
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnFieldsAnimated() override;
};

/// Sizes given by hand, which outrank those of the object's graphic or group.
class LayoutElement : public LayoutComponent, public ILayoutElement {
public:
    static void Describe(Fields<LayoutElement>& fields);

    float MinWidth() const override { return m_minWidth; }
    void SetMinWidth(float size) { Change(m_minWidth, size); }
    float PreferredWidth() const override { return m_preferredWidth; }
    void SetPreferredWidth(float size) { Change(m_preferredWidth, size); }
    float FlexibleWidth() const override { return m_flexibleWidth; }
    void SetFlexibleWidth(float share) { Change(m_flexibleWidth, share); }
    float MinHeight() const override { return m_minHeight; }
    void SetMinHeight(float size) { Change(m_minHeight, size); }
    float PreferredHeight() const override { return m_preferredHeight; }
    void SetPreferredHeight(float size) { Change(m_preferredHeight, size); }
    float FlexibleHeight() const override { return m_flexibleHeight; }
    void SetFlexibleHeight(float share) { Change(m_flexibleHeight, share); }
    int LayoutPriority() const override { return m_priority; }
    bool IgnoreLayout() const override { return m_ignoreLayout; }
    void SetIgnoreLayout(bool ignore) { Change(m_ignoreLayout, ignore); }

private:
    float m_minWidth = -1;
    float m_preferredWidth = -1;
    float m_flexibleWidth = -1;
    float m_minHeight = -1;
    float m_preferredHeight = -1;
    float m_flexibleHeight = -1;
    int m_priority = 1;
    bool m_ignoreLayout = false;
};

BRASK_ENUM(FitMode, Unconstrained, MinSize, PreferredSize);

/// Sizes its object to what the object's layout elements ask for.
class ContentSizeFitter : public LayoutComponent, public ILayoutController {
public:
    static void Describe(Fields<ContentSizeFitter>& fields);

    void SetVerticalFit(FitMode fit) { Change(m_verticalFit, fit); }

    void SetLayoutHorizontal() override { Fit(0, m_horizontalFit); }
    void SetLayoutVertical() override { Fit(1, m_verticalFit); }

private:
    void Fit(int axis, FitMode mode);

    FitMode m_horizontalFit = FitMode::Unconstrained;
    FitMode m_verticalFit = FitMode::Unconstrained;
};

/// Keeps its object as large as fits in its parent at one width-to-height ratio, centred, as a picture of that shape
/// is shown whole: what stands on the picture (a caption, a corner's button) is placed inside the object and so stays
/// on it at any shape of screen. It stretches the object's anchors over the parent, so that a new size of the parent
/// lays it out again.
class AspectRatioFitter : public LayoutComponent, public ILayoutController {
public:
    static void Describe(Fields<AspectRatioFitter>& fields);

    float AspectRatio() const { return m_aspectRatio; }
    void SetAspectRatio(float ratio) { Change(m_aspectRatio, ratio); }

    void SetLayoutHorizontal() override { Fit(); }
    void SetLayoutVertical() override { Fit(); }

private:
    void Fit();

    /// Width over height; none is kept at or below 0.
    float m_aspectRatio = 1;
};

}  // namespace Brask::Engine
