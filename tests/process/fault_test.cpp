// Real failures from the operating system, met by the built program: each
// ends with its report and exit code 255, and DAILY.DAT holds what was
// promised.
#include <gtest/gtest.h>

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
using testing_support::report;

const std::string MONTH = testing_support::reference_month();

TEST(ProcessFault, ReadOnlyFileStopsTheOpenAndStaysUnchanged) {
    TempDir dir;
    process::write_file(dir.file("DAILY.DAT"), "old content");
    chmod(dir.file("DAILY.DAT").c_str(), 0444);
    Options options;
    options.directory = dir.path();
    options.as_ordinary_user = true;
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(outcome.output, report("Path/File access error", "0020"));
    EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), "old content");
}

// The file cannot be checked (its fstat fails; strace makes it fail, as
// no file system does on demand): unchecked, it could be neither locked nor
// cut, so the open fails and the file stays as it was.
TEST(ProcessFault, FileThatCannotBeCheckedStopsTheOpen) {
    TempDir dir;
    const std::string old(20'000, 'x');
    process::write_file(dir.file("DAILY.DAT"), old);
    Options options;
    options.directory = dir.path();
    options.prefix = {"strace",
                      "-o",
                      "/dev/null",
                      "-P",
                      dir.file("DAILY.DAT"),
                      "-e",
                      "trace=%fstat",
                      "-e",
                      "inject=%fstat:error=EIO"};
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(outcome.output, report("Device fault", "0020"));
    EXPECT_TRUE(process::read_file(dir.file("DAILY.DAT")) == old);
}

// A clock the C library cannot turn into a time of day (set two billion
// years ahead): no month is made up from it, and nothing is written.
TEST(ProcessFault, ClockThatCannotBeRead) {
    for (const bool existing : {false, true}) {
        TempDir dir;
        if (existing) process::write_file(dir.file("DAILY.DAT"), "old content");
        Options options;
        options.directory = dir.path();
        options.clock = "+2200000000y";
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.exit_code, 255) << existing;
        EXPECT_EQ(outcome.output, report("Device unavailable", "0070")) << existing;
        struct stat info {};
        EXPECT_EQ(stat(dir.file("DAILY.DAT").c_str(), &info) == 0, existing);
        if (existing) {
            EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), "old content");
        }
    }
}

// The create follows a link that leads into a folder that is not there.
TEST(ProcessFault, LinkIntoAMissingFolder) {
    TempDir dir;
    ASSERT_EQ(symlink("missing/DAILY.DAT", dir.file("DAILY.DAT").c_str()), 0);
    Options options;
    options.directory = dir.path();
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(outcome.output, report("File not found", "0020"));
}

TEST(ProcessFault, DirectoryOfThatName) {
    TempDir dir;
    mkdir(dir.file("DAILY.DAT").c_str(), 0755);
    Options options;
    options.directory = dir.path();
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(outcome.output, report("Path/File access error", "0020"));
}

TEST(ProcessFault, DirectoryTheUserMayNotWriteIn) {
    TempDir dir;
    mkdir(dir.file("locked").c_str(), 0555);
    Options options;
    options.directory = dir.file("locked");
    options.as_ordinary_user = true;
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(outcome.output, report("Path/File access error", "0020"));
    struct stat info {};
    EXPECT_NE(stat(dir.file("locked/DAILY.DAT").c_str(), &info), 0);
}

TEST(ProcessFault, RemovedCurrentDirectory) {
    TempDir dir;
    mkdir(dir.file("gone").c_str(), 0755);
    Options options;
    options.directory = dir.file("gone");
    options.prefix = {"sh", "-c", "rmdir \"$PWD\" && exec \"$0\" \"$@\""};
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(outcome.output, report("Device unavailable", "0020"));
}

// A file-size limit is a full disk: the blocks written before and the part of
// the failing block that the system took stay.
TEST(ProcessFault, FileSizeLimitIsAFullDisk) {
    TempDir dir;
    Options options;
    options.directory = dir.path();
    options.prefix = {"prlimit", "--fsize=2048"};
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, 255);
    // The 12th block, which would pass 2,048 bytes, goes out with day 12's line.
    EXPECT_EQ(outcome.output, progress_lines(12) + report("Disk full", "0050"));
    EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), MONTH.substr(0, 2048));
}

TEST(ProcessFault, FullStandardOutput) {
    TempDir dir;
    Options options;
    options.directory = dir.path();
    options.standard_output = "/dev/full";
    options.standard_error = dir.file("errors");
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 255);
    // The report cannot go where the progress lines could not: it goes to
    // standard error.
    EXPECT_EQ(process::read_file(dir.file("errors")), report("Disk full", "0040"));
    EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), "");
}

TEST(ProcessFault, PipeWithNoReader) {
    TempDir dir;
    Options options;
    options.directory = dir.path();
    options.output_to_closed_pipe = true;
    options.standard_error = dir.file("errors");
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(process::read_file(dir.file("errors")), report("Device fault", "0040"));
    EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), "");
}

TEST(ProcessFault, ReportLandsInRedirectedStandardOutput) {
    TempDir dir;
    mkdir(dir.file("DAILY.DAT").c_str(), 0755);
    Options options;
    options.directory = dir.path();
    options.standard_output = dir.file("out.txt");
    EXPECT_EQ(process::run_gridgen(options).exit_code, 255);
    EXPECT_EQ(process::read_file(dir.file("out.txt")), report("Path/File access error", "0020"));
}

// A read-only file system is a write-protected disk. The file system is a
// read-only tmpfs mounted in a mount namespace of the child's own.
TEST(ProcessFault, ReadOnlyFileSystem) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
    TempDir dir;
    Options options;
    options.directory = dir.path();
    options.prefix = {"unshare", "-rm", "sh", "-c",
                      "mount -t tmpfs -o ro none \"$PWD\" && cd \"$PWD\" && exec \"$0\" \"$@\""};
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(outcome.output, report("Permission denied", "0020"));
}

// A device that is not there: DAILY.DAT names the controlling terminal of a
// process that has none.
TEST(ProcessFault, MissingDevice) {
    TempDir dir;
    ASSERT_EQ(symlink("/dev/tty", dir.file("DAILY.DAT").c_str()), 0);
    Options options;
    options.directory = dir.path();
    options.prefix = {"setsid", "--wait"};
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(outcome.output, report("Device timeout", "0020"));
}

}  // namespace
