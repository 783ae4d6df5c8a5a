// The console reporter of benchmarks that print ratios after the run: it prints every run as usual
// and keeps each benchmark's time per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    // The time per iteration of a benchmark in its own unit (of a repeated one: NAME_median, the
    // median of its repetitions), or 0 when it did not run.
    double Time(const std::string& name) const {
        auto found = times.find(name);
        return found == times.end() ? 0 : found->second;
    }
    std::map<std::string, double> times;
};

// The main of a benchmark program that prints its figures against their goals after the run:
// report gets the reporter once every benchmark has run.
template <class Report>
int RunAndReport(int argc, char** argv, Report&& report) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}
