#pragma once

#include "engine/animation/animation_graph.h"

namespace Brask {

class HidableUIElement;

/// Sits on the last state of an intro or outro, and tells the animated `HidableUIElement` that it has ended.
class UICoreAnimationEndstate final : public Engine::StateBehaviour {
public:
    BRASK_NESTED_ENUM(AnimationType, Show, Hide);

    static void Describe(Fields<UICoreAnimationEndstate>& fields);

    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;
    void OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& state) override;

    AnimationType Type = AnimationType::Show;

private:
    bool m_hasSentEvent = false;
    /// The element on the animated object, found at the first report.
    WeakRef<HidableUIElement> m_hidableElement;
};

}  // namespace Brask
