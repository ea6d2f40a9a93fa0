// Whole runs of the program on the test backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_program.h"
#include "runtime/file_output.h"
#include "test_support.h"

namespace {

using platform::TestBackend;
using testing_support::DAILY;
using testing_support::progress_line;
using testing_support::progress_lines;

// The sizes of the writes on handle, in order, from the backend's log.
std::vector<std::size_t> writes_on(const TestBackend& backend, int handle) {
    std::vector<std::size_t> sizes;
    const std::string prefix = "write " + std::to_string(handle) + " ";
    for (const std::string& entry : backend.log) {
        if (entry.rfind(prefix, 0) == 0) sizes.push_back(std::stoul(entry.substr(prefix.size())));
    }
    return sizes;
}

TEST(DailyRun, WritesTheMonthAndItsProgressLines) {
    TestBackend backend;
    ASSERT_EQ(testing_support::run_program(backend), 0);
    const std::string& month = backend.files.at(DAILY).bytes;
    EXPECT_EQ(month, testing_support::reference_month());
    ASSERT_EQ(month.size(), 5487u);
    for (std::size_t line = 0; line < 31; ++line) {
        const std::string_view text(month.data() + line * 177, 177);
        EXPECT_TRUE(std::all_of(text.begin(), text.begin() + 175, [](char c) { return c >= 'A' && c <= 'Z'; }));
        EXPECT_EQ(text.substr(175), "\r\n");
    }
    EXPECT_EQ(backend.standard_output, progress_lines());
    EXPECT_EQ(backend.open_handles(), 0);
}

TEST(DailyRun, SameReadingSameMonthAndNoOtherInput) {
    TestBackend first;
    TestBackend second;
    TestBackend later;
    later.clock.second = 57;  // nearby readings often fold to the same seed word
    ASSERT_EQ(testing_support::run_program(first), 0);
    ASSERT_EQ(testing_support::run_program(second), 0);
    ASSERT_EQ(testing_support::run_program(later), 0);
    EXPECT_EQ(first.files.at(DAILY).bytes, second.files.at(DAILY).bytes);
    EXPECT_NE(first.files.at(DAILY).bytes, later.files.at(DAILY).bytes);
    EXPECT_EQ(testing_support::sha256(later.files.at(DAILY).bytes), testing_support::reference_digest("12:34:57.78"));
}

TEST(DailyRun, CreatesTheFileThenCutsOnceAndWritesWholeBuffers) {
    TestBackend backend;
    ASSERT_EQ(testing_support::run_program(backend), 0);
    // The handle of the create is the one written through.
    const std::vector<std::string> opening(backend.log.begin(), backend.log.begin() + 3);
    EXPECT_EQ(opening, (std::vector<std::string>{"locate", "open " + DAILY, "create " + DAILY}));
    std::vector<std::size_t> expected{0};
    expected.insert(expected.end(), 31, 175);
    expected.push_back(62);
    EXPECT_EQ(writes_on(backend, 5), expected);
    EXPECT_EQ(backend.log.back(), "close 5");
}

TEST(DailyRun, HandsTheFileOverInBlocksAsTheDaysGo) {
    TestBackend backend;
    ASSERT_EQ(testing_support::run_program(backend), 0);
    // Bytes that reached the file before the progress line of day d + 1.
    std::size_t file_bytes = 0;
    int day = 0;
    for (const std::string& entry : backend.log) {
        if (entry.rfind("write 1 ", 0) == 0) {
            if (day > 0) {
                EXPECT_EQ(file_bytes, 175 * ((177 * day - 1) / 175)) << "after day " << day;
            }
            ++day;
        } else if (entry.rfind("write 5 ", 0) == 0) {
            file_bytes += std::stoul(entry.substr(8));
        }
    }
    EXPECT_EQ(day, 31);
    EXPECT_EQ(file_bytes, 5487u);
}

// A line put together in the channel's own space that is longer than its
// buffer goes out in whole buffers, each as the byte after it arrives: a
// buffer just filled waits. Record lengths from the shortest, 1, to the
// longest a channel's buffer holds, 256, on the first and last channels.
TEST(DailyRun, ChannelLinesLongerThanTheBufferGoOutInWholeBuffers) {
    struct Case {
        int channel;
        int record_length;
        std::vector<std::string> lines;
        std::vector<std::size_t> before_close;  // the sizes of the writes, the cut of 0 first
        std::vector<std::size_t> at_close;
    };
    const std::vector<std::string> lines{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "abc", "d"};  // 40 bytes with their CR LF
    std::vector<std::size_t> byte_by_byte(39, 1);  // the last byte waits for the close
    byte_by_byte.insert(byte_by_byte.begin(), 0);
    const Case cases[] = {
        {3, 10, lines, {0, 10, 10, 10}, {10}},
        {1, 1, lines, byte_by_byte, {1}},
        {2, 1, {"", "ab"}, {0, 1, 1, 1, 1, 1}, {1}},  // an empty line: its CR goes, its LF waits
        {255, 256, {std::string(254, 'x'), "d"}, {0, 256}, {3}},
        {255, 256, {std::string(256, 'x'), "d"}, {0, 256}, {5}},  // the longest line a channel takes
        {255, 256, lines, {}, {0, 40}},
    };
    for (const Case& c : cases) {
        TestBackend backend;
        platform::install_backend(backend);
        runtime::reset_channels();
        runtime::open_output_file("DAILY.DAT", c.channel, c.record_length);
        std::string file;
        for (const std::string& line : c.lines) {
            std::copy(line.begin(), line.end(), runtime::file_line_space(c.channel, line.size()));
            runtime::print_file_line(c.channel, line.size());
            file += line + "\r\n";
        }
        std::vector<std::size_t> expected = c.before_close;
        EXPECT_EQ(writes_on(backend, 5), expected) << c.record_length;
        runtime::close_output_file(c.channel);
        expected.insert(expected.end(), c.at_close.begin(), c.at_close.end());
        EXPECT_EQ(writes_on(backend, 5), expected) << c.record_length;
        EXPECT_EQ(backend.files.at(DAILY).bytes, file) << c.record_length;
    }
}

// What is left of a long line after its blocks moves to the front of its
// own channel's space, and no further: another channel's bytes stay its own.
TEST(DailyRun, ALongLineLeavesTheOtherChannelsAsTheyWere) {
    TestBackend backend;
    platform::install_backend(backend);
    runtime::reset_channels();
    runtime::open_output_file("DAILY.DAT", 1, 100);
    runtime::open_output_file("B.DAT", 2, 10);
    auto print = [](int channel, const std::string& line) {
        std::copy(line.begin(), line.end(), runtime::file_line_space(channel, line.size()));
        runtime::print_file_line(channel, line.size());
    };
    print(2, "b1");
    print(1, std::string(98, 'x'));   // a block that waits
    print(1, std::string(256, 'y'));  // three blocks out, 58 bytes left
    print(2, "b2");
    runtime::close_output_file(1);
    runtime::close_output_file(2);
    EXPECT_EQ(backend.files.at(DAILY).bytes, std::string(98, 'x') + "\r\n" + std::string(256, 'y') + "\r\n");
    EXPECT_EQ(backend.files.at(backend.current_dir + "/B.DAT").bytes, "b1\r\nb2\r\n");
    EXPECT_EQ(backend.open_handles(), 0);
}

TEST(DailyRun, ReplacesALongerFileCompletely) {
    TestBackend backend;
    backend.files[DAILY].bytes = std::string(10'000, 'x');
    ASSERT_EQ(testing_support::run_program(backend), 0);
    EXPECT_EQ(backend.files.at(DAILY).bytes, testing_support::reference_month());
    EXPECT_EQ(std::count(backend.log.begin(), backend.log.end(), "create " + DAILY), 0);
}

std::vector<std::string> filled_screen(int rows, int columns) {
    std::vector<std::string> screen(static_cast<std::size_t>(rows),
                                    std::string(static_cast<std::size_t>(columns), '#'));
    screen.back() = std::string(static_cast<std::size_t>(columns), 'B');
    return screen;
}

std::string row_text(const std::string& text, int columns) {
    std::string row = text;
    row.resize(static_cast<std::size_t>(columns), ' ');
    return row;
}

TEST(DailyRun, ShowsProgressOnTheScreenAndLeavesTheBottomRow) {
    TestBackend backend;
    backend.stdout_terminal = true;
    backend.screen = {25, 80};
    backend.screen_rows = filled_screen(25, 80);
    ASSERT_EQ(testing_support::run_program(backend), 0);
    for (int row = 0; row < 24; ++row) {
        const std::string expected = row == 3 ? row_text("   " + progress_line(31), 80) : row_text("", 80);
        EXPECT_EQ(backend.screen_rows[static_cast<std::size_t>(row)], expected) << "row " << row + 1;
    }
    EXPECT_EQ(backend.screen_rows[24], std::string(80, 'B'));
    EXPECT_EQ(backend.cursor_row, 4);
    EXPECT_EQ(backend.cursor_column, 0);
    EXPECT_EQ(backend.standard_output, "");
    EXPECT_TRUE(backend.screen_restored);
}

TEST(DailyRun, ScrollsOnlyTheWindowOfAFiveRowScreen) {
    TestBackend backend;
    backend.stdout_terminal = true;
    backend.screen = {5, 40};
    backend.screen_rows = filled_screen(5, 40);
    ASSERT_EQ(testing_support::run_program(backend), 0);
    const std::vector<std::string> expected{
        row_text("   " + progress_line(29), 40), row_text("   " + progress_line(30), 40),
        row_text("   " + progress_line(31), 40), row_text("", 40), std::string(40, 'B')};
    EXPECT_EQ(backend.screen_rows, expected);
    EXPECT_EQ(backend.cursor_row, 3);
}

// A console whose cursor cannot be placed, or too small for row 4 and the
// longest line, gets the plain lines.
TEST(DailyRun, FallsBackToPlainLinesOnAConsoleWithoutAUsableScreen) {
    const platform::ScreenSize sizes[] = {{0, 0}, {4, 80}, {25, 31}};
    for (const platform::ScreenSize size : sizes) {
        TestBackend backend;
        backend.stdout_terminal = true;
        backend.screen = size;
        ASSERT_EQ(testing_support::run_program(backend), 0);
        EXPECT_EQ(backend.standard_output, progress_lines()) << size.rows << "x" << size.columns;
        EXPECT_TRUE(backend.screen_rows.empty());
    }
}

}  // namespace
