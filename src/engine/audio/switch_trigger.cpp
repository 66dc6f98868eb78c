/*
 * Sets the configured switch value on an object when the chosen life-cycle moment comes, or when
 * content calls "Fire"; both ways end in HandleEvent.
 */
#include "engine/audio/switch_trigger.h"

#include "engine/audio/sound_engine.h"

namespace Brask::Engine {

void SwitchTrigger::Describe(Fields<SwitchTrigger>& fields) {
    fields.Base<Component>()
        .Add("GroupId", &SwitchTrigger::GroupId)
        .Add("ValueId", &SwitchTrigger::ValueId)
        .Add("Trigger", &SwitchTrigger::Trigger)
        .Method("Fire", &SwitchTrigger::Fire);
}

void SwitchTrigger::HandleEvent(const Ref<SceneObject>& target) {
    AkSoundEngine::SetSwitch(GroupId, ValueId, target);
}

void SwitchTrigger::FireAt(Moment moment) {
    // No life-cycle hook passes Manual, which leaves it to Fire.
    if (moment == Trigger) Fire();
}

}  // namespace Brask::Engine
