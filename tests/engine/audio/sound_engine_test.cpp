/*
 * Loads a small bank, packed from inline YAML, and checks which voices the sound engine's static
 * calls leave playing, compared as text. A test adds the packed folder as a base path, loads the
 * bank "main", and only then posts events and sets switches or states, which are given by the
 * number of their name. The runtime carries asynchronous loads forward, so their results arrive
 * with a frame.
 */
#include "engine/audio/sound_engine.h"

#include <gmock/gmock.h>

#include "engine/runtime.h"
#include "support/packed_content.h"
#include "support/pump.h"

namespace Brask::Engine {
namespace {

using enum AKRESULT;
using testing::ElementsAre;

uint32_t Id(std::string_view name) {
    return AkSoundEngine::GetIDFromString(name);
}

class SoundEngineTest : public testing::Test {
protected:
    // Kept out of the fixture's set-up so that a test can change the audio driver before the first
    // base path is added.
    void AddBanks() { AkSoundEngine::AddBasePath(m_content->ServerFolder() / "Android/Audio"); }

    // Gives one line for each voice, such as "chime 0.5". A muted voice stays in the list with
    // volume 0, so muting and stopping can be told apart.
    static std::vector<std::string> Playing() {
        std::vector<std::string> lines;
        for (const auto& voice : AkSoundEngine::PlayingVoices()) {
            lines.push_back(fmt::format("{} {}", voice.Sound, voice.Volume));
        }
        return lines;
    }

