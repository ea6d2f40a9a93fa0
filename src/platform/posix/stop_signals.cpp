// Requests to end the run: the SIGTERM and SIGHUP handlers, the signals
// blocked for the run, and the end by the request's own signal.
#include "platform/posix/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstddef>

namespace platform::posix {

volatile sig_atomic_t stop_signal = 0;
volatile sig_atomic_t stop_jump_armed = 0;
volatile sig_atomic_t terminal_write_fd = -1;
volatile sig_atomic_t forced_flags = -1;
sigjmp_buf stop_jump;
sigset_t stop_mask;

namespace {

constexpr int BLOCKED[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};
constexpr int STOP_SIGNALS[] = {SIGTERM, SIGHUP};
constexpr std::size_t STOP_COUNT = sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0];

// The actions the stop handlers replaced, put back at an end by a request.
struct SavedSignal {
    int number = 0;
    struct sigaction action {};
    bool saved = false;
};
constinit SavedSignal saved_signals[STOP_COUNT];
std::size_t saved_count = 0;

extern "C" void on_stop_request(int number) {
    if (stop_signal == 0) stop_signal = number;
    const int fd = terminal_write_fd;
    if (fd >= 0 && forced_flags < 0) {
        const int saved_errno = errno;
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
            forced_flags = flags;
        }
        errno = saved_errno;
    }
    if (stop_jump_armed != 0) {
        stop_jump_armed = 0;
        siglongjmp(stop_jump, 1);
    }
}

void restore_signals() {
    for (SavedSignal& saved : saved_signals) {
        if (saved.saved) sigaction(saved.number, &saved.action, nullptr);
        saved.saved = false;
    }
    saved_count = 0;
}

}  // namespace

void take_stop_signals() {
    // The keyboard's interrupts (SIGINT, SIGQUIT), a reader gone away
    // (SIGPIPE) and a file-size limit (SIGXFSZ) stay blocked to the end:
    // they never arrive, and a failed write comes back as its error and
    // is reported. One call blocks all four, where ignoring them would
    // take a call each.
    // A request to end, SIGTERM or SIGHUP, is noted and the run ends at
    // the next point where the file holds whole day lines. Each handler
    // goes in by a call that also gives the action it replaces; one
    // ignored when the program starts (nohup) is ignored again at once.
    // Both are held back meanwhile, so that an ignored one cannot slip
    // through in between: one held back is dropped when ignoring is put
    // back.
    struct sigaction request {};
    request.sa_handler = on_stop_request;
    sigemptyset(&request.sa_mask);
    for (int number : STOP_SIGNALS) sigaddset(&request.sa_mask, number);
    stop_mask = request.sa_mask;
    request.sa_flags = 0;  // no restart: a waiting call returns
    sigset_t held;
    sigemptyset(&held);
    for (int number : BLOCKED) sigaddset(&held, number);
    for (int number : STOP_SIGNALS) sigaddset(&held, number);
    sigset_t started_with;
    if (sigprocmask(SIG_BLOCK, &held, &started_with) != 0) return;
    for (int number : STOP_SIGNALS) {
        SavedSignal& slot = saved_signals[saved_count];
        slot.number = number;
        if (sigaction(number, &request, &slot.action) != 0) continue;
        if (slot.action.sa_handler == SIG_IGN) {
            sigaction(number, &slot.action, nullptr);
            continue;
        }
        slot.saved = true;
        ++saved_count;
    }
    // The mask the program started with, and the interrupts.
    for (int number : BLOCKED) sigaddset(&started_with, number);
    sigprocmask(SIG_SETMASK, &started_with, nullptr);
}

void end_by_stop_signal(int number) {
    restore_signals();
    // The request ends the program as it would have ended a program that
    // did not take it: by the same signal, with its default action.
    raise_by_default(number);
    _exit(128 + number);
}

void raise_by_default(int number) {
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigaction(number, &by_default, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(number);
}

bool ready(int fd, short events, int timeout) {
    pollfd wanted{fd, events, 0};
    const int n = poll(&wanted, 1, timeout);
    if (n == 1 && (wanted.revents & events) != 0) return true;
    if (n >= 0) errno = n == 0 ? EAGAIN : EIO;
    return false;
}

bool wait_unless_stopped(int fd, short events) {
    if (stop_signal != 0) return false;
    pollfd wanted{fd, events, 0};
    sigset_t running;
    sigprocmask(SIG_BLOCK, &stop_mask, &running);
    if (stop_signal == 0) ppoll(&wanted, 1, nullptr, &running);
    sigprocmask(SIG_SETMASK, &running, nullptr);
    return stop_signal == 0;
}

}  // namespace platform::posix
