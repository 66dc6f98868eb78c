/*
 * Runs a graph of animation states on an object: a step takes a due transition or moves the
 * current clip on, writes the tracks' values, raises the events passed and calls the state's
 * behaviours. `Animator` makes a `Playback` when one is first needed and drops it on `Rebind`;
 * parameters, time, blend and current state live in the playback and go with it. A step runs from
 * `Advance` through `TakeTransition` to `Enter` or `MoveOn`, and both use `Pose`, `RaiseEvents`
 * and `Tell`, which call code that may itself change the state.
 */
#include "engine/animation/animator.h"

#include "core/engine_log.h"
#include "engine/animation/track_binding.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/time.h"

namespace Brask::Engine {
namespace {

/// Copies of behaviours share the assets that the graph names.
class ShareAssets final : public CloneContext {
    // An engine object stands for itself; for other objects this gives no replacement.
    std::optional<Ref<Object>> Remap(const Ref<Object>& original) override {
        return original.Is<EngineObject>() ? std::optional(original) : std::nullopt;
    }
};

/// The hashes of the names in a list, in its order: transitions look their states and parameters up every frame.
template <class Named>
std::vector<int> HashesOf(const std::vector<Named>& list) {
    std::vector<int> hashes;
    hashes.reserve(list.size());
    for (const Named& each : list) hashes.push_back(AnimatorId(each.Name).Hash);
    return hashes;
}

// Of two names with equal hashes, the first in the list wins. Gives -1 when there is none, so test
// the result before indexing.
int IndexOfHash(const std::vector<int>& hashes, AnimatorId id) {
    const auto found = std::ranges::find(hashes, id.Hash);
    return found == hashes.end() ? -1 : static_cast<int>(found - hashes.begin());
}

}  // namespace

/// One run of one graph. Events and behaviours may rebind, redirect or destroy the animator in the middle of a step, so
/// a step holds its playback and checks `m_visit` after each call out.
class Animator::Playback final : public Object {
public:
    // The graph must have at least one state, as `State` indexes the list at once;
    // `CurrentPlayback` checks that. The length is read here already, so that `Info` is right
    // before the first step.
    Playback(Animator& animator, Ref<AnimationGraph> graph)
        : m_animator(&animator),
          m_graph(std::move(graph)),
          m_states(m_graph->States.size()),
          m_stateHashes(HashesOf(m_graph->States)),
          m_parameterHashes(HashesOf(m_graph->Parameters)) {
        for (const auto& parameter : m_graph->Parameters) m_parameters.push_back(parameter.Default);
        m_length = State().Clip ? State().Clip->Length() : 0;
    }

    int* FindParameter(AnimatorId id) {
        const int index = IndexOfHash(m_parameterHashes, id);
        // Stays valid as long as the playback, since the list keeps its size after construction.
        return index < 0 ? nullptr : &m_parameters[index];
    }

    AnimatorStateInfo Info() const { return {State().Name, AnimatorId(State().Name).Hash, Length(), NormalizedTime()}; }
    bool IsBlending() const { return m_blendTime < m_blendDuration; }
    // Raising `m_visit` ends the step that is under way, and the flag keeps `TakeTransition` from
    // starting another state.
    void Abandon() {
        m_abandoned = true;
        ++m_visit;
    }

    void Advance(float deltaTime) {
        const bool isEntering = !m_entered;
        if (isEntering) Enter(m_current, 0);
        // The step that enters the first state leaves its time alone, so the clip's start is
        // shown. A step that takes a transition does not move the new state on either.
        if (!TakeTransition() && !isEntering) MoveOn(deltaTime);
    }

    void Play(AnimatorId state, float normalizedTime) {
        const int index = IndexOfHash(m_stateHashes, state);
        if (index >= 0) Enter(index, 0, normalizedTime);
    }

    void SkipToRest() {
        if (!m_entered) Enter(m_current, 0);
        // Bounded, because states may follow each other in a circle.
        for (size_t steps = 0; steps <= m_states.size() && !m_abandoned; ++steps) {
            // Also true once abandoned, in which case the loop's condition ends it.
            if (TakeTransition()) continue;
            m_blendDuration = 0;
            // Being at the end makes transitions due that wait for an exit time of up to 1. A
            // looping clip stays where it is.
            if (!Loops()) m_time = std::max<double>(m_time, Length());
            Pose();
            if (!TakeTransition()) return;
        }
    }

private:
    /// What a state needs below this animator; made when it is first entered.
    struct BoundState {
        std::vector<TrackBinding> Tracks;
        std::vector<Ref<StateBehaviour>> Behaviours;
    };

