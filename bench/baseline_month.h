/* The month of the plain C programs (baseline.c, terminal_baseline.c,
   dos_baseline.c), as tight as the job allows: the generator, its seed from a
   clock reading in hundredths, and one day's letters. The seed's product
   wants long double with a 64-bit significand. */
#include <stdint.h>

static const char DICE[25][6] = {"PRIYRR", "NUWTOO", "CEIITL", "AEAEEE", "AEMGEU", "FSRYIP", "AASRFI",
                                 "IIIETT", "ARISFY", "HODRNL", "HORDLN", "HOTDND", "WVORRG", "AENGMN",
                                 "ISCTEP", "ETPLIC", "EEEEMA", "SESUNS", "OOOTUT", "AAAFSR", "HHLRDO",
                                 "NNENDA", "NTCSEC", "JKBXZQ", "TTTOEM"};

/* The flag of each die in a grid's set, from a table: no shift by a count,
   which would want the die moved into CL on every attempt. */
static const uint32_t DIE_BIT[25] = {1u << 0,  1u << 1,  1u << 2,  1u << 3,  1u << 4,  1u << 5,  1u << 6,
                                     1u << 7,  1u << 8,  1u << 9,  1u << 10, 1u << 11, 1u << 12, 1u << 13,
                                     1u << 14, 1u << 15, 1u << 16, 1u << 17, 1u << 18, 1u << 19, 1u << 20,
                                     1u << 21, 1u << 22, 1u << 23, 1u << 24};

/* The 24-bit state kept in the upper 24 bits of a 32-bit word: the product
   then wraps where the modulus would cut it, and no mask is needed. */
#define STEP_MULTIPLIER 214013u
#define STEP_INCREMENT (2531011u << 8)
static uint32_t shifted_state = 0x050000u << 8;

static uint32_t step(void) { return shifted_state = shifted_state * STEP_MULTIPLIER + STEP_INCREMENT; }

static void seed(uint32_t hundredths) {
    float t = (float)((long double)hundredths / 100.0L);
    float r1 = (float)(step() >> 8) / 16777216.0f, r2 = (float)(step() >> 8) / 16777216.0f;
    double product = (double)((long double)t * r1 * r2);
    uint32_t words[2];
    __builtin_memcpy(words, &product, 8);
    shifted_state = (((words[1] & 0xFFFFu) ^ (words[1] >> 16)) << 16) | (shifted_state & 0xFF00u);
}

/* The 175 letters of a day at line; the pointer past them. A die, (state ×
   25) div 2^24, is the upper half of the shifted state times 25; a face is
   worked out from the 24 bits, leaving the die where the product put it. */
static char* day_letters(char* line) {
    uint32_t s = shifted_state;
    for (int g = 0; g < 7; ++g) {
        uint32_t used = 0;
        for (int k = 0; k < 25; ++k) {
            uint32_t die;
            do {
                s = s * STEP_MULTIPLIER + STEP_INCREMENT;
                die = (uint32_t)((uint64_t)s * 25u >> 32);
            } while (used >> die & 1u);
            used |= DIE_BIT[die];
            s = s * STEP_MULTIPLIER + STEP_INCREMENT;
            *line++ = DICE[die][(s >> 8) * 6u >> 24];
        }
    }
    shifted_state = s;
    return line;
}
