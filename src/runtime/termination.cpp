/*
 * Takes the program from the version check through set-up into the daily run, and holds the
 * endings, which finish in terminate_process. The steps share the global termination: start-up
 * records there that interrupts were replaced and whether the standard handles are consoles, the
 * run records its call site, and the endings use it to write reports, undo changes and pick the
 * exit code. Failures met while closing files are noted and reported without starting another
 * ending, so the exit code is read only after the close.
 */
#include "runtime/termination.h"

#include <new>
#include <string>

#include "generator/console.h"
#include "generator/daily_run.h"
#include "generator/file_output.h"
#include "runtime/messages.h"
#include "runtime/random_source.h"

namespace runtime {

TerminationState termination;

namespace {

using platform::host;

// Direct console output: follows a redirection of standard output. Whether
// all of it got there.
bool write_to(platform::FileHandle handle, std::string_view text) {
    std::size_t written = 0;
    // A short write counts as a failure too: the call may succeed and still take fewer bytes than
    // were given.
    return host().write_file(handle, text.data(), text.size(), written).ok() && written == text.size();
}

void write_console(std::string_view text) { write_to(platform::STDOUT_HANDLE, text); }

char hex_digit(unsigned value) { return "0123456789ABCDEF"[value & 0xFu]; }

void append_hex_word(std::string& out, std::uint16_t word) {
    // Highest digit first, always four with leading zeros: 0x0040 is shifted by 12, 8, 4 and 0 and
    // gives 0040.
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex_digit(word >> shift));
}

void write_report(std::uint8_t number) {
    std::string line = "\r\n";
    line += message_text(number);
    line += REPORT_IN;
    line += REPORT_MODULE;
    line += MODULE_NAME;
    line += REPORT_AT_ADDRESS;
    append_hex_word(line, REPORT_SEGMENT);
    line.push_back(':');
    append_hex_word(line, static_cast<std::uint16_t>(termination.call_site));
    line += "\r\n";
    // A report that standard output refuses (a full disk, a reader gone) is
    // not lost: it goes to standard error.
    if (!write_to(platform::STDOUT_HANDLE, line)) write_to(platform::STDERR_HANDLE, line);
}

void note_failure(std::uint8_t number) {
    termination.last_error = number;
    termination.exit_code = EXIT_CODE_FAILURE;
}

void wait_for_key() {
    write_console("\r\n");
    write_console(PROMPT_TEXT);
    host().busy_delay();
    // Emptied before the wait, so that a key struck earlier does not answer the prompt.
    host().flush_keyboard();
    host().wait_for_key_without_echo();
    host().flush_keyboard();
    write_console("\r\n");
}

// Puts back what start-up changed.
void put_back() {
    host().restore_screen();
    // Interrupts are restored only if start-up replaced them, and the cleared flag keeps a second
    // call from restoring them again.
    if (termination.interrupts_replaced) host().restore_interrupts();
    termination.interrupts_replaced = false;
}

// A failure before the run starts: the text alone, then the end.
[[noreturn]] void report_set_up_failure(std::string_view text) {
    write_console(text);
    put_back();
    // Nothing was done, which is no success: the process says so.
    platform::terminate_process(EXIT_CODE_FAILURE);
}

// Runs before interrupts are replaced, so it ends without put_back.
[[noreturn]] void report_start_up_failure() {
    std::string text = "\r\n";
    text += START_UP_FAILURE_TEXT;
    text += START_UP_FAILURE_R6004;
    text += "\r\n";
    text += START_UP_FAILURE_DOS_VERSION;
    write_console(text);
    platform::terminate_process(EXIT_CODE_FAILURE);
}

// Every variable of the program starts cleared, the random source in its
// initial state, as when a fresh process is loaded.
void clear_program_data() {
    // This also clears interrupts_replaced, so the clearing has to come before interrupts are
    // taken over; later, put_back would no longer restore them.
    termination = TerminationState{};
    random_source = RandomSource{};
    generator::reset_channels();
    generator::reset_console();
}

}  // namespace

