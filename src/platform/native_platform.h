// The backend of the system the program is built for. Each system's backend
// defines it; the build links exactly one.
#pragma once

#include "platform/platform.h"

namespace platform {

Platform& native_platform();

}  // namespace platform
