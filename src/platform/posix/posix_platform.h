// The backend for a POSIX system: files through the usual system calls, the
// time of day from the local clock, the screen through terminfo.
#pragma once

#include "platform/platform.h"

namespace platform {

// What an errno value of a failed call becomes.
using ErrnoMapping = HostErrorMapping;
ErrnoMapping map_errno(int error_number);
// The same for a failed close, where a full medium is the disk full of a
// write that the system had put off.
ErrnoMapping map_close_errno(int error_number);

// Makes sure standard input, output and error are open, so that no file the
// program opens takes their place. A closed one, or one open but of no use
// (a descriptor of O_PATH), gets /dev/null: standard input and error as
// usual, standard output opened for reading only, so that every write to it
// fails as a write to a closed handle would. The first thing the program
// does.
void open_standard_handles();

Platform& posix_platform();

}  // namespace platform
