#include "generator/console.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "generator/daily_run.h"
#include "generator/file_output.h"
#include "platform/platform.h"
#include "runtime/termination.h"

namespace generator {

namespace {

using platform::host;

// A screen whose window lacks the progress row, or too narrow for the
// longest progress line (day 31), gets plain lines instead, as does a
// terminal that cannot place its cursor.
constexpr int SCREEN_MIN_WINDOW_ROWS = PROGRESS_ROW;
constexpr int SCREEN_MIN_COLUMNS = PROGRESS_COLUMN - 1 + static_cast<int>(PROGRESS_TEXT.size()) + 3;

struct ConsoleState {
    bool chosen = false;
    bool screen = false;
    int rows = 0;
    int row = 0;  // the cursor, from 0
};

ConsoleState console;

bool use_screen() {
    if (!console.chosen) {
        console.chosen = true;
        if (runtime::termination.stdout_is_console) {
            const platform::ScreenSize size = host().screen_size();
            console.screen = size.rows - 1 >= SCREEN_MIN_WINDOW_ROWS && size.columns >= SCREEN_MIN_COLUMNS;
            console.rows = size.rows;
        }
    }
    return console.screen;
}

}  // namespace

void clear_screen() {
    if (!use_screen()) return;
    check_console(host().screen_clear_window());
    console.row = 0;
}

void locate_cursor(int row, int column) {
    if (!use_screen()) return;
    console.row = row - 1;
    host().screen_set_cursor(row - 1, column - 1);
}

void print_console_line(std::string_view text) {
    if (!use_screen()) {
        write_standard_output_line(text);
        return;
    }
    check_console(host().screen_write(text));
    const int window_last_row = console.rows - 2;
    if (console.row >= window_last_row) {
        host().screen_scroll_window();
        console.row = window_last_row;
    } else {
        ++console.row;
    }
    host().screen_set_cursor(console.row, 0);
}

std::string number_to_text(float value) {
    std::string text(1, value < 0 ? '-' : ' ');
    const float magnitude = std::fabs(value);
    if (magnitude == std::trunc(magnitude) && magnitude < 1e7f) {
        char digits[8];
        char* end = std::to_chars(digits, digits + sizeof digits, static_cast<long>(magnitude)).ptr;
        text.append(digits, end);
    } else {
        // The run shows day numbers only; anything else gets seven
        // significant digits.
        char digits[32];
        const int length = std::snprintf(digits, sizeof digits, "%.7G", static_cast<double>(magnitude));
        text.append(digits, static_cast<std::size_t>(length));
    }
    return text;
}

void reset_console() { console = ConsoleState{}; }

}  // namespace generator
