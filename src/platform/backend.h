// The services the program takes from the system it runs on: the operating system's file,
// clock and process calls, the screen, the keyboard, the numeric coprocessor.
// Everything above this layer speaks to the system through Backend alone and
// includes no operating system header.
//
// The answers keep the shape of the old DOS and BIOS services the program
// was written for: files answer with DOS error codes and an extended error,
// a disk or device failure comes back as a critical error, the screen is a
// grid of rows and columns counted from 0. A backend turns its system's own
// answers into these. The calls say what the program means where the DOS
// steps would tie a backend to DOS's procedure: the output file is one call,
// "open or create this name where the process is", and each backend finds
// where that is in its own way. Nothing here allocates or throws, so the core that uses it
// builds without a heap or a hosted library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/text.h"

namespace platform {

struct DosVersion {
    uint8_t major;
    uint8_t minor;  // in hundredths: version 2.1 reports 10
};

// What a backend on a system other than DOS reports itself as: the first
// DOS whose file calls do everything the program asks of them.
inline constexpr DosVersion HOSTED_DOS_VERSION{3, 30};

struct TimeOfDay {
    uint8_t hour;             // 0 to 23
    uint8_t minute;           // 0 to 59
    uint8_t second;           // 0 to 59
    uint8_t hundredths;       // 0 to 99
    bool unreadable = false;  // the system has no reading to give: the rest means nothing
};

// DOS error codes a file call can answer with. A system's other codes pass
// through as they are: the core counts them all as "any other error".
enum DosError : uint16_t {
    DOS_OK = 0,
    DOS_FILE_NOT_FOUND = 2,
    DOS_PATH_NOT_FOUND = 3,
    DOS_NO_FREE_HANDLE = 4,
    DOS_ACCESS_DENIED = 5,
    DOS_INVALID_HANDLE = 6,
    DOS_INVALID_DRIVE = 15,
};

// Extended error codes (DOS's get-extended-error answer). The ordinary
// errors repeat as themselves; 13h to 1Fh are the critical errors 00h to 0Ch
// seen as extended errors; the sharing, lock, disk-full and directory-full
// codes change which run-time error a failure becomes.
enum ExtendedError : uint8_t {
    EXT_NONE = 0x00,
    EXT_FILE_NOT_FOUND = 0x02,
    EXT_PATH_NOT_FOUND = 0x03,
    EXT_NO_FREE_HANDLE = 0x04,
    EXT_ACCESS_DENIED = 0x05,
    EXT_INVALID_HANDLE = 0x06,
    EXT_INVALID_DRIVE = 0x0F,
    EXT_WRITE_PROTECTED = 0x13,
    EXT_UNKNOWN_UNIT = 0x14,
    EXT_NOT_READY = 0x15,
    EXT_UNKNOWN_MEDIUM = 0x1A,
    EXT_WRITE_FAULT = 0x1D,
    EXT_GENERAL_FAILURE = 0x1F,
    EXT_SHARING_VIOLATION = 0x20,
    EXT_LOCK_VIOLATION = 0x21,
    EXT_DISK_FULL = 0x27,  // a write or close refused because the medium is full
    EXT_DIRECTORY_FULL = 0x52,
};

// Codes of a disk or device failure met inside a call.
enum CriticalCode : uint8_t {
    CRIT_WRITE_PROTECTED = 0x00,
    CRIT_UNKNOWN_UNIT = 0x01,
    CRIT_NOT_READY = 0x02,
    CRIT_UNKNOWN_MEDIUM = 0x07,
    CRIT_OUT_OF_PAPER = 0x09,
    CRIT_WRITE_FAULT = 0x0A,
    CRIT_GENERAL_FAILURE = 0x0C,
};

struct CriticalError {
    bool raised = false;
    CriticalCode code = CRIT_WRITE_PROTECTED;  // meaningful only when raised
    bool disk = false;                         // a block device; otherwise a character device
};

// The answer of a file or screen call: success, a DOS error code, or a
// critical error.
struct DosResult {
    DosError error = DOS_OK;
    CriticalError critical{};

