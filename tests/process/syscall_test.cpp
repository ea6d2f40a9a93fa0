// The real backend's own failure paths: strace makes one system call of a
// whole run of the built program fail, each call of the run in turn and in
// several ways. Whatever fails, the run ends with exit code 0 and the whole
// month, or with 255 and its report; DAILY.DAT then holds its old content
// or a beginning of the new month, never anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "test_support.h"

namespace {

using process::Options;
using process::TempDir;
using testing_support::progress_lines;
using testing_support::report;

const std::string MONTH = testing_support::reference_month();

bool sanitized() { return GRIDGEN_SANITIZED; }

// strace traces the emulator under qemu, and the sanitizers' own calls
// would be failed with the program's.
#define SKIP_WHERE_STRACE_CANNOT_SEE_THE_PROGRAM()                                                 \
    do {                                                                                           \
        if (process::emulated()) GTEST_SKIP() << "strace would see the emulator, not the program"; \
        if (sanitized()) GTEST_SKIP() << "the sanitizers make system calls of their own";          \
        if (!private_mounts_possible()) GTEST_SKIP() << "no mount namespace of our own here";      \
    } while (false)

// strace counts a call from the start of the process, the preloaded clock's
// calls included, and those depend on what the clock library finds in
// /dev/shm (what earlier processes left there, under their process numbers).
// Each run gets an empty /dev/shm of its own, so that every run makes the
// same calls as the one traced.
std::vector<std::string> under_strace(std::vector<std::string> strace_arguments) {
    std::vector<std::string> prefix{"unshare",
                                    "--mount",
                                    "--propagation",
                                    "private",
                                    "sh",
                                    "-c",
                                    "mount -t tmpfs gridgen-shm /dev/shm && exec \"$@\"",
                                    "sh",
                                    "strace",
                                    "-qq"};
    prefix.insert(prefix.end(), strace_arguments.begin(), strace_arguments.end());
    return prefix;
}

bool private_mounts_possible() {
    return process::shell(
               "unshare --mount --propagation private sh -c 'mount -t tmpfs t /dev/shm && echo yes' "
               "2>/dev/null") == "yes\n";
}

struct Call {
    std::string name;
    int occurrence;  // counted from 1 over the whole trace, as strace counts
    std::string line;
};

// The calls of one run without faults, and how many of each came before the
// program's own first act (the loader's and the preloaded clock's). That
// first act touches the standard handles or the signal mask.
std::vector<Call> program_calls(const std::string& trace) {
    static const std::regex first_act(
        R"(^(poll\(\[\{fd=0|rt_sigprocmask|rt_sigaction|fcntl\([012],|fstat\([012],|newfstatat\([012],|ioctl\([012],))");
    std::vector<Call> calls;
    std::map<std::string, int> seen;
    bool program = false;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const size_t paren = line.find('(');
        if (paren == std::string::npos || line.rfind("+++", 0) == 0 || line.rfind("---", 0) == 0) continue;
        const std::string name = line.substr(0, paren);
        const int occurrence = ++seen[name];
        if (!program && std::regex_search(line, first_act)) program = true;
        if (program && name != "exit_group" && name != "rt_sigreturn") calls.push_back({name, occurrence, line});
    }
    return calls;
}

std::string traced_run(const TempDir& dir, const std::string& old_content) {
    process::write_file(dir.file("DAILY.DAT"), old_content);
    Options options;
    options.directory = dir.path();
    options.prefix = under_strace({"-o", dir.file("trace")});
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), MONTH);
    return process::read_file(dir.file("trace"));
}

// Report lines as the program writes them, one after another.
bool reports_only(const std::string& text) {
    static const std::regex reports("(\r\n[A-Za-z/ -]+" + std::string(testing_support::REPORT_MODULE) +
                                    "00[1-6]0\r\n)*");
    return std::regex_match(text, reports);
}

size_t report_count(const std::string& text) {
    size_t count = 0;
    for (size_t at = text.find(testing_support::REPORT_MODULE); at != std::string::npos;
         at = text.find(testing_support::REPORT_MODULE, at + 1)) {
        ++count;
    }
    return count;
}