    const AnimatorState& State() const { return m_graph->States[m_current]; }
    /// The clip's, read once a visit: it walks the clip's keys.
    float Length() const { return m_length; }
    bool Loops() const { return Length() > 0 && State().Clip->Loop; }
    float NormalizedTime() const { return Length() > 0 ? static_cast<float>(m_time / Length()) : 1; }

    // Built once per state and kept for the whole playback, so behaviour copies keep their fields
    // between visits, and a track that failed to bind is not tried again before a `Rebind`.
    BoundState& Bound() {
        if (m_states[m_current]) return *m_states[m_current];
        BoundState& bound = m_states[m_current].emplace();
        for (const auto& behaviour : State().Behaviours) {
            if (behaviour) bound.Behaviours.push_back(Clone(behaviour, ShareAssets()));
        }
        if (!State().Clip) return bound;
        for (const auto& track : State().Clip->Tracks) {
            CatchAndLog(fmt::format("the animation state {}", State().Name),
                        [&] { bound.Tracks.emplace_back(track, m_animator->GetSceneObject()); });
        }
        return bound;
    }

    void Enter(int index, float blendDuration, float normalizedTime = 0) {
        // Exit hooks still see the old state, so they come before any change. Clearing `m_entered`
        // first means that a hook calling `Play` does not cause a second exit; its state then
        // stands and this entry is dropped.
        if (std::exchange(m_entered, false) && !Tell(&StateBehaviour::OnStateExit)) return;
        ++m_visit;
        m_entered = true;
        m_current = index;
        m_length = State().Clip ? State().Clip->Length() : 0;
        // Play at 0.25 in a clip of 2 seconds starts at 0.5.
        m_time = normalizedTime > 0 ? normalizedTime * Length() : 0;
        // Replaces the requested start time. With the clock at 7.5, speed 1 and a length of 2, the
        // clip starts at 1.5.
        if (Loops() && State().Clip->InStep) m_time = std::fmod(ClockNow() * State().Speed, Length());
        m_blendTime = 0;
        m_blendDuration = blendDuration;
        for (auto& track : Bound().Tracks) track.BeginBlend();
        // The range for events excludes its lower end, so -1 lets those at time 0 through. A start
        // further in raises none.
        if (Pose() && Tell(&StateBehaviour::OnStateEnter) && m_time == 0) RaiseEvents(-1, 0);
    }

    void MoveOn(float deltaTime) {
        const double before = m_time;
        // The time is not wrapped at the end of a loop: `NormalizedTime` counts on past 1, and
        // `RaiseEvents` needs the laps. A negative state speed stands still.
        m_time += std::max(0.0f, deltaTime * State().Speed);
        // The blend runs on without the state's own speed.
        m_blendTime += deltaTime;
        if (Pose() && RaiseEvents(before, m_time)) Tell(&StateBehaviour::OnStateUpdate);
    }

    // True means that the step is over, be it by a transition or because the playback was
    // abandoned. The search stops at the first one taken, since entering changes the current
    // state.
    bool TakeTransition() {
        if (m_abandoned) return true;
        const auto take = [&](const AnimatorTransition& transition, bool fromAnyState) {
            // An unknown target is turned down before any trigger is used up.
            const int target = IsDue(transition) ? IndexOfHash(m_stateHashes, transition.To) : -1;
            if (target < 0) return false;
            // Without this, a bool that stays true would enter the same state again on every step.
            if (!UseUpTriggers(transition) && fromAnyState && target == m_current) return false;
            Enter(target, transition.Duration);
            return true;
        };
        return std::ranges::any_of(m_graph->AnyStateTransitions, [&](const auto& each) { return take(each, true); }) ||
               std::ranges::any_of(State().Transitions, [&](const auto& each) { return take(each, false); });
    }

