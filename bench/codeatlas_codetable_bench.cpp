// The code table's start-up cost: parsing and sorting the whole shipped table text, as the lookup
// program and the phone server pay it once when they load their pictures.
#include <benchmark/benchmark.h>

#include "codeatlas/shared/codetable.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

void CodeTableLoad(benchmark::State& state) {
    std::ifstream in(CODETABLE_TEXT_PATH, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) {
        state.SkipWithError("no table text at " CODETABLE_TEXT_PATH);
        return;
    }
    for (auto _ : state) {
        CCodeTable table;
        benchmark::DoNotOptimize(table.LoadText(text.data(), static_cast<DWORD>(text.size())));
        benchmark::DoNotOptimize(table.CountryAt(0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(CodeTableLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
