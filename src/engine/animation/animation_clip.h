#pragma once

#include "core/json.h"
#include "engine/animation/ease.h"
#include "engine/scene/engine_object.h"

namespace Brask::Engine {

/// A value at a time, written as the field that it drives would be.
struct AnimationKey {
    static void Describe(Fields<AnimationKey>& fields);

    float Time = 0;
    Json Value;
    /// The way from this key to the next.
    Ease Easing = Ease::Linear;
};

/// Drives one described field. Floats, vectors and colours are blended; any other kind jumps from key to key.
struct AnimationTrack {
    static void Describe(Fields<AnimationTrack>& fields);

    /// Names from the animator's object down, separated by "/"; empty for that object.
    String Path;
    /// The class of the component, or a base class. Left out, the track drives the object's "Active" flag.
    String Component;
    /// A field, one channel of it ("LocalScale.x", "Color.a"), or "Enabled".
    String Field;
    /// In order of time.
    std::vector<AnimationKey> Keys;
};

/// Calls the described method of that name on every component of the animator's object that has one.
struct AnimationEvent {
    static void Describe(Fields<AnimationEvent>& fields);

    float Time = 0;
    String Method;
    Value Argument;
};

/// Tracks and events over time, for an `Animator` to play.
class AnimationClip final : public Asset {
public:
    static void Describe(Fields<AnimationClip>& fields);

    /// Up to the last key or event, unless a length was given.
    float Length() const;

    bool Loop = false;
    /// A looping clip whose copies all move in step: each starts where the game's clock stands in its loop, rather than
    /// at its start. Lamps that blink together change the picture only when they all change.
    bool InStep = false;
    std::vector<AnimationTrack> Tracks;
    std::vector<AnimationEvent> Events;

private:
    float m_length = 0;
};

}  // namespace Brask::Engine
