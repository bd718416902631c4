#pragma once

// What the comparison programs share: the heap and collector they run on, the
// registration of a case against its yardstick, and the closing ratio lines.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace bench {

// The application's own start-up settings: pages stay with the heap, so a
// run measures the allocator and not the system's page calls.
inline void initApplicationHeap()
{
    TVgc::initEntryLock();
    TVgc::HeapSettings settings;
    settings.initialSize = 256;
    settings.returnMemory = false;
    TVgc::GCHeap::init(settings);
}

// A collector that the calling thread has entered for the whole run. It is
// never deleted: cases keep objects of it alive until the program exits.
class BenchCollector {
public:
    BenchCollector() = default;
    BenchCollector(const BenchCollector&) = delete;
    BenchCollector& operator=(const BenchCollector&) = delete;

    TVgc::GC* gc() const { return m_gc; }

private:
    static bool initHeap()
    {
        initApplicationHeap();
        return true;
    }

    // Declaration order is start-up order: heap, entry frame, collector, scope.
    bool m_heapReady = initHeap();
    TVgc::HeapEntryFrame m_frame;
    TVgc::GC* m_gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings{});
    TVgc::GCThreadScope m_scope{m_gc};
};

// Both sides of a comparison run three times under the same settings, so the
// ratio compares medians. A minTime of 0 keeps the library's default.
template <class Case, class... Args>
void registerPair(const std::string& subjectName, Case subjectCase, const std::string& yardstickName,
                  Case yardstickCase, double minTime, const Args&... args)
{
    for (auto [name, cases] : {std::pair{&subjectName, subjectCase}, std::pair{&yardstickName, yardstickCase}}) {
        benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(name->c_str(), cases, args...);
        registered->Repetitions(3)->DisplayAggregatesOnly(true);
        if (minTime > 0)
            registered->MinTime(minTime);
    }
}

// How a RatioReporter pairs runs and prints their ratios.
struct RatioFormat {
    const char* subjectTag;   // part of a subject case's name
    const char* yardstickTag; // what stands in its place in the yardstick's name
    const char* heading;
    bool yardstickOverSubject; // the ratio's direction
    int nameWidth;
    const char* meanLabel; // lead of the geometric-mean line; null for none
};

// Prints the usual table, then one ratio per case that both sides ran.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(const RatioFormat& format) : m_format(format) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            recordTime(run);
    }

    void printRatios() const { printRatios(m_format); }

    // The ratios of another pairing of the same runs.
    void printRatios(const RatioFormat& format) const
    {
        double logSum = 0;
        int count = 0;
        std::printf("\n%s\n", format.heading);
        const std::string subjectTag = format.subjectTag;
        for (const auto& [name, subjectTime] : m_times) {
            const size_t at = name.find(subjectTag);
            if (at == std::string::npos)
                continue;
            std::string other = name;
            other.replace(at, subjectTag.size(), format.yardstickTag);
            const auto yardstick = m_times.find(other);
            if (yardstick == m_times.end() || subjectTime <= 0 || yardstick->second <= 0)
                continue;
            const double ratio = format.yardstickOverSubject ? yardstick->second / subjectTime
                                                             : subjectTime / yardstick->second;
            std::printf("  %-*s %.2f\n", format.nameWidth, name.c_str(), ratio);
            logSum += std::log(ratio);
            ++count;
        }
        if (count && format.meanLabel)
            std::printf("%s, geometric mean of %d cases: %.2f\n", format.meanLabel, count, std::exp(logSum / count));
    }

private:
    // The median where there are repetitions, else the first run's time.
    void recordTime(const Run& run)
    {
        if (run.error_occurred)
            return;
        const std::string& name = run.run_name.function_name;
        if (run.run_type == Run::RT_Iteration && !m_times.count(name))
            m_times[name] = run.GetAdjustedRealTime();
        else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            m_times[name] = run.GetAdjustedRealTime();
    }

    RatioFormat m_format;
    std::map<std::string, double> m_times;
};

// Runs the registered cases through a RatioReporter and prints its ratios.
inline void runWithRatios(const RatioFormat& format)
{
    RatioReporter reporter(format);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
}

// The same for programs that pair their cases in several ways: each format
// prints the ratios of the pairs its tags name.
inline void runWithRatios(const std::vector<RatioFormat>& formats)
{
    RatioReporter reporter(formats.front());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const RatioFormat& format : formats)
        reporter.printRatios(format);
}

} // namespace bench
