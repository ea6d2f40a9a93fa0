// Start-up: the version check, the program's data cleared, the signals and
// the standard handles guarded, a request for help, the coprocessor, the
// set-up of the run and the consoles, then the run.
#include "runtime/start_up.h"

#include "platform/backend.h"
#include "runtime/console.h"
#include "runtime/ends.h"
#include "runtime/file_output.h"
#include "runtime/help.h"
#include "runtime/random_source.h"
#include "runtime/run_time_errors.h"

namespace runtime {

namespace {

using platform::backend;

void write_console(Text text) { write_to(platform::STDOUT_HANDLE, text); }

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
    close_files_with(close_all_channels);

    // Before the first byte of any output, help included: the signals a
    // write can raise are held off, and a standard handle that is the output
    // file takes nothing.
    backend().take_over_interrupts();
    termination.interrupts_taken = true;
    answer_help_request();

    const char* no87 = backend().environment_entry("NO87=");
    use_hardware_extended_product(no87 == nullptr && backend().has_extended_product());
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
    termination.stdout_is_terminal = out.character_device && (out.terminal_input || out.terminal_output);
    // Standard input counts only for the key prompt, which needs both handles
    // at the console: with standard output redirected it is not asked.
    if (termination.stdout_is_terminal) {
        const platform::DeviceInfo in = backend().device_info(platform::STDIN_HANDLE);
        termination.stdin_is_terminal = in.character_device && (in.terminal_input || in.terminal_output);
    }

    termination.running = true;
    program();
    end_program();
}

}  // namespace runtime
