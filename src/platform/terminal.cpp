#include "platform/terminal.h"

#include <curses.h>
#include <term.h>

namespace platform::terminal {

namespace {

Output* target = nullptr;

int put_char(int c) {
    target->put(static_cast<char>(c));
    return c;
}

// The capability named cap, or nullptr when the terminal lacks it.
const char* capability(const char* cap) {
    char* value = tigetstr(cap);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

void put(Output& out, const char* sequence) {
    if (sequence == nullptr) return;
    target = &out;
    tputs(sequence, 1, put_char);
    target = nullptr;
}

}  // namespace

bool load(int fd, int& row_count, int& column_count) {
    int status = 0;
    if (setupterm(nullptr, fd, &status) != OK) return false;
    if (capability("cup") == nullptr || capability("el") == nullptr) return false;
    const int lines_found = tigetnum("lines");
    const int columns_found = tigetnum("cols");
    if (lines_found <= 0 || columns_found <= 0) return false;
    row_count = lines_found;
    column_count = columns_found;
    return true;
}

void append_cursor(Output& out, int row, int column) {
    put(out, tiparm(capability("cup"), row, column));
}

void append_clear_line(Output& out) { put(out, capability("el")); }

void append_scroll_rows(Output& out, int last_row, int screen_rows) {
    const char* region = capability("csr");
    if (region == nullptr) {
        // Without a scroll region the window cannot move on its own: its last
        // row is blanked instead, so the next line does not mix with the last.
        append_cursor(out, last_row, 0);
        append_clear_line(out);
        return;
    }
    // Setting the region homes the cursor on most terminals, so the cursor is
    // placed again after each change.
    put(out, tiparm(region, 0, last_row));
    append_cursor(out, last_row, 0);
    put(out, capability("ind") != nullptr ? capability("ind") : "\n");
    put(out, tiparm(region, 0, screen_rows - 1));
    append_cursor(out, last_row, 0);
}

}  // namespace platform::terminal
