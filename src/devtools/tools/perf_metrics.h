#pragma once

#include <array>
#include <memory>

#include "engine/scene/component.h"
#include "engine/text/text_format.h"
#include "foundation/util/garbage_free_string.h"

namespace Brask {
class IWebsocketService;
class AssetBundleManager;
}  // namespace Brask

namespace Brask::Engine {
class Camera;
class CanvasText;
}  // namespace Brask::Engine

namespace Brask::Taf {
class MemoryInfo;
}  // namespace Brask::Taf

// The performance overlay: a few coloured lines in a corner of the screen that say how the game runs. It measures once
// a second, the costly values every fifth time, and rewrites its label only when a value changed.
namespace Brask::PerfMetricsHUD {

/// Which lines the overlay shows; the two low bits choose how it measures the frames.
struct Flags {
    static constexpr int None = 0;
    static constexpr int DisplayPeakValues = 1;
    static constexpr int DisplayMilliseconds = 2;
    static constexpr int DisplayTotalMemory = 4;
    static constexpr int DisplayTemperature = 8;
    static constexpr int DisplayNetworkLatency = 16;
    static constexpr int DisplayManagedMemory = 32;
    static constexpr int DisplayActiveConnections = 64;
    static constexpr int DisplayCrcCheckStatus = 128;
    static constexpr int DisplayAssetBundleManagerStats = 256;
    static constexpr int DisplayLowMemoryWarning = 512;
    static constexpr int MaxUsedBit = 512;
    /// Every line, frames per second.
    static constexpr int AllLines = 1020;
};

enum class Color { Green, Yellow, Red };

struct StatsMemory {
    int TotalMb = 0;
    int ManagedMb = 0;
    bool operator==(const StatsMemory&) const = default;
};

struct StatsAssetBundleManager {
    int GarbageHeuristic = 0;
    PerfMetricsHUD::Color Color = Color::Green;
    bool operator==(const StatsAssetBundleManager&) const = default;
};

/// What the overlay shows.
struct Stats {
    static constexpr float NoTemperature = -3.4028235e38f;

    /// Frames per second, or milliseconds, by the strategy.
    int Fps = 0;
    StatsMemory Memory;
    /// Negative when not measured.
    int Latency = 0;
    int ActiveConnections = 0;
    /// Degrees Celsius; `NoTemperature` when the device does not tell.
    float Temperature = 0;
    bool CrcCheckStatus = false;
    StatsAssetBundleManager AssetBundleManager;
    int LowMemoryWarnings = 0;

    /// Temperatures within 0.01 degrees count as the same.
    bool operator==(const Stats& other) const;
};

/// Frame times over intervals of the monotonic clock, in ticks of `Frequency` a second.
class FPSMeter {
public:
    static constexpr int64_t Frequency = 10'000'000;
    static int64_t Now();

    explicit FPSMeter(float intervalSeconds);

    /// -1 before the first interval has ended.
    int Value() const { return m_value; }

    // Each takes this frame into the interval, and tells whether the interval ended and `Value` is new.
    /// Frames per second.
    bool UpdateFps();
    /// The mean frame time in milliseconds.
    bool UpdateMs();
    /// The slowest frame of the interval, as frames per second.
    bool UpdateMinFPS();
    /// The slowest frame of the interval, in milliseconds.
    bool UpdateMaxMs();

private:
    /// The frame's duration, which it adds to the interval.
    int64_t TakeFrame();

    int64_t m_prevTimestamp;
    int64_t m_totalTimestamp = 0;
    int64_t m_maxFrameTimestamp = 0;
    int64_t m_updateInterval;
    int m_value = -1;
    int m_numFrames = 0;
};

/// A free-text label for tools, made by `PerfMetricsComponent::CreateDebugText`.
class DebugTextComponent final : public Engine::Component {
public:
    static void Describe(Fields<DebugTextComponent>& fields);

    /// Empties the text, to be written with `Append`.
    GarbageFreeString& StartTextChange();
    /// Shows the text, and hides the label while it is empty.
    void EndTextChange();
    /// In viewport coordinates of the screen.
    void UpdatePosition(const Vector2& position, Engine::Alignment anchor, Engine::Alignment alignment);

private:
    void OnWake() override;

    Ref<Engine::CanvasText> m_displayComponent;
    GarbageFreeString m_dataString{1024};
};

/// The overlay. It outlives the scenes from its start on.
class PerfMetricsComponent final : public Engine::Component {
public:
    static constexpr float MeasurementIntervalSec = 1.0f;
    static constexpr int HeavyCalcCycle = 5;
    static constexpr const char* ColorGreen = "#00ff00";
    static constexpr const char* ColorRed = "#ff0000";
    static constexpr const char* ColorYellow = "#ffff00";
    static constexpr std::array<const char*, 3> s_colors{ColorGreen, ColorYellow, ColorRed};
    static constexpr int MbShift = 20;
    static constexpr int64_t MbRound = 524288;
    /// The content-bundle manager unloads what it holds past this.
    static constexpr int64_t AssetBundleGarbageYellow = 157'286'400;

    static void Describe(Fields<PerfMetricsComponent>& fields);

    PerfMetricsComponent();
    ~PerfMetricsComponent() override;

    /// From the next measurement on.
    void SettFlags(int flags) { m_flags = flags; }
    const Stats& CurrentStats() const { return m_curStats; }
    /// What the label shows.
    std::string_view Text() const { return m_dataString.View(); }

