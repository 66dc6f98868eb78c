/*
 * Checks the small tools that the test framework is built on: the frame meter and memory readers,
 * the handler dictionary, the intrusive list, the string scanners, the event-line parser and the
 * assertion helper. The meter cases follow one order of calls: BeforeTestStarted, starting blocks,
 * feeding frame times through Update, stopping blocks, and AfterTestFinished, which reports.
 * Results that are only logged are caught with a listener that is added before the calls and
 * removed after them. Launch parameters are shared by the process, so the cases set them around
 * the object that reads them.
 */
#include <gmock/gmock.h>

#include "core/files.h"
#include "core/format.h"
#include "engine/platform/device.h"
#include "taf/event_dictionary.h"
#include "taf/fps_meter.h"
#include "taf/hierarchy_helper.h"
#include "taf/intrusive_list.h"
#include "taf/str_prs.h"
#include "taf/taf_core.h"

namespace Brask::Taf {
namespace {

constexpr int64_t Second = RuntimeExecutorBase::TicksPerSecond;

TEST(FPSMeterTest, CountsFramesByTheirRoundedRate) {
    FPSMeter meter;
    meter.BeforeTestStarted();
    meter.StartPerformanceMonitor({"Block"});
    // A frame's rate is rounded to its bucket: a third of a frame a second goes to 0, and 30.5
    // goes up to 31. The frame at 200 a second lands in bucket 70, the histogram's last, while
    // MaxFps still keeps the true 200.
    const std::vector<std::pair<int64_t, size_t>> frames{
        {Second / 60, 60}, {static_cast<int64_t>(Second / 30.5), 31}, {3 * Second, 0}, {Second / 200, 70}};
    for (const auto& [ticks, bucket] : frames) meter.Update(ticks, ticks);
    // A frame whose first time is zero or negative is left out whole. The count stays at 4, and
    // the equal totals below show that its 5 real ticks were not added either.
    meter.Update(0, 5);  // changes nothing
    meter.Update(-1, 5);
    const auto* item = meter.ActiveItems().First();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FramesNumber, 4);
    EXPECT_EQ(item->MinFps, 0);
    EXPECT_EQ(item->MaxFps, 200);
    for (const auto& [ticks, bucket] : frames) EXPECT_EQ(item->FpsHistogram[bucket], 1) << bucket;
    EXPECT_EQ(item->TotalTicksReal, item->TotalTicksAdjusted);
}

TEST(FPSMeterTest, ReportsEachBlockAfterTheTestAndKeepsTotalsOfARestartedOne) {
    std::vector<std::string> lines;
    TAFCore::LogListener listener = [&](LogLevel, const String& text) { lines.push_back(text.Str()); };
    TAFCore::AddLogListener(listener);
    FPSMeter meter;
    meter.BeforeTestStarted();
    meter.StartPerformanceMonitor({"Scroll"});
    // The first time is the adjusted one and the second the real one. Two frames give 2/50 = 0.04
    // and 2/40 = 0.05 seconds in the report, and the rate of 50 comes from the adjusted time.
    meter.Update(Second / 50, Second / 40);
    meter.StopPerformanceMonitor({"Scroll"});
    meter.StopPerformanceMonitor({"NotRunning"});
    // Starting a stopped name again resumes its totals, so there is a single report with 2 frames.
    // Stopping a name that does not run, as above, has no effect on it.
    meter.StartPerformanceMonitor({"Scroll"});
    meter.Update(Second / 50, Second / 40);
    meter.StartPerformanceMonitor({"Empty"});
    meter.AfterTestFinished();
    TAFCore::RemoveLogListener(listener);

    std::vector<std::string> reports;
    for (const auto& line : lines) {
        if (line.starts_with("[TAF>PerfMonitor")) reports.push_back(line);
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], testing::StartsWith("[TAF>PerfMonitor\tScroll\t0.04\t0.05\t50.0\t50\t50\t2\t"));
    // Beside the tabs of the fixed fields there are 71 more, as many as the histogram has buckets,
    // 0 to 70.
    EXPECT_EQ(std::ranges::count(reports[0], '\t'), 9 + 71);
    EXPECT_TRUE(std::ranges::any_of(
        lines, [](const auto& line) { return line == "Performance monitor with name Empty doesn't have any data"; }));
}

