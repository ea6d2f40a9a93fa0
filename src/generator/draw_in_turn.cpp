// The drawing of one grid one value after the other, in the fewest
// instructions: for processors that run one instruction at a time (a 386,
// and the emulators that stand in for one).
#include "generator/letter_dice.h"

namespace generator {

namespace {

// The state kept in the upper 24 bits of the word: the product wraps at 32
// bits where the modulus would cut it, so a step needs no mask, and a
// number drawn from it is the upper half of the word times n.
constexpr uint32_t SHIFTED_INCREMENT = runtime::RANDOM_INCREMENT << 8;

constexpr uint32_t shifted_step(uint32_t shifted) { return shifted * runtime::RANDOM_MULTIPLIER + SHIFTED_INCREMENT; }

// The die, (k × 25) div 2^24 from 0, for the shifted state k × 2^8: the
// upper half of one MUL.
constexpr uint32_t die_of(uint32_t shifted) {
    return static_cast<uint32_t>(static_cast<uint64_t>(shifted) * DIE_COUNT >> 32);
}

// The face, (k × 6) div 2^24 from 0, by a shift, an LEA and a shift: a MUL
// would take EDX, where the die is, and the die would then be moved out of
// it on every attempt.
constexpr uint32_t face_of(uint32_t shifted) { return (shifted >> 8) * FACE_COUNT >> 24; }

// The flag of each die, from a table: a shift by the die would want it in
// CL on every attempt.
struct DieFlags {
    uint32_t flag[DIE_COUNT] = {};
    constexpr DieFlags() {
        for (int die = 0; die < DIE_COUNT; ++die) flag[die] = 1u << die;
    }
};
constexpr DieFlags DIE_FLAGS;

static_assert(shifted_step(runtime::RANDOM_INITIAL_STATE << 8) == runtime::next_state(runtime::RANDOM_INITIAL_STATE)
                                                                      << 8);
static_assert(die_of(0xFFFFFFu << 8) == DIE_COUNT - 1);
static_assert(face_of(0xFFFFFFu << 8) == FACE_COUNT - 1);

// The letters of one grid; the flags and the state stay in registers.
// Built into each caller, so that a day's grids run as one loop.
[[gnu::always_inline]] inline uint32_t draw_letters(uint32_t used, uint32_t& state, char* text) {
    uint32_t shifted = state;
    for (int letter = 0; letter < LETTERS_PER_GRID; ++letter) {
        uint32_t die;
        do {
            shifted = shifted_step(shifted);
            die = die_of(shifted);
        } while ((used >> die & 1u) != 0);
        used |= DIE_FLAGS.flag[die];
        shifted = shifted_step(shifted);
        text[letter] = LETTER_DICE[die][face_of(shifted)];
    }
    state = shifted;
    return used;
}

}  // namespace

void draw_grid(int g, UsedDiceFlags& flags, runtime::RandomSource& source, char* text) {
    uint32_t shifted = source.state << 8;
    flags.used[g - 1] = draw_letters(flags.used[g - 1], shifted, text);
    source.state = shifted >> 8;
}

// The seven grids in one loop: a call a grid, with the state stored and
// loaded again around it, costs on DOS about as much as 5 die attempts.
void draw_day(UsedDiceFlags& flags, runtime::RandomSource& source, char* line) {
    uint32_t shifted = source.state << 8;
    for (int g = 0; g < GRIDS_PER_DAY; ++g) {
        // The offset is at most 150 letters. NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result)
        flags.used[g] = draw_letters(flags.used[g], shifted, line + g * LETTERS_PER_GRID);
    }
    source.state = shifted >> 8;
}

}  // namespace generator
