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

// The whole grid works on a copy of the state and of the grid's flags, so
// that both stay in registers: a die attempt is one step of the source, a
// multiply, a shift and a bit test.
void draw_grid(int g, UsedDiceFlags& flags, runtime::RandomSource& source, char* text) {
    uint32_t used = flags.used[g - 1];
    uint32_t state = source.state;
    for (int letter = 0; letter < LETTERS_PER_GRID; ++letter) {
        int die;
        do {
            state = runtime::next_state(state);
            die = number_of_state(state, DIE_COUNT);
        } while ((used >> (die - 1) & 1u) != 0);
        used |= 1u << (die - 1);
        state = runtime::next_state(state);
        text[letter] = LETTER_DICE[die - 1][number_of_state(state, FACE_COUNT) - 1];
    }
    flags.used[g - 1] = used;
    source.state = state;
}

void clear_used_dice(UsedDiceFlags& flags) {
    for (uint32_t& set : flags.used) set = 0;
}

}  // namespace generator
