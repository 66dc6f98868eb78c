/*
 * Starts a test run from launch parameters or from a component placed in a scene, and drives it
 * from the frame loop. `StartFromLaunchParameters` hooks the first frame, which creates the
 * controller if needed; its start then settles the filter and level, collects and narrows the
 * tests, and stores the runner. Each later frame resumes that runner once until it is done.
 * Destroying the controller stops a run that is still going.
 */
#include "taf/taf_game_controller.h"
#include "core/format.h"

#include "core/containers.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "engine/platform/device.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "taf/engine_proxy.h"
#include "taf/taf_core.h"
#include "taf/test_filter.h"

namespace Brask::Taf {

String ExternalVars::Get(std::string_view key) {
    return Engine::Device::LaunchParameters().Get(key);
}

void TAFGameController::Describe(Fields<TAFGameController>& fields) {
    fields.Base<Component>()
        .Add("FilterString", &TAFGameController::FilterString)
        .Add("FallbackScene", &TAFGameController::FallbackScene)
        .Add("DebugInfoLevel", &TAFGameController::InfoLevel);
}

void TAFGameController::FilterTests(std::vector<TestInfo>& tests, const String& filter) {
    // Parsed before the loop, so a malformed filter throws while the list is still whole.
    TestFilter selection(filter);
    for (size_t i = 0; i < tests.size();) {
        if (selection.Apply(tests[i])) {
            ++i;
            continue;
        }
        TAFCore::LogInfo(Format("Test {0} has been excluded with filter: {1}", tests[i].DisplayName(), filter));
        // The index stays put, because erasing moves the next test into this slot.
        tests.erase(tests.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TAFGameController::SelectForTheFirstRun(std::vector<TestInfo>& tests) {
    // Counts the unbroken run at the front of the list: if the first two tests are self-sufficient
    // and the third is not, 2 are kept and everything from the third on is reported as later,
    // whatever its flags. An empty list keeps 0 and still sends its report.
    size_t take = 0;
    while (take < tests.size() && tests[take].IsSelfSufficient()) ++take;
    if (take == 0 && !tests.empty()) take = 1;
    std::vector<TestInfo> later(tests.begin() + static_cast<std::ptrdiff_t>(take), tests.end());
    TestRunner::SendTestsInfo("RunNextTime", later);
    tests.erase(tests.begin() + static_cast<std::ptrdiff_t>(take), tests.end());
}

void TAFGameController::Log(const String& text) {
    if (InfoLevel == DebugInfoLevel::Nothing) return;
    m_log += text;
    m_log += '\n';
}

void TAFGameController::OnStart() {
    CatchAndLog("the test automation's start", [this] { StartTests(); });
}

void TAFGameController::StartTests() {
    TAFCore::LogInfo("TAFGameController has started");
    String filter = ExternalVars::Get("TAF_TEST_FILTER");
    // A parameter that is present but empty is not null, so it overrides the component's
    // `FilterString`.
    if (filter.IsNull()) filter = FilterString;
    if (filter.IsNullOrEmpty() && !FallbackScene.IsNullOrEmpty()) {
        TAFCore::LogInfo(Format("Test filter is empty and TAF will be shutdown. Loading scene: {0}...", FallbackScene));
        // The callback copies the scene name and does not capture the controller, so it can report
        // a failure even if the controller has gone with its scene.
        EngineProxy::LoadScene(FallbackScene, [scene = FallbackScene](const String& error) {
            if (!error.IsNullOrEmpty()) TAFCore::LogWarning(Format("Loading the scene {0} failed: {1}", scene, error));
        });
        return;
    }
    // The controller owns the runner, and its destruction stops it, so a scene loaded by a test
    // must not take a scene-placed controller away.
    GetSceneObject()->KeepAcrossSceneLoads();
    if (String level = ExternalVars::Get("TAF_OSD"); !level.IsNull()) {
        // A level's name or its number; the parse takes any number, so one that names no level is refused here.
        const auto named = ParseEnum<DebugInfoLevel>(level.View());
        // Throwing here leaves `m_runner` empty, so no test runs.
        if (!named || !Contains(EnumValues<DebugInfoLevel>(), *named))
            throw FormatError("TAF_OSD is neither a level nor its number: " + level.Str());
        InfoLevel = *named;
    }
    std::vector<TestInfo> tests = TestRunner::CollectTests();
    FilterTests(tests, filter);
    if (!ExternalVars::Get("TAF_THE_FIRST_TEST_ONLY").IsNull()) SelectForTheFirstRun(tests);
    Log(Format("Start tests {0}", tests.size()));
    // The weak reference keeps the callback from prolonging the controller's life; a result that
    // arrives after it is gone is not logged here.
    m_runner = TestRunner::RunTests(std::move(tests), [self = WeakRef<TAFGameController>(this)](const auto& result) {
        if (auto controller = self.Lock()) {
            controller->Log(Format("Test finished {0}: {1}", result.Test.DisplayName(), EnumName(result.ResultState)));
        }
    });
}

void TAFGameController::OnFrame() {
    if (!m_runner) return;
    m_runner.Resume();
    if (m_runner.IsDone()) {
        // Emptying the runner makes `IsRunning` false and lets later frames return at once, so
        // completion is logged one time.
        m_runner = Routine();
        Log("All tests completed");
        TAFCore::LogInfo("All tests completed");
    }
}

void TAFGameController::OnDestroy() {
    // The member is emptied before the stop, so code that the stop reaches already sees
    // `IsRunning` as false.
    std::exchange(m_runner, Routine()).Stop();
}

namespace {

void StartOnFirstFrame() {
    // Detaches before the early returns, so this runs on one frame whichever way it leaves.
    Engine::FrameLoop::Detach(Engine::FramePhase::Update, Action(&StartOnFirstFrame));
    if (ExternalVars::Get("TAF_TEST_FILTER").IsNull()) return;
    // An object of this name already in the scene takes the controller's place, which avoids a
    // second run beside it.
    if (Engine::SceneObject::Find(TAFGameController::ObjectName)) return;
    auto object = Engine::SceneObject::Create(TAFGameController::ObjectName);
    object->KeepAcrossSceneLoads();
    object->AddComponent<TAFGameController>();
}

}  // namespace

void TAFGameController::StartFromLaunchParameters() {
    // The flag outlives the call, so calling again does not attach the handler twice.
    auto& attached = Global<bool, TAFGameController>::Get();
    if (attached) return;
    attached = true;
    Engine::FrameLoop::Attach(Engine::FramePhase::Update, Action(&StartOnFirstFrame));
}

}  // namespace Brask::Taf
