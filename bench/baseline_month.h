/* The month of the plainest C programs (baseline.c, dos_baseline.c): the
   generator, its seed from a clock reading in hundredths, and one day line.
   The seed's product wants long double with a 64-bit significand. */
#include <stdint.h>

static const char DICE[25][7] = {
    "PRIYRR", "NUWTOO", "CEIITL", "AEAEEE", "AEMGEU", "FSRYIP", "AASRFI", "IIIETT", "ARISFY",
    "HODRNL", "HORDLN", "HOTDND", "WVORRG", "AENGMN", "ISCTEP", "ETPLIC", "EEEEMA", "SESUNS",
    "OOOTUT", "AAAFSR", "HHLRDO", "NNENDA", "NTCSEC", "JKBXZQ", "TTTOEM"};

static uint32_t state = 0x050000;
static uint32_t step(void) { return state = (state * 214013u + 2531011u) & 0xFFFFFFu; }
static int draw(uint32_t n) { return (int)(((uint64_t)n * step()) >> 24); }

static void seed(uint32_t hundredths) {
    float t = (float)((long double)hundredths / 100.0L);
    float r1 = (float)step() / 16777216.0f, r2 = (float)step() / 16777216.0f;
    double product = (double)((long double)t * r1 * r2);
    uint32_t words[2];
    __builtin_memcpy(words, &product, 8);
    state = (((words[1] & 0xFFFFu) ^ (words[1] >> 16)) << 8) | (state & 0xFFu);
}

static void day_line(char line[177]) {
    for (int g = 0; g < 7; ++g) {
        char used_dice[25] = {0};
        for (int k = 0; k < 25; ++k) {
            int die;
            do die = draw(25); while (used_dice[die]);
            used_dice[die] = 1;
            line[g * 25 + k] = DICE[die][draw(6)];
        }
    }
    line[175] = '\r';
    line[176] = '\n';
}
