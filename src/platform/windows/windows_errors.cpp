// The Win32 error table: what each code of a failed call means to DOS.
#include "platform/windows/windows_errors.h"

#include <windows.h>

namespace platform {

// Failures of a name or a path that Win32 has codes of its own for, and the
// DOS code each stands for: DOS answers a bad drive, a name it cannot take
// or a path it cannot follow with "path not found", and a name it may not
// open with "access denied".
namespace {
// "An operation is not supported on a directory", newer than the headers.
constexpr uint32_t ERROR_DIRECTORY_IS_NOT_A_FILE = 336;
}  // namespace

const Win32NameError WIN32_NAME_ERRORS[WIN32_NAME_ERROR_COUNT] = {
    {ERROR_INVALID_DRIVE, DOS_PATH_NOT_FOUND},
    {ERROR_BAD_NETPATH, DOS_PATH_NOT_FOUND},
    {ERROR_NETWORK_ACCESS_DENIED, DOS_ACCESS_DENIED},
    {ERROR_BAD_NET_NAME, DOS_PATH_NOT_FOUND},
    {ERROR_BUFFER_OVERFLOW, DOS_PATH_NOT_FOUND},  // a name too long
    {ERROR_INVALID_NAME, DOS_PATH_NOT_FOUND},
    {ERROR_BAD_PATHNAME, DOS_PATH_NOT_FOUND},
    {ERROR_FILENAME_EXCED_RANGE, DOS_PATH_NOT_FOUND},
    {ERROR_DIRECTORY, DOS_PATH_NOT_FOUND},  // a file where a folder is expected
    {ERROR_DELETE_PENDING, DOS_ACCESS_DENIED},
    {ERROR_DIRECTORY_IS_NOT_A_FILE, DOS_ACCESS_DENIED},  // a folder where a file is expected
    {ERROR_CANT_ACCESS_FILE, DOS_ACCESS_DENIED},
    {ERROR_CANT_RESOLVE_FILENAME, DOS_PATH_NOT_FOUND},  // links that go round
};

Win32Meaning map_win32_error(uint32_t error) {
    // A refused sharing or lock is "access denied" with the reason in the
    // extended error, as DOS answered an open in compatibility mode.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        return dos_failure(DOS_ACCESS_DENIED, static_cast<ExtendedError>(error));
    }
    // Write-protect to general failure: DOS's critical-error codes, plus 19.
    if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
        return critical_failure(static_cast<ExtendedError>(error),
                                static_cast<CriticalCode>(error - ERROR_WRITE_PROTECT));
    }
    // A full medium found by a close, as by any call but the write, whose
    // short count says it.
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
        return dos_failure(DOS_ACCESS_DENIED, EXT_DISK_FULL);
    // A reader gone away is a device that cannot take the write.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) {
        return critical_failure(EXT_WRITE_FAULT, CRIT_WRITE_FAULT);
    }
    for (const Win32NameError& row : WIN32_NAME_ERRORS) {
        if (row.error == error) return dos_failure(row.dos_error, static_cast<ExtendedError>(row.dos_error));
    }
    // Any other code passes as it is, as far as the field holds it.
    const auto extended = static_cast<ExtendedError>(error <= 0xFF ? error : 0xFF);
    return dos_failure(static_cast<DosError>(error <= 0xFFFF ? error : 0xFFFF), extended);
}

}  // namespace platform
