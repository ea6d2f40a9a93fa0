#include "generator/letter_dice.h"

namespace generator {

const char LETTER_DICE[DIE_COUNT][FACE_COUNT] = {
    {'P', 'R', 'I', 'Y', 'R', 'R'}, {'N', 'U', 'W', 'T', 'O', 'O'},
    {'C', 'E', 'I', 'I', 'T', 'L'}, {'A', 'E', 'A', 'E', 'E', 'E'},
    {'A', 'E', 'M', 'G', 'E', 'U'}, {'F', 'S', 'R', 'Y', 'I', 'P'},
    {'A', 'A', 'S', 'R', 'F', 'I'}, {'I', 'I', 'I', 'E', 'T', 'T'},
    {'A', 'R', 'I', 'S', 'F', 'Y'}, {'H', 'O', 'D', 'R', 'N', 'L'},
    {'H', 'O', 'R', 'D', 'L', 'N'}, {'H', 'O', 'T', 'D', 'N', 'D'},
    {'W', 'V', 'O', 'R', 'R', 'G'}, {'A', 'E', 'N', 'G', 'M', 'N'},
    {'I', 'S', 'C', 'T', 'E', 'P'}, {'E', 'T', 'P', 'L', 'I', 'C'},
    {'E', 'E', 'E', 'E', 'M', 'A'}, {'S', 'E', 'S', 'U', 'N', 'S'},
    {'O', 'O', 'O', 'T', 'U', 'T'}, {'A', 'A', 'A', 'F', 'S', 'R'},
    {'H', 'H', 'L', 'R', 'D', 'O'}, {'N', 'N', 'E', 'N', 'D', 'A'},
    {'N', 'T', 'C', 'S', 'E', 'C'}, {'J', 'K', 'B', 'X', 'Z', 'Q'},
    {'T', 'T', 'T', 'O', 'E', 'M'},
};

namespace {

// The source's values come from a chain of steps, each waiting for the
// product of the one before. Four values are kept at hand, and each value
// yields the one four steps after it, s -> (A^4 s + C (A^3 + A^2 + A + 1))
// mod 2^24: four chains run side by side, and a draw no longer waits for a
// multiply.
constexpr uint32_t AHEAD = 4;

constexpr uint32_t ahead_multiplier() {
    uint32_t m = 1;
    for (uint32_t i = 0; i < AHEAD; ++i) m = m * runtime::RANDOM_MULTIPLIER % runtime::RANDOM_MODULUS;
    return m;
}
constexpr uint32_t ahead_increment() {
    uint32_t c = 0;
    for (uint32_t i = 0; i < AHEAD; ++i) c = runtime::next_state(c);
    return c;
}
constexpr uint32_t AHEAD_MULTIPLIER = ahead_multiplier();
constexpr uint32_t AHEAD_INCREMENT = ahead_increment();

constexpr uint32_t steps_ahead(uint32_t state) {
    return (state * AHEAD_MULTIPLIER + AHEAD_INCREMENT) % runtime::RANDOM_MODULUS;
}
// The map is affine: two states pin it down.
constexpr uint32_t four_steps(uint32_t state) {
    return runtime::next_state(runtime::next_state(runtime::next_state(runtime::next_state(state))));
}
static_assert(steps_ahead(0) == four_steps(0));
static_assert(steps_ahead(runtime::RANDOM_INITIAL_STATE) == four_steps(runtime::RANDOM_INITIAL_STATE));

struct Upcoming {
    uint32_t value[AHEAD];

    explicit Upcoming(uint32_t state) {
        for (uint32_t& v : value) v = state = runtime::next_state(state);
    }
    uint32_t take() {
        const uint32_t taken = value[0];
        for (uint32_t i = 0; i + 1 < AHEAD; ++i) value[i] = value[i + 1];
        value[AHEAD - 1] = steps_ahead(taken);
        return taken;
    }
};

}  // namespace

// The whole grid works on copies of the source's values and of the grid's
// flags, which stay in registers: a die attempt is a multiply, a shift and a
// bit test.
void draw_grid(int g, UsedDiceFlags& flags, runtime::RandomSource& source, char* text) {
    uint32_t used = flags.used[g - 1];
    Upcoming values(source.state);
    uint32_t state = 0;
    for (int letter = 0; letter < LETTERS_PER_GRID; ++letter) {
        int die;
        do {
            state = values.take();
            die = number_of_state(state, DIE_COUNT);
        } while ((used >> (die - 1) & 1u) != 0);
        used |= 1u << (die - 1);
        state = values.take();
        text[letter] = LETTER_DICE[die - 1][number_of_state(state, FACE_COUNT) - 1];
    }
    flags.used[g - 1] = used;
    source.state = state;
}

void clear_used_dice(UsedDiceFlags& flags) {
    for (uint32_t& set : flags.used) set = 0;
}

}  // namespace generator
