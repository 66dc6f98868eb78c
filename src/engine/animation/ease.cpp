/*
 * Bends progress from 0 to 1 along a chosen curve. A table holds the "in" forms; `ApplyEase`
 * mirrors them for "out" and joins two halves for "in-out".
 */
#include "engine/animation/ease.h"

#include <cmath>

#include "engine/math/scalar.h"

namespace Brask::Engine {
namespace {

constexpr float Overshoot = 1.70158f;

/// The "in" form of each curve, in the enumeration's order.
constexpr float (*InCurves[])(float) = {
    [](float t) { return 1 - std::cos(t * Pi / 2); },
    [](float t) { return t * t; },
    [](float t) { return t * t * t; },
    [](float t) { return std::exp2(10 * (t - 1)); },
    [](float t) { return t * t * ((Overshoot + 1) * t - Overshoot); },
};

}  // namespace

float ApplyEase(Ease ease, float t) {
    if (t >= 1) return 1;
    // Written as a negation so that NaN gives 0 too.
    if (!(t > 0) || ease == Ease::Step) return 0;
    if (ease < Ease::InSine || ease > Ease::InOutBack) return t;

    // `OutQuad` has index 4: row 1, form 1. At 0.25 it gives 1 - 0.75 * 0.75 = 0.4375.
    const int index = static_cast<int>(ease) - static_cast<int>(Ease::InSine);
    const auto in = InCurves[index / 3];
    switch (index % 3) {
        case 0: return in(t);
        case 1: return 1 - in(1 - t);
        default: return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
    }
}

}  // namespace Brask::Engine
