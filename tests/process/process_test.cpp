// The built program as a user runs it: real files, a fixed clock, standard
// output redirected, the system calls seen through strace.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "test_support.h"

namespace {

using process::Options;
using process::TempDir;
using testing_support::progress_lines;

// The permission bits of path; all ones when it cannot be read.
unsigned permissions(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777u : 0xFFFFu;
}

TEST(Process, WritesTheMonthOfTheClockReading) {
    // 03:34:39.17 reaches the program a nanosecond short of the hundredth.
    const char* const readings[] = {"2026-03-01 00:00:00.00", "2026-03-01 03:34:39.17", "2026-03-01 09:06:08.00",
                                    "2026-07-15 12:34:56.78", "2026-12-31 23:59:59.99"};
    for (const std::string clock : readings) {
        TempDir dir;
        Options options;
        options.directory = dir.path();
        options.clock = clock;
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.exit_code, 0) << clock;
        EXPECT_EQ(outcome.output, progress_lines());
        const std::string month = process::read_file(dir.file("DAILY.DAT"));
        EXPECT_EQ(month.size(), 5487u);
        EXPECT_EQ(testing_support::sha256(month), testing_support::reference_digest(clock.substr(11))) << clock;
        EXPECT_EQ(month.find('\x1a'), std::string::npos);
    }
}

TEST(Process, SameReadingGivesTheSameFile) {
    TempDir first;
    TempDir second;
    Options options;
    options.directory = first.path();
    ASSERT_EQ(process::run_gridgen(options).exit_code, 0);
    options.directory = second.path();
    options.clock = "2027-01-02 12:34:56.78";  // another day, the same time of day
    ASSERT_EQ(process::run_gridgen(options).exit_code, 0);
    EXPECT_EQ(process::read_file(first.file("DAILY.DAT")), process::read_file(second.file("DAILY.DAT")));
}

TEST(Process, ReplacesALongerFileAndKeepsItsPermissions) {
    TempDir dir;
    process::write_file(dir.file("DAILY.DAT"), std::string(20'000, 'x'));
    chmod(dir.file("DAILY.DAT").c_str(), 0600);
    Options options;
    options.directory = dir.path();
    ASSERT_EQ(process::run_gridgen(options).exit_code, 0);
    EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), testing_support::reference_month());
    EXPECT_EQ(permissions(dir.file("DAILY.DAT")), 0600u);
}

// A new file gets the mode the umask gives and the month, even where that
// mode is read-only; a later run then meets a read-only file, as a shell's
// "> file" would. Run as an ordinary user, whom the mode binds.
TEST(Process, NewFileFollowsTheUmask) {
    struct Case {
        int umask;
        unsigned mode;
    };
    for (const Case c : {Case{027, 0640u}, Case{0222, 0444u}, Case{0277, 0400u}}) {
        TempDir dir;
        Options options;
        options.directory = dir.path();
        options.umask = c.umask;
        options.as_ordinary_user = true;
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.exit_code, 0) << c.umask;
        EXPECT_EQ(outcome.output, progress_lines()) << c.umask;
        EXPECT_TRUE(process::read_file(dir.file("DAILY.DAT")) == testing_support::reference_month()) << c.umask;
        EXPECT_EQ(permissions(dir.file("DAILY.DAT")), c.mode) << c.umask;
        if ((c.mode & 0200u) != 0) continue;
        options.clock = "2026-03-01 01:02:03.04";
        const process::Outcome again = process::run_gridgen(options);
        EXPECT_EQ(again.exit_code, 255) << c.umask;
        EXPECT_EQ(again.output, testing_support::report("Path/File access error", "0020")) << c.umask;
        EXPECT_TRUE(process::read_file(dir.file("DAILY.DAT")) == testing_support::reference_month()) << c.umask;
    }
}

