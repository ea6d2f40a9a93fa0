// Which run-time error a failed DOS request becomes: the maps of the file
// calls and the map of disk and device failures, side by side so that they
// can be read against each other.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "runtime/messages.h"

namespace runtime {

// A failed open of an existing file.
RunTimeError open_error(const platform::DosResult& result);
// A failed create of the missing file.
RunTimeError create_error(const platform::DosResult& result);
// A refused write-out of a buffer, close, or write to standard output or the
// screen.
RunTimeError output_error(const platform::DosResult& result);

// The rows of the map of disk and device failures, matched in order.
enum class FailureCondition : uint8_t { sharing, code, any };
enum class FailingDevice : uint8_t { any, disk, character };
struct CriticalErrorRow {
    FailureCondition condition;
    uint8_t code;  // for FailureCondition::code
    FailingDevice device;
    RunTimeError number;
};
extern const CriticalErrorRow CRITICAL_ERROR_MAP[9];

// The run-time error of a disk or device failure, after the steps a
// critical-error handler takes: the disk reset after a write-protect failure,
// the extended error that tells a sharing failure.
RunTimeError critical_error_number(const platform::CriticalError& failure);

}  // namespace runtime
