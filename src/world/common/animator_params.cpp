/*
 * Applies a prepared set of integers and triggers to an animator. The first ApplyParams merges the
 * typed lists into one and hashes the names; later calls reuse that list, and virtual dispatch
 * picks the matching setter.
 */
#include "world/common/animator_params.h"

#include "engine/animation/animator.h"

namespace Brask {

void AnimatorParam::Describe(Fields<AnimatorParam>& fields) {
    fields.Add("Name", &AnimatorParam::Name);
}

void AnimatorParam::Initialize() {
    // Hashing is skipped once a value other than -1 is stored, so Name must be set before the
    // first call.
    if (m_nameHash == -1) m_nameHash = Engine::Animator::StringToHash(Name);
    OnInitialize();
}

void AnimatorIntParam::Describe(Fields<AnimatorIntParam>& fields) {
    fields.Base<AnimatorParam>().Add("Value", &AnimatorIntParam::Value);
}

void AnimatorIntParam::OnApply(Engine::Animator& animator) {
    animator.SetInteger(m_nameHash, Value);
}

void AnimatorTriggerParam::OnApply(Engine::Animator& animator) {
    animator.SetTrigger(m_nameHash);
}

void AnimatorParams::Describe(Fields<AnimatorParams>& fields) {
    fields.Add("Ints", &AnimatorParams::Ints).Add("Triggers", &AnimatorParams::Triggers);
}

void AnimatorParams::Initialize() {
    if (m_bInitialized) return;
    m_bInitialized = true;
    // Reserves for the largest possible count; empty slots are left out, so the list may end up
    // shorter.
    m_params.reserve(Ints.size() + Triggers.size());
    for (const auto& trigger : Triggers) {
        if (trigger) m_params.push_back(trigger);
    }
    for (const auto& integer : Ints) {
        if (integer) m_params.push_back(integer);
    }
    for (const auto& param : m_params) param->Initialize();
}

void AnimatorParams::ApplyParams(Engine::Animator& animator) {
    Initialize();
    for (const auto& param : m_params) param->Apply(animator);
}

}  // namespace Brask