TEST(SystemCallFaults, EachCallOfARunFailingInEachWay) {
    SKIP_WHERE_STRACE_CANNOT_SEE_THE_PROGRAM();
    // Longer than the month, so that a file left uncut shows.
    const std::string old_content(6000, 'o');
    TempDir probe;
    const std::vector<Call> calls = program_calls(traced_run(probe, old_content));
    ASSERT_GT(calls.size(), 60u);  // the 62 writes of a run at least

    int failures_met = 0;
    for (const Call& call : calls) {
        const bool write = call.name == "write";
        const std::vector<std::string> ways =
            write ? std::vector<std::string>{"EIO", "ENOSPC", "EINTR"}
                  : std::vector<std::string>{"EIO", "ENOSPC", "EACCES", "EINTR", "EAGAIN"};
        for (const std::string& way : ways) {
            SCOPED_TRACE(call.name + " #" + std::to_string(call.occurrence) + " fails with " + way + ": " +
                         call.line.substr(0, 100));
            TempDir dir;
            process::write_file(dir.file("DAILY.DAT"), old_content);
            Options options;
            options.directory = dir.path();
            options.standard_error = dir.file("stderr");
            options.prefix =
                under_strace({"-o", "/dev/null", "-e", "trace=" + call.name, "-e",
                              "inject=" + call.name + ":error=" + way + ":when=" + std::to_string(call.occurrence)});
            const process::Outcome outcome = process::run_gridgen(options);
            const std::string file = process::read_file(dir.file("DAILY.DAT"));
            const std::string error_output = process::read_file(dir.file("stderr"));
            ASSERT_NE(outcome.exit_code, -1) << "ended by signal " << outcome.signal;
            if (outcome.exit_code == 0) {
                EXPECT_EQ(file, MONTH);
                EXPECT_EQ(outcome.output, progress_lines());
                EXPECT_EQ(error_output, "");
                continue;
            }
            ++failures_met;
            ASSERT_EQ(outcome.exit_code, 255);
            // The progress lines of the days done, then the report, here or
            // on standard error; nothing else.
            int days = 0;
            while (days < 31 && outcome.output.rfind(progress_lines(days + 1), 0) == 0) ++days;
            const std::string after_progress = outcome.output.substr(progress_lines(days).size());
            EXPECT_TRUE(reports_only(after_progress)) << after_progress;
            EXPECT_TRUE(reports_only(error_output)) << error_output;
            EXPECT_GE(report_count(after_progress) + report_count(error_output), 1u);
            EXPECT_TRUE(file == old_content || MONTH.rfind(file, 0) == 0)
                << "DAILY.DAT holds " << file.size()
                << " bytes that are neither the old file nor a beginning of the month";
        }
    }
    EXPECT_GT(failures_met, 0);
}

// The open of DAILY.DAT in a run's calls (the first that names it), and the
// close of the descriptor it gave (the last).
struct FileCalls {
    int open_occurrence = 0;
    int create_occurrence = 0;  // the open that may make the file
    int close_occurrence = 0;
};

FileCalls daily_dat_calls(const std::vector<Call>& calls) {
    FileCalls found;
    std::string close_call;
    for (const Call& call : calls) {
        if (found.open_occurrence == 0 && call.name == "openat" && call.line.find("DAILY.DAT") != std::string::npos) {
            found.open_occurrence = call.occurrence;
            close_call = "close(" + call.line.substr(call.line.rfind("= ") + 2) + ")";
        }
        if (found.create_occurrence == 0 && call.name == "openat" && call.line.find("DAILY.DAT") != std::string::npos &&
            call.line.find("O_CREAT") != std::string::npos) {
            found.create_occurrence = call.occurrence;
        }
        if (!close_call.empty() && call.line.rfind(close_call, 0) == 0) found.close_occurrence = call.occurrence;
    }
    return found;
}

std::string run_failing(const TempDir& dir, const std::string& call, const std::string& error, int occurrence,
                        process::Outcome& outcome) {
    Options options;
    options.directory = dir.path();
    options.prefix = under_strace({"-o", "/dev/null", "-e", "trace=" + call, "-e",
                                   "inject=" + call + ":error=" + error + ":when=" + std::to_string(occurrence)});
    outcome = process::run_gridgen(options);
    return process::read_file(dir.file("DAILY.DAT"));
}

// What a failure of the open of an existing DAILY.DAT is reported as, and
// that the file stays as it was.
TEST(SystemCallFaults, TheOpenOfDailyDatFailingWithEachError) {
    SKIP_WHERE_STRACE_CANNOT_SEE_THE_PROGRAM();
    const std::string old_content = "old month\r\n";
    TempDir probe;
    const int open_occurrence = daily_dat_calls(program_calls(traced_run(probe, old_content))).open_occurrence;
    ASSERT_GT(open_occurrence, 0);
    const std::pair<const char*, const char*> cases[] = {
        {"EACCES", "Path/File access error"},  // the file may not be written
        {"EISDIR", "Path/File access error"},
        {"EROFS", "Permission denied"},  // a read-only file system
        {"ETXTBSY", "Permission denied"},
        {"EPERM", "Path/File access error"},
        {"EAGAIN", "Permission denied"},  // a lock held elsewhere
        {"ENOTDIR", "Path not found"},
        {"ENAMETOOLONG", "Path not found"},
        {"ELOOP", "Path not found"},
        {"EMFILE", "Too many files"},
        {"ENFILE", "Too many files"},
        {"ENXIO", "Disk not ready"},
        {"ENOMEDIUM", "Disk not ready"},
        {"ESTALE", "Disk not ready"},  // a network file system gone away
        {"ENODEV", "Device unavailable"},
        {"EMEDIUMTYPE", "Disk-media error"},
        {"EIO", "Device fault"},
        {"EOVERFLOW", "Device I/O error"},  // nothing a DOS call would meet
    };
    for (const auto& [error, message] : cases) {
        SCOPED_TRACE(error);
        TempDir dir;
        process::write_file(dir.file("DAILY.DAT"), old_content);
        process::Outcome outcome;
        const std::string file = run_failing(dir, "openat", error, open_occurrence, outcome);
        EXPECT_EQ(outcome.exit_code, 255);
        EXPECT_EQ(outcome.output, report(message, "0020"));
        EXPECT_EQ(file, old_content);
    }
}

