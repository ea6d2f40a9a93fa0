#include "platform/posix_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/extended_float.h"
#include "platform/native_platform.h"
#include "platform/terminal.h"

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
        {ENOENT, {DOS_FILE_NOT_FOUND, 0x02, false, 0}},
        {ENOTDIR, {DOS_PATH_NOT_FOUND, 0x03, false, 0}},
        {ENAMETOOLONG, {DOS_PATH_NOT_FOUND, 0x03, false, 0}},
        {ELOOP, {DOS_PATH_NOT_FOUND, 0x03, false, 0}},
        {EMFILE, {DOS_NO_FREE_HANDLE, 0x04, false, 0}},
        {ENFILE, {DOS_NO_FREE_HANDLE, 0x04, false, 0}},
        {EACCES, {DOS_ACCESS_DENIED, 0x05, false, 0}},
        {EPERM, {DOS_ACCESS_DENIED, 0x05, false, 0}},
        {EISDIR, {DOS_ACCESS_DENIED, 0x05, false, 0}},
        {ETXTBSY, {DOS_ACCESS_DENIED, EXT_SHARING_VIOLATION, false, 0}},
        {EAGAIN, {DOS_ACCESS_DENIED, EXT_LOCK_VIOLATION, false, 0}},
        {ENOSPC, {DOS_ACCESS_DENIED, EXT_DIRECTORY_FULL, false, 0}},
        {EDQUOT, {DOS_ACCESS_DENIED, EXT_DIRECTORY_FULL, false, 0}},
        {EBADF, {DOS_INVALID_HANDLE, 0x06, false, 0}},
        {EROFS, {DOS_OK, 0x13, true, CRIT_WRITE_PROTECTED}},
        {ENODEV, {DOS_OK, 0x14, true, CRIT_UNKNOWN_UNIT}},
        {ENXIO, {DOS_OK, 0x15, true, CRIT_NOT_READY}},
        {ENOMEDIUM, {DOS_OK, 0x15, true, CRIT_NOT_READY}},
        {ESTALE, {DOS_OK, 0x15, true, CRIT_NOT_READY}},
        {EMEDIUMTYPE, {DOS_OK, 0x1A, true, CRIT_UNKNOWN_MEDIUM}},
        {EIO, {DOS_OK, 0x1D, true, CRIT_WRITE_FAULT}},
        {EPIPE, {DOS_OK, 0x1D, true, CRIT_WRITE_FAULT}},
    };
    for (const Row& row : TABLE) {
        if (row.error_number == error_number) return row.mapping;
    }
    return {DOS_OK, 0x1F, true, CRIT_GENERAL_FAILURE};
}

namespace {

// The terminal's settings around the wait for a key: the user's own, and the
// ones for a single key without echo.
termios key_saved{};
termios key_raw{};

void install_stop_handler();

// Ctrl-Z at the prompt: the user's settings go back while the program is
// stopped, and the prompt's return when it is continued, as a shell user
// expects of any program that reads single keys.
void on_stop(int) {
    const int saved_errno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued.
    install_stop_handler();
    tcsetattr(STDIN_FILENO, TCSANOW, &key_raw);
    errno = saved_errno;
}

void install_stop_handler() {
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
}

bool is_disk(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode) ||
                                     S_ISDIR(info.st_mode));
}

class PosixPlatform final : public Platform {
public:
    DosVersion dos_version() override { return POSIX_DOS_VERSION; }

