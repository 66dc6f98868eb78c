#pragma once

#include "engine/audio/switch_trigger.h"
#include "services/game/audio/brask_sound.h"

// Scene components that make sounds. Outside a running application they do nothing.

namespace Brask {

/// Posts sounds on its object when that is enabled or disabled, and when an animation asks.
class AudioEventController final : public Engine::Component {
public:
    static void Describe(Fields<AudioEventController>& fields);

    /// An index outside `AnimationEventSounds` plays nothing.
    void PlayEventSound(int index);

    Ref<BraskSound> OnEnableEvent;
    Ref<BraskSound> OnDisableEvent;
    std::vector<Ref<BraskSound>> AnimationEventSounds;

private:
    void OnEnable() override { Post(OnEnableEvent); }
    void OnDisable() override { Post(OnDisableEvent); }
    void Post(const Ref<BraskSound>& sound);
};

/// A switch trigger that can act on the audio set-up object in place of its own.
class BraskAkSwitch final : public Engine::SwitchTrigger {
public:
    static void Describe(Fields<BraskAkSwitch>& fields);

    void HandleEvent(const Ref<Engine::SceneObject>& target) override;

    bool UseGlobalObject = false;
};

}  // namespace Brask
