#pragma once

#include <vector>

#include "core/delegate.h"
#include "engine/animation/animation_graph.h"
#include "engine/scene/component.h"

namespace Brask {

/// An animation that a pool hands out, and that tells when it has played through and is free again.
class ResetableAnimator final : public Engine::Component {
public:
    static void Describe(Fields<ResetableAnimator>& fields);

    /// Bound to the animation's events.
    void AnimationReset();
    void InUse() { IsFree = false; }

    bool IsFree = true;
    Event<const Ref<ResetableAnimator>&> OnReset;

private:
    void OnDestroy() override { OnReset.Clear(); }
};

/// `PoolSize` copies of a resettable animation, made when the pool wakes.
class ResetableAnimatorPool final : public Engine::Component {
public:
    static void Describe(Fields<ResetableAnimatorPool>& fields);

    /// The first free one in the order made, or none.
    Ref<ResetableAnimator> GetFree() const;
    const std::vector<Ref<ResetableAnimator>>& Animators() const { return m_resetableAnimators; }

    Ref<ResetableAnimator> Template;
    int PoolSize = 5;

private:
    void OnWake() override;

    std::vector<Ref<ResetableAnimator>> m_resetableAnimators;
};

/// Frees the animated object's `ResetableAnimator` while its state plays.
class ResetStateBehaviour final : public Engine::StateBehaviour {
public:
    static void Describe(Fields<ResetStateBehaviour>& fields) { fields.Base<StateBehaviour>(); }

    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;
    void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;

private:
    WeakRef<ResetableAnimator> m_resetableAnimator;
    bool m_looked = false;
};

}  // namespace Brask
