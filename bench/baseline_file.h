/* DAILY.DAT for the plain C programs on POSIX (baseline.c,
   terminal_baseline.c): the seed from the clock, the open, and the blocks
   of 175 bytes handed over straight from the month's buffer, as gridgen's
   are: the old content cut before the first, a block whenever byte
   175 × n + 1 is due, the rest at the end. */
#include <fcntl.h>
#include <stdint.h>
#include <time.h>
#include <unistd.h>

#include "baseline_month.h"

static char month[31 * 177];
static char* month_end = month;
static const char* month_sent = month;

static void seed_from_clock(void) {
    struct timespec now;
    struct tm local;
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &local);
    seed(((local.tm_hour * 60u + local.tm_min) * 60u + local.tm_sec) * 100u + (uint32_t)(now.tv_nsec / 10000000));
}

static int open_month_file(void) {
    int fd = open("DAILY.DAT", O_WRONLY);
    if (fd < 0) {
        close(open("DAILY.DAT", O_WRONLY | O_CREAT | O_TRUNC, 0666));
        fd = open("DAILY.DAT", O_WRONLY);
    }
    return fd;
}

/* The day's line, into the month. */
static void draw_day(void) {
    month_end = day_letters(month_end);
    *month_end++ = '\r';
    *month_end++ = '\n';
}

/* The blocks now due; 0, or -1 when one fails. */
static int send_blocks(int fd) {
    for (; month_end - month_sent > 175; month_sent += 175) {
        if (month_sent == month && ftruncate(fd, 0) != 0) return -1;
        if (write(fd, month_sent, 175) != 175) return -1;
    }
    return 0;
}

static int close_month_file(int fd) {
    size_t rest = (size_t)(month_end - month_sent);
    return write(fd, month_sent, rest) == (ssize_t)rest && close(fd) == 0 ? 0 : -1;
}
