// The kinds of handle: what each descriptor is (a file, a device, a FIFO, a
// terminal), noted once where it is opened or first asked, and where the
// next write to a file opened here goes.
#pragma once

#include <sys/types.h>

namespace platform::posix {

// What the backend knows of a file it opened: its kind (st_mode) and where
// the next write goes, which starts at 0.
struct NotedFile {
    mode_t mode;
    off_t position;
};

// The file opened as fd, or nullptr for a descriptor not opened here.
NotedFile* noted_file(int fd);
void note_open(int fd, mode_t mode);
void forget(int fd);

// The kind of what fd is (st_mode); 0 where it is not known.
mode_t file_mode(int fd);
bool is_regular(int fd);
// Whether fd is on a disk (a file, a block device, a directory) rather than
// a character device or a FIFO.
bool is_disk(int fd);
// Whether fd is a terminal that the program can use as it uses that handle.
bool is_terminal(int fd);

}  // namespace platform::posix
