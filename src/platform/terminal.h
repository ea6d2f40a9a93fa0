// The terminal on standard output, driven through its terminfo description.
// Kept apart from the rest of the backend because the terminfo header defines
// many ordinary words as macros.
#pragma once

#include <string>

namespace platform::terminal {

// Loads the description of the terminal on fd. False when the terminal is not
// known or cannot place its cursor and clear a line; rows and columns are then
// left alone.
bool load(int fd, int& row_count, int& column_count);

// Each appends the terminal's control sequence to out.
void append_cursor(std::string& out, int row, int column);
void append_clear_line(std::string& out);
// Scrolls rows 0 to last_row up by one, leaving the rows below as they are,
// and leaves the cursor at (last_row, 0).
void append_scroll_rows(std::string& out, int last_row, int screen_rows);

}  // namespace platform::terminal