[[noreturn]] void start_program() {
    const platform::DosVersion version = host().dos_version();
    if (version.major < 2) platform::terminate_process(EXIT_CODE_NORMAL);
    // 2.00 to 2.09 are reported; 2.10 and any higher major version go on.
    if (version.major == 2 && version.minor < 10) report_start_up_failure();

    clear_program_data();

    const char* no87 = host().environment_entry("NO87=");
    // The entry's mere presence turns hardware float off, even with an empty value, and the host
    // is then not asked whether it has it.
    use_hardware_float(no87 == nullptr && host().has_extended_float());
    if (no87 != nullptr) {
        std::string_view value(no87);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (!value.empty()) {
            write_console(value);
            write_console("\r\n");
        }
    }

    host().ignore_interrupts();
    termination.interrupts_replaced = true;

    // The failure cases need no break, because report_set_up_failure does not return.
    switch (host().set_up_memory()) {
        case platform::MemorySetUp::ok: break;
        case platform::MemorySetUp::arena_damaged: report_set_up_failure(SET_UP_ARENA_ERROR);
        case platform::MemorySetUp::invalid_block: report_set_up_failure(SET_UP_FAR_HEAP);
        case platform::MemorySetUp::no_stack_space: report_set_up_failure(SET_UP_STACK);
    }

    const platform::DeviceInfo out = host().device_info(platform::STDOUT_HANDLE);
    const platform::DeviceInfo in = host().device_info(platform::STDIN_HANDLE);
    // Both flags stay false up to this point, so an error raised earlier would end without waiting
    // for a key.
    termination.stdout_is_console = out.character_device && (out.console_input || out.console_output);
    termination.stdin_is_console = in.character_device && (in.console_input || in.console_output);

    termination.running = true;
    try {
        generator::generate_daily_file();
    } catch (const std::bad_alloc&) {
        // Only the run's texts take memory as they grow.
        raise_run_time_error(ERR_OUT_OF_STRING_SPACE);
    }
}

[[noreturn]] void end_program() {
    // Cleared before the close, so that a failure there leaves its own number and turns the exit
    // code into 255.
    termination.last_error = 0;
    close_all_files();
    put_back();
    platform::terminate_process(termination.exit_code);
}

[[noreturn]] void raise_run_time_error(std::uint8_t number) {
    note_failure(number);
    write_report(number);
    close_all_files();
    // Asked only after the files are closed, so none waits on the user, and only when the prompt
    // can be both seen and answered.
    if (termination.stdin_is_console && termination.stdout_is_console) wait_for_key();
    put_back();
    platform::terminate_process(termination.exit_code);
}

void close_all_files() {
    // The callback notes and reports but does not raise: raise_run_time_error would call
    // close_all_files again from inside the close. With several failures, last_error keeps the
    // last one.
    generator::close_all_channels([](std::uint8_t number) {
        note_failure(number);
        write_report(number);
    });
}

std::uint8_t critical_error_number(const platform::CriticalError& failure) {
    if (failure.code == platform::CRIT_WRITE_PROTECTED) host().reset_disks();
    bool sharing = false;
    // The extended error is asked for only from DOS 3 on, which introduced that call; on DOS 2
    // sharing stays false and the code alone decides.
    if (host().dos_version().major >= 3) {
        const std::uint8_t extended = host().extended_error();
        sharing = extended == platform::EXT_SHARING_VIOLATION ||
                  extended == platform::EXT_LOCK_VIOLATION;
    }
    // The first matching row wins.
    if (sharing) return ERR_PERMISSION_DENIED;
    switch (failure.code) {
        case platform::CRIT_WRITE_PROTECTED: return ERR_PERMISSION_DENIED;
        case platform::CRIT_UNKNOWN_UNIT: return ERR_DEVICE_UNAVAILABLE;
        case platform::CRIT_OUT_OF_PAPER: return ERR_OUT_OF_PAPER;
        case platform::CRIT_WRITE_FAULT: return ERR_DEVICE_FAULT;
        case platform::CRIT_NOT_READY: return failure.disk ? ERR_DISK_NOT_READY : ERR_DEVICE_TIMEOUT;
        // For a character device this leaves the switch and becomes ERR_DEVICE_IO, like any code
        // without a row.
        case platform::CRIT_UNKNOWN_MEDIUM:
            if (failure.disk) return ERR_DISK_MEDIA;
            break;
        default: break;
    }
    return ERR_DEVICE_IO;
}

}  // namespace runtime
