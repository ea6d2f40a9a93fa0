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

// The bit patterns of 1.0 and 100.0.
constexpr uint32_t ONE_BITS = 0x3F800000u;
constexpr uint32_t HUNDRED_BITS = 0x42C80000u;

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

NumberText number_to_text(float value) {
    NumberText text;
    // 1 to 99 and their fractions, the run's day numbers among them, from
    // the bits at once: the whole part is the significand moved right, and
    // (n × 205) div 2^11 is n div 10 for every n below 1,029.
    const uint32_t bits = bit_pattern<uint32_t>(value);
    if (bits - ONE_BITS < HUNDRED_BITS - ONE_BITS) {
        const uint32_t whole = ((bits & 0x7FFFFFu) | 0x800000u) >> (23 - ((bits >> 23) - 127));
        const uint32_t tens = whole * 205 >> 11;
        char shown[3] = {' ', static_cast<char>('0' + tens), static_cast<char>('0' + whole - tens * 10)};
        if (tens == 0) shown[1] = shown[2];
        (void)text.append(Text(shown, tens == 0 ? 2 : 3));
        return text;
    }
    // Any other value: a value with a fraction shows its whole part. The
    // digits go in from the right, the sign before them.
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
