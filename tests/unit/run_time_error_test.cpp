// Failures of a whole run on the test backend: every report, exit code and
// what DAILY.DAT holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_program.h"
#include "runtime/console.h"
#include "runtime/ends.h"
#include "runtime/file_output.h"
#include "runtime/run_time_errors.h"
#include "test_support.h"

namespace {

using platform::Fault;
using platform::TestBackend;
using testing_support::DAILY;
using testing_support::progress_lines;
using testing_support::report;

const std::string MONTH = testing_support::reference_month();

// The index of the n-th call (from 1) whose log entry starts with prefix.
int call_index(const std::vector<std::string>& log, const std::string& prefix, int n = 1) {
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind(prefix, 0) == 0 && --n == 0) return static_cast<int>(i) + 1;
    }
    return -1;
}

std::vector<std::string> clean_log(bool existing_file) {
    TestBackend backend;
    if (existing_file) backend.files[DAILY].bytes = "old";
    testing_support::run_program(backend);
    return backend.log;
}

struct Case {
    const char* what;
    const char* call;  // log prefix of the call that fails
    int occurrence;
    Fault fault;
    bool existing_file;
    std::string_view message;
    const char* offset;
};

// The error number each failure becomes, and the call site reported.
TEST(RunTimeError, EachFailureGivesItsMessageAndCallSite) {
    const Case cases[] = {
        {"drive not valid", "locate", 1, Fault::error(15, 0x0F), false, "Device unavailable", "0020"},
        {"directory unreadable", "locate", 1, Fault::error(3, 0x03), true, "Device unavailable", "0020"},
        {"location met a disk failure", "locate", 1, Fault::critical_error(0x02, true), false, "Device unavailable",
         "0020"},
        {"path not found", "open", 1, Fault::error(3, 0x03), true, "Path not found", "0020"},
        {"no free handle", "open", 1, Fault::error(4, 0x04), true, "Too many files", "0020"},
        {"read-only file", "open", 1, Fault::error(5, 0x05), true, "Path/File access error", "0020"},
        {"sharing violation", "open", 1, Fault::error(5, 0x20), true, "Permission denied", "0020"},
        {"lock violation", "open", 1, Fault::error(5, 0x21), true, "Permission denied", "0020"},
        {"other open error", "open", 1, Fault::error(15, 0x0F), true, "Too many files", "0020"},
        {"open refused as an invalid function", "open", 1, Fault::error(1, 0x01), true, "Too many files", "0020"},
        {"directory full", "create", 1, Fault::error(5, 0x52), false, "Too many files", "0020"},
        {"create refused", "create", 1, Fault::error(5, 0x05), false, "Path/File access error", "0020"},
        {"create not found", "create", 1, Fault::error(2, 0x02), false, "File not found", "0020"},
        {"create path not found", "create", 1, Fault::error(3, 0x03), false, "Too many files", "0020"},
        {"cut refused", "write 5 0", 1, Fault::error(5, 0x05), false, "Path/File access error", "0050"},
        {"write locked", "write 5 175", 3, Fault::error(5, 0x21), false, "Permission denied", "0050"},
        {"disk full", "write 5 175", 3, Fault::short_write(100), false, "Disk full", "0050"},
        {"disk full at the close", "write 5 62", 1, Fault::short_write(0), false, "Disk full", "0060"},
        {"close refused", "close 5", 1, Fault::error(5, 0x05), false, "Path/File access error", "0060"},
        {"disk found full at the close", "close 5", 1, Fault::error(5, 0x27), false, "Disk full", "0060"},
        {"disk found full on a write", "write 5 175", 2, Fault::error(5, 0x27), false, "Disk full", "0050"},
        {"write-protected", "write 5 175", 1, Fault::critical_error(0x00, true), false, "Permission denied", "0050"},
        {"unit not recognised", "open", 1, Fault::critical_error(0x01, true), false, "Device unavailable", "0020"},
        {"out of paper", "write 1", 1, Fault::critical_error(0x09, false), false, "Out of paper", "0040"},
        {"write fault", "write 5 175", 1, Fault::critical_error(0x0A, true), false, "Device fault", "0050"},
        {"drive not ready", "write 5 175", 2, Fault::critical_error(0x02, true), false, "Disk not ready", "0050"},
        {"device not ready", "write 1", 4, Fault::critical_error(0x02, false), false, "Device timeout", "0040"},
        {"medium not recognised", "open", 1, Fault::critical_error(0x07, true), false, "Disk-media error", "0020"},
        {"character device medium", "write 1", 1, Fault::critical_error(0x07, false), false, "Device I/O error",
         "0040"},
        {"general failure", "close 5", 1, Fault::critical_error(0x0C, true), false, "Device I/O error", "0060"},
        {"redirected output full", "write 1", 2, Fault::short_write(3), false, "Disk full", "0040"},
        {"redirected output refused", "write 1", 2, Fault::error(5, 0x05), false, "Path/File access error", "0040"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> log = clean_log(c.existing_file);
        TestBackend backend;
        if (c.existing_file) backend.files[DAILY].bytes = "old";
        const int index = call_index(log, c.call, c.occurrence);
        ASSERT_GT(index, 0) << c.what;
        backend.faults[index] = c.fault;
        EXPECT_EQ(testing_support::run_program(backend), 255) << c.what;
        const std::string expected = report(c.message, c.offset);
        const std::string& out = backend.standard_output;
        EXPECT_EQ(out.substr(out.size() < expected.size() ? 0 : out.size() - expected.size()), expected) << c.what;
        EXPECT_EQ(backend.open_handles(), 0) << c.what;
        EXPECT_FALSE(backend.interrupts_ignored) << c.what;
    }
}

TEST(RunTimeError, WriteProtectResetsTheDisksAndSharingWinsOverTheCode) {
    const std::vector<std::string> log = clean_log(false);
    TestBackend backend;
    backend.faults[call_index(log, "write 5 175")] = Fault::critical_error(0x00, true);
    EXPECT_EQ(testing_support::run_program(backend), 255);
    EXPECT_EQ(std::count(backend.log.begin(), backend.log.end(), "reset disks"), 1);

    TestBackend sharing;
    Fault fault = Fault::critical_error(0x0C, true);
    fault.extended_error = platform::EXT_SHARING_VIOLATION;
    sharing.faults[call_index(log, "write 5 175")] = fault;
    EXPECT_EQ(testing_support::run_program(sharing), 255);
    EXPECT_NE(sharing.standard_output.find(report("Permission denied", "0050")), std::string::npos);
}

// A clock that gives no reading ends the run before anything is opened: a
// month seeded from a made-up time would pass for that time's.
TEST(RunTimeError, UnreadableClockEndsTheRunBeforeTheOpen) {
    for (const bool existing : {false, true}) {
        TestBackend backend;
        backend.clock.unreadable = true;
        if (existing) backend.files[DAILY].bytes = "old";
        EXPECT_EQ(testing_support::run_program(backend), 255);
        const std::string reported = report("Device unavailable", "0070");
        EXPECT_EQ(backend.standard_output, reported);
        EXPECT_EQ(backend.log, std::vector<std::string>{"write 1 " + std::to_string(reported.size())})
            << "the report and no file call";
        const auto found = backend.files.find(DAILY);
        EXPECT_EQ(found == backend.files.end() ? "none" : found->second.bytes, existing ? "old" : "none");
        EXPECT_FALSE(backend.interrupts_ignored);
    }
}

// Every fallible call of a whole run, failing in each way it can, with the
// progress redirected and on a screen: the run always ends with one report
// and exit code 255, every file closed, and the file holds what was promised.
// A stop request at any call ends the run at the next point where the file
// holds whole day lines, with no report.
// The sweep's cases all read the one log of calls and the one run's end.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
TEST(RunTimeError, FaultSweepOverEveryCall) {
    const Fault faults[] = {Fault::error(5, 0x05),
                            Fault::error(5, 0x20),
                            Fault::critical_error(0x02, true),
                            Fault::critical_error(0x0A, false),
                            Fault::short_write(0),
                            Fault::short_write(7),
                            Fault::stop()};
    for (const bool on_screen : {false, true}) {
        for (const bool existing : {false, true}) {
            TestBackend clean;
            clean.stdout_terminal = clean.stdin_terminal = on_screen;
            clean.screen = on_screen ? platform::ScreenSize{25, 80} : platform::ScreenSize{};
            if (existing) clean.files[DAILY].bytes = "old";
            ASSERT_EQ(testing_support::run_program(clean), 0);
            const std::vector<std::string>& log = clean.log;
            const auto last_close = static_cast<int>(log.size());  // the run's own close ends the log
            ASSERT_EQ(log.back().rfind("close ", 0), 0u);
            for (int index = 1; index <= static_cast<int>(log.size()); ++index) {
                const std::string& call = log[static_cast<std::size_t>(index - 1)];
                const bool screen_call = call.rfind("screen ", 0) == 0;
                const bool progress_write = call.rfind("write 1 ", 0) == 0;
                const bool any_write = call.rfind("write ", 0) == 0;
                const bool cut = any_write && !progress_write && call.substr(call.size() - 2) == " 0";
                const bool file_write = any_write && !progress_write && !cut;
                for (const Fault& fault : faults) {
                    if (fault.kind == Fault::Kind::short_write && (!any_write || cut)) continue;
                    TestBackend backend;
                    backend.stdout_terminal = backend.stdin_terminal = on_screen;
                    backend.screen = clean.screen;
                    if (existing) backend.files[DAILY].bytes = std::string(6000, 'x');
                    backend.faults[index] = fault;
                    const std::string where =
                        call + " (call " + std::to_string(index) + (on_screen ? ", screen)" : ")");
                    const int exit_code = testing_support::run_program(backend);
                    EXPECT_EQ(backend.open_handles(), 0) << where;
                    EXPECT_FALSE(backend.interrupts_ignored) << where;
                    const auto found = backend.files.find(DAILY);
                    const std::string bytes = found == backend.files.end() ? "" : found->second.bytes;
                    const std::string untouched = existing ? std::string(6000, 'x') : "";
                    const std::string& out = backend.standard_output;

                    if (fault.kind == Fault::Kind::stop) {
                        // Ended on the request, or complete when it came during the close.
                        EXPECT_TRUE(exit_code == -1 || (exit_code == 0 && index >= last_close - 1 && bytes == MONTH))
                            << where;
                        EXPECT_EQ(out.find(" in module "), std::string::npos) << where;
                        EXPECT_TRUE(bytes == untouched || (bytes.size() % 177 == 0 && MONTH.rfind(bytes, 0) == 0))
                            << where;
                        continue;
                    }
                    ASSERT_EQ(exit_code, 255) << where;
                    // One report line, at the end of standard output, then the prompt on a screen.
                    const std::string tail = on_screen ? "\r\nHit any key to return to system\r\n" : "";
                    ASSERT_GE(out.size(), tail.size()) << where;
                    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << where;
                    const std::string reported = out.substr(0, out.size() - tail.size());
                    const std::size_t start = reported.rfind("\r\n", reported.size() - 3);
                    ASSERT_NE(start, std::string::npos) << where;
                    EXPECT_NE(reported.find(std::string(testing_support::REPORT_MODULE) + "00", start),
                              std::string::npos)
                        << where;

                    // What the file holds: the blocks and lines written before.
                    int blocks_before = 0;
                    int day = 0;  // the day under way when the call failed
                    for (int i = 1; i <= index; ++i) {
                        const std::string& earlier = log[static_cast<std::size_t>(i - 1)];
                        if (i < index && earlier.size() > 4 && earlier.substr(earlier.size() - 4) == " 175")
                            ++blocks_before;
                        if (earlier.rfind("write 1 ", 0) == 0 || earlier == "screen cursor 3 3") ++day;
                    }
                    if (call == "screen clear") {
                        EXPECT_EQ(bytes, existing ? std::string(6000, 'x') : "") << where;
                        EXPECT_EQ(backend.files.count(DAILY), existing ? 1u : 0u) << where;
                    } else if (progress_write || screen_call) {
                        // Exactly the complete day lines before the day under way; before
                        // the first block, an existing file as it was.
                        EXPECT_EQ(bytes,
                                  day <= 1 ? untouched : MONTH.substr(0, static_cast<std::size_t>(day - 1) * 177))
                            << where;
                    } else if (cut) {
                        EXPECT_EQ(bytes, untouched) << where;  // nothing more is written
                    } else if (file_write && fault.kind == Fault::Kind::short_write) {
                        // Every block before, and what the system took of this one.
                        EXPECT_EQ(bytes, MONTH.substr(0, static_cast<std::size_t>(blocks_before) * 175 + fault.written))
                            << where;
                    } else if (file_write) {
                        // The failing block is lost and nothing after it is written.
                        EXPECT_EQ(bytes, MONTH.substr(0, static_cast<std::size_t>(blocks_before) * 175)) << where;
                    } else if (index == last_close) {
                        EXPECT_EQ(bytes, MONTH) << where;
                    } else {
                        EXPECT_EQ(bytes, untouched) << where;  // a failed open writes nothing
                    }
                }
            }
        }
    }
}

// A stop request ends the run where the file holds whole day lines: while a
// progress line waits to be written, mid-day, or at the key prompt.
TEST(RunTimeError, StopRequestEndsAtWholeDayLinesWithoutReport) {
    const std::vector<std::string> log = clean_log(false);
    {
        TestBackend backend;
        backend.faults[call_index(log, "write 1", 5)] = Fault::stop();
        EXPECT_EQ(testing_support::run_program(backend), -1);
        EXPECT_EQ(backend.standard_output, progress_lines(4));
        EXPECT_EQ(backend.files.at(DAILY).bytes, MONTH.substr(0, 4 * 177));
        EXPECT_FALSE(backend.interrupts_ignored);
        EXPECT_TRUE(backend.screen_restored);
    }
    {
        // During the third block: that day's line is finished first.
        TestBackend backend;
        backend.faults[call_index(log, "write 5 175", 3)] = Fault::stop();
        EXPECT_EQ(testing_support::run_program(backend), -1);
        EXPECT_EQ(backend.files.at(DAILY).bytes, MONTH.substr(0, 3 * 177));
        EXPECT_EQ(backend.standard_output, progress_lines(3));
    }
    {
        TestBackend backend;
        backend.stdout_terminal = backend.stdin_terminal = true;
        backend.screen = {25, 80};
        backend.files[DAILY] = {"old", true};
        backend.stop_at_key = true;
        EXPECT_EQ(testing_support::run_program(backend), -1);
        EXPECT_EQ(backend.keys_waited, 1);
        EXPECT_EQ(backend.standard_output,
                  report("Path/File access error", "0020") + "\r\nHit any key to return to system");
        EXPECT_FALSE(backend.interrupts_ignored);
        EXPECT_TRUE(backend.screen_restored);
    }
}

// Each screen call that fails names the operation of the run it served.
TEST(RunTimeError, AScreenThatFailsEndsTheRunLikeStandardOutput) {
    TestBackend clean;
    clean.stdout_terminal = true;
    clean.screen = {25, 80};
    testing_support::run_program(clean);
    struct ScreenCase {
        const char* call;
        const char* offset;
        std::size_t lines;
    };
    const ScreenCase cases[] = {{"screen clear", "0010", 0},
                                {"screen cursor 3 3", "0030", 2},
                                {"screen write", "0040", 2},
                                {"screen cursor 4 0", "0040", 2}};
    for (const ScreenCase& c : cases) {
        TestBackend backend;
        backend.stdout_terminal = true;
        backend.screen = {25, 80};
        backend.faults[call_index(clean.log, c.call, 3)] = Fault::critical_error(0x0A, false);
        if (c.offset == std::string("0010"))
            backend.faults = {{call_index(clean.log, c.call), Fault::critical_error(0x0A, false)}};
        EXPECT_EQ(testing_support::run_program(backend), 255) << c.call;
        EXPECT_EQ(backend.standard_output, report("Device fault", c.offset)) << c.call;
        const auto found = backend.files.find(DAILY);
        EXPECT_EQ(found == backend.files.end() ? "" : found->second.bytes, MONTH.substr(0, c.lines * 177)) << c.call;
    }
}

// A failure while the files are closed on the way out is one more report
// line; the program still ends with 255.
TEST(RunTimeError, FailureWhileClosingIsAFurtherReport) {
    const std::vector<std::string> log = clean_log(false);
    TestBackend backend;
    // The 10th progress line fails after 9 blocks, with 18 bytes of day 9 in
    // the buffer; after its report, the close takes only 5 of them.
    const int progress = call_index(log, "write 1", 10);
    backend.faults[progress] = Fault::error(5, 0x05);
    backend.faults[progress + 2] = Fault::short_write(5);
    EXPECT_EQ(testing_support::run_program(backend), 255);
    const std::string tail = report("Path/File access error", "0040") + report("Disk full", "0040");
    ASSERT_GE(backend.standard_output.size(), tail.size());
    EXPECT_EQ(backend.standard_output.substr(backend.standard_output.size() - tail.size()), tail);
    EXPECT_EQ(backend.files.at(DAILY).bytes, MONTH.substr(0, 9 * 175 + 5));
    EXPECT_EQ(backend.open_handles(), 0);
}

// A failure of the close's write, or of the close itself, closes the file
// at once, before the report; after a failed write of a day's block the file
// is closed only on the way out, after the report.
TEST(RunTimeError, WhenTheFileIsClosedAfterAFailedWrite) {
    const std::vector<std::string> log = clean_log(false);
    struct When {
        const char* call;
        int occurrence;
        Fault fault;
        bool before_report;
    };
    const When cases[] = {{"write 5 62", 1, Fault::error(5, 0x05), true},
                          {"write 5 62", 1, Fault::critical_error(0x0A, true), true},
                          {"write 5 175", 3, Fault::error(5, 0x05), false}};
    for (const When& c : cases) {
        TestBackend backend;
        backend.faults[call_index(log, c.call, c.occurrence)] = c.fault;
        EXPECT_EQ(testing_support::run_program(backend), 255) << c.call;
        const auto close = std::find(backend.log.begin(), backend.log.end(), "close 5");
        const auto report_write = std::find_if(backend.log.rbegin(), backend.log.rend(), [](const std::string& call) {
                                      return call.rfind("write 1 ", 0) == 0;
                                  }).base();
        ASSERT_NE(close, backend.log.end()) << c.call;
        EXPECT_EQ(close < report_write, c.before_report) << c.call;
    }
}

// The run's channels and texts live in fixed space: asking for more than
// there is ends in the run-time error of exhausted memory, before any file
// is touched. A channel is used by its number, 1 to 255, once opened, and
// opened once, with a record length of at least 1: anything else is a bad
// file number, an error without a text of its own ("Unprintable error").
TEST(RunTimeError, FixedSpaceAndChannelNumbersAreChecked) {
    struct SpaceCase {
        const char* what;
        void (*operation)();
        const char* message;
        std::size_t files_made;
    };
    const SpaceCase cases[] = {
        {"a buffer longer than the 256 bytes a channel has", [] { runtime::open_output_file("X", 1, 257); },
         "Out of memory", 0},
        {"more channels than there are slots",
         [] {
             for (int channel = 1; channel <= 5; ++channel) runtime::open_output_file("X", channel, 10);
         },
         "Out of memory", 1},
        {"a file line longer than a channel takes",
         [] {
             runtime::open_output_file("X", 1, 10);
             (void)runtime::file_line_space(1, 257);
         },
         "Out of memory", 1},
        {"a file line said to be longer than a channel takes",
         [] {
             runtime::open_output_file("X", 1, 10);
             runtime::print_file_line(1, 257);
         },
         "Out of memory", 1},
        {"a console line longer than its space",
         [] { runtime::print_console_line(Text(std::string(255, 'x').c_str(), 255)); }, "Out of string space", 0},
        {"a line for channel 0",
         [] {
             runtime::open_output_file("X", 1, 10);
             (void)runtime::file_line_space(0, 5);
         },
         "Unprintable error", 1},
        {"a line for a channel not open",
         [] {
             runtime::open_output_file("X", 1, 10);
             (void)runtime::file_line_space(2, 5);
         },
         "Unprintable error", 1},
        {"a channel past the last, 255", [] { runtime::open_output_file("X", 256, 10); }, "Unprintable error", 0},
        {"a channel opened twice",
         [] {
             runtime::open_output_file("X", 1, 10);
             runtime::open_output_file("Y", 1, 10);
         },
         "Unprintable error", 1},
        {"a record length of 0", [] { runtime::open_output_file("X", 1, 0); }, "Unprintable error", 0},
        {"a close of channel 0", [] { runtime::close_output_file(0); }, "Unprintable error", 0},
    };
    for (const SpaceCase& c : cases) {
        TestBackend backend;
        platform::install_backend(backend);
        runtime::termination = runtime::TerminationState{};
        runtime::termination.running = true;
        runtime::reset_channels();
        runtime::reset_console();
        runtime::close_files_with(runtime::close_all_channels);  // as start-up does
        EXPECT_THROW(c.operation(), platform::Terminated) << c.what;
        EXPECT_EQ(backend.exit_code, 255) << c.what;
        EXPECT_EQ(backend.standard_output, report(c.message, "0000")) << c.what;
        EXPECT_EQ(backend.open_handles(), 0) << c.what;
        EXPECT_EQ(backend.files.size(), c.files_made) << c.what;
    }
}

// The longest console line there is room for, 254 characters and its line
// end, goes out whole; one more is out of string space (above).
TEST(RunTimeError, TheLongestConsoleLineIsWritten) {
    TestBackend backend;
    platform::install_backend(backend);
    runtime::termination = runtime::TerminationState{};
    runtime::termination.running = true;
    runtime::reset_console();
    const std::string longest(254, 'x');
    runtime::print_console_line(Text(longest.c_str(), longest.size()));
    EXPECT_EQ(backend.standard_output, longest + "\r\n");
}

TEST(RunTimeError, ReportGoesToStandardErrorWhenStandardOutputRefusesIt) {
    const std::vector<std::string> log = clean_log(false);
    TestBackend backend;
    const int index = call_index(log, "write 1", 5);
    backend.faults[index] = Fault::short_write(0);      // the progress line
    backend.faults[index + 1] = Fault::short_write(0);  // the report
    EXPECT_EQ(testing_support::run_program(backend), 255);
    EXPECT_EQ(backend.standard_error, report("Disk full", "0040"));
    EXPECT_EQ(backend.files.at(DAILY).bytes, MONTH.substr(0, 4 * 177));
}

TEST(RunTimeError, PromptOnlyWhenBothStandardHandlesAreTheConsole) {
    struct Consoles {
        bool in;
        bool out;
        int waits;
    };
    const Consoles cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}, {false, false, 0}};
    for (const Consoles& c : cases) {
        TestBackend backend;
        backend.stdin_terminal = c.in;
        backend.stdout_terminal = c.out;
        backend.files[DAILY] = {"old", true};
        EXPECT_EQ(testing_support::run_program(backend), 255);
        EXPECT_EQ(backend.keys_waited, c.waits);
        const std::string expected =
            report("Path/File access error", "0020") + (c.waits == 1 ? "\r\nHit any key to return to system\r\n" : "");
        EXPECT_EQ(backend.standard_output, expected) << c.in << c.out;
        EXPECT_EQ(backend.files.at(DAILY).bytes, "old");
    }
}

