/*
 * Plays sound events from loaded banks through one shared stage, to which the public functions
 * forward. Posting an event finds its actions in a bank and performs them in order, and each
 * started sound becomes a playback that holds its mixer channel. Changing a switch or state makes
 * running loops choose their sound again. A sweep in the frame loop's poll phase drops ended
 * sounds and destroyed emitters. Listeners are told of new sounds only after the playback list has
 * settled.
 */
#include "engine/audio/sound_engine.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/assets/resources.h"
#include "engine/audio/sound_bank.h"
#include "engine/scene/frame_loop.h"

namespace Brask::Engine {
namespace {

constexpr std::string_view MusicBus = "music";
// Stands in for the emitter when an event or switch is used without an object.
constexpr int GlobalEmitterId = 0;

uint32_t IdOf(std::string_view name) {
    return AkSoundEngine::GetIDFromString(name);
}

int EmitterId(const Ref<SceneObject>& emitter) {
    return emitter.Get() ? emitter->InstanceId() : GlobalEmitterId;
}

/// The loaded banks, the values of switches and states, and the sounds that are playing.
class SoundStage final : public Object {
public:
    SoundStage() { FrameLoop::Attach(FramePhase::Poll, Bind(this, &SoundStage::Sweep)); }

    bool HasDevice() const { return m_mixer.HasDevice(); }
    // Added at the front, so the folder added last is searched first.
    void AddBasePath(Path folder) { m_basePaths.insert(m_basePaths.begin(), std::move(folder)); }

    AKRESULT LoadBank(std::string_view name) {
        // Loads are not counted: a second load reads nothing, and a single unload removes the
        // bank.
        if (m_banks.Contains(IdOf(name))) return AKRESULT::AK_Success;
        const std::optional<Path> file = FindBankFile(name);
        if (!file) return AKRESULT::AK_FileNotFound;
        try {
            // The bank is added only once it has been read in full, so a failed load leaves
            // nothing behind.
            m_banks.Add(IdOf(name), SoundBank::Read(ReadFile(*file), m_mixer));
            return AKRESULT::AK_Success;
        } catch (const Error& error) {
            EngineLog::Warning(fmt::format("Cannot load the sound bank {}: {}", file->string(), error.Message()));
            return AKRESULT::AK_InvalidFile;
        }
    }

    AKRESULT UnloadBank(uint32_t bankId) {
        // Playbacks go first, because choosing a new sound for a loop looks its bank up by ID and
        // needs it to be there.
        StopWhere([&](const Playback& playback) { return playback.BankId == bankId; });
        return m_banks.Remove(bankId) ? AKRESULT::AK_Success : AKRESULT::AK_Fail;
    }

    int Register(const Ref<SceneObject>& object) {
        // An emitter that is already known keeps its switches.
        m_emitters.GetOrAdd(EmitterId(object)).Owner = object;
        return EmitterId(object);
    }

    /// Forgets the emitter's switches; its looping sounds end at the next sweep.
    void Unregister(const Ref<SceneObject>& object) {
        // The global emitter stays, and its switches with it.
        if (EmitterId(object) != GlobalEmitterId) m_emitters.Remove(EmitterId(object));
    }

    // The first bank that knows the event handles it alone. True means that the event was found,
    // not that a sound could be heard: its channel request may have failed. Returning straight
    // after the announcement keeps the loop from resuming over banks that a listener may have
    // changed.
    bool Post(uint32_t eventId, int emitterId) {
        for (const auto& [bankId, bank] : m_banks) {
            if (const auto* actions = bank.Events.Find(eventId)) {
                for (const SoundAction& action : *actions) Perform({bankId, eventId, emitterId, action});
                AnnounceStarted();
                return true;
            }
        }
        return false;
    }

    void SetSwitch(uint32_t groupId, uint32_t valueId, int emitterId) {
        // The emitter must be registered already, which the public function sees to.
        m_emitters.At(emitterId).Switches.Set(groupId, valueId);
        FollowChoices();
        AnnounceStarted();
    }

