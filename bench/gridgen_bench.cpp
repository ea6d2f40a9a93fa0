#include <benchmark/benchmark.h>

#include <string>

#include "generator/letter_dice.h"
#include "runtime/random_source.h"

namespace {

void DrawGrid(benchmark::State& state) {
    runtime::RandomSource source{0xD1577A};
    generator::UsedDiceFlags flags;
    for (auto _ : state) {
        benchmark::DoNotOptimize(generator::draw_grid(1, flags, source));
        generator::clear_used_dice(flags);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawGrid);

// A whole month in memory: seeding, 217 grids, the day lines.
void MonthInMemory(benchmark::State& state) {
    std::string month;
    month.reserve(31 * 177);
    for (auto _ : state) {
        runtime::RandomSource source;
        const float r1 = runtime::next_random(source);
        const float r2 = runtime::next_random(source);
        runtime::reseed_random(source, runtime::seed_product(runtime::seconds_of_day(4'529'678), r1, r2));
        generator::UsedDiceFlags flags;
        month.clear();
        for (int day = 0; day < 31; ++day) {
            for (int g = 1; g <= generator::GRIDS_PER_DAY; ++g) {
                const generator::GridText grid = generator::draw_grid(g, flags, source);
                month.append(grid.data(), grid.size());
            }
            month += "\r\n";
            generator::clear_used_dice(flags);
        }
        benchmark::DoNotOptimize(month.data());
    }
}
BENCHMARK(MonthInMemory);

}  // namespace
