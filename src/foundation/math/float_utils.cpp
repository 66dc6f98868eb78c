/*
 * Draws values from a stored range with the engine's random source, and rounds floats to a number
 * of decimals.
 */
#include "foundation/math/float_utils.h"

#include "core/fields.h"
#include "core/numbers.h"
#include "engine/math/random.h"

namespace Brask {

void FloatRange::Describe(Fields<FloatRange>& fields) {
    fields.Add("From", &FloatRange::From).Add("To", &FloatRange::To);
}

float FloatRange::GetValue() const {
    return Engine::Random::Range(From, To);
}

float FloatExtensions::Round(float value, int digits) {
    // With 2 digits the scale is 100: 1.237 becomes 123.7, then 124, then 1.24.
    const auto scale = static_cast<float>(std::pow(10.0, digits));
    return RoundHalfEven(value * scale) / scale;
}

}  // namespace Brask
