#pragma once

#include "contracts/world/i_fleet_path_line.h"
#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/binders/smart_binder.h"
#include "ui/presentation/widgets/layout_element_animator.h"

namespace Brask {

/// Sets one property of the layout element on its object.
class LayoutElementPropertyBinder final : public BraskBinderBase<IPrimitiveDataModel> {
public:
    BRASK_NESTED_ENUM(Property, FlexibleWidth, FlexibleHeight, PreferredWidth, PreferredHeight, IgnoreLayout);

    /// So that small shares still add up to more than 1, and fill the group.
    static constexpr float FLEXIBLE_MULTIPLIER = 100000;

    static void Describe(Fields<LayoutElementPropertyBinder>& fields);

    Property PropertyToSet = Property::FlexibleWidth;
    bool InvertBoolValue = false;

protected:
    void Refresh() override;
};

/// Moves one size of a layout element between two values.
class LayoutElementAnimationBinder final : public BraskBinderBase<BoolModel> {
public:
    static void Describe(Fields<LayoutElementAnimationBinder>& fields);

    LayoutElementProperty PropertyToAnimate = LayoutElementProperty::FlexibleWidth;
    float TrueValue = 0;
    float FalseValue = 0;
    float AnimationDuration = 0;
    Ref<Engine::LayoutElement> Target;
    bool HideWhenZero = false;

protected:
    void OnDataContextSet() override { MoveToValue(0); }
    void PropertyChanged(std::string_view) override { MoveToValue(AnimationDuration); }

private:
    void MoveToValue(float duration);

    Ref<LayoutElementAnimator> m_layoutElementAnimator;
};

/// While its model is true, scales an object up with the world camera's greatest distance.
class OverviewScaleBinder final : public BraskBinderBase<BoolModel> {
public:
    static constexpr float SCALE_RATIO = 1120;

    static void Describe(Fields<OverviewScaleBinder>& fields);

    Ref<Engine::SceneObject> Target;
    /// Used when above 0.
    float ScaleMultiplier = 0;
    bool Inverse = false;

protected:
    void Refresh() override;
};

/// Scales a fleet path line's two widths, as they were when it woke, by `TrueScale` while its model is true and by
/// `FalseScale` otherwise.
class FleetPathSizeBinder final : public BraskBinderBase<PrimitiveModel> {
public:
    static void Describe(Fields<FleetPathSizeBinder>& fields);

    /// The line on the same object when none is given.
    Ref<Engine::Component> FleetPathController;
    float TrueScale = 1;
    float FalseScale = 1;

protected:
    void OnWake() override;
    void Refresh() override;

private:
    Ref<IFleetPathLine> m_line;
    float m_originalStartWidth = 1;
    float m_originalEndWidth = 1;
};

}  // namespace Brask
