// The write loops: a file or device written to the last byte, waiting while
// it cannot take more, and the terminal, whose wait a stop request ends.
#pragma once

#include <stddef.h>

#include "platform/backend.h"

namespace platform::posix {

// How a write ended. A full medium ends it with fewer bytes written.
enum class Wrote { all, medium_full, stopped, failed };

// Writes count bytes to fd, waiting while it cannot take them. A stoppable
// write gives way to a stop request; any other always completes.
Wrote write_all(int fd, const char* data, size_t count, size_t& written, bool stoppable_write);

// Writes to standard output. On a terminal a stop request ends a write that
// waits, and what is left then gets a bounded time.
Wrote write_output(const char* data, size_t count, size_t& written);

// The answer of a write to fd that ended as outcome.
DosResult written_result(Wrote outcome, int fd);

}  // namespace platform::posix
