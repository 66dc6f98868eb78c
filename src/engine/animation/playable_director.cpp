/*
 * Plays a clip once by applying its tracks at a running time. `Play` and `OnFrame` both go through
 * `Evaluate`, which binds the tracks on first use, writes their values and pauses at the end. The
 * clip's events and its `Loop` flag are not read here.
 */
#include "engine/animation/playable_director.h"

#include "core/engine_log.h"
#include "engine/animation/track_binding.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

namespace Brask::Engine {

PlayableDirector::PlayableDirector() = default;
PlayableDirector::~PlayableDirector() = default;

void PlayableDirector::Describe(Fields<PlayableDirector>& fields) {
    fields.Base<Component>()
        .Property("Timeline", &PlayableDirector::Timeline, &PlayableDirector::SetTimeline)
        .Method("Play", &PlayableDirector::Play)
        .Method("Pause", &PlayableDirector::Pause)
        .Method("Stop", &PlayableDirector::Stop);
}

void PlayableDirector::SetTimeline(Ref<AnimationClip> timeline) {
    m_bindings.clear();
    m_timeline = std::move(timeline);
    // Makes the next `Evaluate` bind the new tracks.
    m_isBound = false;
    m_state = PlayState::Paused;
    m_time = 0;
}

void PlayableDirector::Play() {
    if (m_state == PlayState::Playing) return;
    if (!m_timeline || m_time >= m_timeline->Length()) m_time = 0;
    m_state = PlayState::Playing;
    // Shows the pose at once rather than a frame later. Without a timeline the length is 0, so
    // this pauses again immediately.
    Evaluate();
}

void PlayableDirector::Pause() {
    m_state = PlayState::Paused;
}

void PlayableDirector::Stop() {
    m_state = PlayState::Paused;
    // Nothing is evaluated, so the objects keep their present values.
    m_time = 0;
}

void PlayableDirector::OnFrame() {
    if (m_state != PlayState::Playing) return;
    m_time += Time::DeltaTime();
    Evaluate();
}

void PlayableDirector::Evaluate() {
    const float length = m_timeline ? m_timeline->Length() : 0;
    // Marked before binding, so a track that fails is logged once and not tried every frame.
    if (m_timeline && !std::exchange(m_isBound, true)) {
        for (const auto& track : m_timeline->Tracks) {
            CatchAndLog("a timeline track", [&] { m_bindings.emplace_back(track, GetSceneObject()); });
        }
    }
    const auto time = static_cast<float>(std::min<double>(m_time, length));
    for (auto& binding : m_bindings) {
        CatchAndLog("a timeline track", [&] {
            if (const Ref<Component> changed = binding.Apply(time, 1)) changed->RunHook(&Component::OnFieldsAnimated);
        });
    }
    // Comes after the clamped time was applied: a step from 1.9 to 2.1 in a timeline of 2 still
    // writes the values at 2.
    if (m_time >= length) m_state = PlayState::Paused;
}

}  // namespace Brask::Engine
