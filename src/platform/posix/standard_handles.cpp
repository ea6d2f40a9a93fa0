// Making sure of the standard handles at start, and what each of them is.
#include "platform/posix/standard_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::posix {

namespace {

// Where /dev/null is missing (a container whose /dev is empty): the read end
// of a pipe whose write end is closed. Read, it is at its end at once, as
// /dev/null is; written, it fails as /dev/null opened for reading does.
// -1 when the system gives no pipe.
int empty_pipe() {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    close(ends[1]);
    return ends[0];
}

}  // namespace

void open_standard_handles() {
    // One look at all three: poll marks POLLNVAL a descriptor that is closed,
    // and one that is open but can neither read nor write (O_PATH).
    pollfd handles[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    if (poll(handles, 3, 0) < 0) {
        for (pollfd& handle : handles) {
            const int flags = fcntl(handle.fd, F_GETFL);
            const bool unusable = flags == -1 ? errno == EBADF : (flags & O_PATH) != 0;
            handle.revents = unusable ? POLLNVAL : 0;
        }
    }
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if ((handles[fd].revents & POLLNVAL) == 0) continue;
        // An unusable handle is taken as closed: /dev/null goes in its place.
        int opened = fd == STDERR_FILENO ? openat(AT_FDCWD, "/dev/null", O_WRONLY)
                                         : openat(AT_FDCWD, "/dev/null", O_RDONLY);
        if (opened < 0) opened = empty_pipe();
        if (opened == fd) continue;
        if (opened >= 0 && dup2(opened, fd) == fd) {
            close(opened);
            continue;
        }
        // Neither: a handle the program does not own would stay free for
        // DAILY.DAT. Nothing has been done yet.
        _exit(255);
    }
}

namespace {

StandardHandle standard_handles[3] = {};

}  // namespace

const StandardHandle* standard_handle(int fd) {
    StandardHandle& handle = standard_handles[fd];
    if (!handle.asked) {
        handle.asked = true;
        struct stat info {};
        handle.found = fstatat(fd, "", &info, AT_EMPTY_PATH) == 0;
        handle.mode = info.st_mode;
        handle.device = info.st_dev;
        handle.inode = info.st_ino;
    }
    return handle.found ? &handle : nullptr;
}

}  // namespace platform::posix
