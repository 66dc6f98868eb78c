#include "first_session/script/ftue_video.h"
#include "components/common.h"
#include "components/definitions/presentation.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/video/video_decoder.h"
#include "first_session/ftue_service_fixture.h"
#include "first_session/ftue_world_fixture.h"
#include "foundation/input/input_manager.h"
#include "support/log_capture.h"
#include "support/packed_content.h"

namespace Brask {
namespace {

template <class T>
Ref<T> With(std::invocable<T&> auto set) {
    auto data = Make<T>();
    set(*data);
    return data;
}

Ref<VideoLocalizationData> Subtitle(int start, int end, const char* text) {
    return With<VideoLocalizationData>([&](auto& s) {
        s.KeyFrameStart = start;
        s.KeyFrameEnd = end;
        s.TextKey = text;
    });
}

Ref<VideoData> Video(const char* file, const char* faction = nullptr) {
    return With<VideoData>([&](auto& v) {
        v.FileName = file;
        v.VideoCanvasPrefabName = "FTUE_VideoCanvas";
        if (faction) {
            v.UICustomTags = With<UICustomTagsData>([&](auto& tags) {
                tags.TagElements = {With<UITagElementData>([&](auto& tag) {
                    tag.Type = UITagType::Faction;
                    tag.Key = faction;
                })};
            });
        }
    });
}

using FTUEVideoTest = FTUEWorldFixture;

TEST_F(FTUEVideoTest, SubtitlesShowFromTheirStartUntilAfterTheirEnd) {
    FTUEVideoLocalization subtitles(*Services, {Subtitle(0, 50, "first"), Subtitle(60, 90, "second")});
    std::vector<std::pair<int, String>> shown;
    for (int frame : {0, 50, 51, 59, 60, 90, 91, 200}) shown.emplace_back(frame, subtitles.GetTextAtFrame(frame));
    const std::vector<std::pair<int, String>> expected = {{0, "first"},   {50, "first"},  {51, ""}, {59, ""},
                                                          {60, "second"}, {90, "second"}, {91, ""}, {200, ""}};
    EXPECT_EQ(shown, expected);
}

TEST_F(FTUEVideoTest, AVideoThatCannotBeShownEndsAtOnceWithALogLineAndCallsBackOnce) {
    Define("vid_unsafe", {With<VideoDefinitionData>([](auto& d) { d.Videos = {Video("../../secrets")}; })});
    Define("vid_folder", {With<VideoDefinitionData>([](auto& d) { d.Videos = {Video("video/intro")}; })});
    Define("vid_dot", {With<VideoDefinitionData>([](auto& d) { d.Videos = {Video(".")}; })});
    Define("vid_other_side", {With<VideoDefinitionData>([](auto& d) { d.Videos = {Video("intro", "Insurgency")}; })});
    for (const auto& [definition, why] : {std::pair{"vid_missing", "there is no video definition \"vid_missing\""},
                                          std::pair{"vid_unsafe", "\"../../secrets\" is not a file name"},
                                          std::pair{"vid_folder", "\"video/intro\" is not a file name"},
                                          std::pair{"vid_dot", "\".\" is not a file name"},
                                          std::pair{"vid_other_side", "no video of the definition fits the player"}}) {
        SCOPED_TRACE(definition);
        LogCapture log;
        int calls = 0;
        const auto player = Make<FTUEVideoPlayer>(*Services);
        player->LoadVideo(definition, [&] { ++calls; });
        StepFrames(3);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(player->HasEnded());
        EXPECT_TRUE(log.Contains(std::string("The first session's video ends at once: ") + why));
        EXPECT_FALSE(player->TAFSkipVideo()) << "nothing shows to skip";
        EXPECT_EQ(calls, 1);
    }
}

// Of the variants that fit the player (no faction tag, or a tag of their faction), the last one plays; the reason
// that these cannot be shown names the chosen one's file.
TEST_F(FTUEVideoTest, TheLastVariantThatFitsThePlayerIsTheOneChosen) {
    Define("vid_two", {With<VideoDefinitionData>([](auto& d) { d.Videos = {Video("../first"), Video("../second")}; })});
    Define("vid_tagged_last", {With<VideoDefinitionData>([](auto& d) {
               d.Videos = {Video("../untagged"), Video("../theirs", "Insurgency")};
           })});
    for (const auto& [definition, chosen] :
         {std::pair{"vid_two", "\"../second\""}, std::pair{"vid_tagged_last", "\"../untagged\""}}) {
        LogCapture log;
        Make<FTUEVideoPlayer>(*Services)->LoadVideo(definition, nullptr);
        EXPECT_TRUE(log.Contains(std::string(chosen) + " is not a file name")) << definition;
    }
}

// Two taps on the video skip it when they begin less than a quarter of a second apart, and only a skippable one.
TEST_F(FTUEVideoTest, TwoTapsWithinAQuarterOfASecondSkipOnlyASkippableVideo) {
    InputManager::InitializeInputManager();
    const auto control = Engine::SceneObject::Create("FTUE_VideoCanvas")->AddComponent<FTUEVideoControl>();
    int skips = 0;
    control->Skip.Add([&](const Ref<Engine::VideoPlayer>&) { ++skips; });
    // A tap takes a tenth of a second, its touch beginning on its first frame.
    const auto tap = [&] {
        Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Began, {400, 300}});
        StepFrames(1, 0.05);
        Engine::Input::Post(Engine::TouchEvent{1, Engine::TouchPhase::Ended, {400, 300}});
        StepFrames(1, 0.05);
    };
    struct Case {
        double Gap;
        bool Skippable;
        int Skips;
    };
    for (const Case& each : {Case{0.2, true, 1}, Case{0.3, true, 0}, Case{0.2, false, 0}}) {
        SCOPED_TRACE(testing::Message() << each.Gap << (each.Skippable ? " skippable" : " not skippable"));
        control->IsSkippable = each.Skippable;
        skips = 0;
        StepFrames(1, 2.0);
        tap();
        StepFrames(1, each.Gap - 0.1);
        tap();
        StepFrames(2);
        EXPECT_EQ(skips, each.Skips);
    }
}

