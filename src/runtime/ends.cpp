// The ends of the program: a run-time error's report, the normal end, a
// stop request, and what is put back at every one of them.
#include "runtime/ends.h"

#include "platform/backend.h"
#include "runtime/run_time_errors.h"
#include "runtime/text_buffer.h"

namespace runtime {

TerminationState termination;

namespace {

using platform::backend;

// What every end does with the files still open: closes them, each
// failure reported through the function it is given. Set by start-up.
CloseFiles close_files = nullptr;

void close_files_reporting(void (*report)(RunTimeError number)) {
    if (close_files != nullptr) close_files(report);
}

void write_console(Text text) { write_to(platform::STDOUT_HANDLE, text); }

char hex_digit(unsigned value) { return "0123456789ABCDEF"[value & 0xFu]; }

// The report of termination.last_error: one line, CR LF before and after.
void write_report() {
    // The longest message and the fixed parts take 66 characters.
    TextBuffer<96> line;
    bool fits = line.append("\r\n") && line.append(message_text(termination.last_error)) && line.append(REPORT_IN) &&
                line.append(REPORT_MODULE) && line.append(MODULE_NAME) && line.append(REPORT_AT_ADDRESS);
    const uint16_t words[2] = {REPORT_SEGMENT, termination.call_site.offset};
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

// Asked to stop: the file closed with its buffer written, nothing reported,
// everything put back, and the end the request asks for.
[[noreturn]] void end_on_request() {
    close_files_reporting(ignore_failure);
    put_back();
    platform::end_process_on_request();
}

}  // namespace

bool write_to(platform::FileHandle handle, Text text) {
    size_t written = 0;
    return backend().write_file(handle, text.data, text.size, written).ok() && written == text.size;
}

void close_files_with(CloseFiles close_all) { close_files = close_all; }

void put_back() {
    backend().restore_screen();
    if (termination.interrupts_taken) backend().give_back_interrupts();
    termination.interrupts_taken = false;
}

[[noreturn]] void report_set_up_failure(Text text) {
    write_console(text);
    put_back();
    // Nothing was done, which is no success: the process says so.
    platform::terminate_process(EXIT_CODE_FAILURE);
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
    if (termination.stdin_is_terminal && termination.stdout_is_terminal) {
        wait_for_key();
        answer_stop_request();  // a request that ended the wait
    }
    put_back();
    platform::terminate_process(termination.exit_code);
}

void answer_stop_request() {
    if (backend().stop_requested()) end_on_request();
}

void close_all_files() { close_files_reporting(report_further_failure); }

}  // namespace runtime
