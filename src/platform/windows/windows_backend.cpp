// The Windows backend: the interface's calls on the Win32 API, with the
// handle table, the files and their identity, the output file where the
// process is, and the clock.
#include "platform/windows/windows_backend.h"

#include <windows.h>

#include "platform/native_backend.h"
#include "platform/shared/clock.h"
#include "platform/shared/hardware_extended_product.h"
#include "platform/windows/windows_environment.h"
#include "platform/windows/windows_errors.h"
#include "platform/windows/windows_keyboard.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_process.h"
#include "platform/windows/windows_screen.h"

namespace platform {

namespace {

// Handles the program gives out: 0 to 2 are the standard handles, files get
// the next free number from 5 on, as under DOS with its 20 handles.
constexpr int HANDLE_COUNT = 20;
constexpr int FIRST_FILE_HANDLE = 5;

// Room for the longest path Win32 has, in UTF-16 units, with the prefix of
// the form without a length limit.
constexpr DWORD WIDE_CAPACITY = 32768 + 8;

// A path on its way to or from the system, and an environment value of up
// to 32767 units in a code page of up to three bytes each: zeroed data,
// which takes no room in the program file.
wchar_t wide_path[WIDE_CAPACITY];
// A full path in UTF-8, on its way to the form without a length limit.
char full_path[3 * WIDE_CAPACITY];
// Room for the output file's name as the core gives it.
constexpr size_t PATH_BYTES = 4096;

bool is_disk(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// Which file a handle is: the same volume and the same index are the same
// file, whatever name it was opened by.
struct FileIdentity {
    bool known = false;
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;

    bool operator==(const FileIdentity& other) const {
        return known && other.known && volume == other.volume && index_high == other.index_high &&
               index_low == other.index_low;
    }
};

FileIdentity identity_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !is_disk(handle) ||
        GetFileInformationByHandle(handle, &info) == 0) {
        return {};
    }
    return {true, info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

class WindowsBackend final : public Backend {
public:
    DosVersion dos_version() override { return HOSTED_DOS_VERSION; }
    CommandLine command_line() override { return arguments_; }
    // The C run time's split of the command line, after the program's name;
    // a user asks for help the DOS way, with /?.
    void keep_arguments(int argc, const char* const* argv) {
        if (argc > 1) arguments_ = {argv + 1, argc - 1, HelpConvention::dos};
    }

    // The local time, as GetLocalTime gives it, but its fraction from the
    // clock's 100 ns units, counted into hundredths as the other backends
    // do: milliseconds would round down a reading a few units short of the
    // hundredth that was meant (libfaketime under Wine, "12:34:39.17").
    TimeOfDay time_of_day() override {
        FILETIME system{};
        GetSystemTimeAsFileTime(&system);
        FILETIME local{};
        SYSTEMTIME now{};
        if (!FileTimeToLocalFileTime(&system, &local) || !FileTimeToSystemTime(&local, &now)) {
            TimeOfDay unread{};
            unread.unreadable = true;
            return unread;
        }
        ULARGE_INTEGER ticks{};
        ticks.LowPart = local.dwLowDateTime;
        ticks.HighPart = local.dwHighDateTime;
        const auto nanoseconds = static_cast<uint32_t>(ticks.QuadPart % 10'000'000u * 100u);
        return {static_cast<uint8_t>(now.wHour), static_cast<uint8_t>(now.wMinute), static_cast<uint8_t>(now.wSecond),
                hundredths_of_second(nanoseconds)};
    }

    const char* environment_entry(Text prefix) override { return windows::environment_entry(prefix); }

    bool has_extended_product() override { return HARDWARE_EXTENDED_PRODUCT && windows::x87_rounds_to_64_bits(); }
    double extended_product(float a, float b, float c) override { return hardware_extended_product(a, b, c); }

    // A console on standard output is taken for the screen calls here: its
    // output mode is set for the run, and screen_size tells of its window.
    MemorySetUp set_up_for_run() override {
        if (!windows::screen::open(GetStdHandle(STD_OUTPUT_HANDLE), screen_)) screen_ = {};
        return MemorySetUp::ok;
    }

    [[noreturn]] void terminate(uint8_t exit_code) override { ExitProcess(exit_code); }

    void take_over_interrupts() override {
        // The file is found by the full name that the open gives the system.
        if (output_path(OUTPUT_FILE_NAME).ok()) standard_output_is_file();
        windows::take_control_events();
        // No message box asks the user to retry a drive that is not ready:
        // the failure comes back to the program, as from DOS's critical-error
        // handler that the program took over.
        saved_error_mode_ = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        error_mode_saved_ = true;
    }

    void give_back_interrupts() override {
        windows::give_back_control_events();
        if (error_mode_saved_) SetErrorMode(saved_error_mode_);
        error_mode_saved_ = false;
    }

    bool stop_requested() override { return windows::stop_requested(); }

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

    // Where the process is, as the system's own full-path service tells
    // it: a drive path, or a network folder with no drive letter.
    OutputFileResult open_output_file(Text name, FileHandle& handle) override {
        const DosResult located = output_path(name);
        if (!located.ok()) return {located, OutputFileStep::location};
        const DosResult opened = open_path(OPEN_EXISTING, handle);
        if (opened.error != DOS_FILE_NOT_FOUND || opened.critical.raised) return {opened, OutputFileStep::open};
        // A file that appeared since the open found none is taken as an
        // existing one: it keeps its content until the first block cuts it.
        return {open_path(OPEN_ALWAYS, handle), OutputFileStep::create};
    }

    DosResult write_file(FileHandle handle, const char* data, size_t count, size_t& written) override {
        written = 0;
        // A standard handle that is the output file itself gets nothing, not
        // even a report: nothing but the month is to land there.
        if ((handle == STDOUT_HANDLE || handle == STDERR_HANDLE) && standard_is_output_[handle]) {
            return fail(ERROR_SHARING_VIOLATION, true);
        }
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

    ExtendedError extended_error() override { return extended_error_; }

    void reset_disks() override {
        for (HANDLE file : files_) {
            if (file != nullptr) FlushFileBuffers(file);
        }
    }

    void flush_keyboard() override { windows::flush_keyboard(); }
    void wait_for_key_without_echo() override { windows::wait_for_key_without_echo(); }
    void pause_before_prompt() override { Sleep(200); }

    ScreenSize screen_size() override { return screen_; }

    DosResult screen_clear_window() override { return windows::screen::clear_window(); }

    DosResult screen_set_cursor(int row, int column) override { return windows::screen::set_cursor(row, column); }

    DosResult screen_write(Text text) override { return windows::screen::write(text.data, text.size); }

    DosResult screen_scroll_window() override { return windows::screen::scroll_window(); }

    void restore_screen() override { windows::screen::restore(); }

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
        const Win32Meaning mapping = map_win32_error(error);
        extended_error_ = mapping.extended_error;
        return failure_result(mapping, disk);
    }

    // The full name of name where the process is, in wide_path, in the form
    // without a length limit (\\?\C:\... or \\?\UNC\server\share\...), so
    // that any folder the user can be in will do.
    DosResult output_path(Text name) {
        if (name.size >= sizeof output_name_) return fail(ERROR_FILENAME_EXCED_RANGE, true);
        char relative[PATH_BYTES];
        for (size_t i = 0; i < name.size; ++i) relative[i] = name[i];
        relative[name.size] = '\0';
        if (!windows_paths::to_wide(relative, output_name_, sizeof output_name_ / sizeof output_name_[0])) {
            return fail(ERROR_INVALID_NAME, true);
        }
        const DWORD length = GetFullPathNameW(output_name_, WIDE_CAPACITY, wide_path, nullptr);
        if (length == 0) return fail(GetLastError(), true);
        if (length >= WIDE_CAPACITY) return fail(ERROR_FILENAME_EXCED_RANGE, true);
        if (windows_paths::to_utf8(wide_path, length, full_path, sizeof full_path) >= sizeof full_path ||
            !windows_paths::to_long_form(full_path, wide_path, WIDE_CAPACITY)) {
            return fail(ERROR_FILENAME_EXCED_RANGE, true);
        }
        return {};
    }

    // Whether standard output or error is the file named in wide_path; each one
    // that is gets nothing more. The file is opened with no access and every
    // sharing, which neither its permissions nor another open refuse, and
    // which refuses no open.
    bool standard_output_is_file() {
        const FileIdentity standard[3] = {{}, identity_of(native(STDOUT_HANDLE)), identity_of(native(STDERR_HANDLE))};
        const bool any = standard[STDOUT_HANDLE].known || standard[STDERR_HANDLE].known;
        if (!any) return false;
        const HANDLE file = CreateFileW(wide_path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const FileIdentity output = identity_of(file);
        CloseHandle(file);
        for (int h = STDOUT_HANDLE; h <= STDERR_HANDLE; ++h) standard_is_output_[h] = standard[h] == output;
        return standard_is_output_[STDOUT_HANDLE] || standard_is_output_[STDERR_HANDLE];
    }

    // The file named in wide_path, with write access and no sharing: a
    // second program that opens the file, or holds it open, meets a sharing
    // violation.
    DosResult open_path(DWORD disposition, FileHandle& handle) {
        int slot = FIRST_FILE_HANDLE;
        while (slot < HANDLE_COUNT && files_[slot] != nullptr) ++slot;
        if (slot == HANDLE_COUNT) return fail(ERROR_TOO_MANY_OPEN_FILES, true);
        // A read-only file is never opened for writing, as under DOS. Windows
        // refuses it to an administrator too; Wine lets root through.
        const DWORD attributes = GetFileAttributesW(wide_path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return fail(ERROR_ACCESS_DENIED, true);
        }
        const HANDLE file =
            CreateFileW(wide_path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            const bool in_use = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
            // Held by standard output or error itself (gridgen > DAILY.DAT):
            // refused as any file in use. Start-up has kept that handle out
            // of it; asked again for a file that became DAILY.DAT since.
            if (in_use) standard_output_is_file();
            // DOS refuses the create of a file in use through its critical
            // error, with the sharing violation as the extended error.
            if (in_use && disposition == OPEN_ALWAYS) {
                extended_error_ = static_cast<ExtendedError>(error);
                return failure_result(critical_failure(extended_error_, CRIT_GENERAL_FAILURE), true);
            }
            return fail(error, true);
        }
        files_[slot] = file;
        handle = slot;
        return {};
    }

    CommandLine arguments_{nullptr, 0, HelpConvention::dos};
    HANDLE files_[HANDLE_COUNT] = {};
    ExtendedError extended_error_ = EXT_NONE;
    wchar_t output_name_[PATH_BYTES] = {};
    bool standard_is_output_[3] = {};
    UINT saved_error_mode_ = 0;
    bool error_mode_saved_ = false;
    ScreenSize screen_{};
};

WindowsBackend the_backend;

}  // namespace

Backend& windows_backend() { return the_backend; }

Backend& native_backend(int argc, const char* const* argv) {
    the_backend.keep_arguments(argc, argv);
    return windows_backend();
}

}  // namespace platform
