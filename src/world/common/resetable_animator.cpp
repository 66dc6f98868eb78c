/*
 * Keeps a fixed set of animation copies and tracks which are free. Entering the animator state
 * that carries the behaviour frees the copy and raises its event; leaving that state marks it as
 * in use.
 */
#include "world/common/resetable_animator.h"

#include "engine/animation/animator.h"
#include "engine/scene/scene_object.h"

namespace Brask {

void ResetableAnimator::Describe(Fields<ResetableAnimator>& fields) {
    fields.Base<Component>()
        .Add("IsFree", &ResetableAnimator::IsFree)
        .Method("AnimationReset", &ResetableAnimator::AnimationReset)
        .Method("InUse", &ResetableAnimator::InUse);
}

void ResetableAnimator::AnimationReset() {
    // Set before the event, so a handler that asks the pool for a free copy can already get this
    // one.
    IsFree = true;
    OnReset.Raise(Ref<ResetableAnimator>(this));
}

void ResetableAnimatorPool::Describe(Fields<ResetableAnimatorPool>& fields) {
    fields.Base<Component>()
        .Add("Template", &ResetableAnimatorPool::Template)
        .Add("PoolSize", &ResetableAnimatorPool::PoolSize);
}

void ResetableAnimatorPool::OnWake() {
    if (!Template) return;
    for (int i = 0; i < PoolSize; ++i) {
        m_resetableAnimators.push_back(Engine::Instantiate(Template, GetSceneObject(), Engine::Keep::Local));
    }
}

Ref<ResetableAnimator> ResetableAnimatorPool::GetFree() const {
    for (const auto& animator : m_resetableAnimators) {
        // Nothing is reserved here: a second call returns the same copy until its `InUse` has run.
        if (animator && animator->IsFree) return animator;
    }
    return nullptr;
}

void ResetStateBehaviour::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& /*state*/) {
    // The search is made once, even if it finds nothing; leaving the state relies on its result.
    if (!m_looked) {
        m_looked = true;
        m_resetableAnimator = animator.GetComponent<ResetableAnimator>();
    }
    if (const auto resetable = m_resetableAnimator.Lock()) resetable->AnimationReset();
}

void ResetStateBehaviour::OnStateExit(Engine::Animator& /*animator*/, const Engine::AnimatorStateInfo& /*state*/) {
    if (const auto resetable = m_resetableAnimator.Lock()) resetable->InUse();
}

}  // namespace Brask