// Of the definition's videos, those tagged for no side or for the player's, the last plays.
TEST_F(FTUEVideoTest, TheLastVideoForThePlayersSideOrForNoSidePlays) {
    const auto account = Make<FirstSessionTesting::SavedAccount>();
    account->Current->Faction = "Insurgency";
    Services->Register<IFTUEAccountService>(account);
    Define("vid_two", {With<VideoDefinitionData>([](auto& d) { d.Videos = {Video("../first"), Video("second")}; })});
    Define("vid_last", {With<VideoDefinitionData>([](auto& d) { d.Videos = {Video("first"), Video("../second")}; })});
    Define("vid_sides", {With<VideoDefinitionData>([](auto& d) {
               d.Videos = {Video("ours", "Insurgency"), Video("../theirs", "Dominion")};
           })});
    // The chosen file's name decides which of the two reasons ends the video here: a name that is no plain file name,
    // or, for a good one, the canvas that this fixture's content lacks.
    for (const auto& [definition, chosenIsPlain] :
         {std::pair{"vid_two", true}, {"vid_last", false}, {"vid_sides", true}}) {
        SCOPED_TRACE(definition);
        LogCapture log;
        Make<FTUEVideoPlayer>(*Services)->LoadVideo(definition, {});
        EXPECT_EQ(log.Contains("is not a file name"), !chosenIsPlain);
        EXPECT_EQ(log.Contains("is not in the content"), chosenIsPlain);
    }
}

// The intro's stars are scattered over the sky, not lined up in a few columns: two seconds in, the bright points
// away from the planet in the middle fall in at least a quarter of the picture's columns.
TEST(FTUEIntroVideos, TheStarsAreScatteredOverTheSky) {
    for (const char* name : {"ftue_intro", "ftue_intro_dominion", "ftue_intro_insurgency"}) {
        SCOPED_TRACE(name);
        Engine::VideoDecoder decoder(
            (PackedContent::CheckoutFolder() / "content/video" / (std::string(name) + ".mp4")).string());
        const int width = decoder.Width(), height = decoder.Height();
        Bytes rgba;
        for (int picture = 0; picture <= 2 * int(decoder.FrameRate()); ++picture) ASSERT_TRUE(decoder.NextFrame(rgba));
        std::vector<bool> lit(width);
        int points = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (std::hypot(x - width / 2.0, y - height / 2.0) < height / 4.0) continue;
                const auto* pixel = &rgba.at((size_t(y) * width + x) * 4);
                if (pixel[0] + pixel[1] + pixel[2] < 3 * 100) continue;
                lit[x] = true;
                ++points;
            }
        }
        EXPECT_GT(points, 100) << "a sky full of stars";
        EXPECT_GE(std::ranges::count(lit, true), width / 4);
    }
}

}  // namespace
}  // namespace Brask
