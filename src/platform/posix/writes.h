// The write loops: a file or device written to the last byte, waiting while
// it cannot take more, and the terminal's own description that never blocks.
#pragma once

#include <stddef.h>

#include "platform/platform.h"

namespace platform::posix {

// How a write ended. A full medium ends it with fewer bytes written.
enum class Wrote { all, medium_full, stopped, failed };

// Writes count bytes to fd, waiting while it cannot take them. A stoppable
// write gives way to a stop request; any other always completes.
Wrote write_all(int fd, const char* data, size_t count, size_t& written, bool stoppable_write);

// Opens the terminal on standard output again, as a description of the
// program's own that does not block, where there is one to be had; standard
// output serves where there is none.
void open_own_terminal();

// Writes to standard output, through the terminal's own description where
// there is one.
Wrote write_output(const char* data, size_t count, size_t& written);

// The answer of a write to fd that ended as outcome.
DosResult written_result(Wrote outcome, int fd);

}  // namespace platform::posix