// Keys typed during the run, or still arriving as the prompt appears (a
// key held down), do not answer the prompt, and what the key that does
// leaves behind goes with it: nothing reaches the shell.
TEST(RunTimeError, ThePromptWaitsForAKeyTypedAfterIt) {
    TestBackend backend;
    backend.stdin_terminal = true;
    backend.stdout_terminal = true;
    backend.files[DAILY] = {"old", true};
    backend.keyboard_bytes = 2;
    backend.typed_in_pause = 1;
    backend.key_rest = 2;
    EXPECT_EQ(testing_support::run_program(backend), 255);
    EXPECT_EQ(backend.keys_waited, 1);
    EXPECT_FALSE(backend.waited_on_typed_ahead);
    EXPECT_EQ(backend.keyboard_bytes, 0);
}

TEST(RunTimeError, MessageTexts) {
    EXPECT_EQ(runtime::message_text(static_cast<runtime::RunTimeError>(61)), "Disk full");
    EXPECT_EQ(runtime::message_text(static_cast<runtime::RunTimeError>(75)), "Path/File access error");
    for (const int number : {0, 1, 52, 200, 255}) {
        EXPECT_EQ(runtime::message_text(static_cast<runtime::RunTimeError>(number)), "Unprintable error") << number;
    }
}

}  // namespace
