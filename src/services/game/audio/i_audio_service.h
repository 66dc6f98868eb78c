#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "core/containers.h"
#include "services/game/audio/brask_sound.h"
#include "services/game/audio/sound_events.h"

namespace Brask {

namespace Engine {
class SceneObject;
}

class AkStateData;
class AkSwitchData;
class AudioConfig;

/// Plays the game's sounds and music. A null sound, or an event that has no sound yet, plays nothing. A null emitter is
/// the game as a whole. Main thread only.
class IAudioService : public virtual Object {
public:
    using Emitter = Ref<Engine::SceneObject>;

    virtual bool IsInitialized() const = 0;

    virtual void PostEvent(const Ref<IBraskSound>& sound, const Emitter& emitter = nullptr) = 0;
    void PostEvent(BraskSoundEvents event, const Emitter& emitter = nullptr) {
        PostEvent(TryGetBraskSound(event), emitter);
    }
    virtual void PostEventForUI(const Ref<IBraskSound>& sound) = 0;
    void PostEventForUI(BraskSoundEvents event) { PostEventForUI(TryGetBraskSound(event)); }
    /// Posts the event that a definition names for the occasion, if it names one.
    virtual void ParseAndPostEvent(const Ref<SoundEventsData>& soundEventsData, SoundEventType soundEventType,
                                   const Emitter& emitter) = 0;
    // These two give null when there is none.
    virtual Ref<IBraskSound> GetBraskSound(std::string_view name) const = 0;
    virtual Ref<IBraskSound> TryGetBraskSound(BraskSoundEvents key) const = 0;

    // Without an emitter, a switch is the music's.
    virtual void SetAkSwitch(BraskSwitchEvents switchEvent) = 0;
    virtual void SetAkSwitch(uint32_t groupId, uint32_t valueId) = 0;
    virtual void SetAkSwitch(uint32_t groupId, uint32_t valueId, const Emitter& emitter) = 0;
    virtual void SetAkSwitch(const AkSwitchData& switchData) = 0;
    virtual void SetAkSwitch(const AkSwitchData& switchData, const Emitter& emitter) = 0;
    virtual uint32_t GetAkSwitch(uint32_t groupId) const = 0;
    virtual void SetAkState(uint32_t groupId, uint32_t valueId) = 0;
    virtual void SetAkState(const AkStateData& stateData) = 0;

    // The player's preferences. The toggles mute and unmute; storing the choice, afterwards, is up to the caller.
    virtual bool ShouldMusicBePlaying() const = 0;
    virtual bool ShouldSfxBePlaying() const = 0;
    virtual void TogglePlaySfx(bool value) = 0;
    virtual void TogglePlayMusic(bool value) = 0;

    // Set-up, in the boot flow's order.
    virtual void SetConfig(Ref<AudioConfig> config) = 0;
    virtual Ref<AudioConfig> GetConfig() const = 0;
    /// Also makes the music's emitter, below it.
    virtual void SetAudioSetupObject(const Emitter& setupObject) = 0;
    virtual Emitter GetAudioSetupObject() const = 0;
    virtual Emitter GetMusicContainer() const = 0;
    /// These two throw for an event that already has a sound.
    /// Such as a sound-loading operation has loaded.
    virtual void AddSounds(const Map<BraskSoundEvents, Ref<IBraskSound>>& sounds) = 0;
    virtual void AddSound(BraskSoundEvents key, Ref<IBraskSound> sound) = 0;
    virtual void InitializeUserPrefs() = 0;
    virtual void LoadInitialMusic() = 0;
    virtual void SetUIGameObjectSoundReference(const Emitter& emitter) = 0;
};

}  // namespace Brask
