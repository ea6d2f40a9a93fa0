// Which run-time error a failed DOS request becomes: the maps of the file
// calls and the map of disk and device failures, side by side so that they
// can be read against each other.
#pragma once

#include <stdint.h>

#include "platform/backend.h"
#include "runtime/run_time_errors.h"

namespace runtime {

// A failed open of the output file, by the step that failed: where the
// process is could not be told, the open of the existing file, or the
// create of the missing one.
RunTimeError output_file_error(const platform::OutputFileResult& failed);
// A refused write-out of a buffer, close, or write to standard output or the
// screen.
RunTimeError output_error(const platform::DosResult& result);

// The rows of the map of disk and device failures, matched in order.
enum class FailureCondition : uint8_t { sharing, code, any };
enum class FailingDevice : uint8_t { any, disk, character };
struct CriticalErrorRow {
    FailureCondition condition;
    platform::CriticalCode code;  // for FailureCondition::code
    FailingDevice device;
    RunTimeError number;
};
extern const CriticalErrorRow CRITICAL_ERROR_MAP[9];

// The run-time error of a disk or device failure, after the steps a
// critical-error handler takes: the disk reset after a write-protect failure,
// the extended error that tells a sharing failure.
RunTimeError critical_error_number(const platform::CriticalError& failure);

}  // namespace runtime
