// The backend of the system the program is built for. Each system's backend
// defines it; the build links exactly one.
#pragma once

#include "platform/backend.h"

namespace platform {

// The backend, given the arguments main was started with.
Backend& native_backend(int argc, const char* const* argv);

}  // namespace platform
