/*
 * Posts sounds and applies audio switches for scene components through the audio service, which is
 * looked up anew on each use. Without a service context or an audio service, nothing is played or
 * switched and no error is raised.
 */
#include "cinematics/sound/audio_components.h"

#include "foundation/service_context.h"
#include "services/game/audio/i_audio_service.h"

namespace Brask {
namespace {

Ref<IAudioService> FindAudioService() {
    const auto& services = IServiceContext::Instance();
    return services ? services->TryGetServiceProvider<IAudioService>() : nullptr;
}

}  // namespace

void AudioEventController::Describe(Fields<AudioEventController>& fields) {
    fields.Base<Component>()
        .Add("OnEnableEvent", &AudioEventController::OnEnableEvent)
        .Add("OnDisableEvent", &AudioEventController::OnDisableEvent)
        .Add("AnimationEventSounds", &AudioEventController::AnimationEventSounds)
        .Method("PlayEventSound", &AudioEventController::PlayEventSound);
}

void AudioEventController::PlayEventSound(int index) {
    // An index outside the list is ignored: with 3 sounds, 0 to 2 play, while -1 and 3 do nothing.
    if (index >= 0 && index < CountOf(AnimationEventSounds)) Post(AnimationEventSounds[index]);
}

void AudioEventController::Post(const Ref<BraskSound>& sound) {
    if (const auto audio = FindAudioService()) audio->PostEvent(sound, GetSceneObject());
}

void BraskAkSwitch::Describe(Fields<BraskAkSwitch>& fields) {
    fields.Base<SwitchTrigger>().Add("UseGlobalObject", &BraskAkSwitch::UseGlobalObject);
}

void BraskAkSwitch::HandleEvent(const Ref<Engine::SceneObject>& target) {
    const auto audio = FindAudioService();
    // With `UseGlobalObject` set, the target passed in is replaced by the service's audio setup
    // object.
    if (audio) SwitchTrigger::HandleEvent(UseGlobalObject ? audio->GetAudioSetupObject() : target);
}

}  // namespace Brask
