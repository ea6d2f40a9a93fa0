// Standard input, output and error: made sure of at start, and what each is,
// asked once.
#pragma once

#include <sys/types.h>

namespace platform::posix {

// Makes sure standard input, output and error are open, so that no file the
// program opens takes their place. A closed one, or one open but of no use
// (a descriptor of O_PATH), gets /dev/null: standard input and error as
// usual, standard output opened for reading only, so that every write to it
// fails as a write to a closed handle would. Where there is no /dev/null,
// the read end of an empty pipe serves all three the same way. The first
// thing the program does.
void open_standard_handles();

// A standard handle as fstat found it.
struct StandardHandle {
    bool asked;
    bool found;  // false where fstat failed
    mode_t mode;
    dev_t device;
    ino_t inode;
};

// The standard handle fd (0 to 2) as fstat finds it the first time it is
// asked: what it is does not change while the program runs. nullptr where
// fstat failed.
const StandardHandle* standard_handle(int fd);

}  // namespace platform::posix
