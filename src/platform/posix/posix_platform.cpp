#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/extended_float.h"
#include "platform/native_platform.h"
#include "platform/posix/terminal.h"

extern char** environ;

namespace platform {

ErrnoMapping map_errno(int error_number) {
    // One table for every file call. Missing names and paths, and running out
    // of handles, are ordinary DOS errors; refusals are "access denied" with an
    // extended error that says why; failures of the medium or the device are
    // critical errors, as DOS would have met them.
    struct Row {
        int error_number;
        ErrnoMapping mapping;
    };
    static constexpr Row TABLE[] = {
        {ENOENT, {DOS_FILE_NOT_FOUND, EXT_FILE_NOT_FOUND, false, 0}},
        {ENOTDIR, {DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND, false, 0}},
        {ENAMETOOLONG, {DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND, false, 0}},
        {ELOOP, {DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND, false, 0}},
        {EMFILE, {DOS_NO_FREE_HANDLE, EXT_NO_FREE_HANDLE, false, 0}},
        {ENFILE, {DOS_NO_FREE_HANDLE, EXT_NO_FREE_HANDLE, false, 0}},
        {EACCES, {DOS_ACCESS_DENIED, EXT_ACCESS_DENIED, false, 0}},
        {EPERM, {DOS_ACCESS_DENIED, EXT_ACCESS_DENIED, false, 0}},
        {EISDIR, {DOS_ACCESS_DENIED, EXT_ACCESS_DENIED, false, 0}},
        {ETXTBSY, {DOS_ACCESS_DENIED, EXT_SHARING_VIOLATION, false, 0}},
        {EAGAIN, {DOS_ACCESS_DENIED, EXT_LOCK_VIOLATION, false, 0}},
        {ENOSPC, {DOS_ACCESS_DENIED, EXT_DIRECTORY_FULL, false, 0}},
        {EDQUOT, {DOS_ACCESS_DENIED, EXT_DIRECTORY_FULL, false, 0}},
        {EBADF, {DOS_INVALID_HANDLE, EXT_INVALID_HANDLE, false, 0}},
        {EROFS, {DOS_OK, EXT_WRITE_PROTECTED, true, CRIT_WRITE_PROTECTED}},
        {ENODEV, {DOS_OK, EXT_UNKNOWN_UNIT, true, CRIT_UNKNOWN_UNIT}},
        {ENXIO, {DOS_OK, EXT_NOT_READY, true, CRIT_NOT_READY}},
        {ENOMEDIUM, {DOS_OK, EXT_NOT_READY, true, CRIT_NOT_READY}},
        {ESTALE, {DOS_OK, EXT_NOT_READY, true, CRIT_NOT_READY}},
        {EMEDIUMTYPE, {DOS_OK, EXT_UNKNOWN_MEDIUM, true, CRIT_UNKNOWN_MEDIUM}},
        {EIO, {DOS_OK, EXT_WRITE_FAULT, true, CRIT_WRITE_FAULT}},
        {EPIPE, {DOS_OK, EXT_WRITE_FAULT, true, CRIT_WRITE_FAULT}},
    };
    for (const Row& row : TABLE) {
        if (row.error_number == error_number) return row.mapping;
    }
    return {DOS_OK, EXT_GENERAL_FAILURE, true, CRIT_GENERAL_FAILURE};
}

ErrnoMapping map_close_errno(int error_number) {
    if (error_number == ENOSPC || error_number == EDQUOT) return {DOS_ACCESS_DENIED, EXT_DISK_FULL, false, 0};
    return map_errno(error_number);
}

void open_standard_handles() {
    // One look at all three: poll marks POLLNVAL a descriptor that is closed,
    // and one that is open but can neither read nor write (O_PATH).
    pollfd handles[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    if (poll(handles, 3, 0) < 0) {
        for (pollfd& handle : handles) {
            const int flags = fcntl(handle.fd, F_GETFL);
            const bool unusable = flags == -1 ? errno == EBADF : (flags & O_PATH) != 0;
            handle.revents = unusable ? POLLNVAL : 0;
        }
    }
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if ((handles[fd].revents & POLLNVAL) == 0) continue;
        // An unusable handle is taken as closed: /dev/null goes in its place.
        const int opened = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (opened == fd) continue;
        if (opened >= 0 && dup2(opened, fd) == fd) {
            close(opened);
            continue;
        }
        // No /dev/null: a handle the program does not own would stay free
        // for DAILY.DAT. Nothing has been done yet.
        _exit(255);
    }
}

namespace {

// --- Requests to end: SIGTERM and SIGHUP --------------------------------

// The first stop signal that arrived; 0 while none has.
volatile sig_atomic_t stop_signal = 0;
// Set while the program waits for the terminal or standard output: a stop
// signal then ends the wait at once by jumping back to stop_jump.
volatile sig_atomic_t stop_jump_armed = 0;
sigjmp_buf stop_jump;
// The jump out of the handler leaves the handler's mask, which blocks the
// two stop signals; they are let through again after it, rather than the
// whole mask being saved before every wait.
sigset_t stop_mask;

extern "C" void on_stop_request(int number) {
    if (stop_signal == 0) stop_signal = number;
    if (stop_jump_armed != 0) {
        stop_jump_armed = 0;
        siglongjmp(stop_jump, 1);
    }
}

// A wait that a stop signal ends: call() runs unless a stop has already been
// asked for; a stop that arrives while it waits ends it. -1 with errno EINTR
// when it was stopped.
template <typename Call>
long stoppable(Call call) {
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
bool ready(int fd, short events, int timeout) {
    pollfd wanted{fd, events, 0};
    const int n = poll(&wanted, 1, timeout);
    if (n == 1 && (wanted.revents & events) != 0) return true;
    if (n >= 0) errno = n == 0 ? EAGAIN : EIO;
    return false;
}

// --- The key prompt ----------------------------------------------------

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
    signal(SIGTSTP, SIG_DFL);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
    raise(SIGTSTP);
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

// --- Files -------------------------------------------------------------

// What the backend knows of each file it opened, noted at the open so that
// writing and closing need not ask again: its kind (st_mode; 0 where it is
// not known) and where the next write goes, which starts at 0.
struct NotedFile {
    mode_t mode;
    off_t position;
};
constexpr int NOTED_HANDLES = 16;
NotedFile noted[NOTED_HANDLES] = {};

NotedFile* noted_file(int fd) { return fd >= 0 && fd < NOTED_HANDLES && noted[fd].mode != 0 ? &noted[fd] : nullptr; }

void note_open(int fd, mode_t mode) {
    if (fd >= 0 && fd < NOTED_HANDLES) noted[fd] = {mode, 0};
}

void forget(int fd) { note_open(fd, 0); }

// The standard handles as fstat found them, asked once: what they are does
// not change while the program runs.
struct StandardHandle {
    bool asked;
    bool found;  // false where fstat failed
    mode_t mode;
    dev_t device;
    ino_t inode;
};
StandardHandle standard_handles[3] = {};

const StandardHandle* standard_handle(int fd) {
    StandardHandle& handle = standard_handles[fd];
    if (!handle.asked) {
        handle.asked = true;
        struct stat info {};
        handle.found = fstat(fd, &info) == 0;
        handle.mode = info.st_mode;
        handle.device = info.st_dev;
        handle.inode = info.st_ino;
    }
    return handle.found ? &handle : nullptr;
}

mode_t file_mode(int fd) {
    if (const NotedFile* file = noted_file(fd)) return file->mode;
    if (fd >= STDIN_FILENO && fd <= STDERR_FILENO) {
        const StandardHandle* handle = standard_handle(fd);
        return handle != nullptr ? handle->mode : 0;
    }
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_mode : 0;
}

bool is_disk(int fd) {
    const mode_t mode = file_mode(fd);
    return S_ISREG(mode) || S_ISBLK(mode) || S_ISDIR(mode);
}

bool is_regular(int fd) { return S_ISREG(file_mode(fd)); }

bool same_file(const struct stat& file, int standard_fd) {
    const StandardHandle* other = standard_handle(standard_fd);
    return other != nullptr && other->device == file.st_dev && other->inode == file.st_ino;
}

// A standard handle found to be the output file itself: nothing more goes
// to it, not even a report, so that nothing but the month lands there.
bool standard_is_output[3] = {false, false, false};

// Notes which standard handles are the file. Only a regular file and a FIFO
// count: each is one stream of bytes however it is reached, where a device
// (the null device, a terminal) mixes nothing into a month. True when one
// of them is.
bool note_standard_output(const struct stat& file) {
    const bool stream = S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode);
    standard_is_output[STDOUT_FILENO] = stream && same_file(file, STDOUT_FILENO);
    standard_is_output[STDERR_FILENO] = stream && same_file(file, STDERR_FILENO);
    return standard_is_output[STDOUT_FILENO] || standard_is_output[STDERR_FILENO];
}

// Takes the file for this run alone, as DOS's sharing rules give a file
// opened in compatibility mode to one process: another run that has it open
// holds its lock, and standard output or error that is the file itself
// already has it. False when the file is in use.
bool take_file(int fd, const struct stat& info) {
    if (note_standard_output(info)) return false;
    if (!S_ISREG(info.st_mode)) return true;  // devices and FIFOs keep no locks
    // A lock of the open file itself: held until the last descriptor of
    // this open goes, whatever else the process opens and closes.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno == EAGAIN || errno == EACCES) return false;
    if (errno == EINVAL) {
        // A system without locks of the open file: flock is the same kind.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EWOULDBLOCK) return false;
    }
    // A file system that keeps no locks at all: the run goes on unguarded.
    return true;
}

}  // namespace

namespace {

// Screen output collects in the terminal's buffer and goes to the terminal
// whenever text is shown, when the buffer is full, and before the program
// ends.
class ScreenBuffer final : public terminal::Output {
public:
    using Sender = DosResult (*)(const char* data, std::size_t count, std::size_t& sent);
    constexpr explicit ScreenBuffer(Sender sender) : sender_(sender) {}

