// The 25 letter dice and the drawing of one grid: every die once, in random
// order, each showing a random face.
#pragma once

#include <stdint.h>

#include "runtime/random_source.h"

namespace generator {

inline constexpr int DIE_COUNT = 25;
inline constexpr int FACE_COUNT = 6;
inline constexpr int LETTERS_PER_GRID = DIE_COUNT;
inline constexpr int GRIDS_PER_DAY = 7;

// LETTER_DICE[d - 1][f - 1] is the letter on face f of die d.
extern const char LETTER_DICE[DIE_COUNT][FACE_COUNT];

// One flag per die for each grid of a day: bit d - 1 of set g - 1 is set once
// die d is placed in grid g.
struct UsedDiceFlags {
    uint32_t used[GRIDS_PER_DAY] = {};
};

inline bool die_used(const UsedDiceFlags& flags, int g, int die) { return (flags.used[g - 1] >> (die - 1) & 1u) != 0; }

// A whole number from 1 to n (at most 255) out of one random value
// r = k × 2^-24: floor(r × n) + 1. The product is exact as (n × k) div 2^24,
// which 32 bits hold; rounding r × n to a float would turn some values just
// below a whole number into it.
inline int number_of_state(uint32_t k, uint32_t n) { return static_cast<int>((k * n) >> 24) + 1; }

inline int draw_number(int n, runtime::RandomSource& source) {
    return number_of_state(runtime::advance_random(source), static_cast<uint32_t>(n));
}

// Grid g (1 to GRIDS_PER_DAY) of the day into text[0 .. LETTERS_PER_GRID);
// set g of flags must be clear and is full afterwards. Per letter: die
// attempts until a free die comes up, then one face.
void draw_grid(int g, UsedDiceFlags& flags, runtime::RandomSource& source, char* text);

// Grids 1 to GRIDS_PER_DAY of a day, in order, into line[0 .. 175): as
// draw_grid for each.
void draw_day(UsedDiceFlags& flags, runtime::RandomSource& source, char* line);

void clear_used_dice(UsedDiceFlags& flags);

}  // namespace generator
