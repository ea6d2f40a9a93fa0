#include "platform/posix_platform.h"
#include "runtime/termination.h"

int main() {
    platform::open_standard_handles();
    platform::install_host(platform::posix_platform());
    runtime::start_program();
}
