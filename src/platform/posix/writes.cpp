// The write loops: every byte written, waits while a handle cannot take
// more, a stop request that ends a stalled terminal write, and the bounded
// put-back to the terminal after it.
#include "platform/posix/writes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/posix/errors.h"
#include "platform/posix/handle_kinds.h"
#include "platform/posix/stop_signals.h"

namespace platform::posix {

namespace {

// Once a stop has been asked for, the terminal gets a bounded time to take
// what is left, the put-back included: passes of a tenth of a second,
// counted rather than read from a clock, which may stand still.
constexpr int PUT_BACK_PASSES = 20;
constexpr int PUT_BACK_PASS_MILLISECONDS = 100;
int put_back_passes_left = PUT_BACK_PASSES;

// Waits until the terminal takes more. While the run goes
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

// Puts the terminal's flags back where a stop request made it non-blocking.
void give_back_flags(int fd) {
    const int flags = forced_flags;
    if (flags < 0) return;
    fcntl(fd, F_SETFL, flags);
    forced_flags = -1;
}

// One write to the terminal that does not wait: its open description, which
// the shell and other programs share, is non-blocking only for the call,
// with every signal that could stop the program or run a handler held off
// meanwhile.
long write_without_waiting(int fd, const char* data, std::size_t count) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    const int flags = fcntl(fd, F_GETFL);
    const bool forced = flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    const long n = write(fd, data, count);
    const int error_number = errno;
    if (forced) fcntl(fd, F_SETFL, flags);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error_number;
    return n;
}

// One write to the terminal, which waits while the run goes on until the
// terminal takes something. A stop request ends the wait: inside the call,
// the call returns what the terminal took; just before it, the handler has
// made the terminal non-blocking, so the call does not wait. Either way the
// count is the terminal's own, where a jump out of the call would lose it.
long write_to_terminal_once(int fd, const char* data, std::size_t count) {
    if (stop_signal != 0) return write_without_waiting(fd, data, count);
    terminal_write_fd = fd;
    long n = -1;
    if (stop_signal == 0) {
        n = write(fd, data, count);
    } else {
        errno = EINTR;
    }
    const int error_number = errno;
    terminal_write_fd = -1;
    give_back_flags(fd);
    errno = error_number;
    return n;
}

// Writes to the terminal: after a stop request, only as much as it takes
// within the bounded time.
Wrote write_to_terminal(int fd, const char* data, std::size_t count, std::size_t& written) {
    written = 0;
    while (written < count) {
        const long n = write_to_terminal_once(fd, data + written, count - written);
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

// Its measure counts each retried write's way out; their order is the point.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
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

Wrote write_output(const char* data, std::size_t count, std::size_t& written) {
    if (is_terminal(STDOUT_FILENO)) return write_to_terminal(STDOUT_FILENO, data, count, written);
    return write_all(STDOUT_FILENO, data, count, written, true);
}

DosResult written_result(Wrote outcome, int fd) {
    switch (outcome) {
        case Wrote::all:
        case Wrote::medium_full: return {};  // DOS answers a full medium with a short count
        case Wrote::stopped:
            // A device that did not take the text before the request to
            // end came: not ready.
            return fail(critical_failure(EXT_NOT_READY, CRIT_NOT_READY), false);
        case Wrote::failed: break;
    }
    return fail(map_errno(errno), is_disk(fd));
}

}  // namespace platform::posix
