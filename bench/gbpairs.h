#pragma once
// Interleaved pairs over registered Google Benchmark cases: case A and case B
// are run alternately, each run a full benchmark of its own, and the per-pair
// ratios are summarised as in pairs.h.
#include "pairs.h"

#include <benchmark/benchmark.h>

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

// Seconds per iteration of the benchmarks whose names match `regex`.
inline double runCase(const std::string& regex)
{
    CaptureReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep, regex);
    return rep.seconds;
}

// `a` and `b` are benchmark names (matched whole); the ratio is A's time per
// iteration over B's, pair by pair.
inline Ratios interleaveCases(const std::string& a, const std::string& b, int pairs)
{
    std::vector<double> ra, rb, r;
    for (int i = 0; i < pairs; ++i) {
        double ta, tb;
        if (i % 2 == 0) {
            ta = runCase("^" + a + "(/.*)?$");
            tb = runCase("^" + b + "(/.*)?$");
        } else {
            tb = runCase("^" + b + "(/.*)?$");
            ta = runCase("^" + a + "(/.*)?$");
        }
        ra.push_back(ta);
        rb.push_back(tb);
        r.push_back(tb > 0 ? ta / tb : 0);
    }
    Ratios out;
    out.median = median(r);
    out.min = *std::min_element(r.begin(), r.end());
    out.max = *std::max_element(r.begin(), r.end());
    out.medianA = median(ra);
    out.medianB = median(rb);
    return out;
}

} // namespace qvbench
