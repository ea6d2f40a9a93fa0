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

constexpr uint32_t two_steps(uint32_t state) {
    return (state * TWO_STEP_MULTIPLIER + TWO_STEP_INCREMENT) % runtime::RANDOM_MODULUS;
}
// The map is affine: two states pin it down.
static_assert(two_steps(0) == runtime::next_state(runtime::next_state(0)));
static_assert(two_steps(runtime::RANDOM_INITIAL_STATE) ==
              runtime::next_state(runtime::next_state(runtime::RANDOM_INITIAL_STATE)));

bool is_free(uint32_t used, int die) { return (used >> (die - 1) & 1u) == 0; }

}  // namespace

// The whole grid works on copies of the source's values and of the grid's
// flags, which stay in registers: a die attempt is a multiply, a shift and a
// bit test. At the start of each letter, next holds the source's next value
// and after the one after it.
void draw_grid(int g, UsedDiceFlags& flags, runtime::RandomSource& source, char* text) {
    uint32_t used = flags.used[g - 1];
    uint32_t next = runtime::next_state(source.state);
    uint32_t after = runtime::next_state(next);
    uint32_t face_value = 0;
    for (int letter = 0; letter < LETTERS_PER_GRID; ++letter) {
        int die;
        for (;;) {
            // A die from next; the value four on is due in its place.
            die = number_of_state(next, DIE_COUNT);
            next = two_steps(next);
            if (is_free(used, die)) {
                face_value = after;
                after = two_steps(after);
                break;
            }
            // A die from after; then the face is next, and the two trade
            // places for the letter that follows.
            die = number_of_state(after, DIE_COUNT);
            after = two_steps(after);
            if (is_free(used, die)) {
                face_value = next;
                next = after;
                after = two_steps(face_value);
                break;
            }
        }
        used |= 1u << (die - 1);
        text[letter] = LETTER_DICE[die - 1][number_of_state(face_value, FACE_COUNT) - 1];
    }
    flags.used[g - 1] = used;
    source.state = face_value;
}

void draw_day(UsedDiceFlags& flags, runtime::RandomSource& source, char* line) {
    for (int g = 1; g <= GRIDS_PER_DAY; ++g) {
        // The offset is at most 150 letters. NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result)
        draw_grid(g, flags, source, line + (g - 1) * LETTERS_PER_GRID);
    }
}

}  // namespace generator