    void put(char c) override {
        if (used_ == terminal::OUTPUT_BUFFER_SIZE) {
            note(flush());
            if (used_ == terminal::OUTPUT_BUFFER_SIZE) used_ = 0;  // none of it taken
        }
        terminal::output_buffer()[used_++] = c;
    }
    void put(const char* text, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) put(text[i]);
    }
    // Sends what is collected; the answer covers every part sent since the
    // last call.
    DosResult send() {
        note(flush());
        const DosResult result = failed_;
        failed_ = DosResult{};
        return result;
    }

private:
    // What the terminal did not take stays for the next send: a sequence
    // it has only begun (a stop request ended the wait, say) is finished by
    // the put-back, and does not take the next characters of whatever
    // writes to the terminal after the program.
    DosResult flush() {
        if (used_ == 0) return {};
        char* buffer = terminal::output_buffer();
        std::size_t sent = 0;
        const DosResult result = sender_(buffer, used_, sent);
        if (sent < used_ && !result.ok()) {
            std::memmove(buffer, buffer + sent, used_ - sent);
            used_ -= sent;
        } else {
            used_ = 0;
        }
        return result;
    }
    void note(const DosResult& result) {
        if (failed_.ok()) failed_ = result;
    }

    Sender sender_;
    std::size_t used_ = 0;
    DosResult failed_{};
};

// The largest screen the backend drives; a size beyond it is not believed.
constexpr int MAX_SCREEN_ROWS = 1000;
constexpr int MAX_SCREEN_COLUMNS = 1000;

bool believable(int rows, int columns) {
    return rows > 0 && rows <= MAX_SCREEN_ROWS && columns > 0 && columns <= MAX_SCREEN_COLUMNS;
}

// The size the terminal on fd reports; false when it reports none.
bool window_size(int fd, int& rows, int& columns) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    rows = size.ws_row;
    columns = size.ws_col;
    return true;
}

