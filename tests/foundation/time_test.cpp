/*
 * Checks how times are written, converted and kept in step with the server. The fixture starts the
 * application manager and moves the clock in fixed frames, so smoothing and timers can be compared
 * with exact numbers. Announcements set the universe's time, frames then carry out the correction,
 * and Offset reads how far it has come. The device's locale and the server clock are shared beyond
 * a single test, so the locale is put back after use and the tests that read the server clock set
 * it first.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "core/clock.h"
#include "engine/platform/device.h"
#include "foundation/logging/log.h"
#include "foundation/network/stomp_message_types.h"
#include "foundation/time/server_time_util.h"
#include "foundation/time/time_provider.h"
#include "foundation/time/time_util.h"
#include "foundation/time/universe_time_provider.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

// Units that are zero are skipped and do not use up the limit: 3601 seconds with two units gives
// "01h01s", not "01h00m". What lies beyond the limit is cut, not rounded, so 86461 loses its last
// second. Weeks are the largest unit and may take more than two digits.
TEST(TimeUtilTest, WritesTheLargestUnitsThatAreNotZero) {
    const std::tuple<int, int, const char*> cases[] = {
        {0, 2, "00s"},           {45, 2, "45s"},        {90, 2, "01m30s"},     {3601, 2, "01h01s"},
        {86461, 2, "01d01m"},    {694800, 2, "01w01d"}, {60480000, 2, "100w"}, {3725, 1, "01h"},
        {90061, 3, "01d01h01m"}, {-5, 2, ""},           {-60, 2, "00s"},       {INT32_MAX, 2, "3550w05d"},
        {60, 2, "01m"},          {604800, 2, "01w"}};
    // Starts with room for one character and is reused for all cases, so writing must both enlarge
    // it and replace the previous text.
    GarbageFreeString buffer(1);
    for (const auto& [seconds, units, text] : cases) {
        EXPECT_EQ(TimeUtil::TimeString(seconds, units).Str(), std::string(text)) << seconds;
        TimeUtil::TimeString(buffer, seconds, units);
        EXPECT_EQ(buffer.View(), std::string_view(text)) << seconds;
    }
    // Half a second before 1970 is -1, so whole seconds round down and not toward zero. The
    // milliseconds keep the exact -500.
    EXPECT_EQ(TimeUtil::ToTimeStamp(DateTime(1969, 12, 31, 23, 59, 59, 500)), -1);
    EXPECT_EQ(TimeUtil::ToTimeStamp(DateTime(1970, 1, 1, 0, 0, 1, 999)), 1);
    EXPECT_EQ(TimeUtil::ToTimeStampMillis(DateTime(1969, 12, 31, 23, 59, 59, 500)), -500);
}

TEST(TimeUtilTest, TheLogTimeHasTheDeviceCulturesSeparators) {
    // A reference to the device's own description, so assigning to it changes the culture that the
    // formatting reads.
    String& locale = Engine::Device::Description().Locale;
    const String before = locale;
    // Sets the culture and then formats, in that order, through the comma operator. Only the
    // date's separators follow the culture; the time keeps its colons.
    auto logTimeIn = [&](const char* culture) { return (locale = culture, TimeUtil::UtcTimeString().Str()); };
    EXPECT_THAT(logTimeIn("de_DE"), testing::MatchesRegex("[0-9]{4}[.][0-9]{2}[.][0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    EXPECT_THAT(logTimeIn("en_US"), testing::MatchesRegex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    locale = before;
}

// Sets up the application before the provider is built, because the provider is made from the
// application manager's instance.
class UniverseTimeTest : public EngineFixture {
protected:
    UniverseTimeTest() {
        ApplicationManager::InitializeOnLoadBeforeScene();
        universe = Make<UniverseTimeProvider>(*ApplicationManager::Instance());
        StepFrames(2, 0.1);
    }

    /// The server says that its clock, and the universe's, are this far ahead of the device's.
    void Announce(int64_t offset) { universe->SetUniverseTime(0, 0, UniverseTimeProvider::TimeSinceEpoch() + offset); }
    // The counterpart of Announce: it gives the announced offset once the correction is complete,
    // and a value in between while it is being smoothed.
    int64_t Offset() const { return universe->NowMillis() - UniverseTimeProvider::TimeSinceEpoch(); }

    Ref<UniverseTimeProvider> universe;
};

TEST_F(UniverseTimeTest, AProviderCountsDownToAStampInItsLargestUnits) {
    const auto provider = Make<LocalTimeProvider>();
    const TimeStamp stamp(provider->NowMillis() + 90'000);
    // The tolerance allows for time passing between the two readings of the clock.
    EXPECT_NEAR(provider->TimeUntil(stamp), 90, 0.01);
    EXPECT_EQ(provider->TimeRemainingString(stamp).Str(), "01m30s");
    GarbageFreeString text(1);
    provider->TimeRemainingString(text, stamp);
    EXPECT_EQ(text.View(), "01m30s");
    provider->TimeString(text, 3601);
    EXPECT_EQ(text.View(), "01h01s");
    EXPECT_FALSE(provider->IsTimeStampInPast(stamp));
    // Moves 91 seconds on, one past the stamp, so the remaining time becomes 90 - 91 = -1 and is
    // not held at zero.
    Clock::Step(91);
    EXPECT_NEAR(provider->TimeUntil(stamp), -1, 0.01);
    EXPECT_TRUE(provider->IsTimeStampInPast(stamp));
}

// The moment itself is past already, a timer has elapsed at its very end, and the conversions cut toward zero.
TEST_F(UniverseTimeTest, AMomentIsPastFromItsOwnMillisecondOnAndSecondsAreWholeOnesCutTowardZero) {
    const auto provider = Make<LocalTimeProvider>();
    const int64_t now = provider->NowMillis();
    EXPECT_TRUE(provider->IsTimeStampInPast(TimeStamp(now)));
    EXPECT_FALSE(provider->IsTimeStampInPast(TimeStamp(now + 1)));
    EXPECT_DOUBLE_EQ(provider->SecondsSince(now - 1500), 1.5);
    const auto timer = provider->CreateTimerInstance(2);
    EXPECT_FALSE(provider->HasTimerElapsed(*timer, TimeUtil::FromMillisecondsTimeStamp(now + 1999)));
    EXPECT_TRUE(provider->HasTimerElapsed(*timer, TimeUtil::FromMillisecondsTimeStamp(now + 2000)));

    // -1.9999 seconds are -1999.9 milliseconds, which cut toward zero give -1999; rounding down
    // would give -2000.
    EXPECT_EQ(TimeProvider::SecondsToMillis(-1.9999f), -1999);
    EXPECT_FLOAT_EQ(TimeProvider::MillisToSeconds(-1500), -1.5f);
    EXPECT_EQ(TimeProvider::DateTimeToTimeStamp(TimeUtil::FromTimeStamp(90)).TimeMillis, 90'000);
    auto& server = ServerTimeUtil::Instance();
    server.UpdateServerTimeFromPing(1'001'999, false);
    // 1001.999 seconds count as 1001, the whole ones only.
    EXPECT_EQ(server.ServerTimeSeconds(), 1001);
}

// A correction of up to 10,000 ms is spread over the following frames, and a larger one takes
// effect at once. Going forward, the clock gains half a millisecond for each one that passes.
// Going back, it stands still until the device's time has caught up, so it does not run backwards.
TEST_F(UniverseTimeTest, SmallCorrectionsAreSmoothedAndLargeOnesJump) {
    constexpr int64_t Years = 100'000'000'000;  // Far beyond what a float holds to the millisecond.
    Announce(Years);
    EXPECT_EQ(Offset(), Years);

    Announce(Years + 4000);
    // Four seconds at half speed gain 2000 of the 4000 ms.
    StepFrames(40, 0.1);
    EXPECT_EQ(Offset(), Years + 2000);
    // Five more seconds could gain 2500, but only 2000 are left, so the correction must stop at
    // its target.
    StepFrames(50, 0.1);
    EXPECT_EQ(Offset(), Years + 4000);

    // From +4000 to -6000 is exactly 10,000 back. The 100 frames last as long, so the clock shows
    // the same time before and after them.
    Announce(Years - 6000);
    const int64_t before = universe->NowMillis();
    StepFrames(100, 0.1);
    EXPECT_EQ(universe->NowMillis(), before);
    EXPECT_EQ(Offset(), Years - 6000);

    // From -6000 to +4001 is 10,001, one more than is smoothed, so this jumps without a frame.
    Announce(Years + 4001);
    EXPECT_EQ(Offset(), Years + 4001);
    Announce(Years + 14'001);  // Exactly as far as a correction is still smoothed.
    EXPECT_EQ(Offset(), Years + 4001);
    // 20 seconds at half speed make up the full 10,000 ms.
    StepFrames(200, 0.1);
    EXPECT_EQ(Offset(), Years + 14'001);
}

TEST_F(UniverseTimeTest, ThePingsAnswerSetsTheServerClockWhichThenRunsOnTheDevicesTime) {
    auto& server = ServerTimeUtil::Instance();
    int successes = 0, failures = 0;
    server.OnSuccess.Add([&] { ++successes; });
    server.OnFailure.Add([&] { ++failures; });
    server.UpdateServerTimeFromPing(1'000'000, false);
    EXPECT_EQ(server.ServerTimeMillis(), 1'000'000);
    // 15 frames of 0.1 seconds add 1500 ms to the server's time without another ping.
    StepFrames(15, 0.1);
    EXPECT_EQ(server.ServerTimeMillis(), 1'001'500);
    // The answer flagged with true still sets the clock. The two calls together leave one success
    // and one failure.
    server.UpdateServerTimeFromPing(2'000'000, true);
    EXPECT_EQ(server.ServerTimeMillis(), 2'000'000);
    EXPECT_EQ(std::pair(successes, failures), std::pair(1, 1));
}

TEST_F(UniverseTimeTest, TakesAMessagesTimeOnlyWithAllThreeHeaders) {
    StompMessage message;
    // The serverTime header is still missing, so the message is ignored without an error.
    message.Headers = {{"universeTime", "5000"}, {"timeUpdateTimestamp", "100"}};
    universe->UpdateUniverseTimeFromServer(message);
    message.Headers.Set("serverTime", "soon");
    EXPECT_THROW(universe->UpdateUniverseTimeFromServer(message), FormatError);
    // Neither the incomplete message nor the unreadable one has moved the clock, so the headers
    // are parsed before any of them takes effect.
    EXPECT_EQ(Offset(), 0);

    message.Headers.Set("serverTime", "350");
    universe->UpdateUniverseTimeFromServer(message);
    // The universe's time was taken at 100 and the server's clock now says 350, so 250 ms are
    // added to the 5000.
    EXPECT_EQ(universe->NowMillis(), 5250);
    EXPECT_EQ(universe->TimeRemainingString(universe->Now() + 1999).Str(), "01s");

    const auto timer = universe->CreateTimerInstance(2);
    StepFrames(15, 0.1);
    EXPECT_FLOAT_EQ(universe->GetTimeLeft(*timer), 0.5f);
    // Half a second is still left; rushing the timer makes it elapsed at once, with nothing left.
    timer->Rush = true;
    EXPECT_TRUE(universe->HasTimerElapsed(*timer));
    EXPECT_EQ(universe->GetTimeLeft(*timer), 0);
}

using LogOutputTest = EngineFixture;

// A record is held until the next frame, so the engine log is still without it right after the
// call. Once written, it must not be picked up again as a new record, which would raise either
// count above 1.
TEST_F(LogOutputTest, ARecordReachesTheEngineLogWithTheNextFrameAndDoesNotComeBack) {
    ApplicationManager::InitializeOnLoadBeforeScene();
    StepFrames();
    const LogCapture log;
    int records = 0;
    Log::DidReceiveLogEvent().Add([&](const LogEvent& record) { records += record.Message == "hello"; });
    Log::Info(LogGroups::Chat, "hello");
    EXPECT_FALSE(log.Contains("hello"));
    StepFrames();
    EXPECT_EQ(log.Count("hello\n"), 1);
    EXPECT_EQ(records, 1);
}

}  // namespace
}  // namespace Brask
