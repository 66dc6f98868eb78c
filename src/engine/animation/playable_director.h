#pragma once

#include "engine/animation/animation_clip.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

class TrackBinding;

/// Plays one timeline, an `AnimationClip`, once on its object and those below it, in scaled time. It is `Playing`
/// from `Play` until `Pause` or the timeline's end, and `Paused` otherwise; at the end the objects rest as the last
/// keys leave them. Disabling the component holds the timeline where it is.
class PlayableDirector final : public Component {
public:
    enum class PlayState { Paused, Playing };

    PlayableDirector();
    ~PlayableDirector() override;
    static void Describe(Fields<PlayableDirector>& fields);

    const Ref<AnimationClip>& Timeline() const { return m_timeline; }
    void SetTimeline(Ref<AnimationClip> timeline);
    PlayState State() const { return m_state; }
    /// Seconds from the start of the timeline.
    double Time() const { return m_time; }

    /// Goes on from where it was paused, or starts again from the beginning once it has reached the end.
    void Play();
    void Pause();
    /// Pauses and rewinds: the next `Play` starts from the beginning.
    void Stop();

private:
    void OnFrame() override;
    void Evaluate();

    Ref<AnimationClip> m_timeline;
    std::vector<TrackBinding> m_bindings;
    bool m_isBound = false;
    PlayState m_state = PlayState::Paused;
    double m_time = 0;
};

}  // namespace Brask::Engine
