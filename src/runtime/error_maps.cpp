// Which run-time error each failure of the open, the create, a write or a close becomes.
#include "runtime/error_maps.h"

#include "runtime/run_time_errors.h"

namespace runtime {

namespace {

using platform::backend;
using platform::DosResult;

// A lock violation counts as a sharing violation. The answer comes from the backend's extended
// error and not from a DosResult, because the plain DOS error says only that access was denied.
bool sharing_failure() {
    const platform::ExtendedError extended = backend().extended_error();
    return extended == platform::EXT_SHARING_VIOLATION || extended == platform::EXT_LOCK_VIOLATION;
}

// Only a code row looks at the device and the code. The sharing and any rows ignore both, so the
// code written in them has no effect.
bool matches(const CriticalErrorRow& row, const platform::CriticalError& failure, bool sharing) {
    // A disk row needs failure.disk true; a character row compares false with it and so needs it
    // false.
    const bool device = row.device == FailingDevice::any || (row.device == FailingDevice::disk) == failure.disk;
    switch (row.condition) {
        case FailureCondition::sharing: return sharing;
        case FailureCondition::code: return device && failure.code == row.code;
        case FailureCondition::any: return true;
    }
    return true;
}

RunTimeError open_error(const DosResult& result) {
    // A critical error decides the number alone; result.error is then not looked at.
    if (result.critical.raised) return critical_error_number(result.critical);
    switch (result.error) {
        case platform::DOS_PATH_NOT_FOUND: return ERR_PATH_NOT_FOUND;
        case platform::DOS_NO_FREE_HANDLE: return ERR_TOO_MANY_FILES;
        // One DOS code covers two cases: a file held or locked by another user, and a refusal for
        // any other reason.
        case platform::DOS_ACCESS_DENIED: return sharing_failure() ? ERR_PERMISSION_DENIED : ERR_PATH_FILE_ACCESS;
        default: return ERR_TOO_MANY_FILES;
    }
}

RunTimeError create_error(const DosResult& result) {
    if (result.critical.raised) return critical_error_number(result.critical);
    switch (result.error) {
        case platform::DOS_FILE_NOT_FOUND: return ERR_FILE_NOT_FOUND;
        case platform::DOS_ACCESS_DENIED:
            // A full directory also comes back as access denied; only the extended error tells it
            // apart.
            return backend().extended_error() == platform::EXT_DIRECTORY_FULL ? ERR_TOO_MANY_FILES
                                                                              : ERR_PATH_FILE_ACCESS;
        default: return ERR_TOO_MANY_FILES;
    }
}

}  // namespace

RunTimeError output_file_error(const platform::OutputFileResult& failed) {
    switch (failed.step) {
        case platform::OutputFileStep::location: return ERR_DEVICE_UNAVAILABLE;
        case platform::OutputFileStep::open: return open_error(failed.result);
        case platform::OutputFileStep::create: return create_error(failed.result);
    }
    return ERR_TOO_MANY_FILES;
}

// Goes by the critical error and then the extended error, never by result.error. The caller
// write_block closes the channel when the answer is ERR_DISK_FULL, just as after a short write.
RunTimeError output_error(const DosResult& result) {
    if (result.critical.raised) return critical_error_number(result.critical);
    if (sharing_failure()) return ERR_PERMISSION_DENIED;
    // A medium found full only when the data is flushed (a quota, a network
    // file system) is as full as one that takes a short write.
    if (backend().extended_error() == platform::EXT_DISK_FULL) return ERR_DISK_FULL;
    return ERR_PATH_FILE_ACCESS;
}

// The first matching row wins, so order matters: sharing goes before the codes, and the any row
// must stay last. CRIT_NOT_READY gives ERR_DISK_NOT_READY for a disk but passes on to
// ERR_DEVICE_TIMEOUT for a character device; CRIT_UNKNOWN_MEDIUM from a character device falls
// through to ERR_DEVICE_IO.
const CriticalErrorRow CRITICAL_ERROR_MAP[9] = {
    {FailureCondition::sharing, platform::CRIT_GENERAL_FAILURE, FailingDevice::any, ERR_PERMISSION_DENIED},
    {FailureCondition::code, platform::CRIT_WRITE_PROTECTED, FailingDevice::any, ERR_PERMISSION_DENIED},
    {FailureCondition::code, platform::CRIT_UNKNOWN_UNIT, FailingDevice::any, ERR_DEVICE_UNAVAILABLE},
    {FailureCondition::code, platform::CRIT_OUT_OF_PAPER, FailingDevice::any, ERR_OUT_OF_PAPER},
    {FailureCondition::code, platform::CRIT_WRITE_FAULT, FailingDevice::any, ERR_DEVICE_FAULT},
    {FailureCondition::code, platform::CRIT_NOT_READY, FailingDevice::disk, ERR_DISK_NOT_READY},
    {FailureCondition::code, platform::CRIT_UNKNOWN_MEDIUM, FailingDevice::disk, ERR_DISK_MEDIA},
    {FailureCondition::code, platform::CRIT_NOT_READY, FailingDevice::character, ERR_DEVICE_TIMEOUT},
    {FailureCondition::any, platform::CRIT_GENERAL_FAILURE, FailingDevice::any, ERR_DEVICE_IO},
};

RunTimeError critical_error_number(const platform::CriticalError& failure) {
    if (failure.code == platform::CRIT_WRITE_PROTECTED) backend().reset_disks();
    // DOS has the extended error call only from version 3.0, so the version test must come first;
    // below that no failure counts as sharing.
    const bool sharing = backend().dos_version().major >= 3 && sharing_failure();
    for (const CriticalErrorRow& row : CRITICAL_ERROR_MAP) {
        if (matches(row, failure, sharing)) return row.number;
    }
    // Not reached while the last row matches everything.
    return ERR_DEVICE_IO;
}

}  // namespace runtime
