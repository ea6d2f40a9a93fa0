#include "platform/windows/windows_platform.h"

#include <windows.h>

#include "platform/extended_float.h"
#include "platform/native_platform.h"
#include "platform/windows/windows_console.h"

namespace platform {

Win32Mapping map_win32_error(uint32_t error) {
    // A refused sharing or lock is "access denied" with the reason in the
    // extended error, as DOS answered an open in compatibility mode.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        return {DOS_ACCESS_DENIED, static_cast<uint8_t>(error), false, 0};
    }
    // Write-protect to general failure: DOS's critical-error codes, plus 19.
    if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
        return {DOS_OK, static_cast<uint8_t>(error), true, static_cast<uint8_t>(error - ERROR_WRITE_PROTECT)};
    }
    // A full medium found by a close, as by any call but the write, whose
    // short count says it.
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        return {DOS_ACCESS_DENIED, EXT_DISK_FULL, false, 0};
    }
    // A reader gone away is a device that cannot take the write.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) {
        return {DOS_OK, static_cast<uint8_t>(ERROR_WRITE_FAULT), true, CRIT_WRITE_FAULT};
    }
    const uint8_t extended = error <= 0xFF ? static_cast<uint8_t>(error) : 0xFF;
    return {static_cast<uint16_t>(error <= 0xFFFF ? error : 0xFFFF), extended, false, 0};
}

namespace {

// Handles the program gives out: 0 to 2 are the standard handles, files get
// the next free number from 5 on, as under DOS with its 20 handles.
constexpr int HANDLE_COUNT = 20;
constexpr int FIRST_FILE_HANDLE = 5;

bool is_disk(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// Set when the console window is closed or the session ends.
volatile LONG stop_request = 0;

// Ctrl-C and Ctrl-Break do nothing. Closing the window or ending the session
// asks the program to stop: the system ends the process once this returns,
// so the handler waits for the run to reach a whole day line and end the
// process itself.
BOOL WINAPI console_event(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    InterlockedExchange(&stop_request, 1);
    Sleep(INFINITE);
    return TRUE;
}

// Keys that do not give a character of their own.
bool modifier_only(WORD key) {
    switch (key) {
        case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK:
        case VK_SCROLL: case VK_LWIN: case VK_RWIN: case VK_APPS:
            return true;
        default:
            return false;
    }
}

// Whether the x87 unit rounds to a 64-bit significand. The C run time of
// MinGW-w64 sets that at start-up; a host that left the unit at 53 bits
// gets the software product instead.
bool x87_rounds_to_64_bits() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return (control & 0x0300u) == 0x0300u;
#else
    return false;
#endif
}

class WindowsPlatform final : public Platform {
public:
    DosVersion dos_version() override { return WINDOWS_DOS_VERSION; }
    CommandLine command_line() override { return arguments_; }
    // The C run time's split of the command line, after the program's name;
    // a user asks for help the DOS way, with /?.
    void keep_arguments(int argc, const char* const* argv) {
        if (argc > 1) arguments_ = {argv + 1, argc - 1, HelpConvention::dos};
    }

    // The local time, as GetLocalTime gives it, but from the clock's 100 ns
    // units with a microsecond added first: a clock set through binary
    // floating point (libfaketime under Wine, "12:34:39.17") lands a few
    // units short of the hundredth that was meant, and the milliseconds would
    // round that down.
    TimeOfDay time_of_day() override {
        FILETIME system{};
        GetSystemTimeAsFileTime(&system);
        ULARGE_INTEGER ticks{};
        ticks.LowPart = system.dwLowDateTime;
        ticks.HighPart = system.dwHighDateTime;
        ticks.QuadPart += 10;
        system.dwLowDateTime = ticks.LowPart;
        system.dwHighDateTime = ticks.HighPart;
        FILETIME local{};
        SYSTEMTIME now{};
        if (!FileTimeToLocalFileTime(&system, &local) || !FileTimeToSystemTime(&local, &now)) GetLocalTime(&now);
        return {static_cast<uint8_t>(now.wHour), static_cast<uint8_t>(now.wMinute),
                static_cast<uint8_t>(now.wSecond), static_cast<uint8_t>(now.wMilliseconds / 10)};
    }

