/*
 * Runs the developer's tools from one component that survives scene changes. At the start it reads
 * the overlay parameter and, in the dev build, makes the automation channel; after that each frame
 * of the dev build polls the channel, the screen parameter and the keys. A screen opens in two
 * steps: OpenDevScreen stores the name of a transition, and OpenDevScreenWhenReady retries it
 * frame by frame until the navigation can take it.
 */
#include "devtools/dev_tools_controller.h"

#include "contracts/navigation/i_navigation_service.h"
#include "core/engine_log.h"
#include "core/numbers.h"
#include "devtools/tools/automation_channel.h"
#include "devtools/tools/mem_utils.h"
#include "devtools/tools/perf_metrics.h"
#include "engine/assets/resources.h"
#include "engine/platform/device.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "states/stately/stately_state.h"

namespace Brask {

using PerfMetricsHUD::PerfMetricsComponent;

// Nothing here looks for an earlier controller, so a second call would make a second one.
void DevToolsController::InitializeDevTools() {
    const auto object = Engine::SceneObject::Create("Dev Tools");
    object->AddComponent<DevToolsController>();
    object->KeepAcrossSceneLoads();
}

// Names must match exactly, so "lists" gives null. A new screen needs a line here and a mention in
// the warning in OnFrame.
const char* DevToolsController::DevScreenTransition(std::string_view screen) {
    if (screen == "Lists") return "open_demo_lists";
    if (screen == "3DMenu") return "open_demo_3d_menu";
    if (screen == "Notifications") return "open_demo_notifications";
    if (screen == "CinematicsDebug") return "open_cinematics_debug";
    return nullptr;
}

void DevToolsController::OnStart() {
    if constexpr (IsDevBuild) {
        m_channel = Make<AutomationChannel>(this);
    }
    const String flags = Engine::Device::LaunchParameters().Get(PerfMetricsParameter);
    if (flags.IsNull()) return;
    // Text that is not a number counts as 1, and 1 stands for every line: "on" and "1" both give
    // AllLines, while "6" is passed on as the bits 6.
    const int parsed = TryParseInt(flags).value_or(1);
    ShowPerfMetrics(parsed == 1 ? PerfMetricsHUD::Flags::AllLines : parsed);
}

void DevToolsController::OnFrame() {
    // Outside the dev build the frame ends here, so the overlay can then come from the launch
    // parameter but not from its key.
    if constexpr (!IsDevBuild) return;
    if (m_channel) m_channel->Poll();
    // Read every frame, so that a screen of the program, such as the development boot screen, can set it too.
    if (String screen = Engine::Device::LaunchParameters().Get(DevScreenParameter); screen != m_takenDevScreen) {
        // The value is noted even when the name is unknown, so the warning comes once per change
        // and not every frame. To open the same screen again, the parameter must first take
        // another value.
        m_takenDevScreen = screen;
        if (!screen.IsNullOrEmpty() && !OpenDevScreen(screen)) {
            EngineLog::Warning(
                fmt::format("There is no dev screen \"{}\": Lists, 3DMenu, Notifications or CinematicsDebug", screen));
        }
    }
    // This follows the parameter check, so a screen named in this frame can open in this frame.
    if (!m_pendingDevScreenTransition.IsNullOrEmpty()) OpenDevScreenWhenReady();
    if (Engine::Input::WasPressed(PerfMetricsKey)) {
        PerfMetrics() ? HidePerfMetrics() : ShowPerfMetrics(PerfMetricsHUD::Flags::AllLines);
    }
    if (Engine::Input::WasPressed(MemoryReportKey)) WriteMemoryReport();
    if (Engine::Input::WasPressed(UnloadUnusedAssetsKey)) {
        // Unloading goes first, so that the trim after it finds what the unloading gave up.
        PerfMetricsHUD::MemUtils::UnloadUnusedAssets();
        PerfMetricsHUD::MemUtils::GcCollect();
    }
}

bool DevToolsController::OpenDevScreen(std::string_view screen) {
    const char* transition = DevScreenTransition(screen);
    // A newer request replaces one still waiting; an unknown name leaves the waiting one as it is.
    if (transition) m_pendingDevScreenTransition = transition;
    return transition != nullptr;
}

// The screens live in the global menus and need the definitions and the session: the player must have the map, with no
// menu open over it.
void DevToolsController::OpenDevScreenWhenReady() {
    const auto& services = IServiceContext::Instance();
    const auto navigation = services ? services->TryGetServiceProvider<INavigationService>() : nullptr;
    const auto base = navigation ? navigation->GetCurrentState("base") : nullptr;
    const auto global = navigation ? navigation->GetCurrentState("global") : nullptr;
    // Each early return keeps the pending name, so the next frame tries again.
    if (!base || !global || global->GetSceneObject()->Name() != "Closed") return;
    if (base->GetSceneObject()->Name().EndsWith("Loading")) return;
    // The map is looked for among all the parents, as the current state may lie several levels
    // below it.
    const auto parents = StatelyUtils::GetParents(base);
    const bool hasMap =
        std::ranges::any_of(parents, [](const auto& machine) { return machine->GetSceneObject()->Name() == "Map"; });
    if (!hasMap) return;
    // The name is emptied before the request is handled, so it is sent once, and a screen asked
    // for during the handling is not wiped afterwards.
    navigation->HandleNavigationRequest(std::exchange(m_pendingDevScreenTransition, String()));
}

Path DevToolsController::WriteMemoryReport() {
    using PerfMetricsHUD::MemUtils;
    // The monitors are made once and kept, because each report is measured against what they saw
    // at the last one.
    if (m_memoryMonitors.empty()) m_memoryMonitors = MemUtils::StandardMonitors();
    std::string report;
    MemUtils::PrintEngineObjDiffImpl(m_memoryMonitors, true, report);
    report += '\n';
    std::string leaks;
    MemUtils::PrintLeaksReportImpl(m_memoryMonitors, leaks);
    return MemUtils::SaveToTmpFile("memory", report + leaks);
}

void DevToolsController::OnDestroy() {
    // Disposed of explicitly, since someone who took the channel from Channel() may still hold a
    // reference.
    if (m_channel) m_channel->Dispose();
    m_channel = nullptr;
}

void DevToolsController::ShowPerfMetrics(int flags) {
    Ref<PerfMetricsComponent> overlay = PerfMetrics();
    if (!overlay) {
        const auto original = Engine::Resources::Load<Engine::SceneObject>(PerfMetricsResource);
        if (!original)
            return EngineLog::Warning(fmt::format("There is no {} among the resources", PerfMetricsResource));
        overlay = Engine::Instantiate(original)->GetComponent<PerfMetricsComponent>();
        // Only a weak reference is kept: the overlay belongs to its scene object, and once that is
        // gone PerfMetrics() gives null and the next call makes a new one.
        m_perfMetrics = overlay;
    }
    if (overlay) overlay->SettFlags(flags);
}

void DevToolsController::HidePerfMetrics() {
    // The whole scene object goes, not just the component, because ShowPerfMetrics instantiated
    // the whole object.
    if (const auto overlay = PerfMetrics()) Engine::Destroy(overlay->GetSceneObject());
    m_perfMetrics = nullptr;
}

}  // namespace Brask
