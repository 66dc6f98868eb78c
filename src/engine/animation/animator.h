#pragma once

#include "engine/animation/animation_graph.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

/// A parameter or state, by its name or by `Animator::StringToHash` of it.
struct AnimatorId {
    AnimatorId(int hash) : Hash(hash) {}
    template <std::convertible_to<std::string_view> Text>
    AnimatorId(const Text& name) : Hash(HashOf(name)) {}

    static int HashOf(std::string_view name);

    int Hash;
};

/// Plays an `AnimationGraph` on its object and those below, in the frame's animation phase, taking at most one
/// transition a frame. Deactivating the object rewinds it; disabling the component only pauses it. Parameters that the
/// graph does not have are ignored and read as 0.
class Animator final : public Component {
public:
    Animator();
    ~Animator() override;
    static void Describe(Fields<Animator>& fields);
    static int StringToHash(std::string_view name) { return AnimatorId::HashOf(name); }

    const Ref<AnimationGraph>& Graph() const { return m_graph; }
    /// Another graph starts from its beginning.
    void SetGraph(Ref<AnimationGraph> graph);
    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }

    /// A trigger stays set until a transition uses it.
    void SetTrigger(AnimatorId parameter) { SetInteger(parameter, 1); }
    void ResetTrigger(AnimatorId parameter) { SetInteger(parameter, 0); }
    bool GetBool(AnimatorId parameter) const { return GetInteger(parameter) != 0; }
    void SetBool(AnimatorId parameter, bool value) { SetInteger(parameter, value); }
    int GetInteger(AnimatorId parameter) const;
    void SetInteger(AnimatorId parameter, int value);
    bool HasParameter(AnimatorId parameter) const;
    /// The graph's parameters, in its order; none without a graph.
    std::vector<AnimatorParameter> Parameters() const;

    /// While blending, the state that is being blended into.
    AnimatorStateInfo CurrentState() const;
    bool IsInTransition() const;

    /// Goes straight to a state. An unknown one is ignored.
    void Play(AnimatorId state, float normalizedTime = 0);
    /// Cuts the running animation short: takes the transitions that are due and skips to the end of each clip that does
    /// not loop, without its events, so that the object rests as it would have. Later triggers work as usual.
    void StopPlayback();
    /// Returns to the first state and the default parameters, and looks for the animated objects anew.
    void Rebind();
    /// Advances by that much now, besides the frame's own step.
    void Advance(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    class Playback;

    /// Null without a graph that has states.
    Ref<Playback> CurrentPlayback() const;
    void AdvanceFrame();
    void FireTrigger(std::string_view name) { SetTrigger(name); }
    static void ReportAnimated(Component& component) { component.RunHook(&Component::OnFieldsAnimated); }

    Ref<AnimationGraph> m_graph;
    mutable Ref<Playback> m_playback;
    float m_speed = 1;
    bool m_unscaledTime = false;
};

}  // namespace Brask::Engine