    void SetState(uint32_t groupId, uint32_t valueId) {
        m_states.Set(groupId, valueId);
        FollowChoices();
        AnnounceStarted();
    }

    uint32_t GetSwitch(uint32_t groupId, int emitterId) const {
        const Emitter* emitter = m_emitters.Find(emitterId);
        return emitter ? emitter->Switches.GetOrDefault(groupId) : AkSoundEngine::InvalidId;
    }

    uint32_t GetState(uint32_t groupId) const { return m_states.GetOrDefault(groupId); }

    void MuteBackgroundMusic(bool muted) {
        m_isBackgroundMusicMuted = muted;
        ApplyVolumes();
    }

    std::vector<AkSoundEngine::Voice> Voices() {
        // Without this, sounds that ended since the last poll would still be listed. Loops are
        // listed even when they have no channel.
        Sweep();
        std::vector<AkSoundEngine::Voice> voices;
        for (const Playback& each : m_playbacks) {
            if (!each.Sound.IsNullOrEmpty()) voices.push_back({each.EventId, each.Sound, VolumeOf(each.Step)});
        }
        return voices;
    }

    Event<const AkSoundEngine::Voice&> SoundStarted;

private:
    struct Emitter {
        WeakRef<SceneObject> Owner;
        Map<uint32_t, uint32_t> Switches;
    };

    /// An action that is being carried out. A loop stays here even while it has no sound or no channel.
    struct Playback {
        uint32_t BankId;
        uint32_t EventId;
        int EmitterId;
        // A copy, so the playback does not point into the bank's event list.
        SoundAction Step;
        // The name chosen last, against which a new choice is compared.
        String Sound;
        // Empty when there was no clip or no free channel, or when another sound has since taken
        // the channel.
        std::optional<int> Channel;
    };

    std::optional<Path> FindBankFile(std::string_view name) const {
        // A name that fails this check counts as not found before any folder is tried.
        if (!StaysInside(name)) return std::nullopt;
        std::vector<Path> folders = m_basePaths;
        folders.push_back(Resources::PackagedAssetsFolder() / "Audio");
        for (const Path& folder : folders) {
            if (Path file = folder / fmt::format("{}.bnk", name); FileExists(file)) return file;
        }
        return std::nullopt;
    }

    void Perform(Playback playback) {
        const SoundAction& action = playback.Step;
        // Stop is tested first, then mute, then unmute; playing is what remains. The playback is
        // not in the list yet, so erasing others leaves this reference valid. A stop posted by
        // emitter 7 ends only that emitter's sounds, while one posted by emitter 0 ends the
        // event's sounds everywhere.
        if (!action.Stop.IsNull()) {
            StopWhere([&](const Playback& other) {
                return other.EventId == IdOf(action.Stop) &&
                       (playback.EmitterId == GlobalEmitterId || playback.EmitterId == other.EmitterId);
            });
        } else if (!action.Mute.IsNull()) {
            m_mutedBuses.Add(action.Mute);
            ApplyVolumes();
        } else if (!action.Unmute.IsNull()) {
            m_mutedBuses.Remove(action.Unmute);
            ApplyVolumes();
        } else if (!action.Loop || !IsLooping(playback)) {
            // The playback joins the list before it starts. The reference stays good because
            // starting adds no further playback.
            Start(m_playbacks.emplace_back(std::move(playback)));
        }
    }

    /// Posting a loop again, as every return to the boot flow does with the music, must not double it.
    bool IsLooping(const Playback& wanted) const {
        // The chosen sound is not compared, so a loop still counts as running after a switch has
        // changed what it plays.
        return std::ranges::any_of(m_playbacks, [&](const Playback& each) {
            return each.EventId == wanted.EventId && each.EmitterId == wanted.EmitterId &&
                   each.Step.Play == wanted.Step.Play && each.Step.Switch == wanted.Step.Switch &&
                   each.Step.State == wanted.Step.State;
        });
    }

