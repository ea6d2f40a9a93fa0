// A whole run of the program in-process, over the test backend.
#include "run_program.h"

#include "generator/daily_run.h"
#include "runtime/start_up.h"

namespace testing_support {

int run_program(platform::TestBackend& backend) {
    platform::install_backend(backend);
    try {
        runtime::start_program(generator::generate_daily_file);
    } catch (const platform::Terminated& end) {
        return end.on_request ? -1 : end.exit_code;
    }
}

}  // namespace testing_support