TEST(FPSMeterTest, ReportsARunningBlockAsItStandsAndKeepsItRunning) {
    std::vector<std::string> reports;
    TAFCore::LogListener listener = [&](LogLevel, const String& text) {
        if (text.StartsWith("[TAF>PerfMonitor")) reports.push_back(text.Str());
    };
    TAFCore::AddLogListener(listener);
    FPSMeter meter;
    meter.BeforeTestStarted();
    meter.StartPerformanceMonitor({"Flood"});
    EXPECT_FALSE(meter.ReportRunningBlock("Flood"));  // no frame yet
    meter.Update(Second / 20, Second / 20);
    EXPECT_FALSE(meter.ReportRunningBlock("Other"));
    // A report in between does not reset the block: it says 0.05 seconds now, and 0.1 at the end
    // of the test after a second frame of the same length.
    EXPECT_TRUE(meter.ReportRunningBlock("Flood"));
    meter.Update(Second / 20, Second / 20);
    meter.AfterTestFinished();
    TAFCore::RemoveLogListener(listener);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_THAT(reports[0], testing::StartsWith("[TAF>PerfMonitor\tFlood\t0.05\t"));
    EXPECT_THAT(reports[1], testing::StartsWith("[TAF>PerfMonitor\tFlood\t0.1\t"));
}

TEST(FPSMeterTest, TwoStartsOfANameAreTwoBlocksAndWhatStillRunsIsReportedLastStartedFirst) {
    std::vector<std::string> lines;
    TAFCore::LogListener listener = [&](LogLevel, const String& text) {
        if (text.StartsWith("PerfMonitor ")) lines.push_back(text.Str());
    };
    TAFCore::AddLogListener(listener);
    FPSMeter meter;
    meter.BeforeTestStarted();
    for (const char* name : {"A", "A", "B", "C"}) meter.StartPerformanceMonitor({name});
    meter.Update(Second / 50, Second / 40);
    // Both blocks named A have one frame by now. Stopping ends the one started first, so it is
    // reported first with 0.02; the other three get the second frame and reach 0.04, and the end
    // of the test reports them backwards as C, B, A.
    meter.StopPerformanceMonitor({"A"});  // the first of the two
    meter.Update(Second / 50, Second / 40);
    meter.AfterTestFinished();
    TAFCore::RemoveLogListener(listener);
    const auto line = [](const char* name, const char* adjusted, const char* real) {
        return Format(
                   "PerfMonitor {0}: total time adjusted = {1}, total time real = {2}, avg/min/max FPS = 50/50/50, "
                   "MaxTotalMem = 0, MaxManagedMem = 0",
                   name, adjusted, real)
            .Str();
    };
    EXPECT_THAT(lines, testing::ElementsAre(line("A", "0.02", "0.025"), line("C", "0.04", "0.05"),
                                            line("B", "0.04", "0.05"), line("A", "0.04", "0.05")));
}

TEST(FPSMeterTest, MemoryIsSampledAtItsIntervalOnlyWhileABlockRuns) {
    Engine::Device::LaunchParameters().Set("TAF_MEM_TRACK_INTERVAL", "0.5");
    FPSMeter meter;
    // The interval can be cleared at once because the meter reads it while it is constructed; the
    // countdown below still runs at half a second.
    Engine::Device::LaunchParameters().Set("TAF_MEM_TRACK_INTERVAL", "");
    meter.BeforeTestStarted();
    meter.StartPerformanceMonitor({"Half"});
    const auto& item = *meter.ActiveItems().First();
    meter.Update(Second / 4, Second / 4);
    EXPECT_EQ(item.MaxTotalMemory, 0) << "a quarter of a second in";
    meter.Update(Second / 4, Second / 4);
    EXPECT_GT(item.MaxTotalMemory, 0) << "half a second in";

    // With no block, the countdown runs out unseen; the first frame of the next block samples at once.
    meter.BeforeTestStarted();
    meter.Update(Second, Second);
    meter.StartPerformanceMonitor({"Late"});
    meter.Update(Second / 100, Second / 100);
    EXPECT_GT(meter.ActiveItems().First()->MaxTotalMemory, 0);

    // An interval that is no number is refused with the value, before any test runs.
    Engine::Device::LaunchParameters().Set("TAF_MEM_TRACK_INTERVAL", "often");
    try {
        FPSMeter refused;
        ADD_FAILURE() << "an interval of \"often\" was taken";
    } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "TAF_MEM_TRACK_INTERVAL is not a number: often");
    }
    Engine::Device::LaunchParameters().Set("TAF_MEM_TRACK_INTERVAL", "");
}

