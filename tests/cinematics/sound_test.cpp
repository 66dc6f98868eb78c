#include "boot/content/operations/audio_load_operations.h"
#include "services/game/audio/audio_bank_manager.h"
#include "support/engine_fixture.h"
#include "support/packed_content.h"

namespace Brask {
namespace {

using Engine::AKRESULT;

TEST(BraskSound, PicksTheFactionsEventAndWantsBothOrNeither) {
    const auto sound = Make<BraskSound>();
    sound->SoundName = "Anthem";
    sound->DefaultSound = 1;
    sound->DominionSound = 2;
    EXPECT_EQ(sound->SoundToPlay("Dominion"), 1u);

    String error;
    sound->IsFactionSpecific = true;
    EXPECT_FALSE(sound->IsValid(error));
    sound->CommonwealthSound = 3;
    EXPECT_TRUE(sound->IsValid(error));
    EXPECT_EQ(sound->SoundToPlay("Dominion"), 2u);
    EXPECT_EQ(sound->SoundToPlay("None"), 3u);
    EXPECT_EQ(sound->SoundToPlay(""), 0u);
}

class AudioBankTest : public EngineFixture {
protected:
    AudioBankTest() { Engine::AkSoundEngine::AddBasePath(m_content->ServerFolder() / "Android/Audio"); }

    static constexpr const char* Bank = "sounds: {beep: [{hz: 440, seconds: 0.1}]}\nevents: {Beep: {Play: beep}}";
    std::unique_ptr<PackedContent> m_content =
        PackedContent::FromFiles({{"sounds/first/bank.yaml", Bank}, {"sounds/last/bank.yaml", Bank}});
    AudioBankManager& m_banks = AudioBankManager::Instance();
};

TEST_F(AudioBankTest, ABankIsLoadedOnceAndAFailedOneIsTriedAgain) {
    int callbacks = 0;
    const auto count = [&](uint32_t, AKRESULT) { ++callbacks; };
    EXPECT_EQ(m_banks.LoadBank("first", count), AKRESULT::AK_PartialSuccess);
    EXPECT_EQ(m_banks.LoadBank("first", count), AKRESULT::AK_Success);
    EXPECT_FALSE(m_banks.IsBankLoaded("first"));
    ASSERT_TRUE(StepUntil([&] { return m_banks.IsBankLoaded("first"); }));
    EXPECT_EQ(callbacks, 1);

    EXPECT_EQ(m_banks.LoadBank("missing", false, nullptr), AKRESULT::AK_FileNotFound);
    EXPECT_EQ(m_banks.LoadBank("missing", false, nullptr), AKRESULT::AK_FileNotFound);
}

TEST_F(AudioBankTest, LoadingInTurnStopsAtTheBankThatFails) {
    const auto config = Make<AudioConfig>();
    for (const char* name : {"first", "missing", "last"}) {
        config->InitialBanks.emplace_back(Make<AkBankData>())->BankName = name;
    }
    const auto load = LoadAudioBankOperation::Create(*config);
    load->OnFailure([](const auto&, const auto&) {})->LoadBanks(false);

    EXPECT_EQ(load->Exception()->Message(), "Failed to load audio bank missing: AK_FileNotFound");
    EXPECT_TRUE(m_banks.IsBankLoaded("first"));
    EXPECT_FALSE(m_banks.IsBankLoaded("last"));
}

}  // namespace
}  // namespace Brask
