// Making sure of the standard handles at start, and what each of them is.
#include "platform/posix/standard_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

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
        const int opened = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (opened == fd) continue;
        if (opened >= 0 && dup2(opened, fd) == fd) {
            close(opened);
            continue;
        }
        // No /dev/null: a handle the program does not own would stay free
        // for DAILY.DAT. Nothing has been done yet.
        _exit(255);
    }
}

namespace posix {

namespace {

StandardHandle standard_handles[3] = {};

}  // namespace

const StandardHandle* standard_handle(int fd) {
    StandardHandle& handle = standard_handles[fd];
    if (!handle.asked) {
        handle.asked = true;
        struct stat info {};
        handle.found = fstat(fd, &info) == 0;
        handle.mode = info.st_mode;
        handle.device = info.st_dev;
        handle.inode = info.st_ino;
    }
    return handle.found ? &handle : nullptr;
}

}  // namespace posix

}  // namespace platform