    /// The point of the world at viewport coordinates (x, y), 50 units in front of `Camera`; without a camera, the
    /// point of the screen.
    Vector3 CalcWorldPosition(float x, float y) const;
    /// Places the label at viewport coordinates (x, y) of the screen; `anchor` names the label's point that lies there.
    void UpdatePosition(float x, float y, Engine::Alignment anchor, Engine::Alignment alignment);
    /// A label from the debug-label template, placed like the overlay's own.
    Ref<DebugTextComponent> CreateDebugText(float x, float y, Engine::Alignment anchor, Engine::Alignment alignment);

    void OnWebsocketServiceAdded(const Ref<IWebsocketService>& service);
    void OnWebsocketServiceRemoved(const Ref<IWebsocketService>& service);

    /// Higher is better.
    template <class T>
    static const char* PickColor(T cur, T yellow, T red) {
        if (cur > yellow) return ColorGreen;
        return cur <= red ? ColorRed : ColorYellow;
    }
    /// Lower is better.
    template <class T>
    static const char* PickColorRev(T cur, T yellow, T red) {
        if (cur < yellow) return ColorGreen;
        return cur < red ? ColorYellow : ColorRed;
    }
    /// `<color="#00ff00">FPS: 57.0</color>` and a line feed. Numbers get one decimal and no integer digit for 0 (.0).
    static void FormatLine(GarbageFreeString& text, std::string_view color, std::string_view label, double value);
    static void FormatLine(GarbageFreeString& text, std::string_view color, std::string_view label,
                           std::string_view value);

    // The thresholds, settable in content.
    int FpsYellow = 28;
    int FpsRed = 20;
    int LatencyYellow = 600;
    int LatencyRed = 1000;
    int TotalMemoryYellow = 300;
    int TotalMemoryRed = 600;
    int ManagedMemoryYellow = 70;
    int ManagedMemoryRed = 100;
    float TemperatureYellow = 36.0f;
    float TemperatureRed = 39.0f;
    /// Where the label sits: (1, 1) is the top right corner.
    Vector2 ViewportPosition{1, 1};
    Ref<Engine::CanvasText> DisplayComponent;
    Ref<Engine::Camera> Camera;
    /// What `CreateDebugText` copies: an object with a `DebugTextComponent`.
    Ref<Engine::SceneObject> DebugTextTemplate;

private:
    using UpdateMemDlg = void (PerfMetricsComponent::*)(StatsMemory& value, const StatsMemory& measured);
    struct Strategy {
        bool (FPSMeter::*UpdateFps)();
        UpdateMemDlg UpdateMem;
        bool Reversed;
        const char* FpsName;
        const char* MmName;
        const char* TmName;
    };

    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

    void UpdateMemCur(StatsMemory& value, const StatsMemory& measured);
    void UpdateMemMax(StatsMemory& value, const StatsMemory& measured);
    const char* PickFpsColor(const Strategy& strategy, int value) const;
    StatsMemory MeasureMemory() const;
    int MeasureLatency();
    void MeasureAssetBundleManager(Stats& stats);
    void UpdateText(const Strategy& strategy);

    std::unique_ptr<FPSMeter> m_fps;
    /// The process's total used memory.
    std::unique_ptr<Taf::MemoryInfo> m_memoryInfo;
    GarbageFreeString m_dataString{512};
    int m_heavyCalcDelay = 0;
    Stats m_curStats;
    int m_msYellow = 0;
    int m_msRed = 0;
    int m_flags = Flags::None;
    std::array<Strategy, 4> m_rgStrategies{};
    bool m_listeningForWebsocketService = false;
    Ref<IWebsocketService> m_websocketService;
    WeakRef<AssetBundleManager> m_assetBundleManager;
    Subscriptions m_subscriptions;
};

/// Meant to put the overlay in a scene; it takes itself out and makes nothing. The overlay is made by
/// `DevToolsController` from the resource "PerfMetricsHUD".
class PerfMetricsInstantiator final : public Engine::Component {
public:
    static void Describe(Fields<PerfMetricsInstantiator>& fields);

    Ref<Engine::SceneObject> Template;

private:
    void OnWake() override;
};

/// Debug counters that the UI framework may hold. Counting is switched off in every build: they count nothing.
class SimpleCounter {
public:
    static constexpr int NotCounted = std::numeric_limits<int32_t>::min();

    explicit SimpleCounter(std::string_view /*name*/) {}
    int Value() const { return NotCounted; }
    void Inc(int /*value*/) {}
    void Dec(int /*value*/) {}

    static void IncNamed(SimpleCounter& /*counter*/, std::string_view /*name*/, int /*value*/) {}
    static void IncNamed(std::string_view /*name*/, int /*value*/) {}
    static void DecNamed(SimpleCounter& /*counter*/, int /*value*/) {}
    static void DecNamed(std::string_view /*name*/, int /*value*/) {}
    static void UpdateNamed(SimpleCounter& /*counter*/, std::string_view /*name*/) {}
    static String Print() { return "Define SIMPLE_COUNTERS_ENABLED to use SimpleCounter"; }
};

struct FakeCounter {
    explicit FakeCounter(std::string_view /*name*/) {}
    int Value() const { return SimpleCounter::NotCounted; }
    void Inc(int /*value*/) {}
    void Dec(int /*value*/) {}
};

struct FakeCounterStatic {
    static void Inc(int /*value*/) {}
    static void Dec(int /*value*/) {}
};

}  // namespace Brask::PerfMetricsHUD
