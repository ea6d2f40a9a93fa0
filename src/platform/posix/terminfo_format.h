// The parameterized strings of terminfo descriptions, as terminfo(5) sets
// them out ("Parameterized Strings"): the %-escapes that a cursor address or
// a scroll region is written in, worked out for given parameters, and the
// padding ("$<5>") that may stand in any capability. Pure computation over
// the caller's buffers: no system call, no memory taken.
#pragma once

#include <stddef.h>

namespace platform::posix::terminal {

// Whether format takes only numeric parameters, at most parameter_count of
// them, and is well formed throughout: a string parameter (%s) or the length
// of one (%l) is refused.
bool numeric_format(const char* format, int parameter_count);

// The text of a numeric format for the parameters p1 and p2, in out of
// capacity bytes, NUL-terminated; false when it does not fit. format has
// passed numeric_format.
bool format_sequence(const char* format, int p1, int p2, char* out, size_t capacity);

// At a padding delay ("$<5>", "$<3*/>", "$<1.5>"), its closing '>';
// nullptr anywhere else.
const char* padding_end(const char* c);

}  // namespace platform::posix::terminal
