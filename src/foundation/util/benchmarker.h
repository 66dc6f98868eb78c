#pragma once

#include "core/containers.h"
#include "core/object.h"

namespace Brask {

class Benchmark;

/// The finished timings of one name.
class BenchmarkGroup final : public Object {
public:
    explicit BenchmarkGroup(std::string_view name) : Name(fmt::format("{} (0)", name)) {}

    float TotalTime = 0;
    String Name;
    std::vector<Ref<Benchmark>> Benchmarks;
};

/// One timed region. Times are in seconds.
class Benchmark final : public IDisposable {
public:
    /// Adds the time since the start to its group.
    void Finished();
    /// Finishes it, but leaves it on the benchmarker's stack.
    void Dispose() override { Finished(); }

    float StartTime = 0;
    String Data;
    WeakRef<BenchmarkGroup> Group;
    float ElapsedTime = 0;
};

/// A nested stopwatch for timing named regions of code. Main thread only.
class Benchmarker {
public:
    Benchmarker() = delete;

    /// Seconds since the first use, in whole milliseconds.
    static float GetTime();
    static Ref<Benchmark> Start(std::string_view group, String data = "");
    /// Finishes the newest open benchmark.
    static void End();
    /// Reports and forgets benchmarks that were left open.
    static void StartOfFrame();

    static const Map<String, Ref<BenchmarkGroup>>& BenchmarkGroups();
    static String AsString();
    static void Print();
};

}  // namespace Brask
