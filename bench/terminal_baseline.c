/* The same month and the same screen on a terminal, written by a plain C
   program with xterm's sequences built in: the yardstick for what a run of
   gridgen on a terminal costs. One write clears the text window (every row
   but the last), one write a day places the cursor, shows the progress
   line and puts the cursor at the start of the next row. The file calls are
   those of baseline.c. */
#include <sys/ioctl.h>

#include "baseline_file.h"

/* The decimal digits of n (1 to 999) at p; the pointer past them. */
static char* put_number(char* p, int n) {
    if (n >= 100) *p++ = (char)('0' + n / 100);
    if (n >= 10) *p++ = (char)('0' + n / 10 % 10);
    *p++ = (char)('0' + n % 10);
    return p;
}

int main(void) {
    seed_from_clock();
    struct winsize size;
    if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_row < 5 || size.ws_row > 1000) return 255;
    char clear[1000 * 12];
    char* c = clear;
    for (int row = 1; row < size.ws_row; ++row) {
        *c++ = '\33';
        *c++ = '[';
        c = put_number(c, row);
        __builtin_memcpy(c, ";1H\33[K", 6);
        c += 6;
    }
    __builtin_memcpy(c, "\33[1;1H", 6);
    c += 6;
    if (write(1, clear, (size_t)(c - clear)) != c - clear) return 255;

    int fd = open_month_file();
    if (fd < 0) return 255;
    char progress[] = "\33[4;4HGenerating letters for Day 00\33[5;1H";
    for (int day = 1; day <= 31; ++day) {
        draw_day();
        char* p = progress + 33;
        if (day >= 10) *p++ = (char)('0' + day / 10);
        *p++ = (char)('0' + day % 10);
        __builtin_memcpy(p, "\33[5;1H", 6);
        p += 6;
        if (write(1, progress, (size_t)(p - progress)) != p - progress || send_blocks(fd) != 0) return 255;
    }
    return close_month_file(fd) == 0 ? 0 : 255;
}
