#include "platform/native_platform.h"
#include "runtime/termination.h"

int main() {
    platform::install_host(platform::native_platform());
    runtime::start_program();
}
