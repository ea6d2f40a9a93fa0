// Start-up, normal end and run-time errors: the frame around the daily run.
// Every failure of the run ends here, reported in one line, with every file
// closed and exit code 255.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace runtime {

inline constexpr std::uint8_t EXIT_CODE_NORMAL = 0;
inline constexpr std::uint8_t EXIT_CODE_FAILURE = 255;

// The code segment every report names, and the offsets of the run's call
// sites: a report tells which operation of the run failed.
inline constexpr std::uint16_t REPORT_SEGMENT = 0x0001;
enum class CallSite : std::uint16_t {
    none = 0x0000,
    clear_screen = 0x0010,
    open_file = 0x0020,
    locate_cursor = 0x0030,
    progress_line = 0x0040,
    day_line = 0x0050,
    close_file = 0x0060,
};

struct TerminationState {
    std::uint16_t last_error = 0;
    std::uint8_t exit_code = EXIT_CODE_NORMAL;
    bool running = false;
    bool stdin_is_console = false;
    bool stdout_is_console = false;
    bool interrupts_replaced = false;
    CallSite call_site = CallSite::none;
};

extern TerminationState termination;

// The run names the operation it is about to call, so that a failure inside
// it reports that call site.
inline void set_call_site(CallSite site) { termination.call_site = site; }

[[noreturn]] void start_program();
[[noreturn]] void end_program();
[[noreturn]] void raise_run_time_error(std::uint8_t number);

// Writes out and closes every open file; a failure here is reported as a
// further line and the program goes on ending.
void close_all_files();

// The run-time error a disk or device failure becomes. Runs the steps of a
// critical-error handler: disk reset after a write-protect failure, the
// extended error for a sharing failure.
std::uint8_t critical_error_number(const platform::CriticalError& failure);

}  // namespace runtime
