/*
 * Makes copies of the same object look different, through random delays, idle indices, start
 * points and materials, or a set playback speed. Components act once on starting or waking, or on
 * being enabled, while state behaviours act as the animator enters and updates their state. They
 * share no data, but several write the speed or the current state of an animator, so on the same
 * animator the last write counts.
 */
#include "world/common/animation_variation.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/math/random.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

namespace Brask {

void AnimatorSpeedAdjuster::Describe(Fields<AnimatorSpeedAdjuster>& fields) {
    fields.Base<Component>()
        .Add("TargetAnimator", &AnimatorSpeedAdjuster::TargetAnimator)
        .Add("AdjustedSpeed", &AnimatorSpeedAdjuster::AdjustedSpeed);
}

void AnimatorSpeedAdjuster::OnStart() {
    if (TargetAnimator) TargetAnimator->SetSpeed(AdjustedSpeed);
}

void StateRandomDelay::Describe(Fields<StateRandomDelay>& fields) {
    fields.Base<StateBehaviour>().Add("DelayRange", &StateRandomDelay::DelayRange);
}

void StateRandomDelay::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& /*state*/) {
    animator.SetSpeed(0);
    // The default range of 0 to 0 gives no delay beyond the first update.
    m_timer = Engine::Random::Range(DelayRange.x, DelayRange.y);
}

void StateRandomDelay::OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& /*state*/) {
    // Counts down while the animator stands at speed 0, so the delay depends on state updates
    // still arriving then.
    m_timer -= Engine::Time::DeltaTime();
    if (m_timer <= 0) animator.SetSpeed(1);
}

void RandomAnim::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& /*state*/) {
    animator.SetInteger(IdleIndexParameter, Engine::Random::Range(0, 4));
}

void RandomStartTime::Describe(Fields<RandomStartTime>& fields) {
    fields.Base<Component>().Add("_layerIndex", &RandomStartTime::_layerIndex);
}

void RandomStartTime::OnEnable() {
    const auto animator = GetComponent<Engine::Animator>();
    if (!animator) return;
    const auto state = animator->CurrentState();
    if (state.NameHash == 0) return;
    // Restarts the state already current, at a random fraction of its length, so the choice of
    // state is unchanged.
    animator->Play(state.NameHash, Engine::Random::Range(0.0f, 1.0f));
}

void RandomStartTimeLegacy::Describe(Fields<RandomStartTimeLegacy>& fields) {
    fields.Base<Component>()
        .Add("AnimationComponent", &RandomStartTimeLegacy::AnimationComponent)
        .Add("AnimationName", &RandomStartTimeLegacy::AnimationName);
}

void RandomStartTimeLegacy::OnWake() {
    if (!AnimationComponent || !AnimationComponent->Graph()) return;
    for (const auto& state : AnimationComponent->Graph()->States) {
        if (state.Name != AnimationName) continue;
        const float length = state.Clip ? state.Clip->Length() : 0;
        // Drawn in seconds of the clip and turned into a fraction for Play below; 3 seconds of a
        // 12 second clip become 0.25.
        m_clipToOffset = Engine::Random::Range(0.0f, length);
        AnimationComponent->Play(AnimationName, length > 0 ? m_clipToOffset / length : 0);
        return;
    }
}

void RandomMaterial::Describe(Fields<RandomMaterial>& fields) {
    fields.Base<Component>()
        .Add("targetRenderer", &RandomMaterial::targetRenderer)
        .Add("materials", &RandomMaterial::materials);
}

void RandomMaterial::OnStart() {
    // Must come before the draw, since an empty list has no valid index.
    if (materials.empty() || !targetRenderer) return;
    const int index = Engine::Random::Range(0, static_cast<int>(materials.size()));
    targetRenderer->SetSharedMaterial(materials[static_cast<size_t>(index)]);
}

}  // namespace Brask
