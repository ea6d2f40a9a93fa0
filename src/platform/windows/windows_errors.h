// What the Win32 error codes of failed calls become in DOS's terms.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/backend.h"

namespace platform {

// What a Win32 error code of a failed call becomes. Win32's codes are the
// extended error codes of DOS, so most pass through as they are.
using Win32Meaning = DosMeaning;
Win32Meaning map_win32_error(uint32_t error);

// A Win32 code beyond DOS's own (a name or path refused) and the DOS error
// it is handed over as.
struct Win32NameError {
    uint32_t error;
    DosError dos_error;
};
inline constexpr size_t WIN32_NAME_ERROR_COUNT = 13;
extern const Win32NameError WIN32_NAME_ERRORS[WIN32_NAME_ERROR_COUNT];

}  // namespace platform