// The C library finds the time zone's rules in TZDIR: a zone of its own
// there, five hours ahead, turns 07:34:56.78 UTC into the month of
// 12:34:56.78. Without TZDIR the zone is not found and the time is UTC's.
// The clock is given as seconds since 1970, which no zone changes.
TEST(Process, TzdirChangesTheMonth) {
    TempDir dir;
    process::write_file(dir.file("rules"), "Zone Test/Plus5 5:00 - +05\n");
    process::shell("PATH=$PATH:/usr/sbin zic -d '" + dir.file("zones") + "' '" + dir.file("rules") + "'");
    for (const bool with_tzdir : {true, false}) {
        TempDir run;
        Options options;
        options.directory = run.path();
        options.clock = "1772350496.78";  // 2026-03-01 07:34:56.78 UTC
        options.environment = {"FAKETIME_FMT=%s", "TZ=Test/Plus5"};
        if (with_tzdir) options.environment.push_back("TZDIR=" + dir.file("zones"));
        ASSERT_EQ(process::run_gridgen(options).exit_code, 0);
        const bool twelve = process::read_file(run.file("DAILY.DAT")) == testing_support::reference_month();
        EXPECT_EQ(twelve, with_tzdir);
    }
}

TEST(Process, RedirectedToAFileGetsOnlyTheProgressLines) {
    TempDir dir;
    Options options;
    options.directory = dir.path();
    options.standard_output = dir.file("out.txt");
    ASSERT_EQ(process::run_gridgen(options).exit_code, 0);
    EXPECT_EQ(process::read_file(dir.file("out.txt")), progress_lines());
}

// What the file and standard output receive, call by call.
TEST(Process, SystemCallsShowOneCutThenWholeBlocks) {
    TempDir dir;
    Options options;
    options.directory = dir.path();
    options.prefix = {"strace", "-o",         dir.file("trace"), "-e", "trace=openat,fcntl,ftruncate,write,close",
                      "-e",     "signal=none"};
    ASSERT_EQ(process::run_gridgen(options).exit_code, 0);
    std::istringstream trace(process::read_file(dir.file("trace")));
    std::vector<std::string> file_calls;
    std::vector<std::string> output_writes;
    std::string fd = "none";
    std::string opened_fd = "none";
    auto result_of = [](const std::string& line) { return line.substr(line.rfind(" = ") + 3); };
    for (std::string line; std::getline(trace, line);) {
        // The name is taken relative to the process's own current directory.
        const std::string_view opening = "openat(AT_FDCWD, \"./DAILY.DAT\", ";
        if (line.rfind(opening, 0) == 0) {
            const std::size_t flags = opening.size();
            const std::string result = result_of(line);
            const bool failed = result.rfind("-1", 0) == 0;
            file_calls.push_back("open " + line.substr(flags, line.find_first_of(",)", flags) - flags) +
                                 (failed ? " fails" : ""));
            if (!failed) fd = opened_fd = result;
        } else if (line.rfind("fcntl(" + fd + ", F_OFD_SETLK", 0) == 0) {
            file_calls.push_back("lock" + std::string(result_of(line) == "0" ? "" : " fails"));
        } else if (line.rfind("ftruncate(" + fd + ",", 0) == 0) {
            file_calls.push_back(line.substr(0, line.find(')') + 1));
        } else if (line.rfind("write(", 0) == 0) {
            const std::string target = line.substr(6, line.find(',') - 6);
            const std::size_t end_of_call = line.rfind(") = ");
            const std::size_t count = line.rfind(", ", end_of_call) + 2;
            const std::string size = line.substr(count, end_of_call - count);
            if (target == fd) file_calls.push_back("write " + size);
            if (target == "1") output_writes.push_back(size);
        } else if (line.rfind("close(" + fd + ")", 0) == 0) {
            file_calls.push_back("close");
            fd = "closed";
        }
    }
    // The file is locked for the run before anything is written to it, and
    // written through the handle of its create; it is cut only with the
    // first block.
    std::vector<std::string> expected{"open O_WRONLY|O_NONBLOCK|O_CLOEXEC fails",
                                      "open O_WRONLY|O_CREAT|O_NONBLOCK|O_CLOEXEC", "lock",
                                      "ftruncate(" + opened_fd + ", 0)"};
    expected.insert(expected.end(), 31, "write 175");
    expected.push_back("write 62");
    expected.push_back("close");
    EXPECT_EQ(file_calls, expected);
    std::vector<std::string> line_writes;
    for (int day = 1; day <= 31; ++day) line_writes.push_back(day < 10 ? "30" : "31");
    EXPECT_EQ(output_writes, line_writes);
}

