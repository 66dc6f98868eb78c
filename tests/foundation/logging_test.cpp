/*
 * Exercises logging from the call that makes a record to the handler, file or crash reporter that
 * receives it. A record has to pass its group's switch and the registered filters before the
 * handlers see it. PersistentLogger writes the records it accepts to a file named by the clock,
 * while GameStateLogger passes key values to the crash reporter of the device. The events, groups,
 * clock, device and preferences are reached through statics, so handlers, filters and fakes have
 * to be in place before the calls they should affect.
 */
#include <gmock/gmock.h>

#include "core/clock.h"
#include "core/format.h"
#include "engine/platform/device.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/logging/persistent_logger.h"
#include "foundation/logging/stack_trace.h"
#include "foundation/persistence/player_prefs_util.h"
#include "services/account/sdk/editor_tessel_wrapper.h"
#include "support/log_capture.h"

namespace Brask {
namespace {

using testing::ElementsAre;

TEST(LogTest, RecordsPassTheGroupAndTheFilters) {
    std::vector<String> records;
    Log::DidReceiveLogEvent().Add([&](const LogEvent& record) {
        // The plus sign marks a record that carries a stack trace, so the expected strings also
        // show which calls capture one.
        records.push_back(
            Format("{0}/{1}{2}: {3}", record.LogGroup, record.LogLevel, record.StackTrace ? "+" : "", record.Message));
    });
    Log::ShouldProcessLogEvent().Add([](const LogEvent& record) { return record.LogLevel != LogLevel::Verbose; });

    // Whitespace at the end of the formatted message is cut: the two spaces and the newline do not
    // reach the handler.
    Log::Warning(LogGroups::Network, "Closed with {0}  \n", 1006);
    // Without arguments the text is not treated as a format, so braces in it come through
    // unchanged.
    Log::Info(LogGroups::UI, "{braces} stand without arguments");
    Log::Verbose(LogGroups::UI, "filtered");
    Log::Error(Make<LogGroup>("Quiet", false), "disabled");
    // With plain text the record has level Exception and a stack trace. The next call has a format
    // argument, and its record arrives as Error without a trace.
    Log::Exception(LogGroups::DLC, IoError("full"), "Saving");
    Log::Exception(LogGroups::DLC, IoError("full"), "Saving {0}", 2);
    EngineLog::Error("from the engine");
    EXPECT_THAT(records,
                ElementsAre("Network/Warning: Closed with 1006", "UI/Info: {braces} stand without arguments",
                            "DLC/Exception+: Saving - Exception: IoError: full",
                            "DLC/Error: Saving 2 - Exception: IoError: full", "Engine/Exception: from the engine"));
    // A name is refused here even though it is not blank: it matches the Network group but for
    // case and the spaces around it.
    EXPECT_THROW(Make<LogGroup>(" network "), ArgumentError);
}

TEST(LogTest, TheFirstRefusingFilterEndsTheRecordAndAGroupNeedsAName) {
    int received = 0, askedSecond = 0;
    Log::DidReceiveLogEvent().Add([&](const LogEvent&) { ++received; });
    Log::ShouldProcessLogEvent().Add([](const LogEvent& record) { return record.Message != "refused"; });
    // Counts how often it is asked and then accepts, since the count is already 1 at the first
    // comparison. A count still at 0 after the refused record proves that the first filter ended
    // the matter.
    Log::ShouldProcessLogEvent().Add([&](const LogEvent&) { return ++askedSecond > 0; });
    Log::Info(LogGroups::UI, "refused");
    EXPECT_EQ(received, 0);
    EXPECT_EQ(askedSecond, 0);
    Log::Info(LogGroups::UI, "taken");
    EXPECT_EQ(received, 1);
    EXPECT_EQ(askedSecond, 1);

    EXPECT_THROW(Make<LogGroup>(""), ArgumentError);
}

TEST(StackTraceTest, PrintsWhatIsKnownOfEachFrameAndRefusesAnIndexOutside) {
    // The second frame has neither parameters nor a line number, so its printed line ends after
    // the file name, without ":line".
    const StackTrace trace({{.MethodName = "Brask.Fleet.Move",
                             .MethodParameters = "(int speed)",
                             .FileName = "fleet.cpp",
                             .FileLineNumber = 12},
                            {.MethodName = "<unknown method>", .FileName = "brask+0x10"}});
    EXPECT_EQ(trace.ToString(),
              "   at Brask.Fleet.Move(int speed) in fleet.cpp:line 12\n   at <unknown method> in brask+0x10\n");
    EXPECT_THROW(trace.GetFrame(-1), OutOfRangeError);
    EXPECT_THROW(trace.GetFrame(trace.FrameCount()), OutOfRangeError);
    EXPECT_EQ(trace.GetFrame(1).FileName, "brask+0x10");

    // Frames of the test framework are dropped one by one, so Game.Main() survives after
    // testing::Test::Run(). The HandleSehExceptionsInMethodIfSupported frame instead ends the
    // trace, which is why Later() is missing too. The indent of the kept lines is removed.
    EXPECT_EQ(
        StackTraceFilter::Filter("  at Game.Run()\n  at testing::Test::Run()\n  at Game.Main()\n"
                                 "  at testing::internal::HandleSehExceptionsInMethodIfSupported\n  at Later()\n"),
        "at Game.Run()\nat Game.Main()\n");
}

TEST(PersistentLoggerTest, KeepsTheNewestFilesAndWholeLinesFromManyThreads) {
    Clock::UseStepped(DateTime(2019, 3, 5, 14, 3, 9));
    const Path folder = DataFolder() / PersistentLogger::LOGS_FOLDER;
    // The days are out of order and the files are all written now, so neither creation order nor
    // write time could give the order expected below; the date in the name has to.
    for (int day : {12, 15, 11, 14, 13}) WriteFile(folder / fmt::format("2019_02_{}-00_00_00.log", day), "old");
    // Not named by its time: it sorts by when it was written, here between the 14th and the 15th.
    WriteFile(folder / "notes.log", "old");
    // Noon on the 14th is later than the midnight in the name of the 14th's file and earlier than
    // that of the 15th's. Index 0 is therefore the 15th and index 1 is notes.log.
    const auto written = DateTime(2019, 2, 14, 12, 0, 0).ToUniversalTime().ToUnixSeconds();
    std::filesystem::last_write_time(
        folder / "notes.log",
        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(written))));

