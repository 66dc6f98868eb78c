/*
 * Turns frame times, memory, temperature, network and bundle figures into coloured lines of markup
 * for one text label. `OnStart` builds the frame meter and the strategy table, and `OnFrame` does
 * nothing before that. On each frame the meter takes in the elapsed time; when an interval ends,
 * `OnFrame` fills a copy of `m_curStats`, stores it if it differs, and lets `UpdateText` rewrite
 * the label from the stored values. The low two flag bits pick the strategy, which sets the meter
 * method, the memory rule, the colour direction and the line names together. The debug labels
 * share only the placement arithmetic.
 */
#include "devtools/tools/perf_metrics.h"

#include <malloc.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
// Decides which heap counter `MeasureMemory` reads. The check for `__has_feature` stands in an
// outer condition because a preprocessor without it could not parse the call, even behind `&&`.
#define BRASK_HEAP_OF_SANITIZER 1
#endif
#endif

#include <cmath>

#include "boot/content/asset_bundle_manager.h"
#include "boot/content/dlc_utility.h"
#include "core/clock.h"
#include "core/fields.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/net/http.h"
#include "engine/platform/device.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "foundation/device/memory_utils.h"
#include "foundation/device/native_calls.h"
#include "foundation/service_context.h"
#include "network/connectivity/network_controller.h"
#include "network/stomp/i_websocket_service.h"
#include "taf/fps_meter.h"

