/*
 * Plays custom tracks by following a `PlayableDirector` on the same object. On each late frame the
 * director finds its leader, starts or stops its mixers to match, and evaluates the tracks at the
 * leader's time. Evaluation turns a track's clips into weights and local times and passes them to
 * the mixer at the same index. Mixers live from `Start` to `Stop` and are made anew for the next
 * run.
 */
#include "engine/timeline/timeline_director.h"

#include "core/error.h"
#include "core/global.h"
#include "engine/animation/playable_director.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

namespace Brask::Engine {

namespace {

// Shared by `Add` and `Create`, so a kind must be added before a director that names it starts.
Map<String, TrackMixers::Factory>& Factories() {
    return Global<Map<String, TrackMixers::Factory>>::Get();
}

/// 1 inside the clip, ramping up over its ease-in and down over its ease-out, 0 outside.
float WeightAt(const TimelineClip& clip, float time) {
    const float local = time - clip.Start;
    // Both ends belong to the clip, so without eases it has full weight at exactly `Start` and at
    // its end.
    if (local < 0 || local > clip.Duration) return 0;
    float weight = 1;
    if (clip.EaseIn > 0 && local < clip.EaseIn) weight = local / clip.EaseIn;
    if (clip.EaseOut > 0 && clip.Duration - local < clip.EaseOut) {
        // Where the eases overlap the lower ramp wins: with a duration of 2, an ease-in of 2 and
        // an ease-out of 1, time 1.5 gives min(0.75, 0.5) = 0.5.
        weight = std::min(weight, (clip.Duration - local) / clip.EaseOut);
    }
    return weight;
}

}  // namespace

void TimelineClip::Describe(Fields<TimelineClip>& fields) {
    fields.Add("Start", &TimelineClip::Start)
        .Add("Duration", &TimelineClip::Duration)
        .Add("EaseIn", &TimelineClip::EaseIn)
        .Add("EaseOut", &TimelineClip::EaseOut)
        .Add("Template", &TimelineClip::Template);
}

void TimelineTrack::Describe(Fields<TimelineTrack>& fields) {
    fields.Add("Kind", &TimelineTrack::Kind)
        .Add("Binding", &TimelineTrack::Binding)
        .Add("Clips", &TimelineTrack::Clips);
}

void TrackMixers::Add(String kind, Factory factory) {
    Factories().Set(std::move(kind), std::move(factory));
}

Ref<ITrackMixer> TrackMixers::Create(std::string_view kind) {
    const auto* factory = Factories().Find(String(kind));
    if (!factory) throw ArgumentError(fmt::format("No timeline track mixer is called \"{}\"", kind));
    return (*factory)();
}

void TimelineDirector::Describe(Fields<TimelineDirector>& fields) {
    fields.Base<Component>()
        .Add("TimelineName", &TimelineDirector::TimelineName)
        .Add("Tracks", &TimelineDirector::Tracks);
}

// The first director with a timeline of that name, playing or not; null if there is none.
Ref<PlayableDirector> TimelineDirector::Leader() const {
    for (const auto& director : GetSceneObject()->GetComponents<PlayableDirector>()) {
        if (director->Timeline() && director->Timeline()->Name() == TimelineName) return director;
    }
    return nullptr;
}

void TimelineDirector::Start() {
    // If `Create` throws below, `m_running` is still false, and the next start clears the partial
    // list here.
    m_mixers.clear();
    for (const auto& track : Tracks) m_mixers.push_back(TrackMixers::Create(track.Kind));
    m_running = true;
    // Runs over a copy, because a mixer's callback may lead to `Stop`, which empties `m_mixers`.
    for (const auto& mixer : std::vector(m_mixers)) mixer->OnGraphStart();
}

void TimelineDirector::Stop() {
    // The flag falls before any callback, so a nested or repeated call does nothing.
    if (!std::exchange(m_running, false)) return;
    // Keeps this component alive should a callback drop the last other reference to it.
    const Ref<TimelineDirector> self(this);
    for (const auto& mixer : std::exchange(m_mixers, {})) mixer->OnGraphStop();
}

void TimelineDirector::OnLateFrame() {
    const auto leader = Leader();
    const bool playing = leader && leader->Enabled() && leader->State() == PlayableDirector::PlayState::Playing;
    // A pause ends the run as well, so resuming makes new mixers.
    if (!playing) return Stop();
    // A timeline that went back to its start began again.
    if (m_running && leader->Time() < m_lastTime) Stop();
    if (!m_running) Start();
    m_lastTime = leader->Time();
    Evaluate(static_cast<float>(leader->Time()), Time::DeltaTime());
}

void TimelineDirector::Evaluate(float time, float deltaTime) {
    // A direct call starts the mixers too; they then run until a late frame finds no playing
    // leader or the component is disabled.
    if (!m_running) Start();
    const Ref<TimelineDirector> self(this);
    // Both sizes are tested again for each track, since a mixer may stop the director and empty
    // `m_mixers`.
    for (size_t t = 0; t < Tracks.size() && t < m_mixers.size(); ++t) {
        const auto& track = Tracks[t];
        std::vector<MixerInput> inputs;
        inputs.reserve(track.Clips.size());
        for (const auto& clip : track.Clips) {
            // Clips outside their time are passed too, with weight 0: one from 2 to 5 has local
            // time 0 at time 1, and 3 at time 6. The input refers to the clip's `Template` without
            // owning it, so it is good only during the call.
            inputs.push_back({WeightAt(clip, time), std::clamp(time - clip.Start, 0.0F, clip.Duration), clip.Duration,
                              clip.Template});
        }
        // A reference of its own keeps the mixer alive through both calls if the list is emptied
        // meanwhile.
        const auto mixer = m_mixers[t];
        mixer->PrepareFrame(true);
        mixer->ProcessFrame(track.Binding, inputs, deltaTime);
    }
}

}  // namespace Brask::Engine