    // A state group takes precedence over a switch group. Values are stored as hashes, so the case
    // names are hashed to compare. With the switch "Surface" set to "Wood", a case "wood" mapped
    // to "step_wood" gives "step_wood"; a value without a case falls back to the action's own
    // sound.
    String ChooseSound(const Playback& playback) const {
        const SoundAction& action = playback.Step;
        const uint32_t value =
            action.State.IsNull() ? GetSwitch(IdOf(action.Switch), playback.EmitterId) : GetState(IdOf(action.State));
        for (const auto& [valueName, sound] : action.Cases) {
            if (IdOf(valueName) == value) return sound;
        }
        return action.Play;
    }

    void Start(Playback& playback) {
        playback.Sound = ChooseSound(playback);
        // A sound that the bank lacks gives a null clip, which the mixer answers with no channel.
        const Mixer::Clip clip = m_banks.At(playback.BankId).Sounds.GetOrDefault(playback.Sound);
        const std::optional<int> channel = m_mixer.Play(clip, playback.Step.Loop, VolumeOf(playback.Step));
        // Sounds can end between sweeps and their channels be reused. Were the old holder to keep
        // the number, stopping it would cut off the new sound. The new playback has no channel
        // yet, so it is not affected; if none was granted, the loop changes nothing.
        for (Playback& other : m_playbacks) {
            if (other.Channel == channel) other.Channel.reset();  // It ended, since its channel was free.
        }
        playback.Channel = channel;
        if (channel) m_started.push_back({playback.EventId, playback.Sound, VolumeOf(playback.Step)});
    }

    /// Tells of the sounds started once the list of playbacks is whole again, since a listener may post events.
    void AnnounceStarted() {
        // The list is emptied before listeners run, so an event posted by a listener announces its
        // own sounds and repeats none of these.
        for (const AkSoundEngine::Voice& voice : std::exchange(m_started, {})) SoundStarted.Raise(voice);
    }

    void Silence(Playback& playback) {
        // Clearing the channel first makes a second call do nothing.
        if (const auto channel = std::exchange(playback.Channel, {})) m_mixer.Stop(*channel, playback.Step.FadeSeconds);
    }

    template <class Predicate>
    void StopWhere(Predicate matches) {
        std::erase_if(m_playbacks, [&](Playback& playback) {
            if (!matches(playback)) return false;
            Silence(playback);
            return true;
        });
    }

    void FollowChoices() {
        for (Playback& playback : m_playbacks) {
            // One-shot sounds play to their end with the choice they began with. A loop whose
            // choice is unchanged is not restarted, even if it has no channel.
            if (!playback.Step.Loop || ChooseSound(playback) == playback.Sound) continue;
            // With a fade time the old sound keeps its channel while it dies away, so the new one
            // takes another and the two overlap.
            Silence(playback);
            Start(playback);
        }
    }

    float VolumeOf(const SoundAction& action) const {
        // The background music mute is kept apart from the muted buses, so an event that unmutes
        // "music" does not undo it. Muted sounds go on playing at volume 0 and are heard again
        // from wherever they have got to.
        const bool isMuted = m_mutedBuses.Contains(action.Bus) || (m_isBackgroundMusicMuted && action.Bus == MusicBus);
        return isMuted ? 0 : action.Volume;
    }

    void ApplyVolumes() {
        for (const Playback& playback : m_playbacks) {
            if (playback.Channel) m_mixer.SetVolume(*playback.Channel, VolumeOf(playback.Step));
        }
    }

    /// Forgets the emitters that were destroyed and the sounds that have ended.
    void Sweep() {
        // Collected first, since removing entries would disturb the iteration.
        std::vector<int> gone;
        for (const auto& [id, emitter] : m_emitters) {
            if (id != GlobalEmitterId && !emitter.Owner) gone.push_back(id);
        }
        for (int id : gone) m_emitters.Remove(id);
        // Runs after the emitters are removed, so the loops of a destroyed object end in the same
        // sweep. A loop is kept for as long as its emitter is known, channel or not; a one-shot
        // needs a channel that is still playing.
        StopWhere([&](const Playback& each) {
            return each.Step.Loop ? !m_emitters.Contains(each.EmitterId)
                                  : !each.Channel || !m_mixer.IsPlaying(*each.Channel);
        });
    }