    bool IsDue(const AnimatorTransition& transition) {
        // A state without length reads as 1, so it passes at once. At 1.5 of 2 seconds the time is
        // 0.75, which is too early for an exit time of 0.8.
        if (NormalizedTime() < transition.ExitTime.value_or(transition.Conditions.empty() ? 1 : 0)) return false;
        return std::ranges::all_of(transition.Conditions, [&](const AnimatorCondition& condition) {
            const int* value = FindParameter(condition.Parameter);
            // A parameter that the graph lacks fails the condition, even for `IfNot`.
            return value && condition.Holds(*value);
        });
    }

    /// Tells whether there were any.
    bool UseUpTriggers(const AnimatorTransition& transition) {
        bool any = false;
        for (const auto& condition : transition.Conditions) {
            const int index = IndexOfHash(m_parameterHashes, condition.Parameter);
            if (index < 0 || m_graph->Parameters[index].Type != AnimatorParameterType::Trigger) continue;
            // Clears every trigger named, not just the first. The hashes, the graph's parameters
            // and the values share one order, so one index fits all.
            any |= std::exchange(m_parameters[index], 0) != 0;
        }
        return any;
    }

    // The next three call out, and return false if that ended the visit to the state.

    bool Pose() {
        const int visit = m_visit;
        // At 5 seconds, a clip of 2 stands at 1 if it loops and at 2 if not.
        const auto time =
            static_cast<float>(Loops() ? std::fmod(m_time, Length()) : std::min<double>(m_time, Length()));
        // A blend of 0.4 seconds has weight 0.25 after 0.1. A duration of 0 is not blending, which
        // avoids the division.
        const float weight = IsBlending() ? m_blendTime / m_blendDuration : 1;
        for (auto& track : Bound().Tracks) {
            CatchAndLog("an animation track", [&] {
                if (const Ref<Component> changed = track.Apply(time, weight)) ReportAnimated(*changed);
            });
            if (visit != m_visit) return false;
        }
        return true;
    }

    /// Raises the events in (from, to]; those of a loop once, however often it went round.
    bool RaiseEvents(double from, double to) {
        if (!State().Clip) return true;
        const int visit = m_visit;
        const double length = Length();
        for (const AnimationEvent& event : State().Clip->Events) {
            // Finds the last lap in which the event has come. With length 2, an event at 0.5 and a
            // step from 1.9 to 2.6, one lap gives 2.5, which is raised. The floor of 0 keeps an
            // event at 1.5 from counting as -0.5 on entry, inside the range from -1 to 0.
            const double laps = Loops() ? std::max(0.0, std::floor((to - event.Time) / length)) : 0;
            const double time = event.Time + laps * length;
            if (time > from && time <= to) Raise(event);
            if (visit != m_visit) return false;
        }
        return true;
    }

    bool Tell(void (StateBehaviour::*hook)(Animator&, const AnimatorStateInfo&)) {
        const int visit = m_visit;
        // Held so that the animator outlives the hooks, even if one drops the last other
        // reference.
        const Ref<Animator> animator = m_animator.Lock();
        for (const auto& behaviour : Bound().Behaviours) {
            CatchAndLog("an animation state behaviour", [&] { (behaviour.Get()->*hook)(*animator, Info()); });
            if (visit != m_visit) return false;
        }
        return true;
    }

    void Raise(const AnimationEvent& event) {
        const Ref<SceneObject> object = m_animator->GetSceneObject();
        bool received = false;
        // Goes over a copy, because a called method may add or remove components.
        for (const auto& component : std::vector(object->Components())) {
            const Method* method = component ? component->DescribedType()->FindMethod(event.Method) : nullptr;
            if (!method) continue;
            // Set before the call, so a method that fails still counts as a receiver.
            received = true;
            CatchAndLog("an animation event", [&] { method->Invoke(*component, event.Argument); });
        }
        if (received) return;
        EngineLog::Error(fmt::format("Nothing on {} receives the animation event {}", object->Path(), event.Method));
    }

    /// The game's clock as the animator's steps count it, so that an in-step clip entered at any time keeps in step.
    double ClockNow() const {
        const Ref<Animator> animator = m_animator.Lock();
        // Scaled by the animator's speed because `Advance` scales its steps likewise.
        return (animator->m_unscaledTime ? Time::UnscaledNow() : Time::PreciseNow()) * animator->m_speed;
    }

