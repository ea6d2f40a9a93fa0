// The backend for a POSIX system: files through the usual system calls, the
// time of day from the local clock, the screen through terminfo.
#pragma once

#include "platform/backend.h"

namespace platform {

Backend& posix_backend();

}  // namespace platform
