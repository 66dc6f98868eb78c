#pragma once

#include <algorithm>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "engine/audio/sound_engine.h"

namespace Brask {

/// The sounds that the sound engine starts while it listens, with the events that started them: what the player
/// hears, however short. An event that no bank has, or whose sound the device cannot play, is not heard. The engine
/// forgets its listeners with the globals, so make it once the application has started.
///
///     HeardSounds heard;
///     Tap("Mail/Tabs/ReportsTab");
///     EXPECT_TRUE(heard.Heard("Play_UI_Tab_Change")) << heard;
class HeardSounds {
public:
    HeardSounds()
        : m_stop(Engine::AkSoundEngine::SoundStarted().Subscribe(
              [heard = m_heard](const Engine::AkSoundEngine::Voice& voice) { heard->push_back(voice); })) {}
    ~HeardSounds() { m_stop(); }
    HeardSounds(const HeardSounds&) = delete;
    HeardSounds& operator=(const HeardSounds&) = delete;

    /// Whether the event of that name started a sound, at a volume above 0.
    bool Heard(std::string_view event) const {
        const uint32_t id = Engine::AkSoundEngine::GetIDFromString(event);
        return std::ranges::any_of(*m_heard,
                                   [&](const auto& voice) { return voice.EventId == id && voice.Volume > 0; });
    }
    void Forget() { m_heard->clear(); }

    /// The sounds heard, in order, for failure messages.
    friend std::ostream& operator<<(std::ostream& out, const HeardSounds& sounds) {
        out << "heard:";
        for (const auto& voice : *sounds.m_heard)
            out << " " << voice.Sound.View() << (voice.Volume > 0 ? "" : " (muted)");
        return out;
    }

private:
    std::shared_ptr<std::vector<Engine::AkSoundEngine::Voice>> m_heard =
        std::make_shared<std::vector<Engine::AkSoundEngine::Voice>>();
    Action m_stop;
};

}  // namespace Brask
