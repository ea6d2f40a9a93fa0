// The terminal on standard output, driven through its terminfo description.
// Kept apart from the rest of the backend because the terminfo header defines
// many ordinary words as macros.
#pragma once

namespace platform::terminal {

// Where the control sequences go, one byte at a time.
class Output {
public:
    virtual void put(char c) = 0;

protected:
    ~Output() = default;
};

// Loads the description of the terminal on fd. False when the terminal is not
// known or cannot place its cursor and clear a line; rows and columns are then
// left alone.
bool load(int fd, int& row_count, int& column_count);

// Each sends the terminal's control sequence to out.
void append_cursor(Output& out, int row, int column);
void append_clear_line(Output& out);
// Scrolls rows 0 to last_row up by one, leaving the rows below as they are,
// and leaves the cursor at (last_row, 0).
void append_scroll_rows(Output& out, int last_row, int screen_rows);

}  // namespace platform::terminal
