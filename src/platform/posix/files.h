// Files and devices by their handles: opened and created where the process
// is, locked for the run, cut, closed, and told apart by their kind.
#pragma once

#include <stddef.h>
#include <sys/types.h>

#include "platform/platform.h"

namespace platform::posix {

// The kind of what fd is (st_mode); 0 where it is not known.
mode_t file_mode(int fd);
// Whether fd is on a disk (a file, a block device, a directory) rather than
// a character device or a FIFO.
bool is_disk(int fd);
// Whether fd is a terminal.
bool is_terminal(int fd);

// The output file where the process is: opened, or created when missing.
OutputFileResult open_output_file(Text name, FileHandle& handle);
DosResult write_file(FileHandle handle, const char* data, size_t count, size_t& written);
DosResult close_file(FileHandle handle);
// Before any output: notes whether standard output or error is the file
// name where the process is, which then takes nothing.
void expect_output_file(Text name);
DeviceInfo device_info(FileHandle handle);

}  // namespace platform::posix
