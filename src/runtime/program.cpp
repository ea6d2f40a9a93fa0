// Start-up, the normal end and run-time errors: the frame around the run.
#include "runtime/program.h"

#include "platform/platform.h"
#include "runtime/console.h"
#include "runtime/file_output.h"
#include "runtime/help.h"
#include "runtime/messages.h"
#include "runtime/random_source.h"
#include "runtime/text_buffer.h"

namespace runtime {

TerminationState termination;

namespace {

using platform::backend;

// Direct console output: follows a redirection of standard output. Whether
// all of it got there.
bool write_to(platform::FileHandle handle, Text text) {
    size_t written = 0;
    return backend().write_file(handle, text.data, text.size, written).ok() && written == text.size;
}

void write_console(Text text) { write_to(platform::STDOUT_HANDLE, text); }

char hex_digit(unsigned value) { return "0123456789ABCDEF"[value & 0xFu]; }

// The report of termination.last_error: one line, CR LF before and after.
void write_report() {
    // The longest message and the fixed parts take 66 characters.
    TextBuffer<96> line;
    bool fits = line.append("\r\n") && line.append(message_text(termination.last_error)) && line.append(REPORT_IN) &&
                line.append(REPORT_MODULE) && line.append(MODULE_NAME) && line.append(REPORT_AT_ADDRESS);
    const uint16_t words[2] = {REPORT_SEGMENT, static_cast<uint16_t>(termination.call_site)};
    for (int w = 0; w < 2; ++w) {
        if (w == 1) fits = fits && line.append(':');
        for (int shift = 12; shift >= 0; shift -= 4) fits = fits && line.append(hex_digit(words[w] >> shift));
    }
    fits = fits && line.append("\r\n");
    (void)fits;  // the buffer holds the longest report
    // A report that standard output refuses (a full disk, a reader gone) is
    // not lost: it goes to standard error.
    if (!write_to(platform::STDOUT_HANDLE, line.text())) write_to(platform::STDERR_HANDLE, line.text());
}

void note_failure(RunTimeError number) {
    termination.last_error = number;
    termination.exit_code = EXIT_CODE_FAILURE;
}

void report_further_failure(RunTimeError number) {
    note_failure(number);
    write_report();
}

void ignore_failure(RunTimeError) {}

void wait_for_key() {
    write_console("\r\n");
    write_console(PROMPT_TEXT);
    backend().pause_before_prompt();
    backend().flush_keyboard();
    backend().wait_for_key_without_echo();
    backend().flush_keyboard();
    if (backend().stop_requested()) return;
    write_console("\r\n");
}

// Puts back what start-up changed.
void put_back() {
    backend().restore_screen();
    if (termination.interrupts_taken) backend().give_back_interrupts();
    termination.interrupts_taken = false;
}

// Asked to stop: the file closed with its buffer written, nothing reported,
// everything put back, and the end the request asks for.
[[noreturn]] void end_on_request() {
    close_all_channels(ignore_failure);
    put_back();
    platform::end_process_on_request();
}

// A failure before the run starts: the text alone, then the end.
[[noreturn]] void report_set_up_failure(Text text) {
    write_console(text);
    put_back();
    // Nothing was done, which is no success: the process says so.
    platform::terminate_process(EXIT_CODE_FAILURE);
}

[[noreturn]] void report_start_up_failure() {
    write_console("\r\n");
    write_console(START_UP_FAILURE_TEXT);
    write_console(START_UP_FAILURE_R6004);
    write_console("\r\n");
    write_console(START_UP_FAILURE_DOS_VERSION);
    platform::terminate_process(EXIT_CODE_FAILURE);
}

// A request for help is answered before the run's set-up: no month, no
// screen. Its text is output like any other, with the signals a write can
// raise held off and nothing going to a standard handle that is the output
// file, so a reader gone away or a month in standard output is a text that
// did not reach its reader, which is no success. A stop request that came
// meanwhile ends the program as it ends a run.
void answer_help_request() {
    const platform::CommandLine line = backend().command_line();
    const HelpRequest request = help_request(line);
    if (request == HelpRequest::none) return;
    const bool shown = write_to(platform::STDOUT_HANDLE, help_text(request, line.convention));
    answer_stop_request();
    put_back();
    platform::terminate_process(shown ? EXIT_CODE_NORMAL : EXIT_CODE_FAILURE);
}

// Every variable of the program starts cleared, the random source in its
// initial state, as when a fresh process is loaded.
void clear_program_data() {
    termination = TerminationState{};
    random_source = RandomSource{};
    reset_channels();
    reset_console();
}

}  // namespace

[[noreturn]] void start_program(Program program) {
    backend().open_standard_handles();
    const platform::DosVersion version = backend().dos_version();
    if (version.major < 2) platform::terminate_process(EXIT_CODE_NORMAL);
    if (version.major == 2 && version.minor < 10) report_start_up_failure();

    clear_program_data();

    // Before the first byte of any output, help included: the signals a
    // write can raise are held off, and a standard handle that is the output
    // file takes nothing.
    backend().take_over_interrupts();
    termination.interrupts_taken = true;
    answer_help_request();

    const char* no87 = backend().environment_entry("NO87=");
    use_coprocessor(no87 == nullptr && backend().has_extended_float());
    if (no87 != nullptr) {
        Text value(no87);
        while (!value.empty() && value[0] == ' ') value = Text(value.data + 1, value.size - 1);
        if (!value.empty()) {
            write_console(value);
            write_console("\r\n");
        }
    }

    switch (backend().set_up_for_run()) {
        case platform::MemorySetUp::ok: break;
        case platform::MemorySetUp::arena_damaged: report_set_up_failure(SET_UP_ARENA_ERROR);
        case platform::MemorySetUp::invalid_block: report_set_up_failure(SET_UP_FAR_HEAP);
        case platform::MemorySetUp::no_stack_space: report_set_up_failure(SET_UP_STACK);
    }

    const platform::DeviceInfo out = backend().device_info(platform::STDOUT_HANDLE);
    termination.stdout_is_console = out.character_device && (out.console_input || out.console_output);
    // Standard input counts only for the key prompt, which needs both handles
    // at the console: with standard output redirected it is not asked.
    if (termination.stdout_is_console) {
        const platform::DeviceInfo in = backend().device_info(platform::STDIN_HANDLE);
        termination.stdin_is_console = in.character_device && (in.console_input || in.console_output);
    }

    termination.running = true;
    program();
    end_program();
}

[[noreturn]] void end_program() {
    termination.last_error = ERR_NONE;
    close_all_files();
    put_back();
    platform::terminate_process(termination.exit_code);
}

[[noreturn]] void raise_run_time_error(RunTimeError number) {
    // A failure that a stop request caused (a write it cut short) is no
    // failure to report.
    answer_stop_request();
    if (!termination.running) report_set_up_failure(message_text(number));
    note_failure(number);
    write_report();
    close_all_files();
    if (termination.stdin_is_console && termination.stdout_is_console) {
        wait_for_key();
        answer_stop_request();  // a request that ended the wait
    }
    put_back();
    platform::terminate_process(termination.exit_code);
}

void answer_stop_request() {
    if (backend().stop_requested()) end_on_request();
}

void close_all_files() { close_all_channels(report_further_failure); }

}  // namespace runtime
