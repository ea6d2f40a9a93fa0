#include "platform/platform.h"

#include <cstdlib>

namespace platform {

namespace {
Platform* installed = nullptr;
}

Platform& host() { return *installed; }

void install_host(Platform& backend) { installed = &backend; }

void terminate_process(std::uint8_t exit_code) {
    installed->terminate(exit_code);
    std::abort();  // a backend whose terminate returns is broken
}

}  // namespace platform
