// The installed backend, and the two ends of the process, which never return.
#include "platform/backend.h"

namespace platform {

namespace {
Backend* installed = nullptr;
}

Backend& backend() { return *installed; }

void install_backend(Backend& backend) { installed = &backend; }

// A backend whose ends return is broken: the program stops there.
void terminate_process(uint8_t exit_code) {
    installed->terminate(exit_code);
    // cppcheck-suppress unreachableCode ; reached only by a broken backend
    __builtin_trap();
}

void end_process_on_request() {
    installed->end_on_request();
    // cppcheck-suppress unreachableCode ; reached only by a broken backend
    __builtin_trap();
}

}  // namespace platform
