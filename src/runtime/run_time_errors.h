// The fixed texts of the run time: the message of each run-time error number
// and the pieces of the reports.
#pragma once

#include <stdint.h>

#include "platform/text.h"

namespace runtime {

// Run-time error numbers this program can raise.
enum RunTimeError : uint8_t {
    ERR_NONE = 0,  // no failure
    ERR_OUT_OF_MEMORY = 7,
    ERR_OUT_OF_STRING_SPACE = 14,
    ERR_DEVICE_TIMEOUT = 24,
    ERR_DEVICE_FAULT = 25,
    ERR_OUT_OF_PAPER = 27,
    ERR_BAD_FILE_NUMBER = 52,  // a channel the run does not use; has no text of its own
    ERR_FILE_NOT_FOUND = 53,
    ERR_DEVICE_IO = 57,
    ERR_DISK_FULL = 61,
    ERR_TOO_MANY_FILES = 67,
    ERR_DEVICE_UNAVAILABLE = 68,
    ERR_PERMISSION_DENIED = 70,
    ERR_DISK_NOT_READY = 71,
    ERR_DISK_MEDIA = 72,
    ERR_FEATURE_UNAVAILABLE = 73,
    ERR_PATH_FILE_ACCESS = 75,
    ERR_PATH_NOT_FOUND = 76,
};

struct RunTimeMessage {
    RunTimeError number;
    Text text;
};

inline constexpr RunTimeMessage RUN_TIME_MESSAGES[] = {
    {ERR_OUT_OF_MEMORY, "Out of memory"},
    {ERR_OUT_OF_STRING_SPACE, "Out of string space"},
    {ERR_DEVICE_TIMEOUT, "Device timeout"},
    {ERR_DEVICE_FAULT, "Device fault"},
    {ERR_OUT_OF_PAPER, "Out of paper"},
    {ERR_FILE_NOT_FOUND, "File not found"},
    {ERR_DEVICE_IO, "Device I/O error"},
    {ERR_DISK_FULL, "Disk full"},
    {ERR_TOO_MANY_FILES, "Too many files"},
    {ERR_DEVICE_UNAVAILABLE, "Device unavailable"},
    {ERR_PERMISSION_DENIED, "Permission denied"},
    {ERR_DISK_NOT_READY, "Disk not ready"},
    {ERR_DISK_MEDIA, "Disk-media error"},
    {ERR_FEATURE_UNAVAILABLE, "Feature unavailable"},
    {ERR_PATH_FILE_ACCESS, "Path/File access error"},
    {ERR_PATH_NOT_FOUND, "Path not found"},
};

inline constexpr Text UNPRINTABLE_ERROR = "Unprintable error";
inline constexpr Text MODULE_NAME = "GRIDGEN ";
inline constexpr Text REPORT_IN = " in ";
inline constexpr Text REPORT_MODULE = "module ";
inline constexpr Text REPORT_AT_ADDRESS = " at address ";
inline constexpr Text PROMPT_TEXT = "Hit any key to return to system";
inline constexpr Text START_UP_FAILURE_TEXT = "run-time error ";
inline constexpr Text START_UP_FAILURE_R6004 = "R6004";
inline constexpr Text START_UP_FAILURE_DOS_VERSION = "- DOS 2.10 or later required";
inline constexpr Text SET_UP_ARENA_ERROR = "DOS memory-arena error";
inline constexpr Text SET_UP_FAR_HEAP = "Far heap corrupt";
inline constexpr Text SET_UP_STACK = "Out of stack space";

// The catalogue text of a number, or "Unprintable error".
Text message_text(RunTimeError number);

}  // namespace runtime
