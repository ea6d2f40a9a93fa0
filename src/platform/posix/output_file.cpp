// Files and devices: the open and the create where the process is, the
// lock for the run, the cut, the close, and whether a standard handle is
// the output file itself.
#include "platform/posix/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

#include "platform/posix/errors.h"
#include "platform/posix/handle_kinds.h"
#include "platform/posix/screen.h"
#include "platform/posix/standard_handles.h"
#include "platform/posix/writes.h"

namespace platform::posix {

namespace {

bool same_file(const struct stat& file, int standard_fd) {
    const StandardHandle* other = standard_handle(standard_fd);
    return other != nullptr && other->device == file.st_dev && other->inode == file.st_ino;
}

// A standard handle found to be the output file itself: nothing more goes
// to it, not even a report, so that nothing but the month lands there.
bool standard_is_output[3] = {false, false, false};

// Notes which standard handles are the file. Only a regular file and a FIFO
// count: each is one stream of bytes however it is reached, where a device
// (the null device, a terminal) mixes nothing into a month. True when one
// of them is.
bool note_standard_output(const struct stat& file) {
    const bool stream = S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode);
    standard_is_output[STDOUT_FILENO] = stream && same_file(file, STDOUT_FILENO);
    standard_is_output[STDERR_FILENO] = stream && same_file(file, STDERR_FILENO);
    return standard_is_output[STDOUT_FILENO] || standard_is_output[STDERR_FILENO];
}

// Takes the file for this run alone, as DOS's sharing rules give a file
// opened in compatibility mode to one process: another run that has it open
// holds its lock, and standard output or error that is the file itself
// already has it. False when the file is in use.
bool take_file(int fd, const struct stat& info) {
    if (note_standard_output(info)) return false;
    if (!S_ISREG(info.st_mode)) return true;  // devices and FIFOs keep no locks
    // A lock of the open file itself: held until the last descriptor of
    // this open goes, whatever else the process opens and closes.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno == EAGAIN || errno == EACCES) return false;
    if (errno == EINVAL) {
        // A system without locks of the open file: flock is the same kind.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EWOULDBLOCK) return false;
    }
    // A file system that keeps no locks at all: the run goes on unguarded.
    return true;
}

// The name is taken relative to the process's own current directory,
// never to a path rebuilt from the directory's name, which can be too long
// to use, lead through a folder the user may not search, or lead elsewhere
// by now (a mount over it, a folder swapped for a link).
DosResult open_here(const char* name, int flags, FileHandle& handle) {
    // A FIFO or device could make the open wait for ever: it is opened
    // without waiting, and the handle made to wait as usual afterwards.
    int fd = -1;
    do {
        fd = openat(AT_FDCWD, name, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error_number = errno;
        // A name can stand for a device: its failures are a character
        // device's, not a disk's.
        struct stat info {};
        const bool device = fstatat(AT_FDCWD, name, &info, 0) == 0 && !S_ISREG(info.st_mode) &&
                            !S_ISDIR(info.st_mode) && !S_ISBLK(info.st_mode);
        return fail(map_errno(error_number), !device);
    }
    struct stat info {};
    if (fstatat(fd, "", &info, AT_EMPTY_PATH) != 0) {
        // Unchecked, the file could be neither locked nor cut: the open
        // fails, and the file stays as it is.
        const int error_number = errno;
        close(fd);
        return fail(map_errno(error_number), true);
    }
    // Not waiting means nothing for a regular file; anything else is made
    // to wait again.
    if (!S_ISREG(info.st_mode)) {
        const int status = fcntl(fd, F_GETFL);
        if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    if (!take_file(fd, info)) {
        close(fd);
        // In use: DOS refuses the open with the sharing violation, and
        // the create through its critical error with the same code.
        if ((flags & O_CREAT) != 0) return fail(critical_failure(EXT_SHARING_VIOLATION, CRIT_GENERAL_FAILURE), true);
        return fail(dos_failure(DOS_ACCESS_DENIED, EXT_SHARING_VIOLATION), true);
    }
    note_open(fd, info.st_mode);
    handle = fd;
    return {};
}

}  // namespace

// The kernel is asked only whether the current directory is still there:
// how long its name is does not matter, and the name is not used.
bool directory_gone() {
    char name[PATH_MAX];
    return syscall(SYS_getcwd, name, sizeof name) < 0 && errno == ENOENT;
}

OutputFileResult open_output_file(Text name, FileHandle& handle) {
    if (directory_gone()) return {fail(map_errno(ENOENT), true), OutputFileStep::location};
    // "./" says it in the name as well: the file is here, whatever the name.
    char path[PATH_MAX];
    if (name.size + 2 >= sizeof path) return {fail(map_errno(ENAMETOOLONG), true), OutputFileStep::open};
    std::memcpy(path, "./", 2);
    std::memcpy(path + 2, name.data, name.size);
    path[name.size + 2] = '\0';
    const DosResult opened = open_here(path, O_WRONLY, handle);
    if (opened.error != DOS_FILE_NOT_FOUND || opened.critical.raised) return {opened, OutputFileStep::open};
    // Created with the mode the umask gives, and written through this handle
    // whatever that mode says. A file that appeared meanwhile is taken as an
    // existing one: it keeps its content until the first block.
    return {open_here(path, O_WRONLY | O_CREAT, handle), OutputFileStep::create};
}

DosResult write_file(FileHandle handle, const char* data, std::size_t count, std::size_t& written) {
    written = 0;
    const bool standard = handle == STDOUT_HANDLE || handle == STDERR_HANDLE;
    if (standard && standard_is_output[handle]) {
        return fail(dos_failure(DOS_ACCESS_DENIED, EXT_SHARING_VIOLATION), false);
    }
    if (handle == STDOUT_HANDLE) {
        const DosResult shown = send_screen_output();
        if (!shown.ok()) return shown;
    }
    // A file opened here is looked up once, for its kind and its position;
    // any other handle's kind is asked only where it matters.
    NotedFile* file = noted_file(handle);
    auto regular = [file, handle] { return file != nullptr ? S_ISREG(file->mode) : is_regular(handle); };
    if (count == 0) {
        // Writing nothing sets the end of a file; a device takes nothing.
        if (!regular()) return {};
        const off_t position = file != nullptr ? file->position : lseek(handle, 0, SEEK_CUR);
        if (position < 0 || ftruncate(handle, position) != 0) return fail(map_errno(errno), true);
        return {};
    }
    // Standard output, a FIFO or a device can keep a write waiting for ever,
    // and a stop request ends that wait; a regular file's write always
    // completes.
    const Wrote outcome = handle == STDOUT_HANDLE ? write_output(data, count, written)
                                                  : write_all(handle, data, count, written, standard || !regular());
    if (file != nullptr) file->position += static_cast<off_t>(written);
    if (outcome == Wrote::all) return {};
    return written_result(outcome, handle);
}

DosResult close_file(FileHandle handle) {
    const bool disk = is_disk(handle);
    forget(handle);
    if (close(handle) != 0 && errno != EINTR) return fail(map_close_errno(errno), disk);
    return {};
}

// Notes whether standard output or error is the file about to be opened.
void expect_output_file(Text name) {
    char path[PATH_MAX];
    if (name.size >= sizeof path) return;
    std::memcpy(path, name.data, name.size);
    path[name.size] = '\0';
    struct stat info {};
    if (fstatat(AT_FDCWD, path, &info, 0) == 0) note_standard_output(info);
}

DeviceInfo device_info(FileHandle handle) {
    if (is_terminal(handle)) return {true, handle == STDIN_HANDLE, handle == STDOUT_HANDLE};
    return {S_ISCHR(file_mode(handle)), false, false};
}

}  // namespace platform::posix
