#pragma once

#include "core/enum.h"
#include "engine/math/scalar.h"

/// The easing of camera moves.
namespace Brask::TweenUtils {

/// Only `EaseIn` has a shape of its own. The other three, `Linear` too, ease at both ends; the cameras are tuned to it.
BRASK_ENUM(TweenTypes, EaseIn, EaseOut, EaseInOut, Linear);

/// From 0 to 1; `t` is limited to [0, 1].
float GetValue(TweenTypes tween, float t);

/// For floats and vectors.
template <class T>
T GetValue(TweenTypes tween, float t, const T& from, const T& to) {
    return Engine::Lerp(from, to, GetValue(tween, t));
}

}  // namespace Brask::TweenUtils
