/*
 * Answers the audio interface with constants and empty bodies, and holds no state. What a setter
 * is given therefore does not come back from its getter: the config stays null after SetConfig,
 * and a switch reads 0 after SetAkSwitch. A test that needs such a round trip overrides both
 * sides.
 */
#pragma once

#include "services/game/audio/i_audio_service.h"

namespace Brask {

/// An audio service that plays nothing and answers as a set-up one with sound and music on; a test overrides what it
/// listens to.
class QuietAudio : public IAudioService {
public:
    bool IsInitialized() const override { return true; }
    void PostEvent(const Ref<IBraskSound>&, const Emitter&) override {}
    void PostEventForUI(const Ref<IBraskSound>&) override {}
    void ParseAndPostEvent(const Ref<SoundEventsData>&, SoundEventType, const Emitter&) override {}
    // Lookups find no sound, whatever the name or event. A caller that hands the null on to
    // PostEvent is fine here, since the empty bodies do not look at it.
    Ref<IBraskSound> GetBraskSound(std::string_view) const override { return nullptr; }
    Ref<IBraskSound> TryGetBraskSound(BraskSoundEvents) const override { return nullptr; }
    void SetAkSwitch(BraskSwitchEvents) override {}
    void SetAkSwitch(uint32_t, uint32_t) override {}
    void SetAkSwitch(uint32_t, uint32_t, const Emitter&) override {}
    void SetAkSwitch(const AkSwitchData&) override {}
    void SetAkSwitch(const AkSwitchData&, const Emitter&) override {}
    uint32_t GetAkSwitch(uint32_t) const override { return 0; }
    void SetAkState(uint32_t, uint32_t) override {}
    void SetAkState(const AkStateData&) override {}
    bool ShouldMusicBePlaying() const override { return true; }
    bool ShouldSfxBePlaying() const override { return true; }
    // Switching sound or music off does not change the two answers above, which stay true.
    void TogglePlaySfx(bool) override {}
    void TogglePlayMusic(bool) override {}
    void SetConfig(Ref<AudioConfig>) override {}
    Ref<AudioConfig> GetConfig() const override { return nullptr; }
    void SetAudioSetupObject(const Emitter&) override {}
    Emitter GetAudioSetupObject() const override { return nullptr; }
    Emitter GetMusicContainer() const override { return nullptr; }
    void AddSounds(const Map<BraskSoundEvents, Ref<IBraskSound>>&) override {}
    void AddSound(BraskSoundEvents, Ref<IBraskSound>) override {}
    void InitializeUserPrefs() override {}
    void LoadInitialMusic() override {}
    void SetUIGameObjectSoundReference(const Emitter&) override {}
};

}  // namespace Brask
