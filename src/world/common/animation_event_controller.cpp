/*
 * Lets animation events switch scene objects on and off: the event passes an index into Targets,
 * the object there gets its own active flag inverted, and an index out of range or an empty slot
 * does nothing.
 */
#include "world/common/animation_event_controller.h"

#include "engine/scene/scene_object.h"

namespace Brask {

void AnimationEventController::Describe(Fields<AnimationEventController>& fields) {
    fields.Base<Component>()
        .Add("Targets", &AnimationEventController::Targets)
        .Method("ToggleTarget", &AnimationEventController::ToggleTarget);
}

void AnimationEventController::ToggleTarget(int targetID) {
    if (targetID < 0 || targetID >= static_cast<int>(Targets.size())) return;
    if (const auto& target = Targets[static_cast<size_t>(targetID)]) target->SetActive(!target->ActiveSelf());
}

}  // namespace Brask
