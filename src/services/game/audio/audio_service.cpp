/*
 * Turns the game's sound requests into calls on the sound engine. An event key or name is looked
 * up among the added sounds, the local player's faction picks the id where the sound depends on
 * it, and that id is posted on an emitter. Switches and states given as enum values go through
 * lists found below the set-up object. Sounds must be added before `InitializeUserPrefs` and
 * `LoadInitialMusic` for these to be heard, and the latter also needs the config.
 */
#include "services/game/audio/audio_service.h"

#include "components/definitions/shared.h"
#include "contracts/services/i_local_player_service.h"
#include "core/engine_log.h"
#include "engine/audio/sound_engine.h"
#include "engine/scene/scene_object.h"
#include "foundation/device/native_calls.h"
#include "foundation/service_context.h"
#include "services/game/audio/audio_config.h"
#include "services/game/preferences/i_user_preference_service.h"

namespace Brask {
namespace {

using Engine::AkSoundEngine;

/// Null when the list is too short.
template <class T, class Event>
Ref<T> EntryFor(const std::vector<Ref<T>>& list, Event event) {
    // The enum value is the position in the list: with three entries, 2 gives the last one and 3
    // gives null.
    const auto index = static_cast<size_t>(event);
    return index < list.size() ? list[index] : nullptr;
}

}  // namespace

AudioService::AudioService(IServiceContext& services)
    : m_localPlayerService(services.GetProvider<ILocalPlayerService>()),
      m_userPreferenceService(services.GetProvider<IUserPreferenceService>()) {}

bool AudioService::IsInitialized() const {
    return AkSoundEngine::IsInitialized();
}

void AudioService::PostEvent(const Ref<IBraskSound>& sound, const Emitter& emitter) {
    if (!sound || !IsInitialized()) return;
    // Asked for at each post, so a change of faction counts from the next sound on. While the
    // faction is empty, a faction-specific sound resolves to id 0.
    const String faction = sound->IsFactionSpecific ? m_localPlayerService->PlayerFaction() : String();
    AkSoundEngine::PostEvent(sound->SoundToPlay(faction), emitter);
}

void AudioService::ParseAndPostEvent(const Ref<SoundEventsData>& soundEventsData, SoundEventType soundEventType,
                                     const Emitter& emitter) {
    // Two lookups follow each other: occasion to name in the definition, then name to event. A
    // missing name is normal and passes silently, while a name that matches no event is logged.
    const String* name = soundEventsData ? soundEventsData->SoundBank.Find(soundEventType) : nullptr;
    if (!name) return;
    const auto event = FindSoundEvent(*name);
    event ? PostEvent(*event, emitter) : EngineLog::Warning(fmt::format("Unknown sound event \"{}\"", *name));
}

Ref<IBraskSound> AudioService::GetBraskSound(std::string_view name) const {
    const auto event = FindSoundEvent(name);
    return event ? TryGetBraskSound(*event) : nullptr;
}

void AudioService::SetAkSwitch(BraskSwitchEvents switchEvent) {
    if (!m_eventSwitches) return;
    if (const auto data = EntryFor(m_eventSwitches->EventSwitchs, switchEvent)) SetAkSwitch(*data);
}

void AudioService::SetAkSwitch(uint32_t groupId, uint32_t valueId, const Emitter& emitter) {
    AkSoundEngine::SetSwitch(groupId, valueId, emitter);
}

void AudioService::SetAkSwitch(const AkSwitchData& switchData, const Emitter& emitter) {
    SetAkSwitch(switchData.GroupId, switchData.ValueId, emitter);
}

uint32_t AudioService::GetAkSwitch(uint32_t groupId) const {
    return AkSoundEngine::GetSwitch(groupId, m_musicObject);
}

void AudioService::SetAkState(BraskStateEvents stateEvent) {
    if (!m_eventSwitches) return;
    if (const auto data = EntryFor(m_eventSwitches->EventStates, stateEvent)) SetAkState(*data);
}

void AudioService::SetAkState(uint32_t groupId, uint32_t valueId) {
    AkSoundEngine::SetState(groupId, valueId);
}

void AudioService::SetAkState(const AkStateData& stateData) {
    SetAkState(stateData.GroupId, stateData.ValueId);
}

bool AudioService::ShouldMusicBePlaying() const {
    return m_userPreferenceService->PlayMusic();
}

bool AudioService::ShouldSfxBePlaying() const {
    return m_userPreferenceService->PlaySound();
}

void AudioService::TogglePlaySfx(bool value) {
    PostEvent(value ? BraskSoundEvents::User_Control_Game_SFX_UnMute : BraskSoundEvents::User_Control_Game_SFX_Mute);
}

void AudioService::TogglePlayMusic(bool value) {
    // True just when music is being turned on while the stored preference is still off, which is
    // why callers store the choice after the toggle. `InitializeUserPrefs` passes the stored value
    // itself, so at start-up this branch is skipped and the event alone is posted.
    if (value && !ShouldMusicBePlaying()) {
        NativeCalls::Instance().Utils->RequestAudioFocus();
        AkSoundEngine::MuteBackgroundMusic(false);
    }
    PostEvent(value ? BraskSoundEvents::User_Control_Music_UnMute : BraskSoundEvents::User_Control_Music_Mute);
}

void AudioService::SetAudioSetupObject(const Emitter& setupObject) {
    m_setupObject = setupObject;
    // May find nothing; the setters that take an enum value then return without effect.
    m_eventSwitches = setupObject->GetComponentInChildren<BraskAudioEventSwitches>();
    m_musicObject = Engine::SceneObject::Create("music_container", setupObject);
    // Both emitters are made known to the engine here, before `LoadInitialMusic` sets a switch and
    // posts on the music's.
    AkSoundEngine::RegisterEmitter(m_setupObject);
    AkSoundEngine::RegisterEmitter(m_musicObject);
}

void AudioService::AddSounds(const Map<BraskSoundEvents, Ref<IBraskSound>>& sounds) {
    for (const auto& [event, sound] : sounds) AddSound(event, sound);
}

void AudioService::InitializeUserPrefs() {
    TogglePlaySfx(ShouldSfxBePlaying());
    TogglePlayMusic(ShouldMusicBePlaying());
}

void AudioService::LoadInitialMusic() {
    // The switch, which lands on the music's emitter, and the state come before the play event, so
    // that the music starts out under them.
    SetAkSwitch(BraskSwitchEvents::PlayerUnknownFaction);
    if (m_config->InitialState) SetAkState(*m_config->InitialState);
    PostEvent(BraskSoundEvents::Play_Music, m_musicObject);
}

}  // namespace Brask
