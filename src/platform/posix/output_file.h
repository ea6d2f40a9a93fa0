// Files and devices by their handles: the output file opened and created
// where the process is, locked for the run, cut, written and closed; the
// guard that keeps a standard handle out of it.
#pragma once

#include <stddef.h>

#include "platform/backend.h"

namespace platform::posix {

// The output file where the process is: opened, or created when missing.
OutputFileResult open_output_file(Text name, FileHandle& handle);
DosResult write_file(FileHandle handle, const char* data, size_t count, size_t& written);
DosResult close_file(FileHandle handle);
// Before any output: notes whether standard output or error is the file
// name where the process is, which then takes nothing.
void expect_output_file(Text name);
DeviceInfo device_info(FileHandle handle);

}  // namespace platform::posix
