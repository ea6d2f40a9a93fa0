// The kinds of handle, and the files opened here with their positions.
#include "platform/posix/handle_kinds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/standard_handles.h"

namespace platform::posix {

namespace {

// Noted at the open, so that writing and closing need not ask again.
constexpr int NOTED_HANDLES = 16;
NotedFile noted[NOTED_HANDLES] = {};

// Whether standard output is a terminal: not asked yet (-1), no (0), yes.
int stdout_terminal = -1;

}  // namespace

NotedFile* noted_file(int fd) { return fd >= 0 && fd < NOTED_HANDLES && noted[fd].mode != 0 ? &noted[fd] : nullptr; }

void note_open(int fd, mode_t mode) {
    if (fd >= 0 && fd < NOTED_HANDLES) noted[fd] = {mode, 0};
}

void forget(int fd) { note_open(fd, 0); }

bool is_regular(int fd) { return S_ISREG(file_mode(fd)); }

mode_t file_mode(int fd) {
    if (const NotedFile* file = noted_file(fd)) return file->mode;
    if (fd >= STDIN_FILENO && fd <= STDERR_FILENO) {
        const StandardHandle* handle = standard_handle(fd);
        return handle != nullptr ? handle->mode : 0;
    }
    struct stat info {};
    return fstatat(fd, "", &info, AT_EMPTY_PATH) == 0 ? info.st_mode : 0;
}

bool is_disk(int fd) {
    const mode_t mode = file_mode(fd);
    return S_ISREG(mode) || S_ISBLK(mode) || S_ISDIR(mode);
}

// A character device that answers as a terminal, so that a file or a pipe
// needs no question beyond its kind, and that the handle lets the program
// use the way it uses that handle: standard input for reading, any other
// for writing. A terminal handed over read-only as standard output is no
// screen; it is a handle that takes no write, as /dev/null read-only is.
// Standard output is asked once.
bool is_terminal(int fd) {
    auto usable_terminal = [fd] {
        // A terminal has a terminal's settings (isatty asks the same).
        termios settings{};
        if (!S_ISCHR(file_mode(fd)) || tcgetattr(fd, &settings) != 0) return false;
        const int access = fcntl(fd, F_GETFL) & O_ACCMODE;
        return access == O_RDWR || access == (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    };
    if (fd != STDOUT_FILENO) return usable_terminal();
    if (stdout_terminal < 0) stdout_terminal = usable_terminal() ? 1 : 0;
    return stdout_terminal == 1;
}

}  // namespace platform::posix
