// What the system's errors become in DOS's terms, and the extended error of
// the last failed file call.
#pragma once

#include "platform/backend.h"

namespace platform::posix {

// What an errno value of a failed call becomes.
using ErrnoMeaning = DosMeaning;
ErrnoMeaning map_errno(int error_number);
// The same for a failed close, where a full medium is the disk full of a
// write that the system had put off.
ErrnoMeaning map_close_errno(int error_number);

// The answer of a call that failed as mapping says, its extended error
// noted for extended_error(); disk as for failure_result.
DosResult fail(const ErrnoMeaning& mapping, bool disk);

// The extended error of the last failed file call.
ExtendedError extended_error();

}  // namespace platform::posix
