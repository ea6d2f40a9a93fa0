/* The same month written by the plainest C program: the yardstick for what
   a whole run of gridgen costs. Same file calls, same output lines. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include "baseline_month.h"

int main(void) {
    struct timespec now;
    struct tm local;
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &local);
    uint32_t n = ((local.tm_hour * 60u + local.tm_min) * 60u + local.tm_sec) * 100u + now.tv_nsec / 10000000;
    seed(n);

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
        day_line(line);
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
