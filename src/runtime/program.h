// Start-up, normal end and run-time errors: the frame around the daily run.
// Every failure of the run ends here, reported in one line, with every file
// closed and exit code 255.
#pragma once

#include <stdint.h>

#include "runtime/messages.h"

namespace runtime {

inline constexpr uint8_t EXIT_CODE_NORMAL = 0;
inline constexpr uint8_t EXIT_CODE_FAILURE = 255;

// The code segment every report names, and the offsets of the run's call
// sites: a report tells which operation of the run failed.
inline constexpr uint16_t REPORT_SEGMENT = 0x0001;
enum class CallSite : uint16_t {
    none = 0x0000,
    clear_screen = 0x0010,
    open_file = 0x0020,
    locate_cursor = 0x0030,
    progress_line = 0x0040,
    day_line = 0x0050,
    close_file = 0x0060,
    read_clock = 0x0070,
};

struct TerminationState {
    RunTimeError last_error = ERR_NONE;  // the error being reported
    uint8_t exit_code = EXIT_CODE_NORMAL;
    bool running = false;  // the run has started: a failure is a run-time error
    bool stdin_is_console = false;
    bool stdout_is_console = false;
    bool interrupts_taken = false;
    CallSite call_site = CallSite::none;
};

extern TerminationState termination;

// Names the operation the run is about to call for as long as the scope
// lasts, so that a failure inside it reports that call site and no other.
class CallSiteScope {
public:
    explicit CallSiteScope(CallSite site) : previous_(termination.call_site) { termination.call_site = site; }
    ~CallSiteScope() { termination.call_site = previous_; }
    CallSiteScope(const CallSiteScope&) = delete;
    CallSiteScope& operator=(const CallSiteScope&) = delete;

private:
    CallSite previous_;
};

// The program that start-up runs, once; it ends the program itself, or its
// return ends it normally.
using Program = void (*)();
[[noreturn]] void start_program(Program program);
[[noreturn]] void end_program();
[[noreturn]] void raise_run_time_error(RunTimeError number);

// Where DAILY.DAT holds whole day lines: ends the program if the system has
// been asked to stop it, with the file closed and no report.
void answer_stop_request();

// Writes out and closes every open file; a failure here is reported as a
// further line and the program goes on ending.
void close_all_files();

}  // namespace runtime
