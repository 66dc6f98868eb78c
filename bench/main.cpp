// The benchmarks run with the heap settings of the game itself.

#include <benchmark/benchmark.h>

#include "core/object.h"

int main(int argc, char** argv) {
    Brask::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
