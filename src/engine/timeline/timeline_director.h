#pragma once

#include <functional>
#include <span>

#include "core/containers.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

class PlayableDirector;

/// One stretch of a track: when it plays, how long it blends in and out, and the data that its track's mixer reads.
struct TimelineClip {
    static void Describe(Fields<TimelineClip>& fields);

    float Start = 0;
    float Duration = 1;
    float EaseIn = 0;
    float EaseOut = 0;
    Ref<Object> Template;
};

/// What a mixer is given of one clip in a frame.
struct MixerInput {
    float Weight = 0;
    float LocalTime = 0;
    float Duration = 0;
    const Ref<Object>& Playable;
};

/// Mixes the clips of one track into its bound object once a frame. It sees every clip, those at weight 0 too.
class ITrackMixer : public virtual Object {
public:
    virtual void OnGraphStart() {}
    /// Whether the frame is played, rather than evaluated once.
    virtual void PrepareFrame(bool playing) {}
    virtual void ProcessFrame(const Ref<Object>& binding, std::span<const MixerInput> inputs, float deltaTime) = 0;
    virtual void OnGraphStop() {}
};

/// A track: the kind of mixer that plays it, the object it drives and its clips.
struct TimelineTrack {
    static void Describe(Fields<TimelineTrack>& fields);

    String Kind;
    Ref<Object> Binding;
    std::vector<TimelineClip> Clips;
};

/// The mixers that content may name as a track's kind.
class TrackMixers {
public:
    using Factory = std::function<Ref<ITrackMixer>()>;

    static void Add(String kind, Factory factory);
    /// Throws `ArgumentError` for a kind that nobody added.
    static Ref<ITrackMixer> Create(std::string_view kind);

    template <class T>
    static void Add(String kind) {
        Add(std::move(kind), [] { return Make<T>(); });
    }
};

/// The custom tracks of a timeline. It plays in step with the `PlayableDirector` on its object that plays the timeline
/// of the same name: from its start to its pause or end, at its time; a looping restart starts the tracks again.
class TimelineDirector final : public Component {
public:
    static void Describe(Fields<TimelineDirector>& fields);

    /// The name of the timeline that these tracks belong to.
    String TimelineName;
    std::vector<TimelineTrack> Tracks;

    bool IsRunning() const { return m_running; }
    /// Runs the tracks at that time, as the frame of a playing timeline.
    void Evaluate(float time, float deltaTime);

private:
    void OnLateFrame() override;
    void OnDisable() override { Stop(); }
    void Start();
    void Stop();
    Ref<PlayableDirector> Leader() const;

    std::vector<Ref<ITrackMixer>> m_mixers;
    bool m_running = false;
    double m_lastTime = 0;
};

}  // namespace Brask::Engine
