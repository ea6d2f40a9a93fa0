// The backend for a POSIX system: files through the usual system calls, the
// time of day from the local clock, the screen through terminfo.
#pragma once

#include "platform/platform.h"

namespace platform {

// The DOS version the POSIX backend reports: the file calls behave as those of
// DOS 3.30, the first version with everything the program asks of them.
inline constexpr DosVersion POSIX_DOS_VERSION{3, 30};

// What an errno value of a failed call becomes.
struct ErrnoMapping {
    uint16_t dos_error;  // DOS_OK when the failure is a critical error
    uint8_t extended_error;
    bool critical;
    uint8_t critical_code;
};
ErrnoMapping map_errno(int error_number);

Platform& posix_platform();

}  // namespace platform