TEST(MemoryInfoTest, ReadsResidentPagesAndGivesZeroForWhatItCannotRead) {
    EXPECT_GT(MemoryInfoFast().GetTotalUsedMemory(), 0);
    const Path stats = JoinInside(DataFolder(), "statm");
    // A statm file lists several page counts, the resident one second. With a single number there
    // is nothing to read it from, so the reader logs a warning and returns 0 instead of throwing.
    WriteFile(stats, std::string_view("1234"));
    std::vector<std::string> warnings;
    TAFCore::LogListener listener = [&](LogLevel level, const String& text) {
        if (level == LogLevel::Warning) warnings.push_back(text.Str());
    };
    TAFCore::AddLogListener(listener);
    EXPECT_EQ(MemoryInfoFast(String(stats.string())).GetTotalUsedMemory(), 0);
    TAFCore::RemoveLogListener(listener);
    EXPECT_THAT(warnings, testing::ElementsAre(testing::StartsWith("Error while getting memory stats: Cannot parse")));
    Engine::Device::LaunchParameters().Set("TAF_USE_SLOW_MEMORY_INFO", "");
    EXPECT_GT(MemoryInfo::Create()->GetTotalUsedMemory(), 0);
}

TEST(EventDictionaryTest, OffersTheNewestHandlerFirstAndForgetsAnEmptyKey) {
    EventDictionary<String, bool(int)> handlers;
    EXPECT_EQ(handlers.FormatDebugInfo(), "   {none}\n");
    EXPECT_FALSE(handlers.DynamicInvoke("_X", 1));
    std::string calls;
    // The comma operator notes the call and then gives the result. True ends the invocation, false
    // passes it on to the next older handler, so b runs first, declines, and a takes the event:
    // "ba".
    Delegate<bool(int)> a = [&](int) { return calls += "a", true; };
    Delegate<bool(int)> b = [&](int) { return calls += "b", false; };
    handlers.Add("_X", a, "Older( Brask.Clicks )");
    handlers.Add("_X", b, "Newer( Brask.Clicks )");
    EXPECT_TRUE(handlers.DynamicInvoke("_X", 1));
    EXPECT_EQ(calls, "ba");
    EXPECT_EQ(handlers.FormatDebugInfo(), "   \"_X\" -> Newer( Brask.Clicks )\n   \"_X\" -> Older( Brask.Clicks )\n");
    // A delegate that was not added matches nothing, although it behaves like a, so both handlers
    // stay.
    handlers.Remove("_X", Delegate<bool(int)>([](int) { return true; }));
    EXPECT_EQ(handlers.Handlers("_X").size(), 2u);
    handlers.Remove("_X", a);
    handlers.Remove("_X", b);
    EXPECT_FALSE(handlers.Contains("_X"));
    // A dictionary that had handlers and lost them prints nothing, while one that is still
    // untouched prints "{none}".
    EXPECT_EQ(handlers.FormatDebugInfo(), "");
}

// The links sit in the element itself, so a list neither copies nor owns it, and an element has to
// live for as long as it is linked. The cases declare their numbers before the lists, so the lists
// are destroyed first.
struct Number : IntrusiveListNode {
    explicit Number(int n) : N(n) {}
    int N;
};

std::vector<int> Forward(const IntrusiveList<Number>& list) {
    std::vector<int> numbers;
    for (Number* each : list) numbers.push_back(each->N);
    return numbers;
}

// Walking backwards follows the other set of links; a wrong back link would go unnoticed by
// Forward alone.
std::vector<int> Backward(const IntrusiveList<Number>& list) {
    std::vector<int> numbers;
    for (Number* each : list.Reversed()) numbers.push_back(each->N);
    return numbers;
}

