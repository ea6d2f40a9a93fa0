// The dice table and the drawing of grids.
#include "generator/letter_dice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using generator::die_used;
using generator::draw_grid;
using generator::draw_number;
using generator::UsedDiceFlags;
using testing_support::source_returning;

TEST(LetterDice, CarryTheLetterCountsOfTheSet) {
    std::map<char, int> counts;
    // cppcheck-suppress constVariable ; each die is a row of constant letters already
    for (const auto& die : generator::LETTER_DICE) {
        for (const char face : die) ++counts[face];
    }
    const std::map<char, int> expected{{'A', 12}, {'B', 1},  {'C', 5}, {'D', 6},  {'E', 19}, {'F', 4},  {'G', 3},
                                       {'H', 5},  {'I', 11}, {'J', 1}, {'K', 1},  {'L', 5},  {'M', 4},  {'N', 11},
                                       {'O', 11}, {'P', 4},  {'Q', 1}, {'R', 12}, {'S', 9},  {'T', 13}, {'U', 4},
                                       {'V', 1},  {'W', 2},  {'X', 1}, {'Y', 3},  {'Z', 1}};
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(std::string(generator::LETTER_DICE[23], 6), "JKBXZQ");
}

// k is the value × 2^24. The cases lie where a product rounded to float would
// reach the next whole number.
TEST(DrawNumber, IsExactAtTheEdges) {
    struct Case {
        std::uint32_t k;
        int n;
        int expected;
    };
    const Case cases[] = {
        {0, generator::DIE_COUNT, 1},          // the lowest value
        {0, generator::FACE_COUNT, 1},         // for a face too
        {0xFFFFFF, generator::DIE_COUNT, 25},  // the highest
        {0xFFFFFF, generator::FACE_COUNT, 6},  // for a face too
        {671088, generator::DIE_COUNT, 1},     // just below 0.04
        {671089, generator::DIE_COUNT, 2},     // just above 0.04
        {5368709, generator::DIE_COUNT, 8},    // largest below 0.32
        {13981013, generator::FACE_COUNT, 5},  // largest below 5/6
        {13981014, generator::FACE_COUNT, 6},  // smallest above it
    };
    for (const Case& c : cases) {
        runtime::RandomSource source = source_returning(c.k);
        EXPECT_EQ(draw_number(c.n, source), c.expected) << "k=" << c.k << " n=" << c.n;
        EXPECT_EQ(source.state, c.k);
    }
}

// Over the source's whole period every state comes once. Number j of n
// stands for the values r with j - 1 <= r x n < j, so it must come up for a
// run of exactly the states k from ceil((j - 1) x 2^24 / n) up to the next
// number's first, and for no other.
TEST(DrawNumber, EachNumberTakesItsRunOfStatesOverAWholePeriod) {
    for (const int n : {generator::DIE_COUNT, generator::FACE_COUNT}) {
        SCOPED_TRACE(n);
        std::vector<std::uint32_t> count(n + 2, 0);
        std::vector<std::uint32_t> lowest(n + 2, runtime::RANDOM_MODULUS);
        std::vector<std::uint32_t> highest(n + 2, 0);
        runtime::RandomSource source{0};
        for (std::uint32_t i = 0; i < runtime::RANDOM_MODULUS; ++i) {
            const int number = std::clamp(draw_number(n, source), 0, n + 1);  // 0 and n + 1: out of range
            ++count[number];
            lowest[number] = std::min(lowest[number], source.state);
            highest[number] = std::max(highest[number], source.state);
        }
        EXPECT_EQ(count[0] + count[n + 1], 0u);
        const auto first_state = [n](std::uint64_t j) { return ((j - 1) * runtime::RANDOM_MODULUS + n - 1) / n; };
        for (int j = 1; j <= n; ++j) {
            EXPECT_EQ(lowest[j], first_state(j)) << j;
            EXPECT_EQ(highest[j], first_state(j + 1) - 1) << j;
            EXPECT_EQ(count[j], first_state(j + 1) - first_state(j)) << j;
        }
    }
}

