// The drawing of one grid with two chains of multiplies side by side: for
// processors that run independent instructions at once.
#include "generator/letter_dice.h"

namespace generator {

namespace {

// Each value of the source waits for the multiply that made the one before
// it, and a grid takes about 120 values. Taking the values in pairs, each
// value made from the one two steps back, s -> (A^2 s + A C + C) mod 2^24,
// lets the two chains of multiplies run side by side.
constexpr uint32_t TWO_STEP_MULTIPLIER =
    runtime::RANDOM_MULTIPLIER * runtime::RANDOM_MULTIPLIER % runtime::RANDOM_MODULUS;
constexpr uint32_t TWO_STEP_INCREMENT =
    (runtime::RANDOM_MULTIPLIER * runtime::RANDOM_INCREMENT + runtime::RANDOM_INCREMENT) % runtime::RANDOM_MODULUS;

// The states are kept in the upper 24 bits of the word, as the draw one
// value after the other keeps its one: the product wraps at 32 bits where
// the modulus would cut it, so a step needs no mask, and a number drawn from
// a state is the upper half of the word times n.
constexpr uint32_t shifted_step(uint32_t shifted) {
    return shifted * runtime::RANDOM_MULTIPLIER + (runtime::RANDOM_INCREMENT << 8);
}
constexpr uint32_t two_shifted_steps(uint32_t shifted) {
    return shifted * TWO_STEP_MULTIPLIER + (TWO_STEP_INCREMENT << 8);
}
// The map is affine: two states pin it down.
static_assert(two_shifted_steps(0) == shifted_step(shifted_step(0)));
static_assert(two_shifted_steps(runtime::RANDOM_INITIAL_STATE << 8) ==
              runtime::next_state(runtime::next_state(runtime::RANDOM_INITIAL_STATE)) << 8);

// The die from 0, (k × 25) div 2^24, and the face from 0, (k × 6) div 2^24,
// for the shifted state k × 2^8.
constexpr uint32_t die_of(uint32_t shifted) {
    return static_cast<uint32_t>(static_cast<uint64_t>(shifted) * DIE_COUNT >> 32);
}
constexpr uint32_t face_of(uint32_t shifted) {
    return static_cast<uint32_t>(static_cast<uint64_t>(shifted) * FACE_COUNT >> 32);
}
static_assert(die_of(0xFFFFFFu << 8) == DIE_COUNT - 1 && face_of(0xFFFFFFu << 8) == FACE_COUNT - 1);

// A grid being drawn: its flags, where its next letter goes, and its end.
struct GridInProgress {
    uint32_t used;
    char* text;
    char* end;
};

// The flag of each die, from a table: a shift by the die would want it in
// CL, and cost two more instructions a letter.
struct DieFlags {
    uint32_t flag[DIE_COUNT] = {};
    constexpr DieFlags() {
        for (int die = 0; die < DIE_COUNT; ++die) flag[die] = 1u << die;
    }
};
constexpr DieFlags DIE_FLAGS;

// Letters while next holds the source's next value and after the one after
// it. A letter whose die is free at once leaves both where they belong; one
// whose die came from after leaves the roles traded, and the caller goes on
// with them swapped, so that no value is moved from one to the other. True
// when the grid is full. The attempts of a letter loop without looking at
// the grid's end.
[[gnu::always_inline]] inline bool letters_while_in_place(uint32_t& next, uint32_t& after, GridInProgress& grid) {
    while (grid.text != grid.end) {
        for (;;) {
            uint32_t die = die_of(next);
            next = two_shifted_steps(next);
            if ((grid.used >> die & 1u) == 0) {
                grid.used |= DIE_FLAGS.flag[die];
                *grid.text++ = LETTER_DICE[die][face_of(after)];
                after = two_shifted_steps(after);
                break;
            }
            die = die_of(after);
            after = two_shifted_steps(after);
            if ((grid.used >> die & 1u) == 0) {
                grid.used |= DIE_FLAGS.flag[die];
                *grid.text++ = LETTER_DICE[die][face_of(next)];
                next = two_shifted_steps(next);
                return false;
            }
        }
    }
    return true;
}

// A step back: the state a step before shifted. The multiplier is odd, so
// it has an inverse modulo 2^32: Newton's method from the number itself,
// whose square is 1 in its lowest three bits, each round doubling them.
constexpr uint32_t inverse_of(uint32_t odd) {
    uint32_t inverse = odd;
    for (int round = 0; round < 5; ++round) inverse *= 2 - odd * inverse;
    return inverse;
}
constexpr uint32_t INVERSE_MULTIPLIER = inverse_of(runtime::RANDOM_MULTIPLIER);
static_assert(INVERSE_MULTIPLIER * runtime::RANDOM_MULTIPLIER == 1);

constexpr uint32_t shifted_step_back(uint32_t shifted) {
    return (shifted - (runtime::RANDOM_INCREMENT << 8)) * INVERSE_MULTIPLIER;
}
static_assert(shifted_step_back(shifted_step(0x123456u << 8)) == 0x123456u << 8);

// The source's next two values, shifted.
struct ValuePair {
    uint32_t next;
    uint32_t after;
};

ValuePair pair_after(const runtime::RandomSource& source) {
    const uint32_t next = shifted_step(source.state << 8);
    return {next, shifted_step(next)};
}

// The last value taken, the source's state, is the one a step before next.
void keep_state(runtime::RandomSource& source, const ValuePair& pair) {
    source.state = shifted_step_back(pair.next) >> 8;
}

// Grid g's letters, from the pair, which is left holding the values after
// them.
[[gnu::always_inline]] inline void draw_from_pair(int g, UsedDiceFlags& flags, ValuePair& pair, char* text) {
    GridInProgress grid{flags.used[g - 1], text, text + LETTERS_PER_GRID};
    for (;;) {
        if (letters_while_in_place(pair.next, pair.after, grid)) break;
        if (letters_while_in_place(pair.after, pair.next, grid)) {
            // The two have traded roles: put back in theirs.
            const uint32_t next = pair.after;
            pair.after = pair.next;
            pair.next = next;
            break;
        }
    }
    flags.used[g - 1] = grid.used;
}

}  // namespace

void draw_grid(int g, UsedDiceFlags& flags, runtime::RandomSource& source, char* text) {
    ValuePair pair = pair_after(source);
    draw_from_pair(g, flags, pair, text);
    keep_state(source, pair);
}

// The seven grids in one loop, the pair kept in registers from one to the
// next.
void draw_day(UsedDiceFlags& flags, runtime::RandomSource& source, char* line) {
    ValuePair pair = pair_after(source);
    for (int g = 1; g <= GRIDS_PER_DAY; ++g) {
        // The offset is at most 150 letters. NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result)
        draw_from_pair(g, flags, pair, line + (g - 1) * LETTERS_PER_GRID);
    }
    keep_state(source, pair);
}

}  // namespace generator
