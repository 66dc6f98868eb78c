#pragma once

// The framework's settings. The game adds its executors and its before-test step from its own `RegisterTypes`:
//
//     auto& settings = Taf::GlobalSettings::Instance();
//     settings.CustomRuntimeExecutors.push_back([] { return Make<GamePerfMonitor>(); });
//     settings.BeforeTestStartedCallback = [](const Taf::TestInfo&) { TAFBrask::BeforeTestStarted(); };
//
//     if (Taf::TestRunner::IsLogErrorFiltered(message, stackTrace)) ...   // a tolerated error

#include <functional>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "core/object.h"
#include "core/pattern.h"
#include "core/string.h"
#include "taf/test_info.h"

namespace Brask::Taf {

class RuntimeExecutorBase;

/// A log error that does not count against a running test. An expression that is none matches anything. The
/// expressions run in linear time, so an error line of any length is checked in one pass.
struct LogErrorFilterItem {
    std::optional<Pattern> MessageRegex;
    std::optional<Pattern> StackTraceRegex;

    static LogErrorFilterItem ForMessage(const char* expression);
    /// Both parts must match; an expression over a text that is null does not.
    bool Matches(const String& message, const String& stackTrace) const;
};

struct GlobalSettings {
    TimeSpan DefaultCommandTimeout = TimeSpan::FromMinutes(3);
    TimeSpan DefaultTestTimeLimit = TimeSpan::FromMinutes(5);
    TimeSpan DefaultSelfSufficientTestTimeLimit = TimeSpan::FromSeconds(30);
    /// Added to every collected test's flags.
    TestFlags DefaultTestFlags = TestFlags::None;
    std::optional<std::vector<LogErrorFilterItem>> LogErrorFilter;
    /// Each makes one more per-frame executor of the engine proxy, after the framework's own.
    std::vector<std::function<Ref<RuntimeExecutorBase>()>> CustomRuntimeExecutors;
    /// Runs on the test thread before each test that needs the game, after the empty scene has loaded.
    std::function<void(const TestInfo&)> BeforeTestStartedCallback;

    /// The settings of this process, made with the tolerated errors of this game.
    static GlobalSettings& Instance();
    /// The tolerated errors of this game.
    static std::vector<LogErrorFilterItem> GameLogErrorFilter();
};

}  // namespace Brask::Taf
