/*
 * Times nested regions and gathers the finished ones by group. `Start` pushes a record on a global
 * stack, and `End` pops the newest and adds its time to its group. A region must end before the
 * next `StartOfFrame`, which empties the stack.
 */
#include "foundation/util/benchmarker.h"

#include "core/clock.h"
#include "core/engine_log.h"
#include "core/format.h"
#include "core/global.h"
#include "foundation/collections/better_stack.h"

namespace Brask {
namespace {

struct Timings {
    // Set when the global is first used, which fixes the zero point of `GetTime`.
    const double Origin = Clock::Monotonic();
    BetterStack<Ref<Benchmark>> Open;
    Map<String, Ref<BenchmarkGroup>> Groups;
};

}  // namespace

void Benchmark::Finished() {
    ElapsedTime = Benchmarker::GetTime() - StartTime;
    Group->TotalTime += ElapsedTime;
    // The group keeps the record alive, while the record holds its group weakly, so they form no
    // cycle.
    Group->Benchmarks.emplace_back(this);
}

float Benchmarker::GetTime() {
    const double origin = Global<Timings>::Get().Origin;
    // Rounds down, so 1.2347 becomes 1.234, and a region shorter than a millisecond can measure as
    // 0.
    return static_cast<float>(std::floor((Clock::Monotonic() - origin) * 1000) * 0.001);
}

Ref<Benchmark> Benchmarker::Start(std::string_view group, String data) {
    auto& timings = Global<Timings>::Get();
    if (!timings.Groups.Contains(group)) timings.Groups.Add(group, Make<BenchmarkGroup>(group));
    auto benchmark = Make<Benchmark>();
    benchmark->StartTime = GetTime();
    benchmark->Data = std::move(data);
    benchmark->Group = timings.Groups.At(group);
    timings.Open.Push(benchmark);
    return benchmark;
}

void Benchmarker::End() {
    Global<Timings>::Get().Open.Pop()->Finished();
}

void Benchmarker::StartOfFrame() {
    auto& open = Global<Timings>::Get().Open;
    if (open.Count() > 0) EngineLog::Error("Missing Benchmarker.End for Benchmarker.Start");
    // Dropped records are not finished here, so this adds nothing to the totals.
    open.Clear();
}

const Map<String, Ref<BenchmarkGroup>>& Benchmarker::BenchmarkGroups() {
    return Global<Timings>::Get().Groups;
}

String Benchmarker::AsString() {
    String text = "";
    for (const auto& [name, group] : BenchmarkGroups()) {
        text += Format("= = = = = = = = = = \n{0}: (Total time: {1})\n", group->Name, group->TotalTime);
        for (const auto& each : group->Benchmarks) text += Format("\t {0} : {1}\n", each->Data, each->ElapsedTime);
    }
    return text;
}

void Benchmarker::Print() {
    EngineLog::Info(AsString());
}

}  // namespace Brask
