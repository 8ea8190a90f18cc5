#pragma once
// Interleaved pairs over registered Google Benchmark cases: case A and case B
// are run alternately, each run a full benchmark of its own, and the per-pair
// ratios are summarised as in pairs.h.
#include "pairs.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

namespace qvbench {

class CaptureReporter : public benchmark::BenchmarkReporter {
public:
    double seconds = 0;
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                seconds = r.GetAdjustedRealTime() * timeScale(r.time_unit);
    }
    static double timeScale(benchmark::TimeUnit u)
    {
        switch (u) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        default:
            return 1.0;
        }
    }
};

// Seconds per iteration of the benchmarks whose names match `regex`. Each run
// starts from a heap whose free memory has gone back to the system: a case
// run after one that left a large heap behind would otherwise find its memory
// already mapped, and one run after a case that unmapped its memory would pay
// for mapping it again (on a virtual machine, page faults can cost more than
// the work measured).
inline double runCase(const std::string& regex)
{
    malloc_trim(0);
    CaptureReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep, regex);
    return rep.seconds;
}

// `a` and `b` are benchmark names (matched whole); the ratio is A's time per
// iteration over B's, pair by pair.
inline Ratios interleaveCases(const std::string& a, const std::string& b, int pairs)
{
    return interleaveMeasured(
        [&] { return runCase("^" + a + "(/.*)?$"); }, [&] { return runCase("^" + b + "(/.*)?$"); }, pairs);
}

} // namespace qvbench
