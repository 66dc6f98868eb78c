#pragma once

#include "core/files.h"
#include "engine/platform/input.h"
#include "engine/scene/component.h"

namespace Brask {

class AutomationChannel;

namespace PerfMetricsHUD {
class IMemMonitor;
class PerfMetricsComponent;
}  // namespace PerfMetricsHUD

/// Whether this is the development build (the `dev` preset), in which the developer's keys and the automation channel
/// work.
#ifdef NDEBUG
inline constexpr bool IsDevBuild = false;
#else
inline constexpr bool IsDevBuild = true;
#endif

/// Opens the developer's tools that ship with the program, as the launch parameters and keys ask:
///
/// - `PerfMetrics FLAGS`, or F3 in the dev build: the performance overlay. FLAGS is its bit set
///   (`PerfMetricsHUD::Flags`); "1" shows every line.
/// - F4 (dev build): a memory report, "memory_N.txt" in the data folder, of what came and went since the last one.
/// - F5 (dev build): unloads the assets that nothing uses and trims the heap; the log says what that freed.
///
/// In the dev build, `DevScreen NAME` opens one of the developer's screens once the player has the map: "Lists",
/// "3DMenu" and "Notifications" (the UI kit's demonstrations) or "CinematicsDebug". The parameter is read again
/// whenever it changes, so a screen of the program may set it as well. The dev build also opens the
/// automation channel (`AutomationChannel`) and answers it once a frame.
///
/// It lives on an object of its own that outlives the scenes. Main thread only.
class DevToolsController final : public Engine::Component {
public:
    static constexpr const char* PerfMetricsParameter = "PerfMetrics";
    static constexpr const char* DevScreenParameter = "DevScreen";
    /// The transition of the global menus that opens each screen; null for an unknown name.
    static const char* DevScreenTransition(std::string_view screen);
    static constexpr Engine::Key PerfMetricsKey = Engine::Key::F3;
    static constexpr Engine::Key MemoryReportKey = Engine::Key::F4;
    static constexpr Engine::Key UnloadUnusedAssetsKey = Engine::Key::F5;
    /// What the overlay is made from.
    static constexpr const char* PerfMetricsResource = "PerfMetricsHUD";

    /// The start-up hook that makes it.
    static void InitializeDevTools();

    /// Makes the overlay, or gives it the new lines.
    void ShowPerfMetrics(int flags);
    void HidePerfMetrics();
    /// Null while it is hidden.
    Ref<PerfMetricsHUD::PerfMetricsComponent> PerfMetrics() const { return m_perfMetrics.Lock(); }
    /// Opens that screen (see `DevScreenTransition`) once the player has the map; false for an unknown name.
    bool OpenDevScreen(std::string_view screen);
    /// Writes the objects and leaks that the monitors saw since the last report, and returns the file.
    Path WriteMemoryReport();
    /// Null outside the dev build.
    const Ref<AutomationChannel>& Channel() const { return m_channel; }

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    /// Requests the screen of the launch parameter once the map is up.
    void OpenDevScreenWhenReady();

    Ref<AutomationChannel> m_channel;
    std::vector<Ref<PerfMetricsHUD::IMemMonitor>> m_memoryMonitors;
    String m_pendingDevScreenTransition;
    /// The value of `DevScreen` that was last acted on.
    String m_takenDevScreen;
    WeakRef<PerfMetricsHUD::PerfMetricsComponent> m_perfMetrics;
};

}  // namespace Brask
