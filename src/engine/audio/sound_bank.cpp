/*
 * Unpacks a bank archive into events, keyed by hashed name, and decoded sounds, keyed by plain
 * name. An error in the event list or in one sound file abandons the whole bank.
 */
#include "engine/audio/sound_bank.h"

#include "core/json.h"
#include "core/zip.h"
#include "engine/audio/sound_engine.h"

namespace Brask::Engine {

void SoundAction::Describe(Fields<SoundAction>& fields) {
    fields.Add("Play", &SoundAction::Play)
        .Add("Switch", &SoundAction::Switch)
        .Add("State", &SoundAction::State)
        .Add("Cases", &SoundAction::Cases)
        .Add("Bus", &SoundAction::Bus)
        .Add("Volume", &SoundAction::Volume)
        .Add("Loop", &SoundAction::Loop)
        .Add("Stop", &SoundAction::Stop)
        .Add("FadeSeconds", &SoundAction::FadeSeconds)
        .Add("Mute", &SoundAction::Mute)
        .Add("Unmute", &SoundAction::Unmute);
}

SoundBank SoundBank::Read(Bytes archive, const Mixer& mixer) {
    constexpr std::string_view EventsFile = "bank.json";
    const ZipArchive zip(std::move(archive));
    SoundBank bank;
    const Json events = ParseJson(AsText(zip.Read(EventsFile)));
    for (auto& [name, actions] : FromJson<Map<String, std::vector<SoundAction>>>(events)) {
        // Events are posted by number, so the hash must be the one callers use.
        bank.Events.Set(AkSoundEngine::GetIDFromString(name), std::move(actions));
    }
    for (const String& file : zip.Names()) {
        // The folder and extension are dropped: "steps/wood.ogg" becomes "wood". Without a device
        // the clips are null, but the events still load.
        if (file != EventsFile) bank.Sounds.Set(Path(file.Str()).stem().string(), mixer.Decode(zip.Read(file)));
    }
    return bank;
}

}  // namespace Brask::Engine
