// The DOS entry: start-up code (dos_start.S) has set up the segment, zeroed
// the data and run the static constructors, which installed the backend.
#include "runtime/termination.h"

extern "C" [[noreturn]] void dos_main() { runtime::start_program(); }
