// The backend for a Windows console program: files, clock, environment and
// process through the Win32 API, the screen through the console window.
#pragma once

#include "platform/platform.h"

namespace platform {

// The DOS version the Windows backend reports: its file calls behave as those
// of DOS 3.30, the version the POSIX backend reports as well.
inline constexpr DosVersion WINDOWS_DOS_VERSION{3, 30};

// What a Win32 error code of a failed call becomes. Win32's codes are the
// extended error codes of DOS, so most pass through as they are.
struct Win32Mapping {
    uint16_t dos_error;  // DOS_OK when the failure is a critical error
    uint8_t extended_error;
    bool critical;
    uint8_t critical_code;
};
Win32Mapping map_win32_error(uint32_t error);

Platform& windows_platform();

}  // namespace platform
