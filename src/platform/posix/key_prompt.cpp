// The key prompt: the terminal in single-key mode for the wait, given back
// to the user across Ctrl-Z and taken again when the program is continued.
#include "platform/posix/key_prompt.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/stop_signals.h"

namespace platform::posix {

namespace {

// The terminal's settings around the wait for a key: the user's own, and the
// ones for a single key without echo.
termios key_saved{};
termios key_raw{};

void install_suspend_handler();

// Ctrl-Z at the prompt: the user's settings go back while the program is
// stopped, and the prompt's return when it is continued, as a shell user
// expects of any program that reads single keys.
void on_suspend(int) {
    const int saved_errno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
    raise_by_default(SIGTSTP);
    // Continued: on_continue has put the prompt's settings back.
    install_suspend_handler();
    errno = saved_errno;
}

// Continued at the prompt after any stop (Ctrl-Z, SIGSTOP, SIGTTIN): the
// shell may have put its own settings back meanwhile, and the prompt's
// return, once the program has the terminal: continued in the background,
// it leaves the shell's settings alone until fg continues it again.
void on_continue(int) {
    const int saved_errno = errno;
    if (tcgetpgrp(STDIN_FILENO) == getpgrp()) tcsetattr(STDIN_FILENO, TCSANOW, &key_raw);
    errno = saved_errno;
}

void install_suspend_handler() {
    struct sigaction action {};
    action.sa_handler = on_suspend;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
}

// Reads one key, waiting for it also where standard input does not block;
// a stop signal ends the wait.
void read_one_key() {
    for (;;) {
        char key = 0;
        const long n = stoppable([&key] { return static_cast<long>(read(STDIN_FILENO, &key, 1)); });
        if (n >= 0) return;  // a key, or the end of input
        if (stop_signal != 0) return;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const long woken = stoppable([] { return ready(STDIN_FILENO, POLLIN, -1) ? 1L : -1L; });
            if (woken < 0 && errno != EINTR) return;
        } else if (errno != EINTR) {
            return;
        }
    }
}

}  // namespace

void flush_keyboard() { tcflush(STDIN_FILENO, TCIFLUSH); }

void wait_for_key_without_echo() {
    if (tcgetattr(STDIN_FILENO, &key_saved) != 0) return;
    key_raw = key_saved;
    // One byte, no echo. Ctrl-C and Ctrl-\ arrive as keys; Ctrl-Z still
    // stops the program as in any other shell job.
    key_raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    key_raw.c_cc[VINTR] = _POSIX_VDISABLE;
    key_raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    key_raw.c_cc[VMIN] = 1;
    key_raw.c_cc[VTIME] = 0;
    struct sigaction previous {};
    sigaction(SIGTSTP, nullptr, &previous);
    install_suspend_handler();
    struct sigaction continued {};
    continued.sa_handler = on_continue;
    sigemptyset(&continued.sa_mask);
    continued.sa_flags = SA_RESTART;
    struct sigaction previous_continue {};
    sigaction(SIGCONT, &continued, &previous_continue);
    tcsetattr(STDIN_FILENO, TCSANOW, &key_raw);
    read_one_key();
    sigaction(SIGCONT, &previous_continue, nullptr);
    tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
    sigaction(SIGTSTP, &previous, nullptr);
}

void pause_before_prompt() {
    timespec pause{0, 200'000'000};
    while (stop_signal == 0 && nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace platform::posix
