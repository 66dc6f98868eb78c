#pragma once

#include <vector>

#include "engine/animation/animation_graph.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Animator;
class Drawable;
class Material;
}  // namespace Engine

/// Gives an animator its playback speed when started.
class AnimatorSpeedAdjuster final : public Engine::Component {
public:
    static void Describe(Fields<AnimatorSpeedAdjuster>& fields);

    Ref<Engine::Animator> TargetAnimator;
    float AdjustedSpeed = 1;

private:
    void OnStart() override;
};

/// Holds its state for a random time before it plays.
class StateRandomDelay final : public Engine::StateBehaviour {
public:
    static void Describe(Fields<StateRandomDelay>& fields);

    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;
    void OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;

    /// Least and greatest seconds.
    Vector2 DelayRange{0, 0};

private:
    float m_timer = 0;
};

/// Picks one of four idle animations on entering its state.
class RandomAnim final : public Engine::StateBehaviour {
public:
    static constexpr const char* IdleIndexParameter = "IdleIndex";

    static void Describe(Fields<RandomAnim>& fields) { fields.Base<StateBehaviour>(); }

    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;
};

/// Replays the animator's current state from a random point, so that copies of one template do not move in step.
class RandomStartTime final : public Engine::Component {
public:
    static void Describe(Fields<RandomStartTime>& fields);

    /// Our animators have one layer; other indices reach that one too.
    int _layerIndex = 0;

private:
    void OnEnable() override;
};

/// Starts a named state of a clip animation at a random time of its clip when the object wakes.
class RandomStartTimeLegacy final : public Engine::Component {
public:
    static void Describe(Fields<RandomStartTimeLegacy>& fields);

    Ref<Engine::Animator> AnimationComponent;
    String AnimationName;

private:
    void OnWake() override;

    float m_clipToOffset = 0;
};

/// Gives a renderer one of several materials at random.
class RandomMaterial final : public Engine::Component {
public:
    static void Describe(Fields<RandomMaterial>& fields);

    Ref<Engine::Drawable> targetRenderer;
    std::vector<Ref<Engine::Material>> materials;

private:
    void OnStart() override;
};

}  // namespace Brask