    const auto logger = Make<PersistentLogger>(LogLevel::Warning);
    ASSERT_EQ(ListFiles(folder).size(), 3);
    EXPECT_EQ(logger->LatestLogFile()->TimeStamp, DateTime(2019, 2, 15));
    EXPECT_EQ(logger->GetLog(1)->File.filename(), "notes.log");

    std::vector<std::jthread> writers;
    for (int thread = 0; thread < 4; ++thread) {
        writers.emplace_back([] {
            for (int i = 0; i < 50; ++i) Log::Warning(LogGroups::Network, "Socket closed");
        });
    }
    // Destroying a jthread joins it, so the 4 x 50 = 200 warnings have been logged before the next
    // record. The exact text expected below depends on that order.
    writers.clear();
    Log::Info(LogGroups::Network, "too verbose");
    // Assert passes a threshold of Warning, whereas the Info record above does not and must leave
    // no gap in the file.
    Log::LogImpl(LogGroups::Network, LogLevel::Assert, "Checked");
    Log::Exception(LogGroups::DLC, IoError("full"), "Saving");
    // Has to come before the file is read back, so that the records logged so far are in it.
    logger->Dispose();
    Log::Error(LogGroups::Network, "too late");

    // The stepped clock still shows the same second, so one stamp computed afterwards fits all the
    // records.
    const String stamp = Format(Engine::Device::CurrentCulture(), "[{0:yyyy/MM/dd HH:mm:ss}]", Clock::LocalNow());
    const String text = ReadTextFile(folder / "2019_03_05-14_03_09.log");
    EXPECT_TRUE(text.StartsWith(Join("", std::vector(200, stamp + " [W/Network] Socket closed\n\n")) + stamp +
                                " [A/Network] Checked\n\n" + stamp +
                                " [E/DLC] Saving - Exception: IoError: full\n\n   at "))
        << text;
    EXPECT_TRUE(text.EndsWith("\n\n")) << "each frame of the stack on its own line";

    logger->DeleteAllLogs();
    EXPECT_TRUE(logger->LogFiles().empty());
    const auto kept = ListFiles(folder);
    ASSERT_EQ(kept.size(), 1) << "the log being written is not among the earlier ones";
    EXPECT_EQ(Path(kept[0]).filename(), "2019_03_05-14_03_09.log");
}

// The client's groups live for the process, so this one is switched on again whatever the test does.
TEST(LogTest, AGroupSwitchedOffDropsItsRecordsUntilItIsSwitchedOnAgain) {
    // A destructor also runs when the test leaves early through an exception, which a plain call
    // at the end would not survive.
    struct Restore {
        ~Restore() { LogGroups::UI->SetIsEnabled(true); }
    } restore;
    std::vector<String> records;
    Log::DidReceiveLogEvent().Add([&](const LogEvent& record) { records.push_back(record.Message); });
    LogGroups::UI->SetIsEnabled(false);
    Log::Info(LogGroups::UI, "dropped");
    Log::Info(LogGroups::Network, "other groups go on");
    LogGroups::UI->SetIsEnabled(true);
    Log::Info(LogGroups::UI, "back");
    // Records logged while the group was off are lost, not held back and delivered once it is on
    // again.
    EXPECT_THAT(records, ElementsAre("other groups go on", "back"));
}

