#include "devtools/dev_tools_controller.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "core/numbers.h"
#include "devtools/tools/automation_channel.h"
#include "devtools/tools/mem_utils.h"
#include "devtools/tools/perf_metrics.h"
#include "engine/assets/resources.h"
#include "engine/platform/device.h"
#include "engine/scene/scene_object.h"

namespace Brask {

using PerfMetricsHUD::PerfMetricsComponent;

void DevToolsController::InitializeDevTools() {
    const auto object = Engine::SceneObject::Create("Dev Tools");
    object->AddComponent<DevToolsController>();
    object->KeepAcrossSceneLoads();
}

Ref<DevToolsController> DevToolsController::Instance() {
    return Global<WeakRef<DevToolsController>>::Get().Lock();
}

void DevToolsController::OnWake() {
    Global<WeakRef<DevToolsController>>::Get() = this;
}

void DevToolsController::OnStart() {
    if constexpr (IsDevBuild) m_channel = Make<AutomationChannel>();
    const String flags = Engine::Device::LaunchParameters().Get(PerfMetricsParameter);
    if (flags.IsNull()) return;
    const int parsed = TryParseInt(flags).value_or(1);
    ShowPerfMetrics(parsed == 1 ? PerfMetricsHUD::Flags::AllLines : parsed);
}

void DevToolsController::OnFrame() {
    if constexpr (!IsDevBuild) return;
    if (m_channel) m_channel->Poll();
    if (Engine::Input::WasPressed(PerfMetricsKey)) {
        PerfMetrics() ? HidePerfMetrics() : ShowPerfMetrics(PerfMetricsHUD::Flags::AllLines);
    }
    if (Engine::Input::WasPressed(MemoryReportKey)) WriteMemoryReport();
    if (Engine::Input::WasPressed(UnloadUnusedAssetsKey)) {
        PerfMetricsHUD::MemUtils::UnloadUnusedAssets();
        PerfMetricsHUD::MemUtils::GcCollect();
    }
}

Path DevToolsController::WriteMemoryReport() {
    using PerfMetricsHUD::MemUtils;
    if (m_memoryMonitors.empty()) m_memoryMonitors = MemUtils::StandardMonitors();
    std::string report;
    MemUtils::PrintEngineObjDiffImpl(m_memoryMonitors, true, report);
    report += '\n';
    std::string leaks;
    MemUtils::PrintLeaksReportImpl(m_memoryMonitors, leaks);
    return MemUtils::SaveToTmpFile("memory", report + leaks);
}

void DevToolsController::OnDestroy() {
    if (m_channel) m_channel->Dispose();
    m_channel = nullptr;
}

void DevToolsController::ShowPerfMetrics(int flags) {
    Ref<PerfMetricsComponent> overlay = PerfMetrics();
    if (!overlay) {
        const auto original = Engine::Resources::Load<Engine::SceneObject>(PerfMetricsResource);
        if (!original) return EngineLog::Warning(fmt::format("There is no {} among the resources", PerfMetricsResource));
        overlay = Engine::Instantiate(original)->GetComponent<PerfMetricsComponent>();
        m_perfMetrics = overlay;
    }
    if (overlay) overlay->SettFlags(flags);
}

void DevToolsController::HidePerfMetrics() {
    if (const auto overlay = PerfMetrics()) Engine::Destroy(overlay->GetSceneObject());
    m_perfMetrics = nullptr;
}

}  // namespace Brask
