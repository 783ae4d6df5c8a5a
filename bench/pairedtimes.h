// Two pieces of work timed in turn, round after round, so that whatever else the machine does
// falls on both alike: the ratio of their median times says how they compare on a busy machine as
// on a quiet one.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

struct PairedTimes {
    std::vector<double> first, second;  // microseconds, one of each per round

    static double Median(std::vector<double> times) {
        if (times.empty()) return 0;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }
    double FirstUs() const { return Median(first); }
    double SecondUs() const { return Median(second); }
    // The first's median time over the second's; 0 when either did not run.
    double Ratio() const { return SecondUs() > 0 ? FirstUs() / SecondUs() : 0; }
};

// Each iteration runs first, then second, and keeps the time of each.
template <class First, class Second>
void TimeInTurn(benchmark::State& state, PairedTimes& times, First&& first, Second&& second) {
    using Clock = std::chrono::steady_clock;
    times.first.clear();
    times.second.clear();
    for (auto _ : state) {
        auto start = Clock::now();
        first();
        benchmark::ClobberMemory();
        auto middle = Clock::now();
        second();
        benchmark::ClobberMemory();
        auto end = Clock::now();
        times.first.push_back(std::chrono::duration<double, std::micro>(middle - start).count());
        times.second.push_back(std::chrono::duration<double, std::micro>(end - middle).count());
    }
}
