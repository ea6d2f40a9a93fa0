#include "generator/daily_run.h"
#include "platform/native_platform.h"
#include "runtime/program.h"

int main() {
    platform::install_host(platform::native_platform());
    runtime::start_program(generator::generate_daily_file, generator::OUTPUT_FILE_NAME);
}
