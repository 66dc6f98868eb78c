#pragma once

#include <span>

#include "core/containers.h"
#include "core/files.h"
#include "core/format.h"
#include "engine/scene/engine_object.h"

// Tools for finding memory growth and leaked engine objects: monitors over the engine's live objects of one kind,
// which report what changed since their last call, and reports to numbered files in the data folder.
//
//     std::vector<Ref<IMemMonitor>> monitors = MemUtils::StandardMonitors();
//     std::string report;
//     MemUtils::PrintLeaksReportImpl(monitors, report);   // the baseline
//     ... play ...
//     report.clear();
//     MemUtils::PrintLeaksReportImpl(monitors, report);   // what is new
//     MemUtils::SaveToTmpFile("leaks", report);
namespace Brask::PerfMetricsHUD {

/// Summed over the monitors of one report, in MiB.
struct GlobalStats {
    /// The change since the previous collection.
    float MemDiff = 0;
    float TotalMem = 0;
};

class IMemMonitor : public virtual Object {
public:
    /// Counts and memory, and with `printDetails` the objects that are new.
    virtual void CollectObjects(std::string& sb, bool printDetails, GlobalStats& stats) = 0;
    /// The descriptions whose number changed.
    virtual void CollectLeaks(std::string& sb) = 0;
    /// The next collection starts afresh.
    virtual void Clear() = 0;
};

class MemUtils {
public:
    /// Bytes to MiB.
    static constexpr float Mb = 9.5367431640625e-07f;

    MemUtils() = delete;

    /// Frees what the engine no longer needs: the objects whose destruction waits for the end of the frame, then the
    /// heap's free pages, which go back to the system.
    static void GcCollectImpl();
    /// The same, timed; it logs and returns what it released.
    static String GcCollect();
    /// Starts the engine's unloading of the assets that nothing uses, on the application manager; it logs how long
    /// that took and what it freed.
    static void UnloadUnusedAssets();
    /// One line about any engine object.
    static String GetObjectDescription(const Ref<Object>& object);
    /// Writes "<data folder>/<prefix>_<n>.txt", n counting the reports of this run from 1, and returns its path.
    static Path SaveToTmpFile(std::string_view prefix, std::string_view contents);

    static void PrintEngineObjDiffImpl(std::span<const Ref<IMemMonitor>> monitors, bool printDetails, std::string& sb);
    static void PrintLeaksReportImpl(std::span<const Ref<IMemMonitor>> monitors, std::string& sb);
    static void ClearMonitors(std::span<const Ref<IMemMonitor>> monitors, std::string& sb);

    /// Textures, meshes, materials and scene objects.
    static std::vector<Ref<IMemMonitor>> StandardMonitors(bool showTypeOnly = false);
};

/// Counts and memory of the live objects of one kind.
template <class T>
class ObjMonitor {
public:
    void Collect(std::string& sb, bool printDetails, GlobalStats& stats) {
        const std::vector<Ref<T>> objects = Engine::EngineObject::AllLive<T>();
        const int count = CountOf(objects);
        const int previousCount = CountOf(m_prevObjs);
        Set<int> ids;
        int64_t total = 0;
        for (const Ref<T>& object : objects) {
            ids.Add(object->InstanceId());
            total += object->MemorySize();
        }
        const float memDiff = static_cast<float>(total - m_prevMem) * MemUtils::Mb;
        const float totalMb = static_cast<float>(total) * MemUtils::Mb;
        sb += Format("{0}: {1:+#;-#;0}       {2:+0.###;-0.###;0}MB ({3:n3}MB)\n", TypeName<T>(), count - previousCount,
                     memDiff, totalMb);
        m_prevMem = total;
        stats.MemDiff += memDiff;
        stats.TotalMem += totalMb;
        if (count - previousCount > 0 && printDetails) {
            for (const Ref<T>& object : objects) {
                if (m_prevObjs.Contains(object->InstanceId())) continue;
                m_prevObjs.Add(object->InstanceId());
                sb += Format("    {0}> {1}> {2}\n", TypeName(typeid(*object)), NameOf(*object),
                             MemUtils::GetObjectDescription(object));
            }
        }
        m_prevObjs = std::move(ids);
    }

    void Clear() {
        m_prevObjs.Clear();
        m_prevMem = 0;
    }

    static String NameOf(const T& object) {
        if constexpr (requires { object.Name(); }) {
            return object.Name();
        } else {
            return "";
        }
    }

private:
    Set<int> m_prevObjs;
    int64_t m_prevMem = 0;
};

/// The live objects of one kind by description: what came and went since the previous collection.
template <class T>
class LeakMonitor {
public:
    struct DescCount {
        String Desc;
        int Count = 0;
        int Diff = 0;

        /// Most growth first, then the most objects, then by description.
        bool operator<(const DescCount& other) const {
            if (Diff != other.Diff) return Diff > other.Diff;
            if (Count != other.Count) return Count > other.Count;
            return std::string_view(Desc) < std::string_view(other.Desc);
        }
    };

    explicit LeakMonitor(bool showTypeOnly) : m_showTypeOnly(showTypeOnly) {}

    void Collect(std::string& sb) {
        const std::vector<Ref<T>> objects = Engine::EngineObject::AllLive<T>();
        const int count = CountOf(objects);
        Map<String, int> counts;
        for (const Ref<T>& object : objects) {
            const String key = Format("{0}: {1}: {2}", TypeName(typeid(*object)),
                                      m_showTypeOnly ? String("") : ObjMonitor<T>::NameOf(*object),
                                      MemUtils::GetObjectDescription(object));
            ++counts.GetOrAdd(key);
        }
        if (m_prevObjs) {
            Report(sb, counts, count);
        } else {
            sb += Format("{0}: {1}\n", TypeName<T>(), count);
        }
        m_prevObjs = std::move(counts);
        m_prevCount = count;
    }

    void Clear() {
        if (m_prevObjs) m_prevObjs->Clear();
        m_prevCount = 0;
    }

private:
    void Report(std::string& sb, const Map<String, int>& counts, int count) {
        std::vector<DescCount> changes;
        changes.reserve(100);
        Map<String, int>& previous = *m_prevObjs;
        for (const auto& [key, now] : counts) {
            const int before = previous.GetOrDefault(key, 0);
            if (now != before) changes.push_back({key, now, now - before});
            previous.Remove(key);
        }
        for (const auto& [key, before] : previous) changes.push_back({key, 0, -before});
        std::sort(changes.begin(), changes.end());
        if (changes.empty()) return;
        sb += Format("{0}: {1:+#;-#;0}({2})\n", TypeName<T>(), count - m_prevCount, count);
        for (const DescCount& change : changes) {
            sb += Format("    {0:+#;-#;0}({1})> {2}\n", change.Diff, change.Count, change.Desc);
        }
    }

    bool m_showTypeOnly;
    /// Absent before the first collection.
    std::optional<Map<String, int>> m_prevObjs;
    int m_prevCount = 0;
};

template <class T>
class MemMonitor final : public IMemMonitor {
public:
    explicit MemMonitor(bool showTypeOnly) : m_leakMonitor(showTypeOnly) {}

    void CollectObjects(std::string& sb, bool printDetails, GlobalStats& stats) override {
        m_objMonitor.Collect(sb, printDetails, stats);
    }
    void CollectLeaks(std::string& sb) override { m_leakMonitor.Collect(sb); }
    void Clear() override {
        m_leakMonitor.Clear();
        m_objMonitor.Clear();
    }

private:
    ObjMonitor<T> m_objMonitor;
    LeakMonitor<T> m_leakMonitor;
};

}  // namespace Brask::PerfMetricsHUD