namespace Brask::PerfMetricsHUD {
namespace {

/// 64-bit division that rounds by adding half the divisor first.
int64_t RoundedDivide(int64_t dividend, int64_t divisor) {
    // A zero divisor gives 0, which covers a threshold set to 0 and an interval without measurable
    // time. Rounding to nearest holds for non-negative input: 1000 / 28 becomes 1014 / 28 = 36.
    return divisor == 0 ? 0 : (dividend + divisor / 2) / divisor;
}

int ToMb(int64_t bytes) {
    // Rounds to the nearest MiB: 1,572,864 bytes (1.5 MiB) give 2, one byte less gives 1.
    return static_cast<int>((bytes + PerfMetricsComponent::MbRound) >> PerfMetricsComponent::MbShift);
}

/// The point of a text that an alignment names, as a fraction of its rectangle from the bottom left.
Vector2 PivotOf(Engine::Alignment alignment) {
    // Relies on the alignments being numbered in rows of three from the top left. Value 5 is
    // column 2 of row 1, so the pivot is (1, 0.5); a reordered enum would misplace the labels.
    const int index = static_cast<int>(alignment);
    return {static_cast<float>(index % 3) / 2, 1 - static_cast<float>(index / 3 % 3) / 2};
}

}  // namespace

bool Stats::operator==(const Stats& other) const {
    // The temperature is compared with the stored value, and `OnFrame` stores nothing while the
    // two count as equal. A slow drift therefore adds up until it passes 0.01 and is shown,
    // instead of being lost step by step.
    return Fps == other.Fps && Memory == other.Memory && Latency == other.Latency &&
           ActiveConnections == other.ActiveConnections && CrcCheckStatus == other.CrcCheckStatus &&
           AssetBundleManager == other.AssetBundleManager && LowMemoryWarnings == other.LowMemoryWarnings &&
           std::abs(static_cast<double>(Temperature) - other.Temperature) <= 0.01;
}

// ---- FPSMeter

int64_t FPSMeter::Now() {
    return static_cast<int64_t>(Clock::Monotonic() * Frequency);
}

// The first frame is timed from construction, so it includes the time between `OnStart` and the
// first `OnFrame`. An interval of 1 second is 10,000,000 ticks.
FPSMeter::FPSMeter(float intervalSeconds)
    : m_prevTimestamp(Now()),
      m_updateInterval(static_cast<int64_t>(Frequency * static_cast<double>(intervalSeconds))) {}

// Must run exactly once a frame: it moves the previous timestamp to now, so a second call would
// count a frame of almost no length. The durations join without gaps, so their sum is the real
// time elapsed.
int64_t FPSMeter::TakeFrame() {
    const int64_t now = Now();
    const int64_t frame = now - std::exchange(m_prevTimestamp, now);
    m_totalTimestamp += frame;
    return frame;
}

bool FPSMeter::UpdateFps() {
    TakeFrame();
    ++m_numFrames;
    // The interval ends with the first frame that reaches its length, and the time it really took
    // is the divisor. Three frames of 400 ms end it at 1.2 s and give 2.5, rounded to 3. The
    // excess is not carried into the next interval.
    if (m_totalTimestamp < m_updateInterval) return false;
    m_value = static_cast<int>(RoundedDivide(m_numFrames * Frequency, m_totalTimestamp));
    m_totalTimestamp = 0;
    m_numFrames = 0;
    return true;
}

bool FPSMeter::UpdateMs() {
    TakeFrame();
    ++m_numFrames;
    if (m_totalTimestamp < m_updateInterval) return false;
    // The inverse of the frame rate over the same sums: three frames in 12,000,000 ticks give 400
    // ms.
    m_value = static_cast<int>(RoundedDivide(m_totalTimestamp * 1000, m_numFrames * Frequency));
    m_totalTimestamp = 0;
    m_numFrames = 0;
    return true;
}

bool FPSMeter::UpdateMinFPS() {
    // `TakeFrame` also advances the interval, so it has to run before the check of
    // `m_totalTimestamp`.
    m_maxFrameTimestamp = std::max(m_maxFrameTimestamp, TakeFrame());
    if (m_totalTimestamp < m_updateInterval) return false;
    // The longest frame gives the lowest rate: 500,000 ticks, or 50 ms, give 20. The maximum is
    // reset below, so a peak lasts for one interval only, unlike the memory peaks of
    // `UpdateMemMax`.
    m_value = static_cast<int>(RoundedDivide(Frequency, m_maxFrameTimestamp));
    m_totalTimestamp = 0;
    m_maxFrameTimestamp = 0;
    return true;
}

bool FPSMeter::UpdateMaxMs() {
    m_maxFrameTimestamp = std::max(m_maxFrameTimestamp, TakeFrame());
    if (m_totalTimestamp < m_updateInterval) return false;
    // Ticks to milliseconds: a longest frame of 500,000 ticks gives 50.
    m_value = static_cast<int>(RoundedDivide(m_maxFrameTimestamp * 1000, Frequency));
    m_totalTimestamp = 0;
    m_maxFrameTimestamp = 0;
    return true;
}

// ---- DebugTextComponent

void DebugTextComponent::Describe(Fields<DebugTextComponent>& fields) {
    fields.Base<Engine::Component>().Add("DisplayComponent", &DebugTextComponent::m_displayComponent);
}

void DebugTextComponent::OnWake() {
    // A label set in content takes precedence; the search on the same object is only the fallback.
    if (!m_displayComponent) m_displayComponent = GetComponent<Engine::CanvasText>();
    if (!GetSceneObject()->Parent()) GetSceneObject()->KeepAcrossSceneLoads();
}

GarbageFreeString& DebugTextComponent::StartTextChange() {
    m_dataString.StartChange();
    return m_dataString;
}

void DebugTextComponent::EndTextChange() {
    // The change is closed even without a label, so the string is never left half written. When no
    // text is reported, the label is switched off and keeps its former text, which stays hidden.
    const bool hasText = m_dataString.EndChange();
    if (!m_displayComponent) return;
    if (hasText) m_displayComponent->SetText(String(m_dataString.View()));
    m_displayComponent->SetEnabled(hasText);
}

void DebugTextComponent::UpdatePosition(const Vector2& position, Engine::Alignment anchor,
                                        Engine::Alignment alignment) {
    if (!m_displayComponent) return;
    const auto rect = m_displayComponent->GetComponent<Engine::RectTransform>();
    if (rect) {
        // Both anchors on one point and a zero offset put the pivot exactly at `position`,
        // whatever the size of the label.
        rect->SetAnchorMin(position);
        rect->SetAnchorMax(position);
        rect->SetPivot(PivotOf(anchor));
        rect->SetAnchoredPosition(Vector2(0));
    }
    m_displayComponent->SetAlignment(alignment);
}

// ---- PerfMetricsComponent

void PerfMetricsComponent::Describe(Fields<PerfMetricsComponent>& fields) {
    fields.Base<Engine::Component>()
        .Add("DisplayComponent", &PerfMetricsComponent::DisplayComponent)
        .Add("Camera", &PerfMetricsComponent::Camera)
        .Add("FpsYellow", &PerfMetricsComponent::FpsYellow)
        .Add("FpsRed", &PerfMetricsComponent::FpsRed)
        .Add("LatencyYellow", &PerfMetricsComponent::LatencyYellow)
        .Add("LatencyRed", &PerfMetricsComponent::LatencyRed)
        .Add("TotalMemoryYellow", &PerfMetricsComponent::TotalMemoryYellow)
        .Add("TotalMemoryRed", &PerfMetricsComponent::TotalMemoryRed)
        .Add("ManagedMemoryYellow", &PerfMetricsComponent::ManagedMemoryYellow)
        .Add("ManagedMemoryRed", &PerfMetricsComponent::ManagedMemoryRed)
        .Add("TemperatureYellow", &PerfMetricsComponent::TemperatureYellow)
        .Add("TemperatureRed", &PerfMetricsComponent::TemperatureRed)
        .Add("ViewportPosition", &PerfMetricsComponent::ViewportPosition)
        .Add("DebugTextTemplate", &PerfMetricsComponent::DebugTextTemplate)
        .Add("Flags", &PerfMetricsComponent::m_flags);
}

// Defined here and not in the header, where `Taf::MemoryInfo` is only declared: destroying the
// `unique_ptr` to it needs the complete type.
PerfMetricsComponent::PerfMetricsComponent() = default;
PerfMetricsComponent::~PerfMetricsComponent() = default;

void PerfMetricsComponent::OnStart() {
    m_fps = std::make_unique<FPSMeter>(MeasurementIntervalSec);
    m_memoryInfo = Taf::MemoryInfo::Create();
    if (DisplayComponent) {
        UpdatePosition(ViewportPosition.x, ViewportPosition.y, DisplayComponent->GetAlignment(),
                       DisplayComponent->GetAlignment());
    }
    // The millisecond limits are derived once, here. The defaults 28 and 20 frames per second
    // become 36 and 50 ms; a later change of `FpsYellow` or `FpsRed` does not reach them.
    m_msYellow = static_cast<int>(RoundedDivide(1000, FpsYellow));
    m_msRed = static_cast<int>(RoundedDivide(1000, FpsRed));
    const auto cur = &PerfMetricsComponent::UpdateMemCur;
    const auto max = &PerfMetricsComponent::UpdateMemMax;
    // The index is `m_flags & 3`, so the order of the rows is fixed: bit 0 selects peak values and
    // bit 1 milliseconds. Row 3 is thus the slowest frame in milliseconds with peak memory.
    m_rgStrategies = {{
        {&FPSMeter::UpdateFps, cur, false, "FPS", "MM", "TM"},
        {&FPSMeter::UpdateMinFPS, max, false, "PFPS", "PMM", "PTM"},
        {&FPSMeter::UpdateMs, cur, true, "MS", "MM", "TM"},
        {&FPSMeter::UpdateMaxMs, max, true, "PMS", "PMM", "PTM"},
    }};
    GetSceneObject()->KeepAcrossSceneLoads();
}

void PerfMetricsComponent::OnDisable() {
    // Resetting the flag together with the subscriptions lets `MeasureLatency` subscribe again
    // when it next finds no service held.
    if (!std::exchange(m_listeningForWebsocketService, false)) return;
    m_subscriptions.Clear();
}

void PerfMetricsComponent::OnWebsocketServiceAdded(const Ref<IWebsocketService>& service) {
    m_websocketService = service;
}

void PerfMetricsComponent::OnWebsocketServiceRemoved(const Ref<IWebsocketService>& service) {
    // Only the service in use is dropped, so a removal reported after its successor was added
    // leaves the successor in place.
    if (m_websocketService == service) m_websocketService = nullptr;
}

void PerfMetricsComponent::UpdateMemCur(StatsMemory& value, const StatsMemory& measured) {
    value = measured;
}

void PerfMetricsComponent::UpdateMemMax(StatsMemory& value, const StatsMemory& measured) {
    // Keeps the larger of the stored and the new value, and nothing here lowers it again: with 310
    // stored and 290 measured, 310 stays.
    value.TotalMb = std::max(m_curStats.Memory.TotalMb, measured.TotalMb);
    value.ManagedMb = std::max(m_curStats.Memory.ManagedMb, measured.ManagedMb);
}

const char* PerfMetricsComponent::PickFpsColor(const Strategy& strategy, int value) const {
    // Frame rates are better when high, frame times when low. With the default limits 28 frames
    // per second is already yellow and 20 red; likewise 36 ms is yellow and 50 ms red.
    return strategy.Reversed ? PickColorRev(value, m_msYellow, m_msRed) : PickColor(value, FpsYellow, FpsRed);
}

// The heap's bytes in use stand for the managed heap: what the game's objects and texts take. Under the address
// sanitizer the heap is the sanitizer's, which counts them itself.
StatsMemory PerfMetricsComponent::MeasureMemory() const {
#ifdef BRASK_HEAP_OF_SANITIZER
    const auto heap = static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const auto heap = static_cast<int64_t>(mallinfo2().uordblks);
#endif
    // The total comes from the test framework's memory source, as the frame-rate meter of the test runs reads it.
    return {.TotalMb = ToMb(m_memoryInfo ? m_memoryInfo->GetTotalUsedMemory() : 0), .ManagedMb = ToMb(heap)};
}

// Subscribes on first need, not at the start, since the controller may not exist yet; without one
// the flag stays false and the next costly pass tries again. The result is -1 while there is no
// service, which makes `UpdateText` leave the line out.
int PerfMetricsComponent::MeasureLatency() {
    if (m_websocketService) return m_websocketService->Latency();
    if (!m_listeningForWebsocketService) {
        if (const auto& controller = NetworkController::Instance()) {
            m_subscriptions.Add(controller->OnWebsocketServiceAdded,
                                Bind(this, &PerfMetricsComponent::OnWebsocketServiceAdded));
            m_subscriptions.Add(controller->OnWebsocketServiceRemoved,
                                Bind(this, &PerfMetricsComponent::OnWebsocketServiceRemoved));
            m_listeningForWebsocketService = true;
            // A session that started before the overlay is followed too, or its latency would never show.
            if (const auto& services = IServiceContext::Instance()) {
                m_websocketService = services->TryGetServiceProvider<IWebsocketService>();
            }
        }
    }
    return m_websocketService ? m_websocketService->Latency() : -1;
}

void PerfMetricsComponent::MeasureAssetBundleManager(Stats& stats) {
    // The weak reference keeps the overlay from prolonging the manager's life. The service lookup
    // is repeated only when the reference no longer yields an object.
    Ref<AssetBundleManager> manager = m_assetBundleManager.Lock();
    if (!manager) {
        const auto& services = IServiceContext::Instance();
        manager = services ? services->TryGetServiceProvider<IAssetBundleManager>().As<AssetBundleManager>() : nullptr;
        m_assetBundleManager = manager;
    }
    if (!manager) return;
    // The colour is judged by the exact bytes, the number shown is rounded: 157,286,399 bytes show
    // as 150 in green, one byte more as 150 in yellow. Allocated temporary resources make it red
    // whatever the amount.
    const int64_t garbage = manager->AssetMemoryGarbageHeuristic();
    stats.AssetBundleManager.GarbageHeuristic = ToMb(garbage);
    stats.AssetBundleManager.Color = manager->AreTemporaryResourcesAllocatedQuick() ? Color::Red
                                     : garbage >= AssetBundleGarbageYellow          ? Color::Yellow
                                                                                    : Color::Green;
}

void PerfMetricsComponent::OnFrame() {
    if (!m_fps) return;
    const Strategy& strategy = m_rgStrategies[m_flags & 3];
    if (!((*m_fps).*strategy.UpdateFps)()) return;

    // Starting from the stored values carries over whatever is not measured this time, so that the
    // comparison below sees only real changes.
    Stats stats = m_curStats;
    stats.Fps = m_fps->Value();
    // The counter starts at 0, so the first interval takes it to -1 and the reset below sets it to
    // 5. The first costly pass therefore falls on the sixth interval, and then on every fifth.
    const bool heavy = --m_heavyCalcDelay == 0;
    if (heavy && (m_flags & (Flags::DisplayTotalMemory | Flags::DisplayManagedMemory))) {
        (this->*strategy.UpdateMem)(stats.Memory, MeasureMemory());
    }
    if (heavy && (m_flags & Flags::DisplayTemperature)) {
        TemperatureInfo info;
        const bool known = NativeCalls::Instance().Utils->GetTemperature(TemperatureZones::TEMPERATURE_BATTERY, info);
        stats.Temperature = known ? info.Temperature : Stats::NoTemperature;
    }
    if (heavy && (m_flags & Flags::DisplayNetworkLatency)) stats.Latency = MeasureLatency();
    if (m_flags & Flags::DisplayActiveConnections)
        stats.ActiveConnections = Engine::HttpClient::Instance().PendingCount();
    if (m_flags & Flags::DisplayCrcCheckStatus) stats.CrcCheckStatus = BundleUtility::ShouldPerformCrcCheck();
    if (heavy && (m_flags & Flags::DisplayAssetBundleManagerStats)) MeasureAssetBundleManager(stats);
    if (m_flags & Flags::DisplayLowMemoryWarning) stats.LowMemoryWarnings = MemoryUtils::NumberOfLowMemoryWarnings();
    if (m_heavyCalcDelay < 1) m_heavyCalcDelay = HeavyCalcCycle;

    // The check for an empty text forces the first write, even if the first measurements happen to
    // equal the defaults.
    if (stats == m_curStats && !m_dataString.View().empty()) return;
    m_curStats = stats;
    UpdateText(strategy);
}

// Reads `m_curStats`, so the caller has to store the new values first. The frame line is written
// unconditionally; the others need their flag, and some also a value worth showing.
void PerfMetricsComponent::UpdateText(const Strategy& strategy) {
    const Stats& stats = m_curStats;
    GarbageFreeString& text = m_dataString;
    text.StartChange();
    FormatLine(text, PickFpsColor(strategy, stats.Fps), strategy.FpsName, stats.Fps);
    // A total of 0 is left out: it stands before the first costly pass, and also when there is no
    // memory source.
    if ((m_flags & Flags::DisplayTotalMemory) && stats.Memory.TotalMb > 0) {
        FormatLine(text, PickColorRev(stats.Memory.TotalMb, TotalMemoryYellow, TotalMemoryRed), strategy.TmName,
                   stats.Memory.TotalMb);
    }
    if (m_flags & Flags::DisplayManagedMemory) {
        FormatLine(text, PickColorRev(stats.Memory.ManagedMb, ManagedMemoryYellow, ManagedMemoryRed), strategy.MmName,
                   stats.Memory.ManagedMb);
    }
    // `NoTemperature` is the lowest finite float, so this comparison excludes just that marker and
    // lets real readings below zero through.
    if ((m_flags & Flags::DisplayTemperature) && stats.Temperature > Stats::NoTemperature) {
        FormatLine(text, PickColorRev(stats.Temperature, TemperatureYellow, TemperatureRed), "T", stats.Temperature);
    }
    if ((m_flags & Flags::DisplayNetworkLatency) && stats.Latency >= 0) {
        FormatLine(text, PickColorRev(stats.Latency, LatencyYellow, LatencyRed), "LAT", stats.Latency);
    }
    if (m_flags & Flags::DisplayActiveConnections) FormatLine(text, ColorGreen, "CON", stats.ActiveConnections);
    if ((m_flags & Flags::DisplayCrcCheckStatus) && stats.CrcCheckStatus) FormatLine(text, ColorRed, "CRC", "ON");
    if (m_flags & Flags::DisplayAssetBundleManagerStats) {
        // Indexes by the value of the enum, so `s_colors` has to keep the order of `Color`.
        FormatLine(text, s_colors[static_cast<int>(stats.AssetBundleManager.Color)], "ABM",
                   stats.AssetBundleManager.GarbageHeuristic);
    }
    if ((m_flags & Flags::DisplayLowMemoryWarning) && stats.LowMemoryWarnings > 0) {
        FormatLine(text, ColorRed, "LOW MEM WARN", stats.LowMemoryWarnings);
    }
    // Without its last line feed.
    const std::string_view written = text.View();
    // A copy is needed because `written` points into the string that `StartChange` empties. The
    // check for empty keeps `size() - 1` from wrapping around.
    const std::string kept(written.substr(0, written.empty() ? 0 : written.size() - 1));
    text.StartChange();
    text.Append(kept);
    text.EndChange();
    if (DisplayComponent) DisplayComponent->SetText(String(text.View()));
}

void PerfMetricsComponent::FormatLine(GarbageFreeString& text, std::string_view color, std::string_view label,
                                      double value) {
    // One decimal, halves away from zero, and no integer digit when the integer part is 0.
    const double tenths = std::round(std::abs(value) * 10);
    const auto whole = static_cast<int64_t>(tenths / 10);
    const auto decimal = static_cast<int>(tenths - static_cast<double>(whole) * 10);
    std::string number = value < 0 && tenths > 0 ? "-" : "";
    if (whole != 0) number += std::to_string(whole);
    number += '.';
    number += static_cast<char>('0' + decimal);
    FormatLine(text, color, label, std::string_view(number));
}

void PerfMetricsComponent::FormatLine(GarbageFreeString& text, std::string_view color, std::string_view label,
                                      std::string_view value) {
    text.Append("<color=\"");
    text.Append(color);
    text.Append("\">");
    text.Append(label);
    text.Append(": ");
    text.Append(value);
    text.Append("</color>\n");
}

Vector3 PerfMetricsComponent::CalcWorldPosition(float x, float y) const {
    if (Camera) return Camera->ViewportToWorldPoint(Vector3(x, y, 50));
    // Without a camera the result is in pixels: (0.5, 1) on a screen of 1920 by 1080 gives (960,
    // 1080, 0).
    return Vector3(x * static_cast<float>(Engine::Screen::Width()), y * static_cast<float>(Engine::Screen::Height()),
                   0);
}

void PerfMetricsComponent::UpdatePosition(float x, float y, Engine::Alignment anchor, Engine::Alignment alignment) {
    if (!DisplayComponent) return;
    if (const auto rect = DisplayComponent->GetComponent<Engine::RectTransform>()) {
        rect->SetAnchorMin(Vector2(x, y));
        rect->SetAnchorMax(Vector2(x, y));
        // With an `anchor` of value 2 the pivot is (1, 1), so at viewport (1, 1) the label's top
        // right corner meets that of the screen and the label extends inwards.
        rect->SetPivot(PivotOf(anchor));
        rect->SetAnchoredPosition(Vector2(0));
    }
    DisplayComponent->SetAlignment(alignment);
}

// Returns null without a template, and also when the copy carries no `DebugTextComponent`, so
// callers have to check.
Ref<DebugTextComponent> PerfMetricsComponent::CreateDebugText(float x, float y, Engine::Alignment anchor,
                                                              Engine::Alignment alignment) {
    if (!DebugTextTemplate) return nullptr;
    const auto copy = Engine::Instantiate(DebugTextTemplate, GetSceneObject());
    // Activation precedes the placing, because `UpdatePosition` does nothing while the label's
    // `m_displayComponent` is unset, and `OnWake` fills that in where content did not.
    copy->SetActive(true);
    const auto label = copy->GetComponent<DebugTextComponent>();
    if (label) label->UpdatePosition(Vector2(x, y), anchor, alignment);
    return label;
}

// ---- PerfMetricsInstantiator

void PerfMetricsInstantiator::Describe(Fields<PerfMetricsInstantiator>& fields) {
    fields.Base<Engine::Component>().Add("Template", &PerfMetricsInstantiator::Template);
}

void PerfMetricsInstantiator::OnWake() {
    // Hands over the component itself, not its scene object; `Template` is not read.
    Engine::Destroy(Ref<Engine::EngineObject>(this));
}

}  // namespace Brask::PerfMetricsHUD
