// The backend for a Windows console program: files, clock, environment and
// process through the Win32 API, the screen through the console window.
#pragma once

#include "platform/backend.h"

namespace platform {

Backend& windows_backend();

}  // namespace platform
