// Requests to end the run (SIGTERM, SIGHUP), the interrupts held off for the
// run, and the waits that such a request ends at once.
#pragma once

#include <setjmp.h>
#include <signal.h>

#include <cerrno>

namespace platform::posix {

// The first stop signal that arrived; 0 while none has.
extern volatile sig_atomic_t stop_signal;
// Set while the program waits for the terminal or standard output: a stop
// signal then ends the wait at once by jumping back to stop_jump.
extern volatile sig_atomic_t stop_jump_armed;
extern sigjmp_buf stop_jump;
// The terminal a write is under way to, -1 while none is: a stop signal then
// makes that terminal's open description non-blocking (noting in
// forced_flags the flags it had, -1 while it has its own), so that a write
// it arrived just before does not wait either. The writer puts the flags
// back as soon as its write returns.
extern volatile sig_atomic_t terminal_write_fd;
extern volatile sig_atomic_t forced_flags;
// The two stop signals.
extern sigset_t stop_mask;

// Blocks the keyboard's interrupts, a reader gone away and a file-size
// limit for the whole run, and takes the stop signals.
void take_stop_signals();

// Ends the process by the stop signal number that arrived, as it would have
// ended a program that did not take it.
[[noreturn]] void end_by_stop_signal(int number);

// Raises the signal number with its default action, let through the mask;
// safe in a signal handler.
void raise_by_default(int number);

// A wait that a stop signal ends: call() runs unless a stop has already been
// asked for; a stop that arrives while it waits ends it. -1 with errno EINTR
// when it was stopped.
template <typename Call>
long stoppable(Call call) {
    // The jump out of the handler leaves the handler's mask, which blocks
    // the two stop signals; they are let through again after it, rather than
    // the whole mask being saved before every wait.
    if (sigsetjmp(stop_jump, 0) != 0) {
        sigprocmask(SIG_UNBLOCK, &stop_mask, nullptr);
        errno = EINTR;
        return -1;
    }
    stop_jump_armed = 1;
    long result = -1;
    if (stop_signal != 0) {
        errno = EINTR;
    } else {
        result = call();
    }
    stop_jump_armed = 0;
    return result;
}

// Waits until fd is ready for events; false on a timeout, an interruption
// (errno EINTR) or when the handle has hung up or failed (errno EIO).
bool ready(int fd, short events, int timeout);

// Waits until fd is ready for events, for as long as it takes, unless a
// stop is asked for: the stop signals come through only inside the wait, so
// that none slips in between the look at the request and the wait. False
// when a stop has been asked for; true when the wait ended otherwise (any
// other signal ends it too).
bool wait_unless_stopped(int fd, short events);

}  // namespace platform::posix
