#pragma once

#include <memory>
#include <optional>

#include "core/containers.h"

struct Mix_Chunk;

namespace Brask::Engine {

/// The audio device, through SDL2_mixer. Without a device it decodes and plays nothing.
class Mixer {
public:
    /// A decoded sound; null without a device. It must be freed before the mixer.
    using Clip = std::shared_ptr<Mix_Chunk>;

    Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    ~Mixer();

    bool HasDevice() const { return m_hasDevice; }

    /// Takes a WAV or Ogg file; throws `FormatError` for anything else.
    Clip Decode(ByteSpan file) const;
    /// The channel that now plays the clip; nothing when all are busy or there is no device.
    std::optional<int> Play(const Clip& clip, bool loop, float volume);
    bool IsPlaying(int channel) const;
    void SetVolume(int channel, float volume);
    void Stop(int channel, float fadeSeconds);

private:
    bool m_hasDevice = false;
};

}  // namespace Brask::Engine