TEST(DrawGrid, WorkedExampleFromTheInitialState) {
    runtime::RandomSource source;
    UsedDiceFlags flags;
    char grid[generator::LETTERS_PER_GRID];
    draw_grid(1, flags, source, grid);
    EXPECT_EQ(std::string(grid, sizeof grid), "EHNTLTAMNPOSDIRAAZYWNRTSF");
    EXPECT_EQ(source.state, testing_support::advanced(runtime::RANDOM_INITIAL_STATE, 101));
}

TEST(DrawGrid, UsesEveryDieOnceAndOnlyItsOwnFlags) {
    runtime::RandomSource source{0xD1577A};
    UsedDiceFlags flags;
    for (int day = 0; day < 40; ++day) {
        for (int g = 1; g <= generator::GRIDS_PER_DAY; ++g) {
            const UsedDiceFlags before = flags;
            char letters[generator::LETTERS_PER_GRID];
            draw_grid(g, flags, source, letters);
            const std::string grid(letters, sizeof letters);
            for (int other = 1; other <= generator::GRIDS_PER_DAY; ++other) {
                for (int die = 1; die <= generator::DIE_COUNT; ++die) {
                    if (other == g) {
                        EXPECT_TRUE(die_used(flags, g, die)) << "grid " << g << " die " << die;
                    } else {
                        EXPECT_EQ(die_used(flags, other, die), die_used(before, other, die));
                    }
                }
            }
            EXPECT_TRUE(std::all_of(grid.begin(), grid.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
            // Die 24 is the only one with B, J, K, Q, X, Z; die 13 the only V.
            const auto rare = std::count_if(grid.begin(), grid.end(), [](char c) {
                return std::string_view("BJKQXZ").find(c) != std::string_view::npos;
            });
            EXPECT_EQ(rare, 1);
            EXPECT_LE(std::count(grid.begin(), grid.end(), 'V'), 1);
        }
        generator::clear_used_dice(flags);
        for (int g = 1; g <= generator::GRIDS_PER_DAY; ++g) {
            for (int die = 1; die <= generator::DIE_COUNT; ++die) EXPECT_FALSE(die_used(flags, g, die));
        }
    }
}

// The run's first two days at 12:34:56.78, whose seeding leaves the state
// 0xD1577A, as tools/reference_month.py works them out.
TEST(DrawDay, DrawsTheSevenGridsOfEachDayInOrder) {
    const char* const days[] = {
        "HYSLTPQGRDMMAEUTINNTAADTHDYMXOEIIFWSEDNOSGNLNIAMAEFNPNHUNEIAJNCRTEDSELIETUVREAONSWRLHEST"
        "LMIOEOAOKENPLRAEEDLERIPOETALOGAEOZCOFARIOIJPIIETNAOUTODMIROGEUEIENOLPOEKRICOAEAIFGUOPNU",
        "JIYESIPAWEOTFEGIPHOOOSNAAEOTEYTRRVKLLTLPNORYNMUYEENLTEEITAYRRDBMAETIISPHNTUXEATEAMTOEMES"
        "RIOLYSDRDTLIMTTTPAAHQESTOEPSYSHDITONYNOAHEQCMRFYMTTRWSRAOLRSGNERCMPTROUPRTHINEYDEAIRJAL",
    };
    runtime::RandomSource source{0xD1577A};
    UsedDiceFlags flags;
    for (const char* expected : days) {
        char line[generator::GRIDS_PER_DAY * generator::LETTERS_PER_GRID];
        generator::draw_day(flags, source, line);
        EXPECT_EQ(std::string(line, sizeof line), expected);
        for (int g = 1; g <= generator::GRIDS_PER_DAY; ++g) {
            for (int die = 1; die <= generator::DIE_COUNT; ++die) EXPECT_TRUE(die_used(flags, g, die));
        }
        generator::clear_used_dice(flags);
    }
}

}  // namespace