    // Declared before the banks so that it is destroyed after them: their clips must be freed
    // while the mixer is open.
    Mixer m_mixer;
    std::vector<Path> m_basePaths;
    Map<uint32_t, SoundBank> m_banks;
    Map<int, Emitter> m_emitters;
    Map<uint32_t, uint32_t> m_states;
    std::vector<Playback> m_playbacks;
    /// The sounds started since they were last announced.
    std::vector<AkSoundEngine::Voice> m_started;
    Set<String> m_mutedBuses;
    bool m_isBackgroundMusicMuted = false;
};

SoundStage& Stage() {
    return Global<SoundStage>::Get();
}

}  // namespace

uint32_t AkSoundEngine::GetIDFromString(std::string_view name) {
    // This is 32-bit FNV-1: multiply, then xor, with unsigned wraparound. Lowering the case first
    // gives "Play_Theme" and "play_theme" the same ID. "a" hashes to 0x050C5D7E. Changing the
    // order or the constants would break IDs computed elsewhere.
    uint32_t hash = 2166136261u;
    const String lower = ToLower(name);
    for (const uint8_t byte : AsBytes(lower)) hash = (hash * 16777619u) ^ byte;
    return hash;
}

bool AkSoundEngine::IsInitialized() {
    Stage();
    return true;
}

bool AkSoundEngine::HasAudioDevice() {
    return Stage().HasDevice();
}

void AkSoundEngine::AddBasePath(Path folder) {
    Stage().AddBasePath(std::move(folder));
}

AKRESULT AkSoundEngine::LoadBank(std::string_view name) {
    return Stage().LoadBank(name);
}

void AkSoundEngine::LoadBankAsync(String name, BankCallback callback) {
    // The closure owns the name and the callback, so neither depends on the caller's variables.
    LoadOperation::Start(
        [name = std::move(name), callback = std::move(callback)] { callback(IdOf(name), LoadBank(name)); });
}

AKRESULT AkSoundEngine::UnloadBank(std::string_view name) {
    return Stage().UnloadBank(IdOf(name));
}

void AkSoundEngine::RegisterEmitter(const Ref<SceneObject>& emitter) {
    Stage().Register(emitter);
}

void AkSoundEngine::UnregisterEmitter(const Ref<SceneObject>& emitter) {
    Stage().Unregister(emitter);
}

bool AkSoundEngine::PostEvent(uint32_t eventId, const Ref<SceneObject>& emitter) {
    // Registering first matters for loops: the sweep ends those whose emitter is unknown.
    return Stage().Post(eventId, Stage().Register(emitter));
}

void AkSoundEngine::SetSwitch(uint32_t groupId, uint32_t valueId, const Ref<SceneObject>& emitter) {
    Stage().SetSwitch(groupId, valueId, Stage().Register(emitter));
}

void AkSoundEngine::SetState(uint32_t groupId, uint32_t valueId) {
    Stage().SetState(groupId, valueId);
}

uint32_t AkSoundEngine::GetSwitch(uint32_t groupId, const Ref<SceneObject>& emitter) {
    // Reading does not register the emitter; an unknown one yields the invalid ID.
    return Stage().GetSwitch(groupId, EmitterId(emitter));
}

uint32_t AkSoundEngine::GetState(uint32_t groupId) {
    return Stage().GetState(groupId);
}

void AkSoundEngine::MuteBackgroundMusic(bool muted) {
    Stage().MuteBackgroundMusic(muted);
}

std::vector<AkSoundEngine::Voice> AkSoundEngine::PlayingVoices() {
    return Stage().Voices();
}

Event<const AkSoundEngine::Voice&>& AkSoundEngine::SoundStarted() {
    return Stage().SoundStarted;
}

}  // namespace Brask::Engine