    const char* environment_entry(Text prefix) override {
        // The block is taken once and kept: the values handed out point into
        // it. Windows compares names without regard to case; this compares
        // the bytes exactly.
        if (environment_ == nullptr) environment_ = GetEnvironmentStringsA();
        if (environment_ == nullptr) return nullptr;
        for (const char* entry = environment_; *entry != '\0';) {
            const Text text(entry);
            if (text.starts_with(prefix)) return entry + prefix.size;
            entry += text.size + 1;
        }
        return nullptr;
    }

    bool has_extended_float() override { return HARDWARE_EXTENDED_FLOAT && x87_rounds_to_64_bits(); }
    double coprocessor_product(float a, float b, float c) override {
        return extended_product_hardware(a, b, c);
    }

    MemorySetUp set_up_memory() override { return MemorySetUp::ok; }

    [[noreturn]] void terminate(uint8_t exit_code) override { ExitProcess(exit_code); }

    void ignore_interrupts() override {
        SetConsoleCtrlHandler(console_event, TRUE);
        // No message box asks the user to retry a drive that is not ready:
        // the failure comes back to the program, as from DOS's critical-error
        // handler that the program took over.
        saved_error_mode_ = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        error_mode_saved_ = true;
    }

    void restore_interrupts() override {
        SetConsoleCtrlHandler(console_event, FALSE);
        if (error_mode_saved_) SetErrorMode(saved_error_mode_);
        error_mode_saved_ = false;
    }

    bool stop_requested() override { return stop_request != 0; }

    // As the system ends a console program whose window is closed.
    [[noreturn]] void end_on_request() override { ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT)); }

    DeviceInfo device_info(FileHandle handle) override {
        const HANDLE target = native(handle);
        DWORD mode = 0;
        const bool console = target != INVALID_HANDLE_VALUE && GetConsoleMode(target, &mode) != 0;
        // NUL is a character device but not the console.
        return {console || (target != INVALID_HANDLE_VALUE && GetFileType(target) == FILE_TYPE_CHAR),
                console && handle == STDIN_HANDLE, console && handle == STDOUT_HANDLE};
    }

    int current_drive() override {
        char path[MAX_PATH + 1];
        const DWORD length = GetCurrentDirectoryA(sizeof path, path);
        if (length >= 2 && length < sizeof path && path[1] == ':') {
            const char letter = static_cast<char>(path[0] & ~0x20);
            if (letter >= 'A' && letter <= 'Z') return letter - 'A';
        }
        return -1;  // a network path: no drive letter
    }

    bool disk_free_space(int drive) override {
        if (drive < 0 || drive >= 26) return false;
        const char root[] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
        DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
        return GetDiskFreeSpaceA(root, &sectors, &bytes, &free_clusters, &clusters) != 0;
    }

    DosResult current_directory(int, char* path, size_t capacity) override {
        // Room is kept for the separator.
        const DWORD room = capacity > 0xFFFF ? 0xFFFF : static_cast<DWORD>(capacity);
        const DWORD length = room < 2 ? 0 : GetCurrentDirectoryA(room - 1, path);
        if (length == 0) return fail(GetLastError(), true);
        if (length >= room - 1) return fail(ERROR_FILENAME_EXCED_RANGE, true);
        if (path[length - 1] != '\\') {
            path[length] = '\\';
            path[length + 1] = '\0';
        }
        return {};
    }

    DosResult open_file(const char* path, FileHandle& handle) override {
        return open_path(path, OPEN_EXISTING, handle);
    }

    DosResult create_file(const char* path, FileHandle& handle) override {
        return open_path(path, CREATE_ALWAYS, handle);
    }

    DosResult write_file(FileHandle handle, const char* data, size_t count, size_t& written) override {
        written = 0;
        const HANDLE target = native(handle);
        if (target == INVALID_HANDLE_VALUE) return fail(ERROR_INVALID_HANDLE, false);
        if (count == 0) {
            // Zero bytes set the end of the file where the file pointer is.
            if (!is_disk(target)) return {};
            if (SetEndOfFile(target) == 0) return fail(GetLastError(), true);
            return {};
        }
        while (written < count) {
            const size_t left = count - written;
            const DWORD part = left > 0x10000 ? 0x10000 : static_cast<DWORD>(left);
            DWORD done = 0;
            if (WriteFile(target, data + written, part, &done, nullptr) == 0) {
                const DWORD error = GetLastError();
                // The medium is full: DOS answers with a short count.
                if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return {};
                return fail(error, is_disk(target));
            }
            if (done == 0) return {};
            written += done;
        }
        return {};
    }

    DosResult close_file(FileHandle handle) override {
        if (handle < FIRST_FILE_HANDLE || handle >= HANDLE_COUNT || files_[handle] == nullptr) {
            return fail(ERROR_INVALID_HANDLE, false);
        }
        const HANDLE target = files_[handle];
        files_[handle] = nullptr;
        const bool disk = is_disk(target);
        if (CloseHandle(target) == 0) return fail(GetLastError(), disk);
        return {};
    }

    uint8_t extended_error() override { return extended_error_; }

    void reset_disks() override {
        for (HANDLE file : files_) {
            if (file != nullptr) FlushFileBuffers(file);
        }
    }

    void flush_keyboard() override {
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode = 0;
        if (GetConsoleMode(in, &mode) != 0) FlushConsoleInputBuffer(in);
    }

    void wait_for_key_without_echo() override {
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        DWORD saved = 0;
        if (GetConsoleMode(in, &saved) == 0) return;
        // Single events, no echo; Ctrl-C arrives as a key.
        SetConsoleMode(in, saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                      ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT));
        for (;;) {
            INPUT_RECORD event{};
            DWORD count = 0;
            if (ReadConsoleInputA(in, &event, 1, &count) == 0) break;
            if (count == 1 && event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
                !modifier_only(event.Event.KeyEvent.wVirtualKeyCode)) {
                break;
            }
        }
        SetConsoleMode(in, saved);
    }

    void busy_delay() override { Sleep(200); }

    ScreenSize screen_size() override {
        if (!screen_loaded_) {
            screen_loaded_ = true;
            if (!console::open(GetStdHandle(STD_OUTPUT_HANDLE), screen_)) screen_ = {};
        }
        return screen_;
    }

    DosResult screen_clear_window() override {
        if (screen_size().rows == 0) return {};
        return console::clear_window();
    }

    DosResult screen_set_cursor(int row, int column) override {
        if (screen_size().rows == 0) return {};
        return console::set_cursor(row, column);
    }

    DosResult screen_write(Text text) override {
        if (screen_size().rows == 0) return {};
        return console::write(text.data, text.size);
    }

    DosResult screen_scroll_window() override {
        if (screen_size().rows == 0) return {};
        return console::scroll_window();
    }

    void restore_screen() override { console::restore(); }

