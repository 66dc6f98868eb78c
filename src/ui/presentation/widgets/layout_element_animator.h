#pragma once

#include <array>

#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

namespace Engine {
class LayoutElement;
class Tween;
}  // namespace Engine

BRASK_ENUM(LayoutElementProperty, FlexibleWidth, FlexibleHeight, PreferredWidth, PreferredHeight);

/// Sets or animates the sizes of a layout element.
class LayoutElementAnimator final : public Object {
public:
    LayoutElementAnimator(Ref<Engine::LayoutElement> element, bool hideWhenZero);

    /// `defaultDuration` is for the whole way from the source value. The callback also runs when it is interrupted.
    void AnimateProperty(LayoutElementProperty property, float targetValue, float sourceValue, float defaultDuration,
                         Action callback = nullptr);
    void SetProperty(LayoutElementProperty property, float value);

    /// Deactivates the element's object when a size ends at 0.
    bool HideWhenZero;

private:
    void StopTween(LayoutElementProperty property);
    void HideOrShowIfNecessary(float value);

    Ref<Engine::LayoutElement> m_layoutElement;
    std::array<WeakRef<Engine::Tween>, 4> m_tweens;
};

}  // namespace Brask