// The create of a missing DAILY.DAT: a full directory or quota is no room
// for a new entry; the file stays missing.
TEST(SystemCallFaults, TheCreateOfDailyDatFailingWithEachError) {
    SKIP_WHERE_STRACE_CANNOT_SEE_THE_PROGRAM();
    TempDir probe;  // no DAILY.DAT: the run creates it
    Options traced;
    traced.directory = probe.path();
    traced.prefix = under_strace({"-o", probe.file("trace")});
    ASSERT_EQ(process::run_gridgen(traced).exit_code, 0);
    const int create_occurrence =
        daily_dat_calls(program_calls(process::read_file(probe.file("trace")))).create_occurrence;
    ASSERT_GT(create_occurrence, 0);
    const std::pair<const char*, const char*> cases[] = {
        {"ENOSPC", "Too many files"},
        {"EDQUOT", "Too many files"},
        {"EACCES", "Path/File access error"},  // the folder may not be written in
        {"EROFS", "Permission denied"},
    };
    for (const auto& [error, message] : cases) {
        SCOPED_TRACE(error);
        TempDir dir;
        process::Outcome outcome;
        run_failing(dir, "openat", error, create_occurrence, outcome);
        EXPECT_EQ(outcome.exit_code, 255);
        EXPECT_EQ(outcome.output, report(message, "0020"));
        EXPECT_FALSE(std::filesystem::exists(dir.file("DAILY.DAT")));
    }
}

// A close that fails: a full medium found only now is "Disk full", other
// failures are what they mean; the month has been handed over whole.
TEST(SystemCallFaults, TheCloseOfDailyDatFailingWithEachError) {
    SKIP_WHERE_STRACE_CANNOT_SEE_THE_PROGRAM();
    TempDir probe;
    const int close_occurrence = daily_dat_calls(program_calls(traced_run(probe, ""))).close_occurrence;
    ASSERT_GT(close_occurrence, 0);
    const std::pair<const char*, const char*> cases[] = {
        {"ENOSPC", "Disk full"},
        {"EDQUOT", "Disk full"},
        {"EIO", "Device fault"},
    };
    for (const auto& [error, message] : cases) {
        SCOPED_TRACE(error);
        TempDir dir;
        process::write_file(dir.file("DAILY.DAT"), "");  // as in the traced run
        process::Outcome outcome;
        const std::string file = run_failing(dir, "close", error, close_occurrence, outcome);
        EXPECT_EQ(outcome.exit_code, 255);
        EXPECT_EQ(outcome.output, progress_lines() + report(message, "0060"));
        EXPECT_EQ(file, MONTH);
    }
}

// A terminal that fails a write (a device error, once): the progress line
// of day 2 is reported as on any other device, and the run ends there; it
// does not wait for the terminal and try again as after a stall. On the
// terminal, which turns each line end into CR LF, the line of day 1 and the
// report.
TEST(SystemCallFaults, ATerminalWriteFailing) {
    SKIP_WHERE_STRACE_CANNOT_SEE_THE_PROGRAM();
    auto run = [](const TempDir& dir, const std::vector<std::string>& strace_arguments, std::string& shown) {
        process::Terminal terminal;
        Options options;
        options.directory = dir.path();
        options.standard_output_fd = terminal.side();
        options.prefix = under_strace(strace_arguments);
        process::Outcome outcome = process::run_gridgen(options);
        shown = terminal.shown();
        return outcome;
    };
    TempDir probe;
    std::string shown;
    ASSERT_EQ(run(probe, {"-o", probe.file("trace"), "-e", "trace=write"}, shown).exit_code, 0);
    // Only writes are traced: each line is one, counted from 1.
    int occurrence = 0;
    std::istringstream trace(process::read_file(probe.file("trace")));
    int count = 0;
    for (std::string line; occurrence == 0 && std::getline(trace, line);) {
        if (line.rfind("write(", 0) != 0) continue;
        ++count;
        if (line.rfind("write(1, \"Generating letters for Day 2\\r\\n\"", 0) == 0) occurrence = count;
    }
    ASSERT_GT(occurrence, 0);
    TempDir dir;
    const process::Outcome outcome =
        run(dir,
            {"-o", "/dev/null", "-e", "trace=write", "-e", "inject=write:error=EIO:when=" + std::to_string(occurrence)},
            shown);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(shown,
              progress_lines(1, "\r\r\n") + "\r\r\n" + testing_support::report_line("Device fault", "0040") + "\r\r\n");
    EXPECT_TRUE(MONTH.rfind(process::read_file(dir.file("DAILY.DAT")), 0) == 0);
}

}  // namespace
