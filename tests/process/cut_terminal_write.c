// Preloaded into gridgen on a terminal: a terminal write cut at a chosen
// byte by a terminal that stalls, which the kernel cannot be made to do on
// demand. The first write to a terminal that holds the text of
// GRIDGEN_CUT_AFTER goes out up to the end of that text only; then the
// terminal's output is stopped as by a Ctrl-S typed there (an XOFF pushed
// into its input), and the file GRIDGEN_CUT_NOTE says "stalled" (or "not
// stalled" where the system refused the XOFF). Everything after is the
// kernel's own doing. With GRIDGEN_CUT_FAULT set, the terminal is not stalled:
// the write after the cut fails with EIO instead, that one only, as a fault
// of the moment in a terminal's driver. With GRIDGEN_BYTE_AT_A_TIME set,
// every terminal write takes one byte only, as a terminal may.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

static int cut;
static int fault_next;  // the next terminal write fails

static ssize_t real_write(int fd, const void* data, size_t count) { return syscall(SYS_write, fd, data, count); }

ssize_t write(int fd, const void* data, size_t count) {
    if (count > 1 && getenv("GRIDGEN_BYTE_AT_A_TIME") != NULL && isatty(fd)) return real_write(fd, data, 1);
    if (fault_next && isatty(fd)) {
        fault_next = 0;
        errno = EIO;
        return -1;
    }
    const char* marker = getenv("GRIDGEN_CUT_AFTER");
    if (cut || marker == NULL || !isatty(fd)) return real_write(fd, data, count);
    const char* found = memmem(data, count, marker, strlen(marker));
    if (found == NULL) return real_write(fd, data, count);
    cut = 1;
    const ssize_t written = real_write(fd, data, (size_t)(found - (const char*)data) + strlen(marker));
    if (getenv("GRIDGEN_CUT_FAULT") != NULL) {
        fault_next = 1;
        return written;
    }
    // An int holds the character for an emulator that converts the argument
    // as an int.
    const int xoff = 0x13;
    const int stalled = ioctl(fd, TIOCSTI, (const char*)&xoff) == 0;
    const char* note = getenv("GRIDGEN_CUT_NOTE");
    if (note != NULL) {
        const int out = open(note, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const char* text = stalled ? "stalled" : "not stalled";
        if (out >= 0) {
            real_write(out, text, strlen(text));
            close(out);
        }
    }
    return written;
}
