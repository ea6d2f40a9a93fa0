// The DOS entry: start-up code (dos_start.S) has set up the segment, zeroed
// the data and run the static constructors; then this, as main elsewhere.
#include "generator/daily_run.h"
#include "platform/native_backend.h"
#include "runtime/start_up.h"

extern "C" [[noreturn]] void dos_main() {
    platform::install_backend(platform::native_backend(0, nullptr));
    runtime::start_program(generator::generate_daily_file);
}
