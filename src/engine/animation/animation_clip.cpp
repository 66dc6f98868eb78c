/*
 * Lists the fields by which a clip and its tracks, keys and events are described, and works out
 * how long a clip lasts. `Length` is computed anew on each call, so later changes to the tracks or
 * events count at once.
 */
#include "engine/animation/animation_clip.h"

namespace Brask::Engine {

void AnimationKey::Describe(Fields<AnimationKey>& fields) {
    fields.Add("Time", &AnimationKey::Time).Add("Value", &AnimationKey::Value).Add("Ease", &AnimationKey::Easing);
}

void AnimationTrack::Describe(Fields<AnimationTrack>& fields) {
    fields.Add("Path", &AnimationTrack::Path)
        .Add("Component", &AnimationTrack::Component)
        .Add("Field", &AnimationTrack::Field)
        .Add("Keys", &AnimationTrack::Keys);
}

void AnimationEvent::Describe(Fields<AnimationEvent>& fields) {
    fields.Add("Time", &AnimationEvent::Time)
        .Add("Method", &AnimationEvent::Method)
        .Add("Argument", &AnimationEvent::Argument);
}

void AnimationClip::Describe(Fields<AnimationClip>& fields) {
    fields.Add("Name", &AnimationClip::m_name)
        .Add("Length", &AnimationClip::m_length)
        .Add("Loop", &AnimationClip::Loop)
        .Add("InStep", &AnimationClip::InStep)
        .Add("Tracks", &AnimationClip::Tracks)
        .Add("Events", &AnimationClip::Events);
}

float AnimationClip::Length() const {
    // A stored length of 0 or less counts as not given.
    if (m_length > 0) return m_length;
    float length = 0;
    // Only the last key is read, which relies on keys in order of time. Tracks ending at 1.5 and 2
    // with an event at 2.5 give 2.5; an empty clip gives 0.
    for (const auto& track : Tracks) length = track.Keys.empty() ? length : std::max(length, track.Keys.back().Time);
    for (const auto& event : Events) length = std::max(length, event.Time);
    return length;
}

}  // namespace Brask::Engine
