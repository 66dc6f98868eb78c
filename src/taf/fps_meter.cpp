/*
 * Measures frame rate and memory for named blocks while a test runs and logs the results. Starting
 * a block puts its item on the active list, where the per-frame update adds to it; stopping moves
 * it to the inactive list with its totals kept. When the test finishes, items still active join
 * the inactive ones and those with data are reported. The lists own nothing, so the meter deletes
 * the items itself, before the next test or on destruction. The latest memory samples sit apart
 * from the items, in shared storage behind the static getters.
 */
#include "taf/fps_meter.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <charconv>

#include "core/files.h"
#include "core/format.h"
#include "core/global.h"
#include "engine/platform/device.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Taf {
namespace {

/// The last samples, which the performance overlay reads too.
struct Samples {
    // The two values are stored one after the other, so a reader may see a new heap figure beside
    // an older total.
    std::atomic<float> ManagedMemory = 0;
    std::atomic<float> TotalMemory = 0;
};

Samples& LastSamples() {
    return Global<Samples, FPSMeter>::Get();
}

/// The device's own answer, which asks the system each time.
class MemoryInfoSlow final : public MemoryInfo {
public:
    int64_t GetTotalUsedMemory() override { return Engine::Device::Status().ResidentMemory(); }
};

// A factor to multiply bytes by, not a size: 3145728 bytes become 3.
constexpr float MiB = 1.0f / (1024 * 1024);

}  // namespace

std::unique_ptr<MemoryInfo> MemoryInfo::Create() {
    // Only the parameter's presence counts, so even a value of "0" selects the slow probe.
    if (!Engine::Device::LaunchParameters().Get("TAF_USE_SLOW_MEMORY_INFO").IsNull()) {
        return std::make_unique<MemoryInfoSlow>();
    }
    return std::make_unique<MemoryInfoFast>();
}

MemoryInfoFast::MemoryInfoFast(String statsFile) : m_statsFile(std::move(statsFile)) {
    long pageSize = sysconf(_SC_PAGESIZE);
    m_pageSize = pageSize > 0 ? pageSize : 4096;
}

