#pragma once

// Starts the test automation: collects the registered tests, keeps those that the filter selects and runs them, one
// step a frame. A scene may hold it; the client also makes one when it is started with the launch parameter
// "TAF_TEST_FILTER":
//
//     brask --param TAF_TEST_FILTER "+ss"                    # the self-sufficient tests
//     brask --param TAF_TEST_FILTER "+t=Smoke" --param TAF_THE_FIRST_TEST_ONLY 1
//
// Launch parameters: "TAF_TEST_FILTER" (the filter; an empty one runs every test, or loads the fallback scene when one
// is set), "TAF_OSD" (`Nothing`, `Log`, `FullDebugInfo` or their numbers), "TAF_THE_FIRST_TEST_ONLY" (only the
// self-sufficient tests, or else the first test, and a "RunNextTime" line with the rest), "TAF_EDITOR" (run the
// editor-only tests too), "TAF_DISABLE_SCREENSHOTS", "TAF_MEM_TRACK_INTERVAL", "TAF_USE_SLOW_MEMORY_INFO",
// "TAF_DEVICE_GROUP_INFO". The suites read theirs through `TAF::GetExternalVar`.

#include <vector>

#include "core/enum.h"
#include "core/routine.h"
#include "engine/scene/component.h"
#include "taf/test_info.h"
#include "taf/test_runner.h"

namespace Brask::Taf {

/// The launch parameters: absent is null, distinct from empty.
class ExternalVars {
public:
    ExternalVars() = delete;
    static String Get(std::string_view key);
};

class TAFGameController final : public Engine::Component {
public:
    BRASK_NESTED_ENUM(DebugInfoLevel, Nothing, Log, FullDebugInfo);

    static constexpr const char* ObjectName = "TAFGameController";

    static void Describe(Fields<TAFGameController>& fields);

    /// Removes the tests that the filter does not select; throws `ArgumentError` for a malformed filter.
    static void FilterTests(std::vector<TestInfo>& tests, const String& filter);
    /// Keeps the self-sufficient tests, or else the first test, and reports the rest in "RunNextTime".
    static void SelectForTheFirstRun(std::vector<TestInfo>& tests);

    /// Makes the controller, kept across scene loads, on the first frame of a client started with "TAF_TEST_FILTER".
    static void StartFromLaunchParameters();

    void Log(const String& text);
    const String& LogText() const { return m_log; }
    bool IsRunning() const { return static_cast<bool>(m_runner); }

    String FilterString;
    /// Loaded in place of running tests when the filter is empty.
    String FallbackScene;
    DebugInfoLevel InfoLevel = DebugInfoLevel::Nothing;

private:
    void OnStart() override;
    void OnFrame() override;
    /// The runner goes with the controller, and ends the test that runs, so that the game can quit during a test.
    void OnDestroy() override;
    void StartTests();

    Routine m_runner;
    String m_log;
};

}  // namespace Brask::Taf