TEST(IntrusiveListTest, SwapsWhenEitherOrBothAreEmpty) {
    Number a(1), b(2), c(3);
    IntrusiveList<Number> full, empty;
    full.AddLast(&a);
    full.AddLast(&b);
    empty.Swap(full);  // the empty one first, then back the other way round
    EXPECT_EQ(Forward(empty), (std::vector{1, 2}));
    EXPECT_EQ(Backward(empty), (std::vector{2, 1}));
    EXPECT_TRUE(full.IsEmpty());
    EXPECT_TRUE(Backward(full).empty());
    empty.Swap(full);
    EXPECT_EQ(Backward(full), (std::vector{2, 1}));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.First(), nullptr);

    IntrusiveList<Number> none, nothing;
    none.Swap(nothing);
    EXPECT_TRUE(none.IsEmpty() && nothing.IsEmpty());
    EXPECT_EQ(none.Last(), nullptr);
    full.Swap(full);
    EXPECT_EQ(Forward(full), (std::vector{1, 2}));

    // Both lists work on afterwards: each end links back to its own sentinel.
    nothing.AddLast(&c);
    full.AddFirst(nothing.RemoveFirstResult());
    EXPECT_EQ(Forward(full), (std::vector{3, 1, 2}));
    EXPECT_EQ(Backward(full), (std::vector{2, 1, 3}));
    EXPECT_TRUE(nothing.IsEmpty());
}

TEST(IntrusiveListTest, LinksInPlaceAndLetsAWalkRemoveWhatItHandsOut) {
    Number a(1), b(2), c(3);
    IntrusiveList<Number> list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.First(), nullptr);
    list.AddLast(&a);
    list.AddFirst(&b);
    // The node already in the list comes first and the new one second: 2, 1 becomes 2, 3, 1.
    list.AddAfter(&b, &c);
    EXPECT_EQ(Forward(list), (std::vector{2, 3, 1}));
    std::vector<int> backward;
    for (Number* each : list.Reversed()) backward.push_back(each->N);
    EXPECT_EQ(backward, (std::vector{1, 3, 2}));

    IntrusiveList<Number> other;
    list.Swap(other);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Forward(other), (std::vector{2, 3, 1}));
    EXPECT_EQ(Backward(other), (std::vector{1, 3, 2}));
    EXPECT_TRUE(Backward(list).empty());
    int visited = 0;
    // The walk has to know its next element before it hands out the current one, as Remove takes
    // that one out of the chain. The link flag outlasts the removal and is cleared separately.
    for (Number* each : other) {
        each->Remove();
        ++visited;
    }
    EXPECT_EQ(visited, 3);
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_TRUE(a.IsLinked());
    a.ClearLinkFlag();
    EXPECT_FALSE(a.IsLinked());
}

TEST(StrPrsTest, ScansStopAtTheEnds) {
    // Letters stand at 2 and 3, digits at 4 and 5, and the size is 8. The forward scans return the
    // first position they do not accept; the RevEnd ones take and return an exclusive end, so they
    // stop at 0.
    const String text = "  ab12  ";
    EXPECT_EQ(StrPrs::Skip(text, 0, StrPrs::IsWhiteSpace), 2u);
    EXPECT_EQ(StrPrs::SkipOne(text, text.Size(), StrPrs::IsWhiteSpace), text.Size());
    EXPECT_EQ(StrPrs::SkipOneRevEnd(text, 0, StrPrs::IsWhiteSpace), 0u);
    EXPECT_EQ(StrPrs::SkipRevEnd("    ", 4, StrPrs::IsWhiteSpace), 0u);
    size_t at = 2;
    EXPECT_EQ(StrPrs::SubstringRangeMoving(text, &at, StrPrs::Skip(StrPrs::IsLetter)), "ab");
    EXPECT_EQ(at, 4u);
    EXPECT_FALSE(StrPrs::Contains({}, "a"));
    EXPECT_TRUE(StrPrs::Contains({"Full"}, "fULL", true));
    EXPECT_FALSE(StrPrs::Contains({"Full"}, "fULL"));
    // The moving forms say how far they went.
    at = 0;
    EXPECT_EQ(StrPrs::SkipMoving(text, &at, StrPrs::IsWhiteSpace), 2u);
    EXPECT_TRUE(StrPrs::SkipOneMoving(text, &at, StrPrs::IsLetter));
    EXPECT_FALSE(StrPrs::SkipOneMoving(text, &at, StrPrs::IsWhiteSpace));
    EXPECT_EQ(at, 3u);
    // The end goes from 8 over two spaces to 6 and over the '2' to 5. With the start at 3 the
    // range is "b1", and the start moves up to the end, 5.
    size_t end = text.Size();
    EXPECT_EQ(StrPrs::SkipRevEndMoving(text, &end, StrPrs::IsWhiteSpace), 2u);
    EXPECT_TRUE(StrPrs::SkipOneRevEndMoving(text, &end, StrPrs::IsLetterOrDigit));
    EXPECT_EQ(StrPrs::SubstringRangeMoving(text, &at, end), "b1");
    EXPECT_EQ(at, 5u);
}

