#pragma once

// The game's own measurement blocks, beside the framework's frame-rate meter: for each named block, the frame time
// during which it was active and the bytes that each kind of traffic (content downloads, the socket, plain HTTP)
// moved meanwhile. The adapter opens and closes them by the commands "StartPerfMon" and "StopPerfMon":
//
//     TAFBrask::StartCustomPerfMon("SECTOR");
//     GoToSector();
//     TAFBrask::StopCustomPerfMon("SECTOR");
//
// At the end of each test every block is closed and reported as a "PerfMonitor" line:
//
//     PerfMonitor  SECTOR  ActiveSeconds  2.5  SECTOR_Dlc  <down>  <up>  SECTOR_Websocket  <down>  <up>  SECTOR_Http
//     ...
//
// A block started twice at once gets a second, separate entry; stopping one that does not run changes nothing.
// Game thread only.

#include <cstdint>
#include <vector>

#include "core/string.h"
#include "core/value.h"
#include "network/http/net_stats.h"
#include "taf/intrusive_list.h"
#include "taf/runtime_executor.h"

namespace Brask::Automation {

class BraskPerfMonitor final : public Taf::RuntimeExecutorBase {
public:
    struct NetStatsDataItem {
        int64_t Downloaded = 0;
        int64_t Uploaded = 0;
    };

    struct Item : Taf::IntrusiveListNode {
        explicit Item(String name);
        /// Notes the counters of the connection in use; `Deactivate` adds what they moved since to the entries. The
        /// counters are 32 bits and wrap, so a span is their difference in 32 bits: one span may move up to 4 GiB.
        void Activate();
        void Deactivate();

        String BlockName;
        int64_t TotalTicks = 0;
        /// One a kind of traffic, by `NetStats::Subsystem`.
        std::vector<NetStatsDataItem> Items;

    private:
        NetStats::Counters m_atActivation{};
    };

    BraskPerfMonitor() = default;
    ~BraskPerfMonitor() override;

    /// Takes the commands "StartPerfMon" and "StopPerfMon" from the test until `Destroy`.
    void RegisterHandlers();

    void Destroy() override;
    void Update(int64_t ticksDeltaAdjusted, int64_t ticksDeltaReal) override;
    void BeforeTestStarted() override;
    void AfterTestFinished() override;

    bool StartPerformanceMonitor(const String& name);
    bool StopPerformanceMonitor(const String& name);

    const Taf::IntrusiveList<Item>& ActiveItems() const { return m_activeItems; }
    const Taf::IntrusiveList<Item>& InactiveItems() const { return m_inactiveItems; }

private:
    static Item* FindBlock(const Taf::IntrusiveList<Item>& list, const String& name);
    bool OnStart(const Values& args);
    bool OnStop(const Values& args);
    void DropItems();

    Taf::IntrusiveList<Item> m_activeItems;
    Taf::IntrusiveList<Item> m_inactiveItems;
    bool m_registered = false;
};

}  // namespace Brask::Automation
