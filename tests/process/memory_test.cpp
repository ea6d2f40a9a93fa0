// Memory that runs out: under an address-space limit, and with an allocator
// that fails from its N-th call. The backend takes what it needs while
// setting up and nothing after, so a run either ends at set-up with its
// short text or completes; never an abort, a report twice or a cut line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "process.h"
#include "sha256.h"
#include "test_support.h"

namespace {

using process::Options;
using process::TempDir;
using testing_support::progress_lines;

const char* const SET_UP_TEXT = "DOS memory-arena error";

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// What a run under scarce memory may end with: a completed month, or the
// set-up failure with nothing written.
void expect_sound_end(const process::Outcome& outcome, const TempDir& dir, const std::string& context) {
    EXPECT_EQ(outcome.signal, 0) << context;
    if (outcome.exit_code == 0) {
        EXPECT_EQ(outcome.output, progress_lines()) << context;
        EXPECT_EQ(process::day_lines(process::read_file(dir.file("DAILY.DAT"))), 31) << context;
    } else {
        EXPECT_EQ(outcome.exit_code, 255) << context;
        EXPECT_EQ(outcome.output, SET_UP_TEXT) << context;
        EXPECT_FALSE(exists(dir.file("DAILY.DAT"))) << context;
    }
}

bool sanitized() { return GRIDGEN_SANITIZED; }
// Under qemu-user the limit and the allocator would be the emulator's.

// The number of allocations a run makes with the allocator preloaded.
int allocation_count(Options options, const TempDir& dir) {
    options.environment.push_back("GRIDGEN_ALLOC_COUNT=" + dir.file("count"));
    EXPECT_EQ(process::run_gridgen(options).exit_code, 0);
    const std::string count = process::read_file(dir.file("count"));
    return count.empty() ? -1 : std::stoi(count);
}

// Runs a command that runs gridgen in dir, on a terminal through script(1),
// one whose size only LINES and COLUMNS give. What it showed goes to
// dir/screen; its exit code is returned, as the text echo gives.
std::string run_on_terminal(const TempDir& dir, const std::string& gridgen) {
    const std::string command =
        "env -i PATH=/usr/bin:/bin TZ=UTC TERM=screen LINES=24 COLUMNS=80 " + gridgen + "; echo \\$? > rc";
    process::shell("cd '" + dir.path() + "' && script -qec \"" + command + "\" /dev/null </dev/null >screen");
    return process::read_file(dir.file("rc"));
}

// Every call of the run's allocations made to fail in turn, and all after
// it: on the real clock (the C library's time zone set-up allocates), and
// under a fixed clock on a terminal, against the month of that reading.
TEST(Memory, AllocationsFailingFromEachCall) {
    if (sanitized()) GTEST_SKIP() << "the sanitizer's own allocator cannot be replaced";
    if (process::emulated()) GTEST_SKIP() << "the emulator allocates for the program";
    Options real_clock;
    real_clock.fixed_clock = false;
    real_clock.preload = FAILING_ALLOC_LIBRARY;
    {
        TempDir counting;
        real_clock.directory = counting.path();
        const int calls = allocation_count(real_clock, counting);
        ASSERT_GT(calls, 0);
        for (int n = 1; n <= calls + 1; ++n) {
            TempDir dir;
            Options options = real_clock;
            options.directory = dir.path();
            options.environment.push_back("GRIDGEN_FAIL_FROM=" + std::to_string(n));
            expect_sound_end(process::run_gridgen(options), dir, "failing from call " + std::to_string(n));
        }
    }

    // On a terminal, under a fixed clock.
    auto on_terminal = [](const TempDir& dir, int fail_from) {
        std::string command;
        for (const std::string& word :
             process::gridgen_command(GRIDGEN_PATH, "2026-03-01 12:34:56.78",
                                      {"GRIDGEN_FAIL_FROM=" + std::to_string(fail_from), "GRIDGEN_ALLOC_COUNT=count"},
                                      FAILING_ALLOC_LIBRARY)) {
            command += " '" + word + "'";
        }
        return run_on_terminal(dir, command);
    };
    TempDir reference;
    ASSERT_EQ(on_terminal(reference, 0), "0\n");
    const std::string screen = process::read_file(reference.file("screen"));
    ASSERT_NE(screen.find("\x1b["), std::string::npos) << "the screen is driven";
    const int calls = std::stoi(process::read_file(reference.file("count")));
    for (int n = 1; n <= calls + 1; ++n) {
        TempDir dir;
        const std::string rc = on_terminal(dir, n);
        const std::string shown = process::read_file(dir.file("screen"));
        if (rc == "0\n") {
            EXPECT_EQ(shown, screen) << n;
            EXPECT_EQ(testing_support::sha256(process::read_file(dir.file("DAILY.DAT"))),
                      testing_support::reference_digest("12:34:56.78"))
                << n;
        } else {
            EXPECT_EQ(rc, "255\n") << n;
            EXPECT_EQ(shown, SET_UP_TEXT) << n;
            EXPECT_FALSE(exists(dir.file("DAILY.DAT"))) << n;
        }
    }
}

// Address-space limits from too small for the program to be loaded at all
// to enough for the run.
TEST(Memory, AddressSpaceLimits) {
    if (sanitized()) GTEST_SKIP() << "the sanitizer reserves more address space than any limit here";
    if (process::emulated()) GTEST_SKIP() << "the emulator reserves more address space than any limit here";
    int loaded = 0;
    int completed = 0;
    for (long limit = 1'000'000; limit <= 8'000'000; limit += 64'000) {
        TempDir dir;
        Options options;
        options.directory = dir.path();
        options.fixed_clock = false;
        options.prefix = {"prlimit", "--as=" + std::to_string(limit)};
        const process::Outcome outcome = process::run_gridgen(options);
        // 125 to 127: env, or the system's loader, could not start the
        // program, which ends only with 0 or 255.
        if (outcome.signal == 0 && outcome.exit_code >= 125 && outcome.exit_code <= 127) continue;
        ++loaded;
        if (outcome.exit_code == 0) ++completed;
        expect_sound_end(outcome, dir, "limit " + std::to_string(limit));
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(completed, 0);
}

// The same on a terminal, where set-up also takes the room for the
// terminal's description and output: every page-sized step from well below
// the smallest limit a run completes under to a little above it.
TEST(Memory, AddressSpaceLimitsOnATerminal) {
    if (sanitized()) GTEST_SKIP() << "the sanitizer reserves more address space than any limit here";
    if (process::emulated()) GTEST_SKIP() << "the emulator reserves more address space than any limit here";
    auto on_terminal = [](const TempDir& dir, long limit) {
        return run_on_terminal(dir, "prlimit --as=" + std::to_string(limit) + " " GRIDGEN_PATH);
    };
    TempDir reference;
    ASSERT_EQ(on_terminal(reference, 64'000'000), "0\n");
    const std::string screen = process::read_file(reference.file("screen"));
    ASSERT_NE(screen.find("\x1b["), std::string::npos) << "the screen is driven";
    // The smallest limit, to a page, that a run on the terminal completes under.
    long low = 0;
    long high = 64'000'000;
    while (high - low > 4096) {
        const long middle = (low + high) / 2;
        TempDir dir;
        (on_terminal(dir, middle) == "0\n" ? high : low) = middle;
    }
    int set_up_failures = 0;
    for (long limit = high - 48 * 4096; limit <= high + 4 * 4096; limit += 4096) {
        TempDir dir;
        const std::string rc = on_terminal(dir, limit);
        const std::string shown = process::read_file(dir.file("screen"));
        const std::string context = "limit " + std::to_string(limit);
        if (rc == "0\n") {
            EXPECT_EQ(shown, screen) << context;
            EXPECT_EQ(process::day_lines(process::read_file(dir.file("DAILY.DAT"))), 31) << context;
        } else if (rc == "255\n") {
            ++set_up_failures;
            EXPECT_EQ(shown, SET_UP_TEXT) << context;
            EXPECT_FALSE(exists(dir.file("DAILY.DAT"))) << context;
        } else {
            // The loader could not start the program: it never ran.
            EXPECT_GE(std::stoi(rc), 125) << context;
            EXPECT_LE(std::stoi(rc), 127) << context;
        }
    }
    EXPECT_GT(set_up_failures, 0);
}

}  // namespace
