#pragma once

namespace Brask {

template <class T>
class Fields;

/// An authored range to draw from.
struct FloatRange {
    static void Describe(Fields<FloatRange>& fields);

    /// Both ends are included.
    float GetValue() const;

    float From = 0.9f;
    float To = 1.2f;
};

namespace FloatExtensions {
/// To that many decimals; a half goes to the even neighbour.
float Round(float value, int digits);
}  // namespace FloatExtensions

}  // namespace Brask
