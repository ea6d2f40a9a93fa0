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

void draw_grid(int g, UsedDiceFlags& flags, runtime::RandomSource& source, char* text) {
    bool* used = flags.used[g - 1];
    for (int letter = 0; letter < LETTERS_PER_GRID; ++letter) {
        int die = draw_number(DIE_COUNT, source);
        while (used[die - 1]) die = draw_number(DIE_COUNT, source);
        used[die - 1] = true;
        text[letter] = LETTER_DICE[die - 1][draw_number(FACE_COUNT, source) - 1];
    }
}

void clear_used_dice(UsedDiceFlags& flags) {
    for (auto& set : flags.used) {
        for (bool& flag : set) flag = false;
    }
}

}  // namespace generator
