// Console output of the run: the cleared text window and the progress line, or plain lines.
#include "runtime/console.h"

#include "platform/backend.h"
#include "runtime/console_writes.h"
#include "runtime/ends.h"
#include "runtime/float_bits.h"

namespace runtime {

namespace {

using platform::backend;

struct ConsoleState {
    int needed_rows = 0;  // the least text window and width the program's lines need
    int needed_columns = 0;
    bool chosen = false;
    bool screen = false;
    int rows = 0;
    int row = 0;  // the cursor, from 0
};

ConsoleState console;

// Asked once, at the first console call: the screen, or plain lines.
[[gnu::noinline]] void choose_console() {
    console.chosen = true;
    if (termination.stdout_is_terminal) {
        const platform::ScreenSize size = backend().screen_size();
        console.screen = size.rows - 1 >= console.needed_rows && size.columns >= console.needed_columns;
        console.rows = size.rows;
    }
}

inline bool use_screen() {
    if (!console.chosen) choose_console();
    return console.screen;
}

}  // namespace

void need_screen_area(int rows, int columns) {
    console.needed_rows = rows;
    console.needed_columns = columns;
}

void clear_screen() {
    if (!use_screen()) return;
    check_console(backend().screen_clear_window());
    console.row = 0;
}

void locate_cursor(int row, int column) {
    if (!use_screen()) return;
    console.row = row - 1;
    check_console(backend().screen_set_cursor(row - 1, column - 1));
}

void print_console_line(Text text) {
    if (!use_screen()) {
        write_standard_output_line(text);
        return;
    }
    check_console(backend().screen_write(text));
    const int window_last_row = console.rows - 2;
    if (console.row >= window_last_row) {
        check_console(backend().screen_scroll_window());
        console.row = window_last_row;
    } else {
        ++console.row;
    }
    check_console(backend().screen_set_cursor(console.row, 0));
}

NumberText any_number_to_text(float value) {
    // A value with a fraction shows its whole part. The digits go in from
    // the right, the sign before them.
    NumberText text;
    bool negative = false;
    uint32_t magnitude = whole_part(value, negative);
    char shown[11];
    char* first = shown + sizeof shown;
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    *--first = negative ? '-' : ' ';
    (void)text.append(Text(first, static_cast<size_t>(shown + sizeof shown - first)));
    return text;
}

void reset_console() { console = ConsoleState{}; }

}  // namespace runtime
