#include "generator/console.h"

#include "generator/daily_run.h"
#include "generator/standard_output.h"
#include "platform/platform.h"
#include "runtime/bits.h"
#include "runtime/termination.h"

namespace generator {

namespace {

using platform::host;

// A screen whose window lacks the progress row, or too narrow for the
// longest progress line (day 31), gets plain lines instead, as does a
// terminal that cannot place its cursor.
constexpr int SCREEN_MIN_WINDOW_ROWS = PROGRESS_ROW;
constexpr int SCREEN_MIN_COLUMNS = PROGRESS_COLUMN - 1 + static_cast<int>(PROGRESS_TEXT.size) + 3;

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
    check_console(host().screen_set_cursor(row - 1, column - 1));
}

void print_console_line(Text text) {
    if (!use_screen()) {
        write_standard_output_line(text);
        return;
    }
    check_console(host().screen_write(text));
    const int window_last_row = console.rows - 2;
    if (console.row >= window_last_row) {
        check_console(host().screen_scroll_window());
        console.row = window_last_row;
    } else {
        ++console.row;
    }
    check_console(host().screen_set_cursor(console.row, 0));
}

NumberText number_to_text(float value) {
    // The run shows day numbers only; a value with a fraction shows its
    // whole part.
    NumberText text;
    bool negative = false;
    uint32_t magnitude = runtime::whole_part(value, negative);
    (void)text.append(negative ? '-' : ' ');
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) (void)text.append(digits[--count]);
    return text;
}

void reset_console() { console = ConsoleState{}; }

}  // namespace generator