    TimeOfDay time_of_day() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        localtime_r(&now.tv_sec, &local);
        return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
                static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                static_cast<std::uint8_t>(now.tv_nsec / 10'000'000)};
    }

    const char* environment_entry(Text prefix) override {
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            if (Text(*entry).starts_with(prefix)) return *entry + prefix.size;
        }
        return nullptr;
    }

    // The x87 of x86-64 has the 64-bit significand; elsewhere the run forms
    // the product in software.
    bool has_extended_float() override { return HARDWARE_EXTENDED_FLOAT; }
    double coprocessor_product(float a, float b, float c) override {
        return extended_product_hardware(a, b, c);
    }

    // The system gives memory as it is used; nothing is taken in advance.
    MemorySetUp set_up_memory() override { return MemorySetUp::ok; }

    [[noreturn]] void terminate(std::uint8_t exit_code) override {
        flush_screen();
        std::exit(exit_code);
    }

    void ignore_interrupts() override {
        // SIGPIPE and SIGXFSZ are ignored too, so that a reader gone away or
        // a file-size limit comes back as a failed write and is reported.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (std::size_t i = 0; i < SIGNAL_COUNT; ++i) {
            saved_signals_[i].saved = sigaction(SIGNALS[i], &ignore, &saved_signals_[i].action) == 0;
        }
    }

    void restore_interrupts() override {
        for (std::size_t i = 0; i < SIGNAL_COUNT; ++i) {
            if (saved_signals_[i].saved) sigaction(SIGNALS[i], &saved_signals_[i].action, nullptr);
            saved_signals_[i].saved = false;
        }
    }

    bool stop_requested() override { return false; }

    [[noreturn]] void end_on_request() override {
        flush_screen();
        std::exit(EXIT_FAILURE);
    }

    DeviceInfo device_info(FileHandle handle) override {
        if (isatty(handle) == 1) return {true, handle == STDIN_HANDLE, handle == STDOUT_HANDLE};
        struct stat info {};
        return {fstat(handle, &info) == 0 && S_ISCHR(info.st_mode), false, false};
    }

    int current_drive() override { return 2; }  // C:, the one drive of this system

    bool disk_free_space(int drive) override { return drive == 2; }

    DosResult current_directory(int, char* path, std::size_t capacity) override {
        if (capacity < 2 || getcwd(path, capacity - 1) == nullptr) return fail(errno, true);
        const std::size_t length = std::strlen(path);
        if (length == 0 || path[length - 1] != '/') {
            path[length] = '/';
            path[length + 1] = '\0';
        }
        return {};
    }

    DosResult open_file(const char* path, FileHandle& handle) override {
        return open_path(path, O_WRONLY, handle);
    }

    DosResult create_file(const char* path, FileHandle& handle) override {
        return open_path(path, O_WRONLY | O_CREAT | O_TRUNC, handle);
    }

    DosResult write_file(FileHandle handle, const char* data, std::size_t count,
                         std::size_t& written) override {
        written = 0;
        if (handle == STDOUT_HANDLE) flush_screen();
        if (count == 0) {
            const off_t position = lseek(handle, 0, SEEK_CUR);
            if (position < 0 || ftruncate(handle, position) != 0) return fail(errno, is_disk(handle));
            return {};
        }
        return write_all(handle, data, count, written);
    }

    DosResult close_file(FileHandle handle) override {
        const bool disk = is_disk(handle);
        if (close(handle) != 0 && errno != EINTR) return fail(errno, disk);
        return {};
    }

    std::uint8_t extended_error() override { return extended_error_; }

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
        install_stop_handler();
        tcsetattr(STDIN_FILENO, TCSANOW, &key_raw);
        char key = 0;
        while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
        }
        tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
        sigaction(SIGTSTP, &previous, nullptr);
    }

    void busy_delay() override {
        timespec pause{0, 200'000'000};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }

    ScreenSize screen_size() override {
        if (!screen_loaded_) {
            screen_loaded_ = true;
            int rows = 0;
            int columns = 0;
            if (isatty(STDOUT_FILENO) == 1 && terminal::load(STDOUT_FILENO, rows, columns)) {
                screen_ = {rows, columns};
            }
        }
        return screen_;
    }

    DosResult screen_clear_window() override {
        if (screen_size().rows == 0) return {};
        for (int row = 0; row < screen_.rows - 1; ++row) {
            terminal::append_cursor(screen_out_, row, 0);
            terminal::append_clear_line(screen_out_);
        }
        terminal::append_cursor(screen_out_, 0, 0);
        return flush_screen();
    }

    DosResult screen_set_cursor(int row, int column) override {
        if (screen_size().rows == 0) return {};
        terminal::append_cursor(screen_out_, row, column);
        return {};
    }

    DosResult screen_write(Text text) override {
        if (screen_size().rows == 0) return {};
        screen_out_.append(text.data, text.size);
        return flush_screen();
    }

    DosResult screen_scroll_window() override {
        if (screen_size().rows == 0) return {};
        terminal::append_scroll_rows(screen_out_, screen_.rows - 2, screen_.rows);
        return {};
    }

    void restore_screen() override { flush_screen(); }

private:
    static constexpr int SIGNALS[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};
    static constexpr std::size_t SIGNAL_COUNT = sizeof SIGNALS / sizeof SIGNALS[0];
    struct SavedSignal {
        struct sigaction action {};
        bool saved = false;
    };

    DosResult fail(int error_number, bool disk) {
        const ErrnoMapping mapping = map_errno(error_number);
        extended_error_ = mapping.extended_error;
        DosResult result;
        result.error = mapping.dos_error;
        if (mapping.critical) result.critical = {true, mapping.critical_code, disk};
        return result;
    }

    DosResult write_all(int handle, const char* data, std::size_t count, std::size_t& written) {
        while (written < count) {
            const ssize_t n = write(handle, data + written, count - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
                return {};  // the medium is full: DOS answers with a short count
            } else {
                return fail(errno, is_disk(handle));
            }
        }
        return {};
    }

    DosResult open_path(const char* path, int flags, FileHandle& handle) {
        int fd = -1;
        do {
            fd = open(path, flags | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            const int error_number = errno;
            // A name can stand for a device: its failures are a character
            // device's, not a disk's.
            struct stat info {};
            const bool device = stat(path, &info) == 0 && !S_ISREG(info.st_mode) &&
                                !S_ISDIR(info.st_mode) && !S_ISBLK(info.st_mode);
            return fail(error_number, !device);
        }
        handle = fd;
        return {};
    }

    // Screen output collects here and goes to the terminal in one write
    // whenever text is shown, and before the program ends.
    DosResult flush_screen() {
        std::size_t written = 0;
        const DosResult result =
            screen_out_.empty() ? DosResult{} : write_all(STDOUT_FILENO, screen_out_.data(), screen_out_.size(), written);
        screen_out_.clear();
        return result;
    }

    std::uint8_t extended_error_ = 0;
    SavedSignal saved_signals_[SIGNAL_COUNT];
    bool screen_loaded_ = false;
    ScreenSize screen_{};
    std::string screen_out_;
};

}  // namespace

Platform& posix_platform() {
    static PosixPlatform backend;
    return backend;
}

Platform& native_platform() { return posix_platform(); }

}  // namespace platform
