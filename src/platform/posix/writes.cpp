// The write loops: every byte written, waits while a handle cannot take
// more, and the bounded put-back to the terminal after a stop request.
#include "platform/posix/writes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/posix/errors.h"
#include "platform/posix/files.h"
#include "platform/posix/stop_signals.h"

namespace platform::posix {

namespace {

// The terminal on standard output, opened again without blocking: its
// writes never wait inside the call, so every byte it took is known, and a
// stop request ends a wait between them at once. -1: none, and standard
// output serves.
int terminal_fd = -1;

// Once a stop has been asked for, the terminal gets a bounded time to take
// what is left, the put-back included: passes of a tenth of a second,
// counted rather than read from a clock, which may stand still.
constexpr int PUT_BACK_PASSES = 20;
constexpr int PUT_BACK_PASS_MILLISECONDS = 100;
int put_back_passes_left = PUT_BACK_PASSES;

// Waits until the terminal's own description takes more. While the run goes
// on, for as long as it takes, unless a stop is asked for. After a stop, for
// what is left of the bounded time. False when there is no more waiting.
bool wait_for_terminal(int fd) {
    if (wait_unless_stopped(fd, POLLOUT)) return true;
    if (put_back_passes_left == 0) return false;
    --put_back_passes_left;
    pollfd wanted{fd, POLLOUT, 0};
    poll(&wanted, 1, PUT_BACK_PASS_MILLISECONDS);
    return true;
}

// Writes to the terminal's own description, which does not block: a write
// never waits inside the call, so written is always what the terminal took.
Wrote write_to_terminal(int fd, const char* data, std::size_t count, std::size_t& written) {
    written = 0;
    while (written < count) {
        const long n = write(fd, data + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return Wrote::medium_full;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Wrote::failed;
        if (!wait_for_terminal(fd)) return Wrote::stopped;
    }
    return Wrote::all;
}

}  // namespace

Wrote write_all(int fd, const char* data, std::size_t count, std::size_t& written, bool stoppable_write) {
    written = 0;
    while (written < count) {
        long n = -1;
        if (!stoppable_write) {
            n = write(fd, data + written, count - written);
        } else if (stop_signal != 0) {
            // Ending on request: only what goes out without waiting.
            if (!ready(fd, POLLOUT, 0)) return Wrote::stopped;
            n = write(fd, data + written, count - written);
        } else {
            n = stoppable([&] { return static_cast<long>(write(fd, data + written, count - written)); });
        }
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return Wrote::medium_full;
        if (errno == EINTR) {
            if (stoppable_write && stop_signal != 0) return Wrote::stopped;
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Wrote::failed;
        // A handle that does not block: wait until it takes more.
        const bool woken = stoppable_write ? stoppable([fd] { return ready(fd, POLLOUT, -1) ? 1L : -1L; }) > 0
                                           : ready(fd, POLLOUT, -1);
        if (!woken && stoppable_write && stop_signal != 0) return Wrote::stopped;
    }
    return Wrote::all;
}

// The master side of a pseudo-terminal is left alone: opening it again
// would make a new pseudo-terminal.
void open_own_terminal() {
    int number = 0;
    if (ioctl(STDOUT_FILENO, TIOCGPTN, &number) == 0) return;
    const int fd = open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat own {};
    struct stat standard {};
    if (fd >= 0 && (fstat(fd, &own) != 0 || fstat(STDOUT_FILENO, &standard) != 0 || own.st_rdev != standard.st_rdev)) {
        close(fd);
        return;
    }
    terminal_fd = fd;
}

Wrote write_output(const char* data, std::size_t count, std::size_t& written) {
    if (terminal_fd >= 0) return write_to_terminal(terminal_fd, data, count, written);
    return write_all(STDOUT_FILENO, data, count, written, true);
}

DosResult written_result(Wrote outcome, int fd) {
    switch (outcome) {
        case Wrote::all:
        case Wrote::medium_full: return {};  // DOS answers a full medium with a short count
        case Wrote::stopped:
            // A device that did not take the text before the request to
            // end came: not ready.
            return fail({DOS_OK, EXT_NOT_READY, true, CRIT_NOT_READY}, false);
        case Wrote::failed: break;
    }
    return fail(map_errno(errno), is_disk(fd));
}

}  // namespace platform::posix
