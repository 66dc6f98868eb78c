/*
 * Keeps a heap-allocated item for each measured block and moves it between an active and an
 * inactive list. Start and stop commands arrive as messages, do the move and are answered with the
 * block's name. While an item is active, `Update` adds frame time to it; traffic is added only
 * when it is deactivated, as the difference between two counter snapshots. `AfterTestFinished`
 * closes what is still active and reports, and the items stay until `BeforeTestStarted` or the
 * destructor deletes them.
 */
#include "automation/performance/brask_perf_monitor.h"

#include "core/format.h"
#include "foundation/automation/taf_brask.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::TAFCore;

// Indexed by the same `i` as `Item::Items` in the report, so the order must follow
// `NetStats::Subsystem`. If `COUNT` grows without a new name here, the array still compiles and
// its last entry is a null pointer.
constexpr std::array<const char*, NetStats::COUNT> SubsystemNames{"Dlc", "Websocket", "Http"};

}  // namespace

BraskPerfMonitor::Item::Item(String name) : BlockName(std::move(name)), Items(NetStats::COUNT) {}

void BraskPerfMonitor::Item::Activate() {
    m_atActivation = NetStats::Items();
}

void BraskPerfMonitor::Item::Deactivate() {
    const NetStats::Counters& now = NetStats::Items();
    for (size_t i = 0; i < Items.size(); ++i) {
        // The cast brings the difference back to 32 bits before it is widened into the 64-bit
        // total. A counter that goes from 4294967000 past its wrap to 200 thus adds 496, not a
        // negative number.
        Items[i].Downloaded += static_cast<uint32_t>(now[i].Downloaded - m_atActivation[i].Downloaded);
        Items[i].Uploaded += static_cast<uint32_t>(now[i].Uploaded - m_atActivation[i].Uploaded);
    }
}

BraskPerfMonitor::~BraskPerfMonitor() {
    DropItems();
}

void BraskPerfMonitor::RegisterHandlers() {
    if (m_registered) return;
    m_registered = true;
    TAFCore::RegisterMessage(Brask::TAFBrask::MsgStartPerfMon, Bind(this, &BraskPerfMonitor::OnStart));
    TAFCore::RegisterMessage(Brask::TAFBrask::MsgStopPerfMon, Bind(this, &BraskPerfMonitor::OnStop));
}

void BraskPerfMonitor::Destroy() {
    if (!m_registered) return;
    m_registered = false;
    TAFCore::UnregisterMessage(Brask::TAFBrask::MsgStartPerfMon, Bind(this, &BraskPerfMonitor::OnStart));
    TAFCore::UnregisterMessage(Brask::TAFBrask::MsgStopPerfMon, Bind(this, &BraskPerfMonitor::OnStop));
}

void BraskPerfMonitor::DropItems() {
    while (!m_activeItems.IsEmpty()) delete m_activeItems.RemoveFirstResult();
    while (!m_inactiveItems.IsEmpty()) delete m_inactiveItems.RemoveFirstResult();
}

void BraskPerfMonitor::Update(int64_t ticksDeltaAdjusted, int64_t /*ticksDeltaReal*/) {
    if (ticksDeltaAdjusted == 0) return;
    for (Item* item : m_activeItems) item->TotalTicks += ticksDeltaAdjusted;
}

void BraskPerfMonitor::BeforeTestStarted() {
    DropItems();
}

BraskPerfMonitor::Item* BraskPerfMonitor::FindBlock(const Taf::IntrusiveList<Item>& list, const String& name) {
    for (Item* item : list) {
        if (item->BlockName == name) return item;
    }
    return nullptr;
}

bool BraskPerfMonitor::StartPerformanceMonitor(const String& name) {
    Item* item = FindBlock(m_inactiveItems, name);
    if (item) {
        // A block that ran before in this test resumes its old item, so its totals add up: runs of
        // 1.5 and 1 second report 2.5. The item holds its own list links, so it must leave one
        // list before it joins the other.
        item->Remove();
    } else {
        item = new Item(name);
    }
    m_activeItems.AddLast(item);
    item->Activate();
    return true;
}

bool BraskPerfMonitor::StopPerformanceMonitor(const String& name) {
    // Takes the first match, so of two active entries with one name the one started earlier is
    // closed.
    if (Item* item = FindBlock(m_activeItems, name)) {
        item->Deactivate();
        item->Remove();
        m_inactiveItems.AddLast(item);
    }
    return true;
}

bool BraskPerfMonitor::OnStart(const Values& args) {
    String name = args.at(0).As<String>();
    StartPerformanceMonitor(name);
    TAFCore::Respond(Brask::TAFBrask::MsgStartPerfMon, {name});
    return true;
}

bool BraskPerfMonitor::OnStop(const Values& args) {
    String name = args.at(0).As<String>();
    StopPerformanceMonitor(name);
    TAFCore::Respond(Brask::TAFBrask::MsgStopPerfMon, {name});
    return true;
}

void BraskPerfMonitor::AfterTestFinished() {
    // Blocks the test left open are closed here, so their traffic up to this point is in the
    // report.
    while (!m_activeItems.IsEmpty()) {
        Item* item = m_activeItems.RemoveLastResult();
        m_inactiveItems.AddLast(item);
        item->Deactivate();
    }
    for (Item* item : m_inactiveItems) {
        // No ticks means that no `Update` with a nonzero delta fell within the block. It is then
        // left out of the report, along with any traffic it counted.
        if (item->TotalTicks == 0) {
            TAFCore::LogWarning(Format("Performance monitor with name {0} doesn't have any data", item->BlockName));
            continue;
        }
        double seconds = static_cast<double>(item->TotalTicks) / TicksPerSecond;
        // A flat list: name, "ActiveSeconds" and the seconds, then a key, bytes down and bytes up
        // for each subsystem. Readers go by position, so new values belong at the end.
        Values values{item->BlockName, "ActiveSeconds", seconds};
        String text = Format("PerfMonitor {0}: active time = {1:0.###}", item->BlockName, seconds);
        for (size_t i = 0; i < item->Items.size(); ++i) {
            String key = Format("{0}_{1}", item->BlockName, SubsystemNames.at(i));
            values.push_back(key);
            values.push_back(item->Items[i].Downloaded);
            values.push_back(item->Items[i].Uploaded);
            text += Format(", {0} down/up = {1}/{2}", key, item->Items[i].Downloaded, item->Items[i].Uploaded);
        }
        TAFCore::LogInfo(text);
        TAFCore::LogExternal("PerfMonitor", values);
    }
}

}  // namespace Brask::Automation