// A whole number from the environment; 0 when there is none, -1 when it is
// not a number or too large to be a screen's size.
int environment_number(const char* name) {
    const char* value = getenv(name);
    if (value == nullptr || *value == '\0') return 0;
    int number = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || number > MAX_SCREEN_ROWS + MAX_SCREEN_COLUMNS) return -1;
        number = number * 10 + (*c - '0');
    }
    return number;
}

// The screen's size: the window's own; where the terminal reports none,
// LINES and COLUMNS; then the description's.
bool screen_dimensions(int fd, int& rows, int& columns) {
    if (window_size(fd, rows, columns)) return believable(rows, columns);
    int described_rows = 0;
    int described_columns = 0;
    const bool described = terminal::described_size(described_rows, described_columns);
    const int lines = environment_number("LINES");
    const int cols = environment_number("COLUMNS");
    if (lines < 0 || cols < 0) return false;
    rows = lines > 0 ? lines : described_rows;
    columns = cols > 0 ? cols : described_columns;
    return (described || (lines > 0 && cols > 0)) && believable(rows, columns);
}

// Writes count bytes to fd, waiting while it cannot take them. A stoppable
// write gives way to a stop request; any other always completes. A full
// medium ends it with fewer bytes written.
enum class Wrote { all, medium_full, stopped, failed };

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