TEST(PersistentLoggerTest, WritesWhatItsConditionerMakesOfEachRecord) {
    struct Terse final : IPersistentLogConditioner {
        // Returns no newline, yet each record in the file ends with one: the logger adds it.
        String ConditionLogEvent(const LogEvent& logEvent) const override {
            return Format("{0}|{1}", logEvent.LogGroup, logEvent.Message);
        }
    };
    Clock::UseStepped(DateTime(2019, 3, 5, 14, 3, 9));
    const auto logger = Make<PersistentLogger>(LogLevel::Warning);
    logger->SetLogConditioner(Make<Terse>());
    // The refused null leaves the earlier conditioner in place, as the Terse lines in the file
    // show.
    EXPECT_THROW(logger->SetLogConditioner(nullptr), ArgumentError);
    Log::Warning(LogGroups::Network, "Socket closed");
    Log::Error(LogGroups::DLC, "Full");
    logger->Dispose();
    EXPECT_EQ(ReadTextFile(DataFolder() / PersistentLogger::LOGS_FOLDER / "2019_03_05-14_03_09.log"),
              "Network|Socket closed\nDLC|Full\n");
}

TEST(LogTest, TheGroupsAreListedByName) {
    const auto names = LogGroups::LogGroupNames();
    ASSERT_EQ(names.size(), LogGroups::AllLogGroups().size());
    EXPECT_TRUE(std::ranges::is_sorted(
        names, [](const String& a, const String& b) { return Culture::Invariant().Compare(a, b) < 0; }));
    EXPECT_EQ(names.front(), "ActivityView");
    EXPECT_EQ(LogGroups::SortedLogGroups().back()->Name(), "UI");
}

TEST(GameStateLoggerTest, SaysNothingWithoutAnAgeOrWhileUsageSharingIsOff) {
    auto& reporter = Engine::Device::CrashReporter();
    reporter.Start();
    TesselUtil::SetInstance(Make<EditorTesselWrapper>());
    // No age has been set on the new wrapper yet, so this key must not reach the reporter.
    GameStateLogger::SetKeyValue("ageless", 1);
    TesselUtil::Instance().SetPlayerAge(30);
    GameStateLogger::SetKeyValue("flag", true);
    GameStateLogger::SetKeyValue("half", 0.5f);
    // A reference into the device's own description: changing it switches the number format for
    // the calls that follow, so 0.5 gets a decimal comma under fr_FR. The old value is put back by
    // hand.
    String& locale = Engine::Device::Description().Locale;
    const String before = std::exchange(locale, "fr_FR");
    GameStateLogger::SetKeyValue("moitié", 0.5f);
    locale = before;
    GameStateLogger::SetKeyValue("text", "orion");
    PlayerPrefsUtil::SetValue(PlayerPrefsUtil::DisableUsageSharingSetting, true);
    GameStateLogger::SetKeyValue("private", 1);
    GameStateLogger::LogMessage("private");
    EXPECT_THAT(reporter.Keys().Values(), ElementsAre("True", "0.50000000", "0,50000000", "orion"));
    EXPECT_THAT(reporter.Breadcrumbs(), testing::IsEmpty());
}

TEST(GameStateLoggerTest, AFailingCrashReporterDoesNotReachTheCaller) {
    struct Failing final : Engine::ICrashReporter {
        void Start() override {}
        // Reporting itself as started, together with the age set below, lets the calls get as far
        // as the methods that throw. If they were turned away earlier, the test would pass without
        // proving anything.
        bool IsStarted() const override { return true; }
        void SetKeyValue(std::string_view, std::string_view) override { throw IoError("full"); }
        void Log(std::string_view) override { throw IoError("full"); }
        Map<String, String> Keys() const override { return {}; }
        std::vector<String> Breadcrumbs() const override { return {}; }
    };
    Engine::Device::Install<Engine::ICrashReporter>(Make<Failing>());
    TesselUtil::SetInstance(Make<EditorTesselWrapper>());
    TesselUtil::Instance().SetPlayerAge(30);
    EXPECT_NO_THROW(GameStateLogger::LogMessage("Low memory warning."));
    EXPECT_NO_THROW(GameStateLogger::SetKeyValue("galaxy", 1));
}

}  // namespace
}  // namespace Brask