// The second field of the text is the resident page count: with 4096-byte pages, "5000 1200 300"
// yields 1200 * 4096 = 4915200 bytes.
int64_t MemoryInfoFast::GetTotalUsedMemory() {
    try {
        String text = ReadTextFile(m_statsFile.Str());
        std::vector<std::string> parts;
        std::string part;
        for (char c : text.Str()) {
            // Once two fields are complete, separators no longer split, and the rest of the text
            // collects in one unused last part.
            if ((c == ' ' || c == '\t' || c == '\n') && parts.size() < 2) {
                parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        parts.push_back(part);
        if (parts.size() < 2) throw FormatError("Cannot parse stats string: " + text.Str());
        int64_t pages = 0;
        const std::string& resident = parts[1];
        auto [end, error] = std::from_chars(resident.data(), resident.data() + resident.size(), pages);
        // The whole field must be a number; an empty field or trailing characters count as a parse
        // error.
        if (error != std::errc() || end != resident.data() + resident.size()) {
            throw FormatError("Cannot parse stats string: " + text.Str());
        }
        return pages * m_pageSize;
    } catch (const std::exception& error) {
        TAFCore::LogWarning("Error while getting memory stats: " + std::string(error.what()));
        // Zero leaves the blocks' recorded maxima as they were, since those only grow.
        return 0;
    }
}

FPSMeter::FPSMeter() : m_memoryInfo(MemoryInfo::Create()) {
    String interval = Engine::Device::LaunchParameters().Get("TAF_MEM_TRACK_INTERVAL");
    float seconds = 1;
    if (!interval.IsNullOrEmpty()) {
        auto [end, error] = std::from_chars(interval.CStr(), interval.CStr() + interval.Size(), seconds);
        if (error != std::errc()) throw FormatError("TAF_MEM_TRACK_INTERVAL is not a number: " + interval.Str());
    }
    // "0.5" gives half of TicksPerSecond; with 0 the memory is sampled on every counted frame that
    // has an active block.
    m_heavyMeasurementInterval = static_cast<int64_t>(seconds * static_cast<float>(TicksPerSecond));
}

FPSMeter::~FPSMeter() {
    DropItems();
}

// Each item is unlinked before it is deleted, because unlinking writes to its neighbours and reads
// its own links.
void FPSMeter::DropItems() {
    while (!m_activeItems.IsEmpty()) delete m_activeItems.RemoveFirstResult();
    while (!m_inactiveItems.IsEmpty()) delete m_inactiveItems.RemoveFirstResult();
}

// An update after this still counts frames, but records a total memory of 0.
void FPSMeter::Destroy() {
    if (m_memoryInfo) m_memoryInfo->Dispose();
    m_memoryInfo.reset();
}

void FPSMeter::Update(int64_t ticksDeltaAdjusted, int64_t ticksDeltaReal) {
    // Guards the division below; such a frame is not counted at all.
    if (ticksDeltaAdjusted <= 0) return;
    // Adding half the divisor rounds to the nearest whole rate: a frame of 1/59.9 second counts as
    // 60, and one longer than two seconds as 0.
    int64_t fps = (TicksPerSecond + ticksDeltaAdjusted / 2) / ticksDeltaAdjusted;
    for (Item* item : m_activeItems) {
        item->TotalTicksAdjusted += ticksDeltaAdjusted;
        item->TotalTicksReal += ticksDeltaReal;
        item->FramesNumber += 1;
        item->MaxFps = std::max<int32_t>(item->MaxFps, static_cast<int32_t>(fps));
        item->MinFps = std::min<int32_t>(item->MinFps, static_cast<int32_t>(fps));
        // Rates above 70 share the last of the 71 counters, which keeps the index in range.
        item->FpsHistogram[static_cast<size_t>(std::min<int64_t>(fps, 70))] += 1;
    }
    m_timeToNextHeavyMeasurement -= ticksDeltaAdjusted;
    // With no active block the countdown stays expired, so the first counted frame of the next
    // block takes a sample at once.
    if (m_timeToNextHeavyMeasurement > 0 || m_activeItems.IsEmpty()) return;
    m_timeToNextHeavyMeasurement = m_heavyMeasurementInterval;
    // Without a managed heap, the allocator's bytes in use.
    struct mallinfo2 heap = mallinfo2();
    float managed = static_cast<float>(heap.uordblks + heap.hblkhd) * MiB;
    float total = m_memoryInfo ? static_cast<float>(m_memoryInfo->GetTotalUsedMemory()) * MiB : 0;
    LastSamples().ManagedMemory = managed;
    LastSamples().TotalMemory = total;
    for (Item* item : m_activeItems) {
        item->MaxManagedMemory = std::max(item->MaxManagedMemory, managed);
        item->MaxTotalMemory = std::max(item->MaxTotalMemory, total);
    }
}

// Starts with empty lists and a full interval, so a block shorter than that interval may end with
// memory maxima of 0.
void FPSMeter::BeforeTestStarted() {
    DropItems();
    m_timeToNextHeavyMeasurement = m_heavyMeasurementInterval;
}

void FPSMeter::AfterTestFinished() {
    while (!m_activeItems.IsEmpty()) m_inactiveItems.AddLast(m_activeItems.RemoveLastResult());
    for (Item* item : m_inactiveItems) {
        // A block that saw no counted frame has no average and still holds the initial extremes of
        // its rates, so it gets a warning instead of a report.
        if (item->TotalTicksAdjusted == 0) {
            TAFCore::LogWarning(Format("Performance monitor with name {0} doesn't have any data", item->BlockName));
            continue;
        }
        Report(*item);
    }
}

// The adjusted time must not be zero, as the average divides by it; both callers check this. 120
// frames in 2 adjusted seconds give an average of 60.
void FPSMeter::Report(const Item& item) {
    double adjusted = static_cast<double>(item.TotalTicksAdjusted) / TicksPerSecond;
    double real = static_cast<double>(item.TotalTicksReal) / TicksPerSecond;
    double average = item.FramesNumber / adjusted;
    TAFCore::LogInfo(Format(
        "PerfMonitor {0}: total time adjusted = {1:0.#####}, total time real = {7:0.#####}, "
        "avg/min/max FPS = {2:0.#}/{3}/{4}, MaxTotalMem = {5}, MaxManagedMem = {6}",
        item.BlockName, adjusted, average, item.MinFps, item.MaxFps, item.MaxTotalMemory, item.MaxManagedMemory, real));
    // The order is the format of the external line: nine values, then the 71 counters.
    Values values{
        item.BlockName,
        adjusted,
        real,
        average,
        item.MinFps,
        item.MaxFps,
        item.NumberOfActivations,
        item.MaxManagedMemory,
        item.MaxTotalMemory,
    };
    for (int32_t count : item.FpsHistogram) values.push_back(count);
    TAFCore::LogExternal("PerfMonitor", values);
}

bool FPSMeter::ReportRunningBlock(const String& name) {
    for (Item* item : m_activeItems) {
        if (item->BlockName == name && item->TotalTicksAdjusted > 0) {
            Report(*item);
            return true;
        }
    }
    return false;
}

bool FPSMeter::StartPerformanceMonitor(const Values& args) {
    String name = args.at(0).As<String>();
    Item* found = nullptr;
    for (Item* item : m_inactiveItems) {
        if (item->BlockName == name) {
            found = item;
            break;
        }
    }
    // A restarted block goes on with its old totals, so two runs of 100 frames end as one item
    // with 200 frames and 2 activations.
    if (found) {
        found->Remove();
        m_activeItems.AddLast(found);
        found->NumberOfActivations += 1;
    } else {
        m_activeItems.AddLast(new Item(name));
    }
    TAFCore::Respond(TAF::MsgStartPerformanceMonitor, {name});
    return true;
}

// A name that is not running changes nothing, yet the response is still sent.
bool FPSMeter::StopPerformanceMonitor(const Values& args) {
    String name = args.at(0).As<String>();
    for (Item* item : m_activeItems) {
        if (item->BlockName == name) {
            item->Remove();
            m_inactiveItems.AddLast(item);
            break;
        }
    }
    TAFCore::Respond(TAF::MsgStopPerformanceMonitor, {name});
    return true;
}

bool FPSMeter::ReportPerformanceMonitor(const Values& args) {
    String name = args.at(0).As<String>();
    const bool reported = ReportRunningBlock(name);
    // The response carries whether a line was written, while the return value only says that the
    // message was handled.
    TAFCore::Respond(TAF::MsgReportPerformanceMonitor, {name, reported});
    return true;
}

float FPSMeter::ManagedMemory() {
    return LastSamples().ManagedMemory;
}

float FPSMeter::TotalMemory() {
    return LastSamples().TotalMemory;
}

}  // namespace Brask::Taf
