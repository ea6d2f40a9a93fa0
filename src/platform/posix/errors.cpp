// The errno table, and the extended error of the last failed file call.
#include "platform/posix/errors.h"

#include <cerrno>

namespace platform::posix {

ErrnoMeaning map_errno(int error_number) {
    // One table for every file call. Missing names and paths, and running out
    // of handles, are ordinary DOS errors; refusals are "access denied" with an
    // extended error that says why; failures of the medium or the device are
    // critical errors, as DOS would have met them.
    struct Row {
        int error_number;
        ErrnoMeaning mapping;
    };
    static constexpr Row TABLE[] = {
        {ENOENT, dos_failure(DOS_FILE_NOT_FOUND, EXT_FILE_NOT_FOUND)},
        {ENOTDIR, dos_failure(DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND)},
        {ENAMETOOLONG, dos_failure(DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND)},
        {ELOOP, dos_failure(DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND)},
        {EMFILE, dos_failure(DOS_NO_FREE_HANDLE, EXT_NO_FREE_HANDLE)},
        {ENFILE, dos_failure(DOS_NO_FREE_HANDLE, EXT_NO_FREE_HANDLE)},
        {EACCES, dos_failure(DOS_ACCESS_DENIED, EXT_ACCESS_DENIED)},
        {EPERM, dos_failure(DOS_ACCESS_DENIED, EXT_ACCESS_DENIED)},
        {EISDIR, dos_failure(DOS_ACCESS_DENIED, EXT_ACCESS_DENIED)},
        {ETXTBSY, dos_failure(DOS_ACCESS_DENIED, EXT_SHARING_VIOLATION)},
        {EAGAIN, dos_failure(DOS_ACCESS_DENIED, EXT_LOCK_VIOLATION)},
        {ENOSPC, dos_failure(DOS_ACCESS_DENIED, EXT_DIRECTORY_FULL)},
        {EDQUOT, dos_failure(DOS_ACCESS_DENIED, EXT_DIRECTORY_FULL)},
        {EBADF, dos_failure(DOS_INVALID_HANDLE, EXT_INVALID_HANDLE)},
        {EROFS, critical_failure(EXT_WRITE_PROTECTED, CRIT_WRITE_PROTECTED)},
        {ENODEV, critical_failure(EXT_UNKNOWN_UNIT, CRIT_UNKNOWN_UNIT)},
        {ENXIO, critical_failure(EXT_NOT_READY, CRIT_NOT_READY)},
        {ENOMEDIUM, critical_failure(EXT_NOT_READY, CRIT_NOT_READY)},
        {ESTALE, critical_failure(EXT_NOT_READY, CRIT_NOT_READY)},
        {EMEDIUMTYPE, critical_failure(EXT_UNKNOWN_MEDIUM, CRIT_UNKNOWN_MEDIUM)},
        {EIO, critical_failure(EXT_WRITE_FAULT, CRIT_WRITE_FAULT)},
        {EPIPE, critical_failure(EXT_WRITE_FAULT, CRIT_WRITE_FAULT)},
    };
    for (const Row& row : TABLE) {
        if (row.error_number == error_number) return row.mapping;
    }
    return critical_failure(EXT_GENERAL_FAILURE, CRIT_GENERAL_FAILURE);
}

ErrnoMeaning map_close_errno(int error_number) {
    if (error_number == ENOSPC || error_number == EDQUOT) return dos_failure(DOS_ACCESS_DENIED, EXT_DISK_FULL);
    return map_errno(error_number);
}

namespace {

ExtendedError last_extended_error = EXT_NONE;

}  // namespace

DosResult fail(const ErrnoMeaning& mapping, bool disk) {
    last_extended_error = mapping.extended_error;
    return failure_result(mapping, disk);
}

ExtendedError extended_error() { return last_extended_error; }

}  // namespace platform::posix
