// The entry point: installs the backend of this system and starts the program.
#include "generator/daily_run.h"
#include "platform/native_backend.h"
#include "runtime/start_up.h"

int main(int argc, char** argv) {
    platform::install_backend(platform::native_backend(argc, argv));
    runtime::start_program(generator::generate_daily_file);
}
