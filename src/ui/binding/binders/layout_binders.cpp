/*
 * Turns bound primitive values into the geometry of scene objects: layout sizes, an object's scale
 * and the widths of a line. Three of the binders apply their model in `Refresh`; the animated one
 * goes through `MoveToValue`, which gets a duration of 0 when a model arrives and the configured
 * one on later changes. Each does nothing when its target is missing. The line binder also depends
 * on wake order, because it must read the widths before it ever scales them.
 */
#include "ui/binding/binders/layout_binders.h"

#include "contracts/world/i_game_camera.h"
#include "core/fields.h"
#include "engine/canvas/layout.h"
#include "engine/scene/scene_object.h"

namespace Brask {

void LayoutElementPropertyBinder::Describe(Fields<LayoutElementPropertyBinder>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("PropertyToSet", &LayoutElementPropertyBinder::PropertyToSet)
        .Add("InvertBoolValue", &LayoutElementPropertyBinder::InvertBoolValue);
}

void LayoutElementPropertyBinder::Refresh() {
    const auto element = GetComponent<Engine::LayoutElement>();
    if (!element) return;
    const auto model = DataContext();
    // A negative value counts as no share. For example 0.25 becomes 25000, and -1 becomes 0.
    const float share = FLEXIBLE_MULTIPLIER * std::max(0.0f, model->AsFloat());
    switch (PropertyToSet) {
        case Property::FlexibleWidth:
            // Clears the preferred size, so that one set earlier does not add to the flexible
            // share.
            element->SetPreferredWidth(0);
            element->SetFlexibleWidth(share);
            break;
        case Property::FlexibleHeight:
            element->SetPreferredHeight(0);
            element->SetFlexibleHeight(share);
            break;
        // Preferred sizes take the model's number as it is, with neither the multiplier nor the
        // lower bound of 0.
        case Property::PreferredWidth: element->SetPreferredWidth(model->AsFloat()); break;
        case Property::PreferredHeight: element->SetPreferredHeight(model->AsFloat()); break;
        // The comparison flips the value when `InvertBoolValue` is set: a true model then gives
        // false.
        case Property::IgnoreLayout: element->SetIgnoreLayout(model->AsBool() != InvertBoolValue); break;
    }
}

void LayoutElementAnimationBinder::Describe(Fields<LayoutElementAnimationBinder>& fields) {
    using Self = LayoutElementAnimationBinder;
    fields.Base<SmartBinderBase>()
        .Add("PropertyToAnimate", &Self::PropertyToAnimate)
        .Add("TrueValue", &Self::TrueValue)
        .Add("FalseValue", &Self::FalseValue)
        .Add("AnimationDuration", &Self::AnimationDuration)
        .Add("Target", &Self::Target)
        .Add("HideWhenZero", &Self::HideWhenZero);
}

void LayoutElementAnimationBinder::MoveToValue(float duration) {
    if (!Target) return;
    // Made on first use and kept, so a `Target` or `HideWhenZero` changed afterwards does not
    // reach it.
    if (!m_layoutElementAnimator) m_layoutElementAnimator = Make<LayoutElementAnimator>(Target, HideWhenZero);
    const bool value = DataContext()->AsBool();
    const float target = value ? TrueValue : FalseValue;
    if (duration > 0) {
        // Passes the new end first and the opposite end after it. With `TrueValue` 200 and
        // `FalseValue` 0, a change to true passes 200, then 0.
        m_layoutElementAnimator->AnimateProperty(PropertyToAnimate, target, value ? FalseValue : TrueValue, duration);
    } else {
        m_layoutElementAnimator->SetProperty(PropertyToAnimate, target);
    }
}

void OverviewScaleBinder::Describe(Fields<OverviewScaleBinder>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("Target", &OverviewScaleBinder::Target)
        .Add("ScaleMultiplier", &OverviewScaleBinder::ScaleMultiplier)
        .Add("Inverse", &OverviewScaleBinder::Inverse);
}

void OverviewScaleBinder::Refresh() {
    if (!Target) return;
    // Stays 1 when the condition does not hold, which undoes an earlier enlargement.
    float scale = 1;
    if (DataContext()->AsBool() != Inverse) {
        const auto game = IGameCamera::Active();
        const auto touch = game ? game->GetTouchCamera() : nullptr;
        // A greatest distance of 2240 gives 2240 / 1120 = 2, and a multiplier of 1.5 then makes it
        // 3. Without a camera or its settings the scale is still 1 here, and the multiplier
        // applies to that.
        if (touch && touch->Settings()) scale = touch->Settings()->MaximumDistanceFromTarget / SCALE_RATIO;
        if (ScaleMultiplier > 0) scale *= ScaleMultiplier;
    }
    Target->GetTransform()->SetLocalScale(Vector3(scale));
}

void FleetPathSizeBinder::Describe(Fields<FleetPathSizeBinder>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("FleetPathController", &FleetPathSizeBinder::FleetPathController)
        .Add("TrueScale", &FleetPathSizeBinder::TrueScale)
        .Add("FalseScale", &FleetPathSizeBinder::FalseScale);
}

void FleetPathSizeBinder::OnWake() {
    m_line = FleetPathController ? FleetPathController.As<IFleetPathLine>()
                                 : GetSceneObject()->GetComponent<IFleetPathLine>();
    if (m_line) {
        // Must come before the base's wake and any `Refresh`, which overwrites these widths; read
        // later, a scaled width would pass for the original.
        m_originalStartWidth = m_line->LineStartWidth();
        m_originalEndWidth = m_line->LineEndWidth();
    }
    BraskBinderBase<PrimitiveModel>::OnWake();
}

void FleetPathSizeBinder::Refresh() {
    if (!m_line) return;
    const float scale = DataContext()->AsBool() ? TrueScale : FalseScale;
    // Works from the saved widths, not the current ones, so repeated refreshes do not compound: a
    // width of 2 at scale 1.5 is 3 each time.
    m_line->SetLineWidths(m_originalStartWidth * scale, m_originalEndWidth * scale);
}

}  // namespace Brask