    Runtime m_runtime{{.Display = DisplayMode::None}};
    // Music plays calm until its emitter's Faction is Dominion, then march. Ambience has no Play
    // of its own, so it is silent until the state Screen is Login. Only Music is on the bus that
    // Mute silences.
    std::unique_ptr<PackedContent> m_content = PackedContent::FromFiles({{"sounds/main/bank.yaml", R"(
sounds: {chime: {seconds: 0.7}, calm: {hz: 220}, march: {hz: 110}}
events:
  Chime: {Play: chime, Volume: 0.5}
  Music: {Play: calm, Switch: Faction, Cases: {Dominion: march}, Loop: true, Bus: music}
  Ambience: {State: Screen, Cases: {Login: calm}, Loop: true}
  Stop: {Stop: Music}
  Mute: {Mute: music}
  Unmute: {Unmute: music}
)"}});
};

TEST_F(SoundEngineTest, LoadsBanksWithTheirResultCodes) {
    AddBanks();
    AkSoundEngine::AddBasePath(DataFolder());
    WriteFile(DataFolder() / "damaged.bnk", "not a bank");
    EXPECT_EQ(AkSoundEngine::LoadBank("absent"), AK_FileNotFound);
    EXPECT_EQ(AkSoundEngine::LoadBank("damaged"), AK_InvalidFile);

    std::vector<std::pair<uint32_t, AKRESULT>> results;
    AkSoundEngine::LoadBankAsync("main", [&](uint32_t id, AKRESULT result) { results.emplace_back(id, result); });
    // The load is only queued here: its events are unknown and the callback has not run until the
    // next frame.
    EXPECT_FALSE(AkSoundEngine::PostEvent(Id("Music")));
    m_runtime.RunFrame();
    EXPECT_THAT(results, ElementsAre(std::pair(Id("main"), AK_Success)));
    EXPECT_TRUE(AkSoundEngine::PostEvent(Id("Music")));

    // Unloading takes the running Music loop with it, and a second unload finds no bank.
    EXPECT_EQ(AkSoundEngine::UnloadBank("main"), AK_Success);
    EXPECT_THAT(Playing(), ElementsAre());
    EXPECT_EQ(AkSoundEngine::UnloadBank("main"), AK_Fail);
}

TEST_F(SoundEngineTest, ASoundPlaysOnTheDeviceToItsEnd) {
    AddBanks();
    ASSERT_TRUE(AkSoundEngine::HasAudioDevice());
    AkSoundEngine::LoadBank("main");
    AkSoundEngine::PostEvent(Id("Chime"));
    EXPECT_THAT(Playing(), ElementsAre("chime 0.5"));
    EXPECT_TRUE(PumpUntil([] { return Playing().empty(); }));
}

// What the player hears is told as it starts, however short it is; an event that no bank has tells nothing.
TEST_F(SoundEngineTest, TellsOfEachSoundAsItStarts) {
    AddBanks();
    AkSoundEngine::LoadBank("main");
    std::vector<std::string> started;
    AkSoundEngine::SoundStarted() += [&](const AkSoundEngine::Voice& voice) {
        started.push_back(
            fmt::format("{} {} {}", voice.EventId == Id("Chime") ? "Chime" : "Music", voice.Sound, voice.Volume));
    };
    const auto emitter = SceneObject::Create("music_container");
    AkSoundEngine::PostEvent(Id("Chime"));
    AkSoundEngine::PostEvent(Id("Absent"));
    AkSoundEngine::PostEvent(Id("Music"), emitter);
    AkSoundEngine::SetSwitch(Id("Faction"), Id("Dominion"), emitter);
    // Setting the switch to the value it already has must not start march a second time.
    AkSoundEngine::SetSwitch(Id("Faction"), Id("Dominion"), emitter);
    EXPECT_THAT(started, ElementsAre("Chime chime 0.5", "Music calm 1", "Music march 1"));
}

TEST_F(SoundEngineTest, LoopsFollowSwitchesStatesMutesAndTheirEmitter) {
    AddBanks();
    AkSoundEngine::LoadBank("main");
    const auto emitter = SceneObject::Create("music_container");
    const auto other = SceneObject::Create("other");
    AkSoundEngine::PostEvent(Id("Music"), emitter);
    // A loop posted twice on one emitter stays one voice, and the switch and the stop sent to the
    // other emitter leave it alone.
    AkSoundEngine::PostEvent(Id("Music"), emitter);
    AkSoundEngine::SetSwitch(Id("Faction"), Id("Dominion"), other);
    AkSoundEngine::PostEvent(Id("Stop"), other);
    EXPECT_THAT(Playing(), ElementsAre("calm 1"));

    AkSoundEngine::PostEvent(Id("Mute"));
    // The switch comes while the bus is muted, so march has to start at volume 0.
    AkSoundEngine::SetSwitch(Id("Faction"), Id("Dominion"), emitter);
    AkSoundEngine::PostEvent(Id("Ambience"));
    EXPECT_THAT(Playing(), ElementsAre("march 0"));
    AkSoundEngine::PostEvent(Id("Unmute"));
    AkSoundEngine::SetState(Id("Screen"), Id("Login"));
    EXPECT_THAT(Playing(), ElementsAre("march 1", "calm 1"));
    AkSoundEngine::MuteBackgroundMusic(true);
    EXPECT_THAT(Playing(), ElementsAre("march 0", "calm 1"));

    // The remaining voice was posted without an emitter, so it outlives this one.
    DestroyNow(emitter);
    EXPECT_THAT(Playing(), ElementsAre("calm 1"));
}

TEST_F(SoundEngineTest, RunsSilentWithoutADevice) {
    const String driver = std::getenv("SDL_AUDIODRIVER");
    setenv("SDL_AUDIODRIVER", "none-such", 1);
    AddBanks();
    setenv("SDL_AUDIODRIVER", driver.CStr(), 1);

    EXPECT_FALSE(AkSoundEngine::HasAudioDevice());
    EXPECT_EQ(AkSoundEngine::LoadBank("main"), AK_Success);
    EXPECT_TRUE(AkSoundEngine::PostEvent(Id("Chime")));
    EXPECT_TRUE(AkSoundEngine::PostEvent(Id("Music")));
    // Without a device the one-shot chime leaves no voice, but the loop is still kept.
    EXPECT_THAT(Playing(), ElementsAre("calm 1"));
}

}  // namespace
}  // namespace Brask::Engine
