#pragma once
// Interleaved A/B timing for the benchmarks: A and B run alternately in pairs
// (the order swapped every other pair, so drift of a loaded machine falls on
// both), and the median and spread of the per-pair ratios A/B are printed with
// a verdict against the target. Sizes come from "--size=N" or an environment
// value, so that growth can be measured.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace qvbench {

// The size to run: "--size=N" on the command line (removed from argv), else
// the environment value `env`, else `fallback`.
inline long sizeArg(int& argc, char** argv, const char* env, long fallback)
{
    long size = fallback;
    if (const char* e = std::getenv(env); e && *e)
        size = std::strtol(e, nullptr, 10);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size=", 7) == 0) {
            size = std::strtol(argv[i] + 7, nullptr, 10);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    }
    return size > 0 ? size : fallback;
}

// Number of pairs: QUILVANE_BENCH_PAIRS, else `fallback`.
inline int pairCount(int fallback)
{
    const char* e = std::getenv("QUILVANE_BENCH_PAIRS");
    const int n = e ? std::atoi(e) : 0;
    return n > 0 ? n : fallback;
}

struct Ratios {
    double median = 0, min = 0, max = 0;
    double medianA = 0, medianB = 0; // seconds per call
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The ratios of the pairs (seconds of A and of B, pair by pair).
inline Ratios summarise(const std::vector<double>& ra, const std::vector<double>& rb)
{
    std::vector<double> r;
    for (size_t i = 0; i < ra.size() && i < rb.size(); ++i)
        r.push_back(rb[i] > 0 ? ra[i] / rb[i] : 0);
    Ratios out;
    if (r.empty())
        return out;
    out.median = median(r);
    out.min = *std::min_element(r.begin(), r.end());
    out.max = *std::max_element(r.begin(), r.end());
    out.medianA = median(ra);
    out.medianB = median(rb);
    return out;
}

// QUILVANE_BENCH_CLOCK=cpu times the process's CPU (all its threads) instead
// of the wall clock: on a machine other work keeps busy, a side's wall time
// holds the waits for a core. A side whose work is spread over threads to
// finish sooner (the XLSX read) is better timed by the wall clock.
inline bool cpuClock()
{
    static const bool cpu = [] {
        const char* e = std::getenv("QUILVANE_BENCH_CLOCK");
        return e && std::strcmp(e, "cpu") == 0;
    }();
    return cpu;
}

inline double now()
{
    if (cpuClock()) {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class F> double secondsOf(F&& f, int reps)
{
    const double t0 = now();
    for (int i = 0; i < reps; ++i)
        f();
    return (now() - t0) / reps;
}

// Runs `a` and `b` alternately in `pairs` pairs, the order swapped every other
// pair, after one warm-up call of each. Each returns the seconds of its own
// subject (the time to a first page, say, rather than the whole call).
template <class A, class B> Ratios interleaveMeasured(A&& a, B&& b, int pairs)
{
    a();
    b();
    std::vector<double> ra, rb;
    for (int i = 0; i < pairs; ++i) {
        double ta, tb;
        if (i % 2 == 0) {
            ta = a();
            tb = b();
        } else {
            tb = b();
            ta = a();
        }
        ra.push_back(ta);
        rb.push_back(tb);
    }
    return summarise(ra, rb);
}

// Times `a` and `b` (`reps` calls each per sample) in `pairs` interleaved pairs;
// one warm-up sample of each comes first.
template <class A, class B> Ratios interleave(A&& a, B&& b, int pairs, int reps = 1)
{
    return interleaveMeasured([&] { return secondsOf(a, reps); }, [&] { return secondsOf(b, reps); }, pairs);
}

// Prints one line: the label, the median ratio with min..max, the medians of A
// and B and the verdict. `atMost` true: the target is ratio <= target; false:
// ratio >= target.
inline bool report(
    const char* label, const Ratios& r, double target, bool atMost = true, const char* unit = "ms", double scale = 1e3)
{
    const bool ok = atMost ? r.median <= target : r.median >= target;
    std::printf("%-46s median %.2fx (%.2f..%.2f)  A %.3f %s  B %.3f %s  target %s %.2f: %s%s\n", label, r.median, r.min,
        r.max, r.medianA * scale, unit, r.medianB * scale, unit, atMost ? "<=" : ">=", target, ok ? "met" : "NOT MET",
        cpuClock() ? " (CPU time)" : "");
    std::fflush(stdout);
    return ok;
}

// The same line for a pair printed for reference, without a target.
inline void note(const char* label, const Ratios& r, const char* unit = "ms", double scale = 1e3)
{
    std::printf("%-46s median %.2fx (%.2f..%.2f)  A %.3f %s  B %.3f %s  (reference, no target)\n", label, r.median,
        r.min, r.max, r.medianA * scale, unit, r.medianB * scale, unit);
    std::fflush(stdout);
}

} // namespace qvbench