    // Weak, since the animator owns the playback and a strong reference would close a circle.
    WeakRef<Animator> m_animator;
    // Must stay ahead of the lists below, whose initialisers read it.
    Ref<AnimationGraph> m_graph;
    std::vector<std::optional<BoundState>> m_states;
    std::vector<int> m_stateHashes;
    std::vector<int> m_parameterHashes;
    std::vector<int> m_parameters;
    double m_time = 0;
    float m_length = 0;
    float m_blendTime = 0;
    float m_blendDuration = 0;
    int m_current = 0;
    int m_visit = 0;
    bool m_entered = false;
    bool m_abandoned = false;
};

int AnimatorId::HashOf(std::string_view name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    // Unsigned bytes give the same hash whether or not plain `char` is signed, and unsigned
    // multiplication wraps by definition.
    for (const unsigned char byte : name) hash = (hash ^ byte) * 16777619u;
    return static_cast<int>(hash);
}

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::Describe(Fields<Animator>& fields) {
    fields.Base<Component>()
        .Property("Graph", &Animator::Graph, &Animator::SetGraph)
        .Add("Speed", &Animator::m_speed)
        .Add("UnscaledTime", &Animator::m_unscaledTime)
        .Method("SetTrigger", &Animator::FireTrigger);
}

void Animator::SetGraph(Ref<AnimationGraph> graph) {
    // Setting the same graph again does not restart it.
    if (graph == m_graph) return;
    m_graph = std::move(graph);
    Rebind();
}

int Animator::GetInteger(AnimatorId parameter) const {
    // `HasParameter` makes the playback if needed, so `m_playback` is set once it returns true.
    return HasParameter(parameter) ? *m_playback->FindParameter(parameter) : 0;
}

void Animator::SetInteger(AnimatorId parameter, int value) {
    if (HasParameter(parameter)) *m_playback->FindParameter(parameter) = value;
}

std::vector<AnimatorParameter> Animator::Parameters() const {
    return m_graph ? m_graph->Parameters : std::vector<AnimatorParameter>{};
}

bool Animator::HasParameter(AnimatorId parameter) const {
    const Ref<Playback> playback = CurrentPlayback();
    return playback && playback->FindParameter(parameter);
}

AnimatorStateInfo Animator::CurrentState() const {
    const Ref<Playback> playback = CurrentPlayback();
    return playback ? playback->Info() : AnimatorStateInfo();
}

bool Animator::IsInTransition() const {
    // Makes no playback: before the first one nothing can be blending.
    return m_playback && m_playback->IsBlending();
}

void Animator::Play(AnimatorId state, float normalizedTime) {
    // Keeps the animator alive while hooks run that may let go of it.
    const Ref self(this);
    if (const Ref<Playback> playback = CurrentPlayback()) playback->Play(state, normalizedTime);
}

void Animator::StopPlayback() {
    const Ref self(this);
    const Ref<Playback> playback = IsActiveAndEnabled() ? CurrentPlayback() : nullptr;
    if (playback) playback->SkipToRest();
}

void Animator::Rebind() {
    // Cleared first, so the next call makes a fresh playback; a running step keeps the old one
    // until it returns. Exit hooks are not called.
    if (const Ref<Playback> playback = std::exchange(m_playback, nullptr)) playback->Abandon();
}

void Animator::Advance(float deltaTime) {
    const Ref self(this);
    if (const Ref<Playback> playback = CurrentPlayback()) playback->Advance(std::max(0.0f, deltaTime * m_speed));
}

void Animator::OnEnable() {
    FrameLoop::Attach(FramePhase::Animation, Bind(this, &Animator::AdvanceFrame));
}

void Animator::OnDisable() {
    FrameLoop::Detach(FramePhase::Animation, Bind(this, &Animator::AdvanceFrame));
    // With the object still active, just the component was disabled, and the playback stays for
    // later.
    if (!GetSceneObject()->ActiveInHierarchy()) Rebind();
}

void Animator::OnDestroy() {
    Rebind();
}

Ref<Animator::Playback> Animator::CurrentPlayback() const {
    // A destroyed animator gets no new playback, or a late call would start the graph again after
    // `OnDestroy`.
    if (!m_playback && m_graph && !m_graph->States.empty() && !IsDestroyed()) {
        m_playback = Make<Playback>(const_cast<Animator&>(*this), m_graph);
    }
    return m_playback;
}

void Animator::AdvanceFrame() {
    Advance(m_unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

}  // namespace Brask::Engine
