// Preloaded into gridgen: a stop request (SIGTERM) that lands just as a
// chosen call begins, after the program's last look at the request and
// before the system call, a moment no signal from outside can be aimed at.
// GRIDGEN_STOP_AT names the call: "ppoll", or "write" for the first write
// whose text holds GRIDGEN_STOP_BEFORE. The request is sent once; the call
// then goes on as the system's own. With "poll" the request lands instead
// just as the first poll without a time limit ends, the wait over.
#define _GNU_SOURCE
// The shim defines ppoll, which a fortified header would declare inline.
#undef _FORTIFY_SOURCE
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static int sent;

static void send_stop(const char* call) {
    const char* wanted = getenv("GRIDGEN_STOP_AT");
    if (sent || wanted == NULL || strcmp(wanted, call) != 0) return;
    sent = 1;
    kill(getpid(), SIGTERM);
}

ssize_t write(int fd, const void* data, size_t count) {
    const char* marker = getenv("GRIDGEN_STOP_BEFORE");
    if (marker != NULL && memmem(data, count, marker, strlen(marker)) != NULL) send_stop("write");
    return syscall(SYS_write, fd, data, count);
}

int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
    send_stop("ppoll");
    // The kernel's mask is the size of its own signal set, 64 bits.
    return (int)syscall(SYS_ppoll, fds, count, timeout, mask, 8);
}

// The form a build with _FORTIFY_SOURCE calls where it knows the array's
// size.
int __ppoll_chk(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask, size_t size) {
    (void)size;
    return ppoll(fds, count, timeout, mask);
}

int poll(struct pollfd* fds, nfds_t count, int timeout) {
    struct timespec limit = {timeout / 1000, (long)(timeout % 1000) * 1000000};
    const int n = (int)syscall(SYS_ppoll, fds, count, timeout < 0 ? NULL : &limit, NULL, 8);
    if (timeout < 0) send_stop("poll");
    return n;
}

int __poll_chk(struct pollfd* fds, nfds_t count, int timeout, size_t size) {
    (void)size;
    return poll(fds, count, timeout);
}
