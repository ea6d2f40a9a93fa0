// The DOS entry: start-up code (dos_start.S) has set up the segment, zeroed
// the data and run the static constructors, which installed the backend.
#include "generator/daily_run.h"
#include "runtime/program.h"

extern "C" [[noreturn]] void dos_main() {
    runtime::start_program(generator::generate_daily_file, generator::OUTPUT_FILE_NAME);
}
