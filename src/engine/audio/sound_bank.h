#pragma once

#include "core/fields.h"
#include "engine/audio/mixer.h"

namespace Brask::Engine {

/// One step of a sound event. Exactly one of `Play` (or `Cases`), `Stop`, `Mute` and `Unmute` is given.
struct SoundAction {
    static void Describe(Fields<SoundAction>& fields);

    /// The sound to play; with `Cases`, the one for a value that they do not list.
    String Play;
    /// The switch or state group whose value picks one of the `Cases`, which map value names to sounds.
    String Switch;
    String State;
    Map<String, String> Cases;
    String Bus = "sfx";
    float Volume = 1;
    bool Loop = false;
    /// The event whose sounds end: those of the same emitter, or all of them when posted globally.
    String Stop;
    /// How long a sound takes to die away when it is stopped or replaced.
    float FadeSeconds = 0;
    /// Bus names.
    String Mute;
    String Unmute;
};

/// A loaded bank: a zip of sound files and a "bank.json" that maps event names to their actions.
struct SoundBank {
    /// Throws for a damaged bank.
    static SoundBank Read(Bytes archive, const Mixer& mixer);

    Map<uint32_t, std::vector<SoundAction>> Events;
    /// By the name of the file without its extension.
    Map<String, Mixer::Clip> Sounds;
};

}  // namespace Brask::Engine
