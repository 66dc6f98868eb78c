/*
 * Brings the size properties of a layout element to a value, at once or by tween, and with
 * HideWhenZero hides its object when that value is not above 0. Each property has its own tween
 * slot, so a new animation replaces just the one on the same property, while visibility is shared
 * by them all. The slots are weak, whereas a tween's end handler keeps the animator alive.
 */
#include "ui/presentation/widgets/layout_element_animator.h"

#include "core/numbers.h"
#include "engine/animation/tween.h"
#include "engine/canvas/layout.h"
#include "foundation/scene/scene_object_utils.h"

namespace Brask {
namespace {

using Engine::LayoutElement;

struct Accessors {
    float (LayoutElement::*Get)() const;
    void (LayoutElement::*Set)(float);
};

const Accessors& AccessorsOf(LayoutElementProperty property) {
    // In the order of LayoutElementProperty, whose value is the index; a new property needs an
    // entry here and a slot in m_tweens.
    static const std::vector<Accessors> all{{&LayoutElement::FlexibleWidth, &LayoutElement::SetFlexibleWidth},
                                            {&LayoutElement::FlexibleHeight, &LayoutElement::SetFlexibleHeight},
                                            {&LayoutElement::PreferredWidth, &LayoutElement::SetPreferredWidth},
                                            {&LayoutElement::PreferredHeight, &LayoutElement::SetPreferredHeight}};
    return At(all, static_cast<int>(property));
}

}  // namespace

LayoutElementAnimator::LayoutElementAnimator(Ref<LayoutElement> element, bool hideWhenZero)
    : HideWhenZero(hideWhenZero), m_layoutElement(std::move(element)) {}

void LayoutElementAnimator::AnimateProperty(LayoutElementProperty property, float targetValue, float sourceValue,
                                            float defaultDuration, Action callback) {
    const auto [get, set] = AccessorsOf(property);
    StopTween(property);  // First, since its end may hide the element.
    const float current = std::invoke(get, *m_layoutElement);
    if (Approximately(current, targetValue)) return HideOrShowIfNecessary(targetValue);

    // The kill above or an earlier end at 0 may have left the object inactive.
    SceneObjectUtils::SetActiveFast(m_layoutElement->GetSceneObject(), true);
    const float wholeWay = std::abs(targetValue - sourceValue);
    // Scales the time to the distance left: on the way from 0 to 100 in 0.4 s, a current value of
    // 75 gives a share of 0.25, so 0.1 s. If source and target are equal, the whole duration is
    // used.
    const float share = wholeWay > 0 ? std::abs(current - targetValue) / wholeWay : 1;
    m_tweens[static_cast<size_t>(property)] =
        Engine::Tween::To(m_layoutElement, get, set, targetValue, share * defaultDuration)
            ->OnKill([self = Ref(this), targetValue, callback] {
                self->HideOrShowIfNecessary(targetValue);
                callback();
            });
}

void LayoutElementAnimator::SetProperty(LayoutElementProperty property, float value) {
    std::invoke(AccessorsOf(property).Set, *m_layoutElement, value);
    HideOrShowIfNecessary(value);
}

void LayoutElementAnimator::StopTween(LayoutElementProperty property) {
    if (const auto tween = m_tweens[static_cast<size_t>(property)].Lock()) tween->Kill();
}

void LayoutElementAnimator::HideOrShowIfNecessary(float value) {
    // The last value to arrive decides for the whole object, whatever the other properties hold.
    SceneObjectUtils::SetActiveFast(m_layoutElement->GetSceneObject(), value > 0 || !HideWhenZero);
}

}  // namespace Brask
