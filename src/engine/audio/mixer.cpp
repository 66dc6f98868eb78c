/*
 * Opens the audio device through SDL2_mixer, decodes files into clips and plays them on a fixed
 * set of channels. Without a device no clip is decoded, and a null clip never reaches a channel.
 */
#include "engine/audio/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "core/engine_log.h"
#include "core/numbers.h"
#include "engine/platform/driver_leak_guard.h"

namespace Brask::Engine {
namespace {

constexpr int SampleRate = 44'100;
// At 44,100 Hz a buffer lasts about 23 ms.
constexpr int BufferSamples = 1024;
constexpr int ChannelCount = 32;

}  // namespace

Mixer::Mixer() {
    const DriverLeakGuard guard;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        m_hasDevice = Mix_OpenAudio(SampleRate, MIX_DEFAULT_FORMAT, 2, BufferSamples) == 0;
        // Closed here because the destructor returns early without a device.
        if (!m_hasDevice) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (m_hasDevice) {
        Mix_AllocateChannels(ChannelCount);
    } else {
        EngineLog::Info("There is no audio device; the game runs silent");
    }
}

Mixer::~Mixer() {
    if (!m_hasDevice) return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mixer::Clip Mixer::Decode(ByteSpan file) const {
    if (!m_hasDevice) return nullptr;
    // The flag makes the mixer free the stream wrapper, even when decoding fails.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data(), CountOf(file)), SDL_TRUE);
    if (!chunk) throw FormatError(Mix_GetError());
    return {chunk, Mix_FreeChunk};
}

std::optional<int> Mixer::Play(const Clip& clip, bool loop, float volume) {
    // The -1 asks for a free channel among all of them.
    const int channel = clip ? Mix_GroupAvailable(-1) : -1;
    if (channel < 0) return std::nullopt;
    // Set before playing, so the sound does not start at the volume the channel had last.
    SetVolume(channel, volume);
    return Mix_PlayChannel(channel, clip.get(), loop ? -1 : 0) == channel ? std::optional(channel) : std::nullopt;
}

bool Mixer::IsPlaying(int channel) const {
    return Mix_Playing(channel) != 0;
}

void Mixer::SetVolume(int channel, float volume) {
    // Half volume gives 64 of 128. The clamp also matters because Mix_Volume takes a negative
    // value as a query.
    Mix_Volume(channel, std::clamp(ToInt(volume * MIX_MAX_VOLUME), 0, MIX_MAX_VOLUME));
}

void Mixer::Stop(int channel, float fadeSeconds) {
    // A silent channel cannot fade.
    const int milliseconds = ToInt(fadeSeconds * 1000);
    if (milliseconds <= 0 || Mix_FadeOutChannel(channel, milliseconds) == 0) Mix_HaltChannel(channel);
}

}  // namespace Brask::Engine
