// The key prompt: the terminal in single-key mode without echo from the
// pause before the wait on, given back to the user across Ctrl-Z and taken
// again when the program is continued.
#include "platform/posix/key_prompt.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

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
    // The terminal's foreground group, as tcgetpgrp asks it.
    pid_t foreground = 0;
    if (ioctl(STDIN_FILENO, TIOCGPGRP, &foreground) == 0 && foreground == getpgrp()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &key_raw);
    }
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

// Whether the prompt has the terminal, and the actions its handlers
// replaced.
bool taken = false;
struct sigaction previous_suspend {};
struct sigaction previous_continue {};

// The signals whose default action ends the program and which the run
// neither holds off nor takes as a stop request: sent while the prompt has
// the terminal, each puts the user's settings back first, then ends the
// program as it would have.
constexpr int FATAL_SIGNALS[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGXCPU,
    SIGSYS,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGILL, SIGSEGV,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr std::size_t FATAL_COUNT = sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0];
struct sigaction previous_fatal[FATAL_COUNT] = {};

void on_fatal_signal(int number) {
    tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
    raise_by_default(number);
}

void take_fatal_signals() {
    struct sigaction fatal {};
    fatal.sa_handler = on_fatal_signal;
    sigfillset(&fatal.sa_mask);
    for (std::size_t i = 0; i < FATAL_COUNT; ++i) {
        sigaction(FATAL_SIGNALS[i], &fatal, &previous_fatal[i]);
        // One ignored when the program started stays ignored.
        if (previous_fatal[i].sa_handler == SIG_IGN) sigaction(FATAL_SIGNALS[i], &previous_fatal[i], nullptr);
    }
}

void give_back_fatal_signals() {
    for (std::size_t i = 0; i < FATAL_COUNT; ++i) sigaction(FATAL_SIGNALS[i], &previous_fatal[i], nullptr);
}

// The prompt's settings, a single key without echo, from the pause before
// the prompt on: a key typed then is thrown away by the flush, and is not
// shown either.
void take_terminal() {
    if (taken || tcgetattr(STDIN_FILENO, &key_saved) != 0) return;
    key_raw = key_saved;
    // One byte, no echo. Ctrl-C and Ctrl-\ arrive as keys; Ctrl-Z still
    // stops the program as in any other shell job.
    key_raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    key_raw.c_cc[VINTR] = _POSIX_VDISABLE;
    key_raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    key_raw.c_cc[VMIN] = 1;
    key_raw.c_cc[VTIME] = 0;
    sigaction(SIGTSTP, nullptr, &previous_suspend);
    install_suspend_handler();
    struct sigaction continued {};
    continued.sa_handler = on_continue;
    sigemptyset(&continued.sa_mask);
    continued.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &continued, &previous_continue);
    take_fatal_signals();
    tcsetattr(STDIN_FILENO, TCSANOW, &key_raw);
    taken = true;
}

void give_back_terminal() {
    if (!taken) return;
    sigaction(SIGCONT, &previous_continue, nullptr);
    tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
    give_back_fatal_signals();
    sigaction(SIGTSTP, &previous_suspend, nullptr);
    taken = false;
}

}  // namespace

void flush_keyboard() { tcflush(STDIN_FILENO, TCIFLUSH); }

void wait_for_key_without_echo() {
    take_terminal();
    if (!taken) return;
    read_one_key();
    give_back_terminal();
}

void pause_before_prompt() {
    take_terminal();
    timespec pause{0, 200'000'000};
    while (stop_signal == 0 && nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace platform::posix