// --help and --version alone answer and leave the month of the folder as it
// is; the same words among others, or anything else, are ignored.
TEST(Process, HelpAndVersionAloneLeaveDailyDatAlone) {
    struct Call {
        std::vector<std::string> arguments;
        const char* answer;  // how the output starts; nullptr: the month is written
    };
    const Call calls[] = {
        {{"--help"}, "Usage: gridgen\n"},
        {{"--version"}, "gridgen 1.0.0\n"},
        {{"--help", "--version"}, nullptr},
        {{"-h"}, nullptr},
        {{"/?"}, nullptr},
        {{"anything", "else"}, nullptr},
    };
    for (const Call& call : calls) {
        const std::string what = testing::PrintToString(call.arguments);
        TempDir dir;
        process::write_file(dir.file("DAILY.DAT"), "an old month\r\n");
        Options options;
        options.directory = dir.path();
        options.arguments = call.arguments;
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.exit_code, 0) << what;
        const std::string month = process::read_file(dir.file("DAILY.DAT"));
        if (call.answer == nullptr) {
            EXPECT_EQ(outcome.output, progress_lines()) << what;
            EXPECT_EQ(month, testing_support::reference_month()) << what;
            continue;
        }
        EXPECT_EQ(outcome.output.rfind(call.answer, 0), 0u) << what << outcome.output;
        EXPECT_EQ(outcome.output.back(), '\n') << what;
        EXPECT_EQ(outcome.output.find('\r'), std::string::npos) << what;
        EXPECT_EQ(month, "an old month\r\n") << what;
    }
}

// Help that cannot reach its reader is no success: a full device, a pipe
// whose reader has gone (no SIGPIPE ends it), a standard output that is
// closed or read-only, and one that is DAILY.DAT itself, which keeps its
// month byte for byte.
TEST(Process, HelpThatCannotReachItsReaderEndsWith255) {
    const std::string month = testing_support::reference_month();
    struct Case {
        const char* what;
        const char* argument;
        const char* standard_output;  // a path; nullptr: the redirection below
        bool closed_pipe;
        const char* redirection;  // the shell's, of gridgen's standard output
    };
    const Case cases[] = {
        {"/dev/full", "--help", "/dev/full", false, nullptr},
        {"a pipe nobody reads", "--help", nullptr, true, nullptr},
        {"a pipe nobody reads, version", "--version", nullptr, true, nullptr},
        {">&-", "--help", nullptr, false, ">&-"},
        {"1</dev/null", "--version", nullptr, false, "1</dev/null"},
        {">> DAILY.DAT", "--help", nullptr, false, ">>DAILY.DAT"},
        {"1<> DAILY.DAT", "--version", nullptr, false, "1<>DAILY.DAT"},
        {">> DAILY.DAT 2>&1", "--help", nullptr, false, ">>DAILY.DAT 2>&1"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        process::write_file(dir.file("DAILY.DAT"), month);
        Options options;
        options.directory = dir.path();
        options.arguments = {c.argument};
        // On the real clock: faketime would take a closed handle.
        options.fixed_clock = false;
        if (c.standard_output != nullptr) options.standard_output = c.standard_output;
        options.output_to_closed_pipe = c.closed_pipe;
        if (c.redirection != nullptr) options.prefix = {"sh", "-c", std::string("exec \"$0\" \"$@\" ") + c.redirection};
        options.standard_error = dir.file("errors");
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.signal, 0) << c.what;
        EXPECT_EQ(outcome.exit_code, 255) << c.what;
        EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), month) << c.what;
        EXPECT_EQ(process::read_file(dir.file("errors")), "") << c.what;
    }
}

}  // namespace
