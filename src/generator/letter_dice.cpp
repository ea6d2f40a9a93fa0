// The 25 letter dice and the clearing of their flags; the drawing of a grid
// is in draw_in_pairs.cpp or draw_in_turn.cpp, as the build chooses.
#include "generator/letter_dice.h"

namespace generator {

const char LETTER_DICE[DIE_COUNT][FACE_COUNT] = {
    {'P', 'R', 'I', 'Y', 'R', 'R'}, {'N', 'U', 'W', 'T', 'O', 'O'}, {'C', 'E', 'I', 'I', 'T', 'L'},
    {'A', 'E', 'A', 'E', 'E', 'E'}, {'A', 'E', 'M', 'G', 'E', 'U'}, {'F', 'S', 'R', 'Y', 'I', 'P'},
    {'A', 'A', 'S', 'R', 'F', 'I'}, {'I', 'I', 'I', 'E', 'T', 'T'}, {'A', 'R', 'I', 'S', 'F', 'Y'},
    {'H', 'O', 'D', 'R', 'N', 'L'}, {'H', 'O', 'R', 'D', 'L', 'N'}, {'H', 'O', 'T', 'D', 'N', 'D'},
    {'W', 'V', 'O', 'R', 'R', 'G'}, {'A', 'E', 'N', 'G', 'M', 'N'}, {'I', 'S', 'C', 'T', 'E', 'P'},
    {'E', 'T', 'P', 'L', 'I', 'C'}, {'E', 'E', 'E', 'E', 'M', 'A'}, {'S', 'E', 'S', 'U', 'N', 'S'},
    {'O', 'O', 'O', 'T', 'U', 'T'}, {'A', 'A', 'A', 'F', 'S', 'R'}, {'H', 'H', 'L', 'R', 'D', 'O'},
    {'N', 'N', 'E', 'N', 'D', 'A'}, {'N', 'T', 'C', 'S', 'E', 'C'}, {'J', 'K', 'B', 'X', 'Z', 'Q'},
    {'T', 'T', 'T', 'O', 'E', 'M'},
};

void clear_used_dice(UsedDiceFlags& flags) {
    // Seven stores, without a loop around them: on a processor that runs one
    // instruction at a time the loop would take three times as long.
#pragma GCC unroll 7
    for (uint32_t& set : flags.used) set = 0;
}

}  // namespace generator