private:
    HANDLE native(FileHandle handle) const {
        switch (handle) {
            case STDIN_HANDLE: return GetStdHandle(STD_INPUT_HANDLE);
            case STDOUT_HANDLE: return GetStdHandle(STD_OUTPUT_HANDLE);
            case STDERR_HANDLE: return GetStdHandle(STD_ERROR_HANDLE);
            default: break;
        }
        if (handle < FIRST_FILE_HANDLE || handle >= HANDLE_COUNT || files_[handle] == nullptr) {
            return INVALID_HANDLE_VALUE;
        }
        return files_[handle];
    }

    DosResult fail(DWORD error, bool disk) {
        const Win32Mapping mapping = map_win32_error(error);
        extended_error_ = mapping.extended_error;
        return failure_result(mapping, disk);
    }

    // Write access, no sharing: a second program that opens the file, or
    // holds it open, meets a sharing violation.
    DosResult open_path(const char* path, DWORD disposition, FileHandle& handle) {
        int slot = FIRST_FILE_HANDLE;
        while (slot < HANDLE_COUNT && files_[slot] != nullptr) ++slot;
        if (slot == HANDLE_COUNT) return fail(ERROR_TOO_MANY_OPEN_FILES, true);
        // A read-only file is never opened for writing, as under DOS. Windows
        // refuses it to an administrator too; Wine lets root through.
        const DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return fail(ERROR_ACCESS_DENIED, true);
        }
        const HANDLE file =
            CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return fail(GetLastError(), true);
        files_[slot] = file;
        handle = slot;
        return {};
    }

    CommandLine arguments_{nullptr, 0, HelpConvention::dos};
    HANDLE files_[HANDLE_COUNT] = {};
    uint8_t extended_error_ = 0;
    const char* environment_ = nullptr;
    UINT saved_error_mode_ = 0;
    bool error_mode_saved_ = false;
    bool screen_loaded_ = false;
    ScreenSize screen_{};
};

WindowsPlatform backend;

}  // namespace

Platform& windows_platform() { return backend; }

Platform& native_platform(int argc, const char* const* argv) {
    backend.keep_arguments(argc, argv);
    return windows_platform();
}

}  // namespace platform
