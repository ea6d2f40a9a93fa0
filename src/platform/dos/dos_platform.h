// The MS-DOS backend: DOS (INT 21h), the BIOS and video memory themselves.
#pragma once

#include "platform/platform.h"

namespace platform {

Platform& dos_platform();

}  // namespace platform
