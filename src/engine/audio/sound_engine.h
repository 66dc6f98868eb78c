#pragma once

#include "core/delegate.h"
#include "core/enum.h"
#include "core/files.h"

namespace Brask::Engine {

class SceneObject;

BRASK_ENUM(AKRESULT, AK_Success = 1, AK_Fail = 2, AK_PartialSuccess = 3, AK_InvalidFile = 7, AK_FileNotFound = 66);

/// The sound engine: banks define events, and an event plays, stops or mutes sounds (see content/README.md). Events,
/// banks, groups and their values go by the id of their name. An emitter is a scene object, or null for the game as a
/// whole.
///
/// It starts on first use. Without an audio device everything works the same, silently. Main thread only.
class AkSoundEngine {
public:
    static constexpr uint32_t InvalidId = 0;
    using BankCallback = Delegate<void(uint32_t bankId, AKRESULT result)>;

    /// A sound that is playing.
    struct Voice {
        uint32_t EventId = InvalidId;
        String Sound;
        /// From 0 to 1; 0 while its bus is muted.
        float Volume = 0;
    };

    AkSoundEngine() = delete;

    /// The 32-bit FNV-1 hash of the name in lower case.
    static uint32_t GetIDFromString(std::string_view name);
    /// Starts the engine, which cannot fail.
    static bool IsInitialized();
    static bool HasAudioDevice();

    /// A bank is the file "<name>.bnk" in the folder added last that has one, or else in the packaged "Audio" folder.
    static void AddBasePath(Path folder);
    static AKRESULT LoadBank(std::string_view name);
    /// The callback comes in a later frame.
    static void LoadBankAsync(String name, BankCallback callback);
    /// Stops the bank's sounds; `AK_Fail` when it is not loaded.
    static AKRESULT UnloadBank(std::string_view name);

    /// An emitter is also registered by its first use. When it is destroyed, its switches and looping sounds end.
    static void RegisterEmitter(const Ref<SceneObject>& emitter);
    /// Forgets the emitter's switches and ends its looping sounds.
    static void UnregisterEmitter(const Ref<SceneObject>& emitter);
    /// False when no loaded bank has the event.
    static bool PostEvent(uint32_t eventId, const Ref<SceneObject>& emitter = nullptr);

    /// A looping sound that was chosen by a switch or state follows its changes.
    static void SetSwitch(uint32_t groupId, uint32_t valueId, const Ref<SceneObject>& emitter);
    static void SetState(uint32_t groupId, uint32_t valueId);
    /// These give `InvalidId` for a group that was never set.
    static uint32_t GetSwitch(uint32_t groupId, const Ref<SceneObject>& emitter);
    static uint32_t GetState(uint32_t groupId);

    /// Silences the bus "music" for as long as the device plays music of its own, whatever events say.
    static void MuteBackgroundMusic(bool muted);

    static std::vector<Voice> PlayingVoices();
    /// Raised as an event starts a sound on the device, with the event and the sound: what the player hears, however
    /// short it is. A sound that the bank lacks or the device cannot play starts nothing and raises nothing.
    static Event<const Voice&>& SoundStarted();
};

}  // namespace Brask::Engine
