// Benchmarks of the draw: one grid, and a whole month in memory.
#include <benchmark/benchmark.h>

#include "generator/letter_dice.h"
#include "runtime/random_source.h"

namespace {

void DrawGrid(benchmark::State& state) {
    // Built once, outside the loop, so the state runs on and each iteration draws a different
    // grid.
    runtime::RandomSource source{0xD1577A};
    generator::UsedDiceFlags flags;
    char grid[generator::LETTERS_PER_GRID];
    for (auto _ : state) {
        generator::draw_grid(1, flags, source, grid);
        benchmark::DoNotOptimize(grid);
        // A full grid has all 25 flags set; without this clearing, the next draw would look for a
        // free die forever.
        generator::clear_used_dice(flags);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawGrid);

// A whole month in memory: seeding, 217 grids, the day lines.
void MonthInMemory(benchmark::State& state) {
    constexpr int LINE = generator::GRIDS_PER_DAY * generator::LETTERS_PER_GRID + 2;
    char month[31 * LINE];
    for (auto _ : state) {
        // A fresh source and a fixed clock reading give every iteration the same month.
        runtime::RandomSource source;
        const float r1 = runtime::next_random(source);
        const float r2 = runtime::next_random(source);
        runtime::reseed_random(source, runtime::seed_product(runtime::seconds_of_day(4'529'678), r1, r2));
        generator::UsedDiceFlags flags;
        for (int day = 0; day < 31; ++day) {
            char* line = month + day * LINE;
            for (int g = 1; g <= generator::GRIDS_PER_DAY; ++g) {
                // Grid 7 starts at offset 150 and ends at 174, leaving 175 and 176 for the line
                // end.
                generator::draw_grid(g, flags, source, line + (g - 1) * generator::LETTERS_PER_GRID);
            }
            line[LINE - 2] = '\r';
            line[LINE - 1] = '\n';
            // Each grid has its own flags, so one clearing a day is enough.
            generator::clear_used_dice(flags);
        }
        benchmark::DoNotOptimize(month);
    }
}
BENCHMARK(MonthInMemory);

}  // namespace
