/*
 * Reports the end of an intro or outro once for each time the animator enters the state.
 */
#include "ui/presentation/layers/ui_core_animation_endstate.h"

#include "core/fields.h"
#include "engine/animation/animator.h"
#include "engine/scene/scene_object.h"
#include "ui/presentation/layers/hidable_ui_element.h"

namespace Brask {

void UICoreAnimationEndstate::Describe(Fields<UICoreAnimationEndstate>& fields) {
    fields.Base<StateBehaviour>().Add("Type", &UICoreAnimationEndstate::Type);
}

void UICoreAnimationEndstate::OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&) {
    m_hasSentEvent = false;
}

void UICoreAnimationEndstate::OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo&) {
    // While the animator still blends between states the animation has not ended, so the report
    // waits for a later update.
    if (m_hasSentEvent || animator.IsInTransition()) return;
    // Set even when no element is found: the next attempt comes only after the state is entered
    // again.
    m_hasSentEvent = true;
    if (!m_hidableElement) m_hidableElement = animator.GetComponent<HidableUIElement>();
    if (const auto element = m_hidableElement.Lock()) {
        Type == AnimationType::Show ? element->OnShowComplete() : element->OnHideComplete();
    }
}

}  // namespace Brask
