/* The same month written by a plain C program, as tight as the job allows:
   the yardstick for what a whole run of gridgen costs with standard output
   redirected. The letters go straight into the month's buffer and from
   there to the file in gridgen's blocks; a write of each progress line. */
#include "baseline_file.h"

int main(void) {
    seed_from_clock();
    int fd = open_month_file();
    if (fd < 0) return 255;
    char progress[] = "Generating letters for Day 00\r\n";
    for (int day = 1; day <= 31; ++day) {
        draw_day();
        char* p = progress + 27;
        if (day >= 10) *p++ = (char)('0' + day / 10);
        *p++ = (char)('0' + day % 10);
        *p++ = '\r';
        *p++ = '\n';
        if (write(1, progress, (size_t)(p - progress)) != p - progress || send_blocks(fd) != 0) return 255;
    }
    return close_month_file(fd) == 0 ? 0 : 255;
}
