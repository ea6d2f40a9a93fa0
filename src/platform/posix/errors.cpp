// The errno table, and the extended error of the last failed file call.
#include "platform/posix/errors.h"

#include <cerrno>

namespace platform {

ErrnoMapping map_errno(int error_number) {
    // One table for every file call. Missing names and paths, and running out
    // of handles, are ordinary DOS errors; refusals are "access denied" with an
    // extended error that says why; failures of the medium or the device are
    // critical errors, as DOS would have met them.
    struct Row {
        int error_number;
        ErrnoMapping mapping;
    };
    static constexpr Row TABLE[] = {
        {ENOENT, {DOS_FILE_NOT_FOUND, EXT_FILE_NOT_FOUND, false, 0}},
        {ENOTDIR, {DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND, false, 0}},
        {ENAMETOOLONG, {DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND, false, 0}},
        {ELOOP, {DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND, false, 0}},
        {EMFILE, {DOS_NO_FREE_HANDLE, EXT_NO_FREE_HANDLE, false, 0}},
        {ENFILE, {DOS_NO_FREE_HANDLE, EXT_NO_FREE_HANDLE, false, 0}},
        {EACCES, {DOS_ACCESS_DENIED, EXT_ACCESS_DENIED, false, 0}},
        {EPERM, {DOS_ACCESS_DENIED, EXT_ACCESS_DENIED, false, 0}},
        {EISDIR, {DOS_ACCESS_DENIED, EXT_ACCESS_DENIED, false, 0}},
        {ETXTBSY, {DOS_ACCESS_DENIED, EXT_SHARING_VIOLATION, false, 0}},
        {EAGAIN, {DOS_ACCESS_DENIED, EXT_LOCK_VIOLATION, false, 0}},
        {ENOSPC, {DOS_ACCESS_DENIED, EXT_DIRECTORY_FULL, false, 0}},
        {EDQUOT, {DOS_ACCESS_DENIED, EXT_DIRECTORY_FULL, false, 0}},
        {EBADF, {DOS_INVALID_HANDLE, EXT_INVALID_HANDLE, false, 0}},
        {EROFS, {DOS_OK, EXT_WRITE_PROTECTED, true, CRIT_WRITE_PROTECTED}},
        {ENODEV, {DOS_OK, EXT_UNKNOWN_UNIT, true, CRIT_UNKNOWN_UNIT}},
        {ENXIO, {DOS_OK, EXT_NOT_READY, true, CRIT_NOT_READY}},
        {ENOMEDIUM, {DOS_OK, EXT_NOT_READY, true, CRIT_NOT_READY}},
        {ESTALE, {DOS_OK, EXT_NOT_READY, true, CRIT_NOT_READY}},
        {EMEDIUMTYPE, {DOS_OK, EXT_UNKNOWN_MEDIUM, true, CRIT_UNKNOWN_MEDIUM}},
        {EIO, {DOS_OK, EXT_WRITE_FAULT, true, CRIT_WRITE_FAULT}},
        {EPIPE, {DOS_OK, EXT_WRITE_FAULT, true, CRIT_WRITE_FAULT}},
    };
    for (const Row& row : TABLE) {
        if (row.error_number == error_number) return row.mapping;
    }
    return {DOS_OK, EXT_GENERAL_FAILURE, true, CRIT_GENERAL_FAILURE};
}

ErrnoMapping map_close_errno(int error_number) {
    if (error_number == ENOSPC || error_number == EDQUOT) return {DOS_ACCESS_DENIED, EXT_DISK_FULL, false, 0};
    return map_errno(error_number);
}

namespace posix {

namespace {

uint8_t last_extended_error = 0;

}  // namespace

DosResult fail(const ErrnoMapping& mapping, bool disk) {
    last_extended_error = mapping.extended_error;
    return failure_result(mapping, disk);
}

uint8_t extended_error() { return last_extended_error; }

}  // namespace posix

}  // namespace platform
