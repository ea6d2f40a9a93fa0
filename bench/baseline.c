/* The same month written by the plainest C program: the yardstick for what
   a whole run of gridgen costs. Same file calls, same output lines. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const char DICE[25][7] = {
    "PRIYRR", "NUWTOO", "CEIITL", "AEAEEE", "AEMGEU", "FSRYIP", "AASRFI", "IIIETT", "ARISFY",
    "HODRNL", "HORDLN", "HOTDND", "WVORRG", "AENGMN", "ISCTEP", "ETPLIC", "EEEEMA", "SESUNS",
    "OOOTUT", "AAAFSR", "HHLRDO", "NNENDA", "NTCSEC", "JKBXZQ", "TTTOEM"};

static uint32_t state = 0x050000;
static uint32_t step(void) { return state = (state * 214013u + 2531011u) & 0xFFFFFFu; }
static int draw(uint32_t n) { return (int)(((uint64_t)n * step()) >> 24); }

int main(void) {
    struct timespec now;
    struct tm local;
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &local);
    uint32_t n = ((local.tm_hour * 60u + local.tm_min) * 60u + local.tm_sec) * 100u + now.tv_nsec / 10000000;
    float t = (float)((double)n / 100.0);
    float r1 = (float)step() / 16777216.0f, r2 = (float)step() / 16777216.0f;
    double seed = (double)((long double)t * r1 * r2);
    uint64_t bits;
    memcpy(&bits, &seed, 8);
    uint32_t high = (uint32_t)(bits >> 32);
    state = (((high & 0xFFFFu) ^ (high >> 16)) << 8) | (state & 0xFFu);

    int fd = open("DAILY.DAT", O_WRONLY);
    if (fd < 0) {
        close(open("DAILY.DAT", O_WRONLY | O_CREAT | O_TRUNC, 0666));
        fd = open("DAILY.DAT", O_WRONLY);
    }
    if (fd < 0) return 255;
    char buffer[175];
    size_t used = 0;
    int cut = 0;
    for (int day = 1; day <= 31; ++day) {
        char line[177];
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
        char progress[40];
        int length = snprintf(progress, sizeof progress, "Generating letters for Day %d\r\n", day);
        if (write(1, progress, (size_t)length) != length) return 255;
        for (int i = 0; i < 177; ++i) {
            if (used == sizeof buffer) {
                if (!cut && ftruncate(fd, 0) != 0) return 255;
                cut = 1;
                if (write(fd, buffer, used) != (ssize_t)used) return 255;
                used = 0;
            }
            buffer[used++] = line[i];
        }
    }
    if (!cut && ftruncate(fd, 0) != 0) return 255;
    if (write(fd, buffer, used) != (ssize_t)used || close(fd) != 0) return 255;
    return 0;
}
