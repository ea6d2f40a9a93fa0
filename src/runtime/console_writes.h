// Console output that goes to standard output, and the check of every
// console write: a failed write to the screen or to a redirected standard
// output raises its run-time error like a failed write to a device.
#pragma once

#include "platform/backend.h"

namespace runtime {

// The text and CR LF to standard output in one write.
void write_standard_output_line(Text text);

[[noreturn]] void fail_console(const platform::DosResult& result);
inline void check_console(const platform::DosResult& result) {
    if (!result.ok()) fail_console(result);
}

}  // namespace runtime
