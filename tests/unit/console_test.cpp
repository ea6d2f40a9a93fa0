// Numbers as the console writes them, and the console it writes them on.
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/test/test_backend.h"
#include "runtime/ends.h"

namespace {

TEST(NumberToText, SignPositionThenDigits) {
    const std::pair<float, std::string> cases[] = {
        {0.0f, " 0"},   {7.0f, " 7"},     {9.0f, " 9"},  {10.0f, " 10"},           {31.0f, " 31"},
        {99.0f, " 99"}, {100.0f, " 100"}, {-5.0f, "-5"}, {1234567.0f, " 1234567"}, {2.75f, " 2"}};
    for (const auto& [value, text] : cases) {
        const runtime::NumberText shown = runtime::number_to_text(value);
        EXPECT_EQ(std::string(shown.text().data, shown.text().size), text) << value;
    }
}

// A console on a terminal of size, for a program whose lines need a window
// of needed_rows and 32 columns, cleared: the first console call.
void clear_screen_of(platform::TestBackend& backend, platform::ScreenSize size, int needed_rows) {
    platform::install_backend(backend);
    backend.screen = size;
    runtime::termination = runtime::TerminationState{};
    runtime::termination.stdout_is_terminal = true;
    runtime::reset_console();
    runtime::need_screen_area(needed_rows, 32);
    runtime::clear_screen();
}

// The screen or plain lines is chosen at the first console call and kept:
// a window made too small later in the run does not turn the lines plain.
TEST(Console, TheScreenIsChosenOnceForTheRun) {
    platform::TestBackend backend;
    clear_screen_of(backend, {25, 80}, 4);
    // Narrower than the 32 columns needed.
    // cppcheck-suppress unreadVariable ; read by the console through the installed backend
    backend.screen = {25, 20};
    runtime::locate_cursor(4, 1);
    runtime::print_console_line("day 1");
    EXPECT_EQ(backend.standard_output, "");
    EXPECT_EQ(backend.screen_rows[3].substr(0, 5), "day 1");
    runtime::reset_console();
}

// First letters of the screen's rows.
std::vector<std::string> row_starts(const platform::TestBackend& backend) {
    std::vector<std::string> rows;
    for (const std::string& row : backend.screen_rows) rows.push_back(row.substr(0, 1));
    return rows;
}

// On a screen of 4 rows the window is rows 1 to 3. After a clear the lines
// start at the top, one a row; a line on the last row, or below the window,
// scrolls the window and leaves the cursor on its last row; a clear starts
// at the top again.
TEST(Console, LinesFromTheTopAfterAClearAndScrollsAtTheWindowsEnd) {
    platform::TestBackend backend;
    clear_screen_of(backend, {4, 40}, 3);
    for (const char* line : {"a", "b"}) runtime::print_console_line(line);
    EXPECT_EQ(row_starts(backend), (std::vector<std::string>{"a", "b", " ", " "}));
    EXPECT_EQ(backend.cursor_row, 2);
    runtime::locate_cursor(4, 1);
    runtime::print_console_line("z");
    EXPECT_EQ(row_starts(backend), (std::vector<std::string>{"b", " ", " ", "z"}));
    EXPECT_EQ(backend.cursor_row, 2);
    runtime::clear_screen();
    runtime::print_console_line("c");
    EXPECT_EQ(row_starts(backend), (std::vector<std::string>{"c", " ", " ", "z"}));
    EXPECT_EQ(backend.cursor_row, 1);
    EXPECT_EQ(backend.standard_output, "");
    runtime::reset_console();
}

}  // namespace
