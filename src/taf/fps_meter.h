#pragma once

// Frame rates and memory of named stretches of play. A test brackets a block:
//
//     TAF::StartPerformanceMonitor("SectorScroll");
//     ScrollTheSector();
//     TAF::StopPerformanceMonitor("SectorScroll");
//
// and after the test each block is reported as a "PerfMonitor" line: name, adjusted, real seconds, average rate,
// minimum and maximum rate, activations, the highest heap and total memory in MiB, then 71 counters of frames by
// rate (the last for 70 and above).

#include <array>
#include <memory>

#include "core/string.h"
#include "core/value.h"
#include "taf/intrusive_list.h"
#include "taf/runtime_executor.h"

namespace Brask::Taf {

/// The memory that this process uses.
class MemoryInfo {
public:
    virtual ~MemoryInfo() = default;
    /// Bytes; 0, with a warning, when it cannot be read.
    virtual int64_t GetTotalUsedMemory() = 0;
    virtual void Dispose() {}

    /// The slow probe when the launch parameter "TAF_USE_SLOW_MEMORY_INFO" is present, else the fast one.
    static std::unique_ptr<MemoryInfo> Create();
};

/// Reads the resident pages of "/proc/self/statm", with the system's page size.
class MemoryInfoFast final : public MemoryInfo {
public:
    explicit MemoryInfoFast(String statsFile = "/proc/self/statm");
    int64_t GetTotalUsedMemory() override;

private:
    String m_statsFile;
    int64_t m_pageSize;
};

class FPSMeter final : public RuntimeExecutorBase {
public:
    struct Item : IntrusiveListNode {
        explicit Item(String name) : BlockName(std::move(name)) {}

        String BlockName;
        int64_t TotalTicksAdjusted = 0;
        int64_t TotalTicksReal = 0;
        int32_t FramesNumber = 0;
        int32_t MinFps = INT32_MAX;
        int32_t MaxFps = INT32_MIN;
        std::array<int32_t, 71> FpsHistogram{};
        int32_t NumberOfActivations = 1;
        float MaxManagedMemory = 0;
        float MaxTotalMemory = 0;
    };

    FPSMeter();
    ~FPSMeter() override;

    void Destroy() override;
    void Update(int64_t ticksDeltaAdjusted, int64_t ticksDeltaReal) override;
    void BeforeTestStarted() override;
    void AfterTestFinished() override;

    /// The handlers of "_StartPerformanceMonitor", "_StopPerformanceMonitor" and "_ReportPerformanceMonitor".
    bool StartPerformanceMonitor(const Values& args);
    bool StopPerformanceMonitor(const Values& args);
    bool ReportPerformanceMonitor(const Values& args);

    /// Reports a running block as it stands, and leaves it running: a test that runs until it is stopped from outside
    /// reports this way, and the last line counts. False when no such block runs or it has no frames yet.
    bool ReportRunningBlock(const String& name);

    const IntrusiveList<Item>& ActiveItems() const { return m_activeItems; }
    const IntrusiveList<Item>& InactiveItems() const { return m_inactiveItems; }
    /// The last samples, in MiB.
    static float ManagedMemory();
    static float TotalMemory();

private:
    void DropItems();
    static void Report(const Item& item);

    IntrusiveList<Item> m_activeItems;
    IntrusiveList<Item> m_inactiveItems;
    int64_t m_heavyMeasurementInterval;
    int64_t m_timeToNextHeavyMeasurement = 0;
    std::unique_ptr<MemoryInfo> m_memoryInfo;
};

}  // namespace Brask::Taf