    constexpr bool ok() const { return error == DOS_OK && !critical.raised; }
};

// What a system's own error code stands for in DOS's terms: an ordinary DOS
// error with its extended error, or a critical error with its code. Each
// backend keeps a table of these for its system's codes.
struct DosMeaning {
    DosError dos_error;  // DOS_OK when the failure is a critical error
    ExtendedError extended_error;
    bool critical;
    CriticalCode critical_code;  // meaningful only when critical
};

constexpr DosMeaning dos_failure(DosError error, ExtendedError extended) {
    return {error, extended, false, CRIT_GENERAL_FAILURE};
}

constexpr DosMeaning critical_failure(ExtendedError extended, CriticalCode code) {
    return {DOS_OK, extended, true, code};
}

// The answer of a call that failed as mapping says; disk tells a block
// device from a character device for a critical error.
constexpr DosResult failure_result(const DosMeaning& mapping, bool disk) {
    DosResult result;
    result.error = mapping.dos_error;
    if (mapping.critical) result.critical = {true, mapping.critical_code, disk};
    return result;
}

using FileHandle = int;
inline constexpr FileHandle STDIN_HANDLE = 0;
inline constexpr FileHandle STDOUT_HANDLE = 1;
inline constexpr FileHandle STDERR_HANDLE = 2;

// The file the program writes, by its name where the process is. A backend
// whose standard handles can be that very file keeps them out of it from
// take_over_interrupts on, before the run opens it.
inline constexpr Text OUTPUT_FILE_NAME = "DAILY.DAT";

// The step of opening the output file that failed: finding where the
// process is (its current drive or directory cannot be told), the open of
// an existing file, or the create of a missing one.
enum class OutputFileStep : uint8_t { location, open, create };

struct OutputFileResult {
    DosResult result{};                          // ok: the file is open for writing
    OutputFileStep step = OutputFileStep::open;  // the step that failed
};

// What taking the program's memory at start-up can meet.
enum class MemorySetUp { ok, arena_damaged, invalid_block, no_stack_space };

struct DeviceInfo {
    bool character_device = false;
    bool terminal_input = false;
    bool terminal_output = false;
};

// How a user asks a program on the system for help: GNU's --help and
// --version, or DOS's /?.
enum class HelpConvention : uint8_t { gnu, dos };

// The command line after the program's name. A system that splits it into
// words (argv) hands over the words; DOS hands over its command tail as
// typed, blanks and all, as the one word.
struct CommandLine {
    const char* const* words = nullptr;  // each NUL-terminated
    int count = 0;
    HelpConvention convention = HelpConvention::gnu;
};

// Size of a screen whose cursor can be placed; zero rows when there is none.
struct ScreenSize {
    int rows = 0;
    int columns = 0;
};

class Backend {
public:
    // Process and clock.
    // The program's first call: makes sure that each standard handle is
    // open, so that no file the run opens can take its number. A system
    // whose standard handles cannot be closed does nothing.
    virtual void open_standard_handles() {}
    virtual DosVersion dos_version() = 0;
    virtual CommandLine command_line() = 0;
    virtual TimeOfDay time_of_day() = 0;
    // The value of the first environment entry that starts with prefix
    // (compared exactly), NUL-terminated, or nullptr when there is none.
    virtual const char* environment_entry(Text prefix) = 0;
    // Whether a numeric coprocessor with a 64-bit significand is there, and
    // (a × b) × c formed on it: each product rounded to 64 bits, to nearest,
    // ties to even, the result rounded to double. Called only when there is
    // one.
    virtual bool has_extended_product() = 0;
    virtual double extended_product(float a, float b, float c) = 0;
    [[noreturn]] virtual void terminate(uint8_t exit_code) = 0;
    virtual MemorySetUp set_up_for_run() = 0;

    // Ctrl-C and Ctrl-Break stop nothing between these two calls. Called
    // before the first byte of any output: from here on a standard handle
    // that is OUTPUT_FILE_NAME where the process is takes nothing, so that
    // nothing but the file's own content lands in it.
    virtual void take_over_interrupts() = 0;
    virtual void give_back_interrupts() = 0;
    // A request from outside to end the program (a termination signal, say);
    // always false on a system that has none. The run answers it only where
    // DAILY.DAT holds whole day lines.
    virtual bool stop_requested() = 0;
    // Ends the process the way the request asks, once the program has put
    // back what it changed.
    [[noreturn]] virtual void end_on_request() = 0;

    // Files and standard handles.
    virtual DeviceInfo device_info(FileHandle handle) = 0;
    // Opens name where the process is, its current drive and directory as
    // the system keeps them, for writing only, its content in place; creates
    // it when it is missing, and the handle of that create is the one
    // written through. A standard handle that is the file itself takes
    // nothing from then on. On a failure, the step that failed and the DOS
    // error it means, the extended error set.
    virtual OutputFileResult open_output_file(Text name, FileHandle& handle) = 0;
    // Writing zero bytes cuts the file at its current position. Screen output
    // not yet shown goes out before anything written to standard output.
    virtual DosResult write_file(FileHandle handle, const char* data, size_t count, size_t& written) = 0;
    virtual DosResult close_file(FileHandle handle) = 0;
    // The extended error of the last failed file call.
    virtual ExtendedError extended_error() = 0;
    virtual void reset_disks() = 0;

    // Keyboard.
    virtual void flush_keyboard() = 0;
    virtual void wait_for_key_without_echo() = 0;
    virtual void pause_before_prompt() = 0;

    // Screen. Rows and columns count from 0. The screen can be a terminal
    // that goes away: each call that shows something answers like a write to
    // a character device. screen_size only tells (0 rows: no screen), and is
    // asked only once set_up_for_run is done; the calls after it are made
    // only when it told of a screen, at positions inside it.
    virtual ScreenSize screen_size() = 0;
    virtual DosResult screen_clear_window() = 0;  // every row but the bottom one
    virtual DosResult screen_set_cursor(int row, int column) = 0;
    virtual DosResult screen_write(Text text) = 0;  // at the cursor
    virtual DosResult screen_scroll_window() = 0;   // window up one row; bottom row stays
    // Puts back whatever the screen calls changed.
    virtual void restore_screen() = 0;

protected:
    ~Backend() = default;
};

// The backend the program runs on.
Backend& backend();
void install_backend(Backend& backend);

// End the process through the backend.
[[noreturn]] void terminate_process(uint8_t exit_code);
[[noreturn]] void end_process_on_request();

}  // namespace platform
