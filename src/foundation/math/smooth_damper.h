#pragma once

#include "engine/math/vector.h"

namespace Brask {

/// A number that follows its destination like a critically damped spring.
struct SmoothDamper {
    /// Limits the destination first. Returns the new value.
    float Update(float deltaTime) {
        Destination = Engine::Clamp(Destination, MinValue, MaxValue);
        return Value = Engine::SmoothDamp(Value, Destination, Velocity, SmoothSpeed, MaxDelta, deltaTime);
    }

    /// About how long it takes to arrive, in seconds.
    float SmoothSpeed = 0;
    float Value = 0;
    float Destination = 0;
    float Velocity = 0;
    /// The highest speed.
    float MaxDelta = Engine::Infinity;
    float MaxValue = Engine::Infinity;
    float MinValue = -Engine::Infinity;
};

/// The same for a vector, without limits.
struct SmoothDamperVector {
    Vector3 Update(float deltaTime) {
        return Value = Engine::SmoothDamp(Value, Destination, Velocity, SmoothTime, MaxDelta, deltaTime);
    }

    float SmoothTime = 0;
    Vector3 Value{0};
    Vector3 Destination{0};
    Vector3 Velocity{0};
    float MaxDelta = Engine::Infinity;
};

}  // namespace Brask