TEST(EventArgsParserTest, ReadsNamesAndTypedArguments) {
    String name;
    std::optional<Values> args;
    // 12345678901 is above the largest 32-bit integer, 2147483647, so it becomes a float, while
    // 007 fits and is the integer 7. The boolean is read without regard to case.
    EventArgsParser::Parse("Spawn \"\", TRUE, 12345678901, 007", name, args);
    EXPECT_EQ(name, "Spawn");
    ASSERT_TRUE(args);
    ASSERT_EQ(args->size(), 4u);
    EXPECT_EQ((*args)[0], Value(""));
    EXPECT_EQ((*args)[1], Value(true));
    EXPECT_EQ((*args)[2].GetKind(), Value::Kind::Float);
    EXPECT_EQ((*args)[3], Value(7));
    EventArgsParser::Parse("42", name, args);
    EXPECT_EQ(name, "42");
    // The arguments of the line before are cleared: a name alone leaves no value list at all,
    // which is different from an empty one.
    EXPECT_FALSE(args);
    try {
        EventArgsParser::Parse("Go 1,,", name, args);
        ADD_FAILURE();
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.Message(), "Error while parsing event argument form 'Go 1,,': empty arguments are not allowed");
        // The name is written before the arguments are read, so it is already there when they turn
        // out to be malformed.
        EXPECT_EQ(name, "Go");
    }
}

TEST(EventArgsParserTest, EachMistakeOfALineIsNamedWithTheLineOrTheArgument) {
    const std::vector<std::pair<String, std::string>> cases{
        {"", "Error while parsing event name form ''"},
        {"   ", "Error while parsing event name form '   '"},
        {"  TestEvent   sd", "Error while parsing event argument 'sd': format unrecognized"},
        {"Event   \"sd\" \"sd2\" ",
         "Error while parsing event argument form 'Event   \"sd\" \"sd2\" ': comma expected"},
        {"Event \"sd \"sd2\" ", "Error while parsing event argument form 'Event \"sd \"sd2\" ': comma expected"},
        {"Event \"sd sd2 ", "Error while parsing event argument form 'Event \"sd sd2 ': mismatched quotation marks"},
        {"Event,3", "Error while parsing event argument form 'Event,3': empty arguments are not allowed"},
        {"Event 12444, -73,   456.3 false", "Error while parsing event argument '456.3 false': format unrecognized"},
    };
    for (const auto& [line, message] : cases) {
        String name;
        std::optional<Values> args;
        try {
            EventArgsParser::Parse(line, name, args);
            ADD_FAILURE() << line << " parsed";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.Message(), message);
            EXPECT_FALSE(args) << line;
        }
    }
}

}  // namespace
}  // namespace Brask::Taf

namespace Brask::Taf {
namespace {

TEST(DbgUtilsTest, FailsWithTheMessageOrSaysSoWhenItDoesNotFormat) {
    // Without arguments the text is taken literally, braces included. With arguments it is
    // formatted, and when a placeholder has no argument, such as {1} with one value, the original
    // text is shown with its braces doubled and a note, so the assertion still raises its own
    // error.
    const std::vector<std::tuple<String, Values, std::string>> cases{
        {"", {}, "Assert failed!"},
        {"Fleet {0} lost", {}, "Assert failed: 'Fleet {0} lost'!"},
        {"Fleet {0} lost", {7}, "Assert failed: 'Fleet 7 lost'!"},
        {"Fleet {1} lost", {7}, "Assert failed: 'Fleet {{1}} lost [Format Error]'!"},
    };
    for (const auto& [message, args, text] : cases) {
        try {
            DbgUtils::Assert(false, message, args);
            ADD_FAILURE() << text;
        } catch (const InvalidOperationError& error) {
            EXPECT_EQ(error.Message(), text);
        }
    }
    EXPECT_NO_THROW(DbgUtils::Assert(true, "never", {1}));
}

}  // namespace
}  // namespace Brask::Taf
