// Start-up, normal end and run-time errors: the frame around the daily run.
// Every failure of the run ends here, reported in one line, with every file
// closed and exit code 255.
#pragma once

#include <stdint.h>

#include "platform/backend.h"
#include "platform/text.h"
#include "runtime/run_time_errors.h"

namespace runtime {

inline constexpr uint8_t EXIT_CODE_NORMAL = 0;
inline constexpr uint8_t EXIT_CODE_FAILURE = 255;

// The code segment every report names, and the offset within it of the
// call site that failed: the caller names its own operations (a report
// tells which operation of the run failed).
inline constexpr uint16_t REPORT_SEGMENT = 0x0001;
struct CallSite {
    uint16_t offset = 0;
};

struct TerminationState {
    RunTimeError last_error = ERR_NONE;  // the error being reported
    uint8_t exit_code = EXIT_CODE_NORMAL;
    bool running = false;  // the run has started: a failure is a run-time error
    bool stdin_is_terminal = false;
    bool stdout_is_terminal = false;
    bool interrupts_taken = false;
    CallSite call_site{};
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

[[noreturn]] void end_program();
[[noreturn]] void raise_run_time_error(RunTimeError number);

// Where DAILY.DAT holds whole day lines: ends the program if the system has
// been asked to stop it, with the file closed and no report.
void answer_stop_request();

// Writes out and closes every open file; a failure here is reported as a
// further line and the program goes on ending.
void close_all_files();

// How every end closes the files still open, each failure going to report:
// named by start-up, since the files are above the ends.
using CloseFiles = void (*)(void (*report)(RunTimeError number));
void close_files_with(CloseFiles close_all);

// Direct console output to handle: follows a redirection of standard
// output. Whether all of it got there.
bool write_to(platform::FileHandle handle, Text text);

// Puts back what start-up changed.
void put_back();

// A failure before the run starts: the text alone, what was changed put
// back, then the end with exit code 255.
[[noreturn]] void report_set_up_failure(Text text);

}  // namespace runtime
