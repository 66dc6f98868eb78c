/*
 * Checks that the performance monitor charges each named block with the ticks and network bytes
 * that arrive between its start and its stop. Each test moves the static NetStats counters, passes
 * frame times to Update, then reads the finished items or the logged report. The counters are
 * shared by the tests and are not reset here, so the expected byte counts are gains over a span,
 * not counter readings.
 */
#include <gmock/gmock.h>

#include "automation/performance/brask_perf_monitor.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::TAFCore;
// Second / 60 is an integer division that may drop a remainder, so expected times add up the same
// quotients that were passed to Update, not an equal-looking Second / 20.
constexpr int64_t Second = Taf::RuntimeExecutorBase::TicksPerSecond;

void Move(NetStats::Subsystem subsystem, int down, int up) {
    NetStats::AddDownloaded(down, subsystem);
    NetStats::AddUploaded(up, subsystem);
}

// Gives the first entry of that name, or null when there is none, so callers check the result
// before reading it.
const BraskPerfMonitor::Item* Find(const Taf::IntrusiveList<BraskPerfMonitor::Item>& list, const char* name) {
    for (const auto* item : list) {
        if (item->BlockName == name) return item;
    }
    return nullptr;
}

TEST(BraskPerfMonitorTest, EachBlockGainsTheTimeAndBytesOfItsOwnSpans) {
    BraskPerfMonitor monitor;
    monitor.BeforeTestStarted();
    Move(NetStats::Http, 1000, 1000);  // before any block
    monitor.StartPerformanceMonitor("A");
    Move(NetStats::Websocket, 10, 1);
    monitor.Update(Second / 60, Second);
    monitor.StartPerformanceMonitor("B");
    Move(NetStats::Http, 200, 20);
    monitor.Update(Second / 30, Second);
    monitor.Update(0, Second);  // a frame that the executors took whole counts nothing
    monitor.StopPerformanceMonitor("A");
    Move(NetStats::Dlc, 3000, 0);
    monitor.Update(Second / 10, Second);
    monitor.StopPerformanceMonitor("B");
    monitor.StopPerformanceMonitor("NotRunning");
    Move(NetStats::Dlc, 5, 5);  // after both

    ASSERT_TRUE(monitor.ActiveItems().IsEmpty());
    const auto* a = Find(monitor.InactiveItems(), "A");
    const auto* b = Find(monitor.InactiveItems(), "B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(monitor.InactiveItems().First(), a);  // in stop order
    EXPECT_EQ(a->TotalTicks, Second / 60 + Second / 30);
    EXPECT_EQ(b->TotalTicks, Second / 30 + Second / 10);
    // Pairs are downloaded and uploaded bytes in the order Dlc, Websocket, Http. B started after
    // the Websocket move, so its middle pair is zero; the Http move fell inside both blocks, so
    // both show 200 and 20.
    const std::vector<std::pair<int64_t, int64_t>> expectedA{{0, 0}, {10, 1}, {200, 20}};
    const std::vector<std::pair<int64_t, int64_t>> expectedB{{3000, 0}, {0, 0}, {200, 20}};
    // The loop indexes both lists up to COUNT, so a new subsystem needs a pair in each.
    for (size_t i = 0; i < NetStats::COUNT; ++i) {
        EXPECT_EQ(std::pair(a->Items[i].Downloaded, a->Items[i].Uploaded), expectedA[i]) << i;
        EXPECT_EQ(std::pair(b->Items[i].Downloaded, b->Items[i].Uploaded), expectedB[i]) << i;
    }
}

TEST(BraskPerfMonitorTest, ARestartedBlockAddsUpItsSpansAndASecondStartMakesASecondEntry) {
    BraskPerfMonitor monitor;
    monitor.StartPerformanceMonitor("Scroll");
    Move(NetStats::Http, 7, 3);
    monitor.Update(Second, Second);
    monitor.StopPerformanceMonitor("Scroll");
    Move(NetStats::Http, 100, 100);  // between the spans
    monitor.StartPerformanceMonitor("Scroll");
    Move(NetStats::Http, 5, 2);
    monitor.Update(Second, Second);
    monitor.StopPerformanceMonitor("Scroll");
    const auto* item = monitor.InactiveItems().First();
    ASSERT_NE(item, nullptr);
    // First and last being the same item shows that the restart reused the finished entry: 7 + 5
    // bytes down, 3 + 2 up, without the 100 moved in between.
    EXPECT_EQ(item, monitor.InactiveItems().Last());
    EXPECT_EQ(item->TotalTicks, 2 * Second);
    EXPECT_EQ(item->Items[NetStats::Http].Downloaded, 12);
    EXPECT_EQ(item->Items[NetStats::Http].Uploaded, 5);

    monitor.StartPerformanceMonitor("Twice");
    monitor.StartPerformanceMonitor("Twice");
    int entries = 0;
    for (const auto* active : monitor.ActiveItems()) entries += active->BlockName == "Twice";
    EXPECT_EQ(entries, 2);
}

// From a counter at zero, the two large moves give 4294967294 and ten more bytes wrap 32 bits
// round to 8; the gain must still come out as 10.
TEST(BraskPerfMonitorTest, CountsASpanOverWhichTheCountersWrapped) {
    BraskPerfMonitor monitor;
    Move(NetStats::Websocket, INT32_MAX, 0);
    Move(NetStats::Websocket, INT32_MAX, 0);  // 2 bytes short of wrapping
    monitor.StartPerformanceMonitor("Long");
    Move(NetStats::Websocket, 10, 0);
    monitor.StopPerformanceMonitor("Long");
    EXPECT_EQ(monitor.InactiveItems().First()->Items[NetStats::Websocket].Downloaded, 10);
}

TEST(BraskPerfMonitorTest, ClosesTheBlocksStillRunningAndReportsEachWithData) {
    std::vector<std::string> lines;
    // Kept in a named variable because the same listener is passed again to remove it; it writes
    // to lines, which must outlive the registration.
    TAFCore::LogListener listener = [&](Taf::LogLevel, const String& text) { lines.push_back(text.Str()); };
    TAFCore::AddLogListener(listener);
    BraskPerfMonitor monitor;
    monitor.BeforeTestStarted();
    monitor.StartPerformanceMonitor("GLOBAL");
    // Stopped with no Update and no traffic in between, so it yields the no-data message in place
    // of a report.
    monitor.StartPerformanceMonitor("Empty");
    monitor.StopPerformanceMonitor("Empty");
    monitor.Update(Second / 2, Second / 2);
    Move(NetStats::Http, 300, 40);
    // GLOBAL is still running here. Closing it must pick up the 300 and 40 bytes moved since the
    // last Update.
    monitor.AfterTestFinished();
    TAFCore::RemoveLogListener(listener);

    EXPECT_TRUE(monitor.ActiveItems().IsEmpty());
    std::vector<std::string> reports;
    std::ranges::copy_if(lines, std::back_inserter(reports),
                         [](const auto& line) { return line.starts_with("[TAF>PerfMonitor"); });
    EXPECT_THAT(reports, testing::ElementsAre("[TAF>PerfMonitor\tGLOBAL\tActiveSeconds\t0.5\tGLOBAL_Dlc\t0\t0\t"
                                              "GLOBAL_Websocket\t0\t0\tGLOBAL_Http\t300\t40<TAF]"));
    EXPECT_THAT(lines, testing::Contains("Performance monitor with name Empty doesn't have any data"));

    monitor.BeforeTestStarted();  // the next test starts with no blocks
    EXPECT_TRUE(monitor.InactiveItems().IsEmpty());
}

}  // namespace
}  // namespace Brask::Automation
