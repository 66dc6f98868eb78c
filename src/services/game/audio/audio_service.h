/*
 * Holds the sounds, the config and the emitters that the audio calls work with. Calls without an
 * emitter are routed here: switches go to the music's emitter and UI sounds to the UI's, while
 * other sounds are posted with null. The emitters and the config start out null and are filled by
 * the set-up calls.
 */
#pragma once

#include "services/game/audio/i_audio_service.h"

namespace Brask {

class BraskAudioEventSwitches;
class ILocalPlayerService;
class IServiceContext;
class IUserPreferenceService;

/// See `IAudioService`.
class AudioService final : public IAudioService {
public:
    explicit AudioService(IServiceContext& services);

    bool IsInitialized() const override;

    using IAudioService::PostEvent;
    using IAudioService::PostEventForUI;
    // The using-declarations above keep the overloads that take an event visible; this override
    // and the next would otherwise hide them.
    void PostEvent(const Ref<IBraskSound>& sound, const Emitter& emitter = nullptr) override;
    void PostEventForUI(const Ref<IBraskSound>& sound) override { PostEvent(sound, m_uiObject ? m_uiObject : nullptr); }
    void ParseAndPostEvent(const Ref<SoundEventsData>& soundEventsData, SoundEventType soundEventType,
                           const Emitter& emitter) override;
    Ref<IBraskSound> GetBraskSound(std::string_view name) const override;
    Ref<IBraskSound> TryGetBraskSound(BraskSoundEvents key) const override { return m_sounds.GetOrDefault(key); }

    void SetAkSwitch(BraskSwitchEvents switchEvent) override;
    void SetAkSwitch(uint32_t groupId, uint32_t valueId) override { SetAkSwitch(groupId, valueId, m_musicObject); }
    void SetAkSwitch(uint32_t groupId, uint32_t valueId, const Emitter& emitter) override;
    void SetAkSwitch(const AkSwitchData& switchData) override { SetAkSwitch(switchData, m_musicObject); }
    void SetAkSwitch(const AkSwitchData& switchData, const Emitter& emitter) override;
    uint32_t GetAkSwitch(uint32_t groupId) const override;
    // Not part of `IAudioService`, so a caller needs the concrete type for it.
    void SetAkState(BraskStateEvents stateEvent);
    void SetAkState(uint32_t groupId, uint32_t valueId) override;
    void SetAkState(const AkStateData& stateData) override;

    bool ShouldMusicBePlaying() const override;
    bool ShouldSfxBePlaying() const override;
    void TogglePlaySfx(bool value) override;
    void TogglePlayMusic(bool value) override;

    void SetConfig(Ref<AudioConfig> config) override { m_config = std::move(config); }
    Ref<AudioConfig> GetConfig() const override { return m_config; }
    void SetAudioSetupObject(const Emitter& setupObject) override;
    Emitter GetAudioSetupObject() const override { return m_setupObject; }
    Emitter GetMusicContainer() const override { return m_musicObject; }
    void AddSounds(const Map<BraskSoundEvents, Ref<IBraskSound>>& sounds) override;
    void AddSound(BraskSoundEvents key, Ref<IBraskSound> sound) override { m_sounds.Add(key, std::move(sound)); }
    void InitializeUserPrefs() override;
    void LoadInitialMusic() override;
    void SetUIGameObjectSoundReference(const Emitter& emitter) override { m_uiObject = emitter; }

private:
    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<IUserPreferenceService> m_userPreferenceService;
    Map<BraskSoundEvents, Ref<IBraskSound>> m_sounds;
    // Null until `SetConfig`; `LoadInitialMusic` reads it without a check.
    Ref<AudioConfig> m_config;
    Emitter m_setupObject;
    // Taken from the set-up object once, so a component added below it later is not noticed.
    Ref<BraskAudioEventSwitches> m_eventSwitches;
    // Created by `SetAudioSetupObject`. `GetAkSwitch` reads from this emitter, so a switch set on
    // another one does not show there.
    Emitter m_musicObject;
    Emitter m_uiObject;
};

}  // namespace Brask