// Once a stop has been asked for, the terminal gets a bounded time to take
// what is left, the put-back included: passes of a tenth of a second,
// counted rather than read from a clock, which may stand still.
constexpr int PUT_BACK_PASSES = 20;
constexpr int PUT_BACK_PASS_MILLISECONDS = 100;
int put_back_passes_left = PUT_BACK_PASSES;

// Waits until the terminal's own description takes more. While the run goes
// on, for as long as it takes, unless a stop is asked for: the stop signals
// come through only inside the wait, so that none slips in between the look
// at the request and the wait. After a stop, for what is left of the bounded
// time. False when there is no more waiting.
bool wait_for_terminal(int fd) {
    pollfd wanted{fd, POLLOUT, 0};
    if (stop_signal == 0) {
        sigset_t running;
        sigprocmask(SIG_BLOCK, &stop_mask, &running);
        if (stop_signal == 0) ppoll(&wanted, 1, nullptr, &running);
        sigprocmask(SIG_SETMASK, &running, nullptr);
        if (stop_signal == 0) return true;
    }
    if (put_back_passes_left == 0) return false;
    --put_back_passes_left;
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

// The terminal on standard output opened again, as a description of the
// program's own that does not block; -1 where there is none to be had. The
// master side of a pseudo-terminal is left alone: opening it again would
// make a new pseudo-terminal.
int open_own_terminal() {
    int number = 0;
    if (ioctl(STDOUT_FILENO, TIOCGPTN, &number) == 0) return -1;
    const int fd = open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat own {};
    struct stat standard {};
    if (fd >= 0 && (fstat(fd, &own) != 0 || fstat(STDOUT_FILENO, &standard) != 0 || own.st_rdev != standard.st_rdev)) {
        close(fd);
        return -1;
    }
    return fd;
}

class PosixPlatform final : public Platform {
public:
    void open_standard_handles() override { platform::open_standard_handles(); }
    DosVersion dos_version() override { return HOSTED_DOS_VERSION; }
    CommandLine command_line() override { return arguments_; }
    // argv after the program's name; a user asks for help the GNU way.
    void keep_arguments(int argc, const char* const* argv) {
        if (argc > 1) arguments_ = {argv + 1, argc - 1, HelpConvention::gnu};
    }

    TimeOfDay time_of_day() override {
        timespec now{};
        tm local{};
        // A time the C library cannot turn into a date (a clock set beyond
        // its years) is no reading either.
        if (clock_gettime(CLOCK_REALTIME, &now) != 0 || localtime_r(&now.tv_sec, &local) == nullptr) {
            TimeOfDay none{};
            none.unreadable = true;
            return none;
        }
        return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                hundredths_of_second(static_cast<uint32_t>(now.tv_nsec))};
    }

    const char* environment_entry(Text prefix) override {
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            // Compared up to the prefix only: an entry's end stops it as a
            // mismatch, and no entry need be measured.
            const char* text = *entry;
            size_t i = 0;
            while (i < prefix.size && text[i] == prefix.data[i]) ++i;
            if (i == prefix.size) return text + prefix.size;
        }
        return nullptr;
    }

    // The x87 of x86-64 has the 64-bit significand; elsewhere the run forms
    // the product in software.
    bool has_extended_float() override { return HARDWARE_EXTENDED_FLOAT; }
    double coprocessor_product(float a, float b, float c) override {
        return extended_product_hardware(a, b, c);
    }

    // Everything of the backend that takes memory from the system does it
    // here, so that the run takes none: the C library's local time zone and
    // the clock, and on a terminal the room for its description and output.
    // The system refusing memory now is the set-up refusing the memory it
    // was offered.
    MemorySetUp set_up_for_run() override {
        errno = 0;
        tzset();
        time_of_day();
        if (errno == ENOMEM) return MemorySetUp::arena_damaged;
        int rows = 0;
        int columns = 0;
        if (!is_terminal(STDOUT_FILENO)) return MemorySetUp::ok;
        terminal_fd_ = open_own_terminal();
        if (!terminal::take_memory()) return MemorySetUp::arena_damaged;
        if (terminal::load() && screen_dimensions(STDOUT_FILENO, rows, columns)) screen_ = {rows, columns};
        return MemorySetUp::ok;
    }

    [[noreturn]] void terminate(uint8_t exit_code) override {
        screen_out_.send();
        std::exit(exit_code);
    }

    void take_over_interrupts() override {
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
            SavedSignal& slot = saved_signals_[saved_count_];
            slot.number = number;
            if (sigaction(number, &request, &slot.action) != 0) continue;
            if (slot.action.sa_handler == SIG_IGN) {
                sigaction(number, &slot.action, nullptr);
                continue;
            }
            slot.saved = true;
            ++saved_count_;
        }
        // The mask the program started with, and the interrupts.
        for (int number : BLOCKED) sigaddset(&started_with, number);
        sigprocmask(SIG_SETMASK, &started_with, nullptr);
    }

    // At every other end the process ends right after this, and its signal
    // settings end with it: letting SIGINT through a moment before would
    // only let a Ctrl-C in that moment end the program by the signal instead
    // of with its exit code. Only an end by a request's signal puts the
    // request's handlers back.
    void give_back_interrupts() override {}

    bool stop_requested() override { return stop_signal != 0; }

    [[noreturn]] void end_on_request() override {
        const int number = stop_signal;
        restore_screen();
        restore_signals();
        // The request ends the program as it would have ended a program that
        // did not take it: by the same signal, with its default action.
        signal(number, SIG_DFL);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, number);
        sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
        raise(number);
        _exit(128 + number);
    }

    void expect_output_file(Text name) override {
        char path[PATH_CAPACITY];
        if (name.size >= sizeof path) return;
        std::memcpy(path, name.data, name.size);
        path[name.size] = '\0';
        struct stat info {};
        if (fstatat(AT_FDCWD, path, &info, 0) == 0) note_standard_output(info);
    }

    DeviceInfo device_info(FileHandle handle) override {
        if (is_terminal(handle)) return {true, handle == STDIN_HANDLE, handle == STDOUT_HANDLE};
        return {S_ISCHR(file_mode(handle)), false, false};
    }

    int current_drive() override { return 2; }  // C:, the one drive of this system

    bool disk_free_space(int drive) override { return drive == 2; }

    // The file goes where the process is: its name is taken relative to the
    // process's own current directory, never to a path rebuilt from the
    // directory's name, which can be too long to use, lead through a folder
    // the user may not search, or lead elsewhere by now (a mount over it, a
    // folder swapped for a link). The kernel is asked only whether the
    // directory is still there; how long its name is does not matter.
    DosResult current_directory(int, char* path, std::size_t capacity) override {
        char name[PATH_CAPACITY];
        if (syscall(SYS_getcwd, name, sizeof name) < 0 && errno == ENOENT) return fail(map_errno(errno), true);
        if (capacity < 3) return fail(map_errno(ENAMETOOLONG), true);
        std::memcpy(path, "./", 3);
        return {};
    }

    DosResult open_file(const char* path, FileHandle& handle) override {
        return open_path(path, O_WRONLY, handle);
    }

    // Creates the file with the mode the umask gives, and writes through
    // this handle whatever that mode says. A file that appeared meanwhile is
    // taken as an existing one: it keeps its content until the first block.
    DosResult create_file(const char* path, FileHandle& handle) override {
        return open_path(path, O_WRONLY | O_CREAT, handle);
    }

    DosResult write_file(FileHandle handle, const char* data, std::size_t count,
                         std::size_t& written) override {
        written = 0;
        const bool standard = handle == STDOUT_HANDLE || handle == STDERR_HANDLE;
        if (standard && standard_is_output[handle]) {
            extended_error_ = EXT_SHARING_VIOLATION;
            DosResult refused;
            refused.error = DOS_ACCESS_DENIED;
            return refused;
        }
        if (handle == STDOUT_HANDLE) {
            const DosResult shown = screen_out_.send();
            if (!shown.ok()) return shown;
        }
        if (count == 0) {
            // Writing nothing sets the end of a file; a device takes nothing.
            if (!is_regular(handle)) return {};
            const NotedFile* file = noted_file(handle);
            const off_t position = file != nullptr ? file->position : lseek(handle, 0, SEEK_CUR);
            if (position < 0 || ftruncate(handle, position) != 0) return fail(map_errno(errno), true);
            return {};
        }
        // Standard output, a FIFO or a device can keep a write waiting for
        // ever, and a stop request ends that wait; a regular file's write
        // always completes.
        const Wrote outcome = handle == STDOUT_HANDLE
                                  ? write_output(data, count, written)
                                  : write_all(handle, data, count, written, standard || !is_regular(handle));
        if (NotedFile* file = noted_file(handle)) file->position += static_cast<off_t>(written);
        return written_result(outcome, handle);
    }

    DosResult close_file(FileHandle handle) override {
        const bool disk = is_disk(handle);
        forget(handle);
        if (close(handle) != 0 && errno != EINTR) return fail(map_close_errno(errno), disk);
        return {};
    }

    uint8_t extended_error() override { return extended_error_; }

    void reset_disks() override { sync(); }

    void flush_keyboard() override { tcflush(STDIN_FILENO, TCIFLUSH); }

    void wait_for_key_without_echo() override {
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

    void pause_before_prompt() override {
        timespec pause{0, 200'000'000};
        while (stop_signal == 0 && nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }

    ScreenSize screen_size() override { return screen_; }

    DosResult screen_clear_window() override {
        if (screen_.rows == 0) return {};
        for (int row = 0; row < screen_.rows - 1; ++row) {
            terminal::put_cursor(screen_out_, row, 0);
            terminal::put_clear_line(screen_out_);
        }
        place_cursor(0, 0);
        return screen_out_.send();
    }

    // Placing the cursor and scrolling collect their sequences with the
    // text that follows: they fail, if at all, when it is shown.
    DosResult screen_set_cursor(int row, int column) override {
        if (screen_.rows == 0) return {};
        place_cursor(row, column);
        return {};
    }

    DosResult screen_write(Text text) override {
        if (screen_.rows == 0) return {};
        screen_out_.put(text.data, text.size);
        return screen_out_.send();
    }

    DosResult screen_scroll_window() override {
        if (screen_.rows == 0) return {};
        terminal::put_scroll_rows(screen_out_, screen_.rows - 2, screen_.rows);
        scrolled_ = scrolled_ || terminal::has_scroll_region();
        cursor_row_ = screen_.rows - 2;
        cursor_column_ = 0;
        return {};
    }

    // The scroll region goes back to the whole screen at the size the
    // terminal has now, which a resize during the run may have changed, and
    // the cursor to where the run left it.
    void restore_screen() override {
        if (scrolled_) {
            int rows = screen_.rows;
            int columns = screen_.columns;
            if (!window_size(STDOUT_FILENO, rows, columns) || !believable(rows, columns)) {
                rows = screen_.rows;
                columns = screen_.columns;
            }
            terminal::put_full_scroll_region(screen_out_, rows);
            terminal::put_cursor(screen_out_, cursor_row_ < rows ? cursor_row_ : rows - 1,
                                 cursor_column_ < columns ? cursor_column_ : columns - 1);
            scrolled_ = false;
        }
        screen_out_.send();
    }

private:
    static constexpr int BLOCKED[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};
    static constexpr int STOP_SIGNALS[] = {SIGTERM, SIGHUP};
    static constexpr std::size_t STOP_COUNT = sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0];
    struct SavedSignal {
        int number = 0;
        struct sigaction action {};
        bool saved = false;
    };

    // Whether fd is a terminal: a character device that answers as one, so
    // that a file or a pipe needs no question beyond its kind. Standard
    // output is asked once.
    bool is_terminal(int fd) {
        if (fd != STDOUT_FILENO) return S_ISCHR(file_mode(fd)) && isatty(fd) == 1;
        if (stdout_terminal_ < 0) stdout_terminal_ = S_ISCHR(file_mode(fd)) && isatty(fd) == 1 ? 1 : 0;
        return stdout_terminal_ == 1;
    }

    void restore_signals() {
        for (SavedSignal& saved : saved_signals_) {
            if (saved.saved) sigaction(saved.number, &saved.action, nullptr);
            saved.saved = false;
        }
        saved_count_ = 0;
    }

    DosResult fail(const ErrnoMapping& mapping, bool disk) {
        extended_error_ = mapping.extended_error;
        return failure_result(mapping, disk);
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

    DosResult open_path(const char* path, int flags, FileHandle& handle) {
        // A FIFO or device could make the open wait for ever: it is opened
        // without waiting, and the handle made to wait as usual afterwards.
        int fd = -1;
        do {
            fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            const int error_number = errno;
            // A name can stand for a device: its failures are a character
            // device's, not a disk's.
            struct stat info {};
            const bool device = stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) &&
                                !S_ISBLK(info.st_mode);
            return fail(map_errno(error_number), !device);
        }
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            // Unchecked, the file could be neither locked nor cut: the open
            // fails, and the file stays as it is.
            const int error_number = errno;
            close(fd);
            return fail(map_errno(error_number), true);
        }
        // Not waiting means nothing for a regular file; anything else is made
        // to wait again.
        if (!S_ISREG(info.st_mode)) {
            const int status = fcntl(fd, F_GETFL);
            if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
        }
        if (!take_file(fd, info)) {
            close(fd);
            // In use: DOS refuses the open with the sharing violation, and
            // the create through its critical error with the same code.
            if ((flags & O_CREAT) != 0) return fail({DOS_OK, EXT_SHARING_VIOLATION, true, CRIT_GENERAL_FAILURE}, true);
            return fail({DOS_ACCESS_DENIED, EXT_SHARING_VIOLATION, false, 0}, true);
        }
        note_open(fd, info.st_mode);
        handle = fd;
        return {};
    }

    void place_cursor(int row, int column) {
        terminal::put_cursor(screen_out_, row, column);
        cursor_row_ = row;
        cursor_column_ = column;
    }

    // Standard output through the terminal's own description where there is
    // one.
    Wrote write_output(const char* data, std::size_t count, std::size_t& written) {
        if (terminal_fd_ >= 0) return write_to_terminal(terminal_fd_, data, count, written);
        return write_all(STDOUT_FILENO, data, count, written, true);
    }

    static DosResult send_to_terminal(const char* data, std::size_t count, std::size_t& sent) {
        PosixPlatform& self = posix_backend();
        return self.written_result(self.write_output(data, count, sent), STDOUT_FILENO);
    }
    static PosixPlatform& posix_backend();

    CommandLine arguments_{};
    uint8_t extended_error_ = 0;
    SavedSignal saved_signals_[STOP_COUNT];
    std::size_t saved_count_ = 0;
    int stdout_terminal_ = -1;  // not asked yet
    // The terminal on standard output, opened again without blocking: its
    // writes never wait inside the call, so every byte it took is known,
    // and a stop request ends a wait between them at once. -1: none, and
    // standard output serves.
    int terminal_fd_ = -1;
    ScreenSize screen_{};
    bool scrolled_ = false;
    int cursor_row_ = 0;
    int cursor_column_ = 0;
    ScreenBuffer screen_out_{send_to_terminal};
};

constinit PosixPlatform the_backend;

PosixPlatform& PosixPlatform::posix_backend() { return the_backend; }

}  // namespace

Platform& posix_platform() { return the_backend; }

Platform& native_platform(int argc, const char* const* argv) {
    the_backend.keep_arguments(argc, argv);
    return posix_platform();
}

}  // namespace platform
