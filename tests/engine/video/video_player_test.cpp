/*
 * Checks video playback twice over: the decoder alone, read picture by picture, and the player
 * component driven by frames that the fixture steps. Event handlers add to counters and an error
 * list on the fixture, and the tests compare these with the picture number and a grey sample.
 * Playback follows a fixed order: prepare, step a frame so that completion arrives, play, then
 * step by known amounts of time. At twelve pictures a second the clip lasts one second, which
 * decides every step count used here.
 */
#include <fstream>

#include "core/files.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_player.h"
#include "support/engine_fixture.h"
#include "support/packed_content.h"
#include "support/temp_folder.h"

namespace Brask {
namespace {

using Engine::VideoPlayer;

/// Twelve grey pictures at twelve a second, each 20 steps lighter than the one before.
/// A clip whose pictures count up, in the checkout beside this test.
std::string Counted() {
    return (PackedContent::CheckoutFolder() / "tests/engine/video/content/counted.mp4").string();
}

class VideoPlayerTest : public EngineFixture {
protected:
    // The handlers capture the fixture, so the counters add up over all players made within one
    // test.
    Ref<VideoPlayer> Player(const String& url) {
        auto player = Engine::SceneObject::Create("Video")->AddComponent<VideoPlayer>();
        player->Url = url;
        player->PrepareCompleted.Add([this](const auto&) { ++Prepared; });
        player->EndReached.Add([this](const auto&) { ++Ended; });
        player->ErrorReceived.Add([this](const auto&, const String& reason) { Errors.push_back(reason); });
        return player;
    }
    // Reads near the middle of the 32 by 18 picture. Red alone is enough for grey, and a texture
    // must already exist, so call this after preparation.
    static int Grey(const VideoPlayer& player) { return player.CurrentTexture()->GetPixel(16, 9).R; }

    int Prepared = 0;
    int Ended = 0;
    std::vector<String> Errors;
};

TEST_F(VideoPlayerTest, TheDecoderReadsEveryPictureInOrder) {
    Engine::VideoDecoder decoder(Counted());
    EXPECT_EQ(decoder.Width(), 32);
    EXPECT_EQ(decoder.Height(), 18);
    EXPECT_DOUBLE_EQ(decoder.FrameRate(), 12);
    Bytes rgba;
    // The sample below is the red byte of row 9, column 16: (9 * 32 + 16) * 4 = 1216, with four
    // bytes a pixel and no padding between rows.
    std::vector<int> greys;
    while (decoder.NextFrame(rgba)) greys.push_back(rgba.at((9 * 32 + 16) * 4));
    ASSERT_EQ(greys.size(), 12u);
    for (size_t i = 1; i < greys.size(); ++i) EXPECT_GT(greys[i], greys[i - 1]) << "picture " << i;
    EXPECT_FALSE(decoder.NextFrame(rgba)) << "the end stays the end";
}

TEST_F(VideoPlayerTest, PlaysInStepWithTheClockAndEndsOnce) {
    const auto player = Player(Counted());
    player->Prepare();
    EXPECT_EQ(Prepared, 0) << "the completion comes on the next frame";
    StepFrames();
    ASSERT_EQ(Prepared, 1);
    EXPECT_EQ(player->Frame(), 0);
    const int first = Grey(*player);
    player->Play();
    StepFrames(3, 0.25);  // three quarters of a second: picture 9
    EXPECT_EQ(player->Frame(), 9);
    EXPECT_GT(Grey(*player), first);
    EXPECT_EQ(Ended, 0);
    // Another 2.5 s brings the total to 3.25 s, well past the end, so a repeated end event would
    // be counted.
    StepFrames(10, 0.25);
    EXPECT_EQ(Ended, 1);
    EXPECT_FALSE(player->IsPlaying());
    player->Play();
    // One second is a whole clip, so a restart would reach the end again and raise the count to 2.
    StepFrames(4, 0.25);
    EXPECT_EQ(Ended, 1) << "an ended video does not start again";
}

// A video skipped before its end holds its picture and never reaches the end.
TEST_F(VideoPlayerTest, AStoppedVideoHoldsItsPictureAndDoesNotEnd) {
    const auto player = Player(Counted());
    player->Prepare();
    StepFrames();
    player->Play();
    StepFrames(3, 0.25);
    player->Stop();
    // Five seconds would be enough to end the clip if the clock still moved it on.
    StepFrames(20, 0.25);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->Frame(), 9);
    EXPECT_EQ(Ended, 0);
}

TEST_F(VideoPlayerTest, AMissingOrDamagedFileReportsAnErrorInsteadOfPreparing) {
    TempFolder folder;
    const String damaged((folder / "damaged.mp4").string());
    {
        // The inner scope closes both streams, so the damaged file is completely written before a
        // player opens it.
        std::ifstream in(Counted(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream out((folder / "damaged.mp4"), std::ios::binary);
        // The first 40 bytes stay genuine and filler replaces the rest, so the file exists and
        // starts like a video but cannot be decoded.
        out << bytes.substr(0, 40) << std::string(400, '\x5a');
    }
    for (const String& url : {String((folder / "missing.mp4").string()), damaged}) {
        LogCapture log;
        Errors.clear();
        const auto player = Player(url);
        player->Prepare();
        StepFrames();
        EXPECT_EQ(Prepared, 0) << url;
        ASSERT_EQ(Errors.size(), 1u) << url;
        EXPECT_TRUE(log.Contains("The video cannot be played")) << url;
        // Playing after a failed preparation must do nothing, not even report an end.
        player->Play();
        StepFrames(3);
        EXPECT_EQ(Ended, 0) << "nothing plays";
    }
}

}  // namespace
}  // namespace Brask
