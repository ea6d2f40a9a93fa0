// The month goes into the directory the process is in, whatever its path
// says: a path too long to use, one through a folder the user may not
// search, a file system mounted over it, a folder swapped for a link while
// the run starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "process.h"
#include "test_support.h"

namespace {

using process::Options;
using process::TempDir;
using testing_support::progress_lines;

const std::string MONTH = testing_support::reference_month();

// The bytes of a file in the directory of dir_fd.
std::string read_at(int dir_fd, const char* name) {
    const int fd = openat(dir_fd, name, O_RDONLY);
    if (fd < 0) return "(none)";
    std::string bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return bytes;
}

// 25 folders of 200 letters, one in the other: a path of over 5,000 bytes,
// more than the system's limit of 4,096 for a path.
TEST(Directory, PathLongerThanTheSystemTakes) {
    TempDir dir;
    const std::string name(200, 'd');
    int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    for (int depth = 0; depth < 25; ++depth) {
        ASSERT_EQ(mkdirat(folder, name.c_str(), 0755), 0);
        const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(folder);
        folder = inner;
        ASSERT_GE(folder, 0);
    }
    Options options;
    options.directory_fd = folder;
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.output, progress_lines());
    EXPECT_EQ(read_at(folder, "DAILY.DAT"), MONTH);
    close(folder);
    // rm walks a tree of any depth; the library's removal stops at the limit.
    process::shell("rm -rf '" + dir.file(name) + "'");
}

// The user's current directory lies below a folder the user may no longer
// search: a path from the root is refused, the directory itself is not.
TEST(Directory, BelowAFolderTheUserCannotSearch) {
    TempDir dir;
    const std::string locked = dir.file("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((locked + "/inside").c_str(), 0755), 0);
    ASSERT_EQ(chmod((locked + "/inside").c_str(), 0777), 0);
    // The user who runs gridgen owns the folder, and shuts it once inside.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(locked.c_str(), 65534, 65534), 0);
    }
    Options options;
    options.directory = locked + "/inside";
    options.as_ordinary_user = true;
    options.program_directory = dir.path();
    options.prefix = {"sh", "-c", "chmod 0 .. && exec \"$0\" \"$@\""};
    const process::Outcome outcome = process::run_gridgen(options);
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.output, progress_lines());
    EXPECT_EQ(process::read_file(locked + "/inside/DAILY.DAT"), MONTH);
}

// A file system mounted over the directory's path after the process entered
// it: the month goes into the directory, the mount gets nothing.
TEST(Directory, MountOverThePathAfterEntering) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
    TempDir dir;
    Options options;
    options.directory = dir.path();
    options.standard_error = dir.file("errors");
    const std::string script =
        "mount -t tmpfs none \"$PWD\" && \"$0\" \"$@\"; status=$?; "
        "ls -A \"$PWD\" >&2; exit $status";
    options.prefix = {"unshare", "-rm", "sh", "-c", script};
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(process::read_file(dir.file("errors")), "") << "the mount holds nothing";
    EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), MONTH);
}

// The directory is renamed and a link to another folder put in its place
// after gridgen has read the directory's name and before it opens the file;
// strace stops it right after the reading. The month still goes where the
// process is, and the link's target gets nothing.
TEST(Directory, FolderSwappedForALinkWhileStarting) {
    TempDir dir;
    const std::string work = dir.file("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("elsewhere").c_str(), 0755), 0);
    Options options;
    options.directory = work;
    options.prefix = {"strace",
                      "-o",
                      dir.file("trace"),
                      "-e",
                      "trace=getcwd",
                      "-e",
                      "signal=SIGSTOP",
                      "-e",
                      "inject=getcwd:signal=SIGSTOP:when=1"};
    process::Child running = process::start_gridgen(options);
    bool stopped = false;
    for (int i = 0; i < 400 && !stopped; ++i) {
        stopped = process::read_file(dir.file("trace")).find("--- stopped by SIGSTOP ---") != std::string::npos;
        if (!stopped) usleep(20'000);
    }
    const std::string strace = std::to_string(running.pid);
    const int gridgen = std::atoi(process::read_file("/proc/" + strace + "/task/" + strace + "/children").c_str());
    if (!stopped || gridgen <= 0) {
        if (gridgen > 0) kill(gridgen, SIGKILL);
        kill(running.pid, SIGKILL);
        process::finish_gridgen(running);
        FAIL() << "gridgen did not stop after reading its directory";
    }
    ASSERT_EQ(rename(work.c_str(), dir.file("work.old").c_str()), 0);
    ASSERT_EQ(symlink("elsewhere", work.c_str()), 0);
    kill(gridgen, SIGCONT);
    const process::Outcome outcome = process::finish_gridgen(running);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(process::read_file(dir.file("work.old/DAILY.DAT")), MONTH);
    EXPECT_EQ(process::read_file(dir.file("elsewhere/DAILY.DAT")), "");
}

}  // namespace
