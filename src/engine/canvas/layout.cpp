/*
 * Sizes and places rectangles in two passes for each axis: one gathers wanted sizes from the
 * children up, the other hands out actual sizes from the top down. A change is traced up to the
 * topmost group that it can affect, and that root is queued with the canvas updater or rebuilt
 * directly. The passes and the size queries share a list of layout components cached on each
 * rectangle. Fitters and other controllers ask for sizes during the second pass, so they rely on
 * the first having run for that axis.
 */
#include "engine/canvas/layout.h"

#include "core/fields.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_updater.h"
#include "engine/canvas/layout_parts.h"

namespace Brask::Engine {
namespace {

using SizeGetter = float (ILayoutElement::*)() const;

// Asks the active elements of one object and takes the answer of the highest priority; equal
// priorities give the larger one. A negative answer means no opinion and does not raise the
// priority to beat. With 50 at priority 0 and -1, 30 and 40 at priority 1, the result is 40.
// Without any opinion it is 0.
float Opinion(const Ref<RectTransform>& rect, SizeGetter getter) {
    if (!rect) return 0;
    const auto& elements = LayoutParts::Of(*rect).Elements;
    float size = 0;
    int highestPriority = std::numeric_limits<int>::min();
    for (size_t i = 0; i < elements.size(); ++i) {
        const Ref<ILayoutElement> element = elements[i].IfActive();
        if (!element || element->LayoutPriority() < highestPriority) continue;
        const float wanted = (element.Get()->*getter)();
        if (!(wanted >= 0)) continue;
        size = element->LayoutPriority() > highestPriority ? wanted : std::max(size, wanted);
        highestPriority = element->LayoutPriority();
    }
    return size;
}

/// The top of the chain of groups that the element is part of; null when nothing lays it out.
Ref<RectTransform> FindLayoutRoot(const Ref<RectTransform>& rect) {
    // An inactive object takes no part in layout, so there is nothing to queue for it.
    if (!rect || !rect->GetSceneObject()->ActiveInHierarchy()) return nullptr;
    Ref<RectTransform> root = rect;
    // The climb stops at the first parent without an active group, even if there are groups
    // further up.
    for (auto above = rect->ParentRect(); above && LayoutParts::Of(*above).HasActiveGroup();
         above = above->ParentRect()) {
        root = above;
    }
    // An object outside any group is still its own root if it has an active controller, such as a
    // size fitter.
    return root != rect || LayoutParts::Of(*rect).HasActiveController() ? root : nullptr;
}

template <class Visit>
void ForEachActiveChild(const RectTransform& rect, Visit visit) {
    const Ref<SceneObject>& object = rect.GetSceneObject();
    for (int i = 0; i < object->ChildCount(); ++i) {
        if (!object->Children()[i]->ActiveInHierarchy()) continue;
        if (const auto child = RectTransform::Of(object->Children()[i])) visit(*child);
    }
}

// Children come first, so that the elements of a group can add up sizes that are already
// calculated.
void Gather(RectTransform& rect, int axis) {
    const LayoutParts& parts = LayoutParts::Of(rect);
    if (parts.HasActiveGroup()) ForEachActiveChild(rect, [axis](RectTransform& child) { Gather(child, axis); });
    for (size_t i = 0; i < parts.Elements.size(); ++i) {
        if (const auto element = parts.Elements[i].IfActive()) {
            axis == 0 ? element->CalculateLayoutInputHorizontal() : element->CalculateLayoutInputVertical();
        }
    }
}

// An object's own controllers run before its children's, since the children are laid out within
// the size set here. The list has plain controllers before groups, so a fitter sets the size that
// the group then divides.
void HandOut(RectTransform& rect, int axis) {
    const LayoutParts& parts = LayoutParts::Of(rect);
    for (size_t i = 0; i < parts.Controllers.size(); ++i) {
        if (const auto controller = parts.Controllers[i].IfActive()) {
            axis == 0 ? controller->SetLayoutHorizontal() : controller->SetLayoutVertical();
        }
    }
    if (parts.HasActiveGroup()) ForEachActiveChild(rect, [axis](RectTransform& child) { HandOut(child, axis); });
}

/// The passes stop at an object without a group. This reaches the layouts that lie beyond one.
void RebuildMarkedBelow(const RectTransform& rect) {
    ForEachActiveChild(rect, [](RectTransform& child) {
        // A rebuild clears the mark, so a layout already covered by one further up is not run a
        // second time.
        if (LayoutParts::Of(child).IsQueued) LayoutParts::Rebuild(child);
        RebuildMarkedBelow(child);
    });
}

/// Flags a subtree as being rebuilt for the length of a scope.
class RebuildScope {
public:
    // The earlier value is put back rather than false, so that a nested rebuild of the same root
    // does not end the outer one's flag.
    explicit RebuildScope(LayoutParts& parts) : m_parts(parts), m_before(std::exchange(parts.IsRebuilding, true)) {}
    ~RebuildScope() { m_parts.IsRebuilding = m_before; }

private:
    LayoutParts& m_parts;
    bool m_before;
};

}  // namespace

// Gives the rectangle's cached lists, made on first use and refilled when the object's components
// have changed. The reference stays good across a refill, but its entries do not, so callers index
// the lists and read the size again at each turn.
LayoutParts& LayoutParts::Of(RectTransform& rect) {
    if (!rect.m_layoutParts) rect.m_layoutParts = std::make_unique<LayoutParts>();
    LayoutParts& parts = *rect.m_layoutParts;
    const auto& components = rect.GetSceneObject()->Components();
    // Components are only appended, so these two change with every addition and removal.
    const int lastId = components.empty() ? 0 : components.back()->InstanceId();
    if (parts.ComponentCount == components.size() && parts.LastComponentId == lastId) return parts;

    parts.ComponentCount = components.size();
    parts.LastComponentId = lastId;
    parts.Elements.clear();
    parts.Controllers.clear();
    parts.FirstGroup = 0;
    for (const auto& component : components) {
        if (const auto element = component.As<ILayoutElement>()) parts.Elements.push_back({component, element});
        if (const auto controller = component.As<ILayoutController>()) {
            // Plain controllers go in at `FirstGroup` and groups at the end, each kind in
            // component order. Group A, fitter B, group C and fitter D become B, D, A, C, with
            // `FirstGroup` at 2.
            const size_t place = controller.Is<ILayoutGroup>() ? parts.Controllers.size() : parts.FirstGroup++;
            parts.Controllers.insert(parts.Controllers.begin() + static_cast<ptrdiff_t>(place),
                                     {component, controller});
        }
    }
    return parts;
}

bool LayoutParts::HasActiveGroup() const {
    return std::any_of(Controllers.begin() + static_cast<ptrdiff_t>(FirstGroup), Controllers.end(),
                       [](const auto& part) { return static_cast<bool>(part.IfActive()); });
}

bool LayoutParts::HasActiveController() const {
    return std::ranges::any_of(Controllers, [](const auto& part) { return static_cast<bool>(part.IfActive()); });
}

void Layout::MarkDirty(const Ref<RectTransform>& rect) {
    if (const auto root = FindLayoutRoot(rect)) CanvasUpdater::Instance().QueueLayout(root);
}

void Layout::MarkResized(const Ref<RectTransform>& rect) {
    const auto root = FindLayoutRoot(rect);
    // The passes themselves resize rectangles. Without this test, such a resize would queue the
    // root again from within its own rebuild.
    if (root && !LayoutParts::Of(*root).IsRebuilding) CanvasUpdater::Instance().QueueLayout(root);
}

void LayoutParts::Rebuild(RectTransform& root) {
    ++CanvasStatistics::Instance().LayoutRebuilds;
    LayoutParts& parts = Of(root);
    // Cleared before the passes, so that a mark made during them is not wiped out.
    parts.IsQueued = false;
    const RebuildScope scope(parts);
    // Widths are final before heights are gathered, so a height may depend on a width, as that of
    // wrapped text does.
    for (int axis = 0; axis < 2; ++axis) {
        Gather(root, axis);
        HandOut(root, axis);
    }
}

void Layout::RebuildNow(const Ref<RectTransform>& rect) {
    // An own reference keeps the object alive through the passes, even if the caller's is reset
    // meanwhile.
    const Ref<RectTransform> root = rect;
    if (!root) return;
    LayoutParts::Rebuild(*root);
    // Unlike `MarkDirty`, this starts at the given object and does not climb to its root; layouts
    // below that are marked run as well.
    RebuildMarkedBelow(*root);
}

void Layout::RequestRebuild(const Ref<IRebuildListener>& listener) {
    CanvasUpdater::Instance().AddListener(listener);
}

void Layout::CancelRebuild(const Ref<IRebuildListener>& listener) {
    CanvasUpdater::Instance().RemoveListener(listener);
}

float Layout::MinSize(const Ref<RectTransform>& rect, int axis) {
    return Opinion(rect, axis == 0 ? &ILayoutElement::MinWidth : &ILayoutElement::MinHeight);
}

float Layout::PreferredSize(const Ref<RectTransform>& rect, int axis) {
    const float preferred =
        Opinion(rect, axis == 0 ? &ILayoutElement::PreferredWidth : &ILayoutElement::PreferredHeight);
    // A preferred size is never below the minimum: 50 with a minimum of 80 gives 80.
    return std::max(preferred, MinSize(rect, axis));
}

float Layout::FlexibleSize(const Ref<RectTransform>& rect, int axis) {
    return Opinion(rect, axis == 0 ? &ILayoutElement::FlexibleWidth : &ILayoutElement::FlexibleHeight);
}

bool Layout::IsIgnored(const Ref<RectTransform>& rect) {
    // One active element that asks for it is enough, whatever its priority.
    return rect && std::ranges::any_of(LayoutParts::Of(*rect).Elements, [](const auto& part) {
               const auto element = part.IfActive();
               return element && element->IgnoreLayout();
           });
}

void LayoutComponent::SetDirty() {
    if (IsActiveAndEnabled()) Layout::MarkDirty(GetRectTransform());
}

void LayoutComponent::OnEnable() {
    SetDirty();
}

void LayoutComponent::OnDisable() {
    // Marks directly, because the test in `SetDirty` would drop the mark for a component that no
    // longer counts as enabled.
    Layout::MarkDirty(GetRectTransform());
}

void LayoutComponent::OnFieldsAnimated() {
    SetDirty();
}

void LayoutElement::Describe(Fields<LayoutElement>& fields) {
    fields.Base<Component>()
        .Add("MinWidth", &LayoutElement::m_minWidth)
        .Add("PreferredWidth", &LayoutElement::m_preferredWidth)
        .Add("FlexibleWidth", &LayoutElement::m_flexibleWidth)
        .Add("MinHeight", &LayoutElement::m_minHeight)
        .Add("PreferredHeight", &LayoutElement::m_preferredHeight)
        .Add("FlexibleHeight", &LayoutElement::m_flexibleHeight)
        .Add("LayoutPriority", &LayoutElement::m_priority)
        .Add("IgnoreLayout", &LayoutElement::m_ignoreLayout);
}

void ContentSizeFitter::Describe(Fields<ContentSizeFitter>& fields) {
    fields.Base<Component>()
        .Add("HorizontalFit", &ContentSizeFitter::m_horizontalFit)
        .Add("VerticalFit", &ContentSizeFitter::m_verticalFit);
}

void ContentSizeFitter::Fit(int axis, FitMode mode) {
    if (mode == FitMode::Unconstrained) return;
    const Ref<RectTransform> rect = GetRectTransform();
    // The sizes asked for are those of the object's own elements, among them a group on the same
    // object.
    rect->SetSizeAlong(axis,
                       mode == FitMode::MinSize ? Layout::MinSize(rect, axis) : Layout::PreferredSize(rect, axis));
}

void AspectRatioFitter::Describe(Fields<AspectRatioFitter>& fields) {
    fields.Base<Component>().Add("AspectRatio", &AspectRatioFitter::m_aspectRatio);
}

void AspectRatioFitter::Fit() {
    if (!(m_aspectRatio > 0)) return;
    const Ref<RectTransform> rect = GetRectTransform();
    const Ref<RectTransform> above = rect->ParentRect();
    const Vector2 parent = above ? above->GetRect().Size() : Vector2(0);
    // Without a parent rectangle that has an area there is nothing to fit into, and the rectangle
    // stays as it is.
    if (!(parent.x > 0 && parent.y > 0)) return;
    // The largest size of the ratio that fits: a ratio of 2 in 300 by 200 takes the smaller of 150
    // and 200 as its height, which gives 300 by 150.
    const Vector2 fitted = std::min(parent.x / m_aspectRatio, parent.y) * Vector2(m_aspectRatio, 1);
    rect->SetAnchorMin(Vector2(0));
    rect->SetAnchorMax(Vector2(1));
    rect->SetAnchoredPosition(Vector2(0));
    // With the anchors at the parent's corners, this is the difference from the parent's size: 0
    // and -50 in that example.
    rect->SetSizeDelta(fitted - parent);
}

}  // namespace Brask::Engine
