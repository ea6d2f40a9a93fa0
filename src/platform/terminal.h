// The terminal on standard output, driven through its terminfo description.
// Kept apart from the rest of the backend because the terminfo header defines
// many ordinary words as macros.
#pragma once

#include <cstddef>

namespace platform::terminal {

// Where the control sequences go, one byte at a time.
class Output {
public:
    virtual void put(char c) = 0;

protected:
    ~Output() = default;
};

enum class Load { ok, unusable, no_memory };

// Loads the description of the terminal on fd. unusable when the terminal is
// not known, cannot place its cursor and clear a line, or has a cursor
// address or scroll region that is not a well-formed numeric format;
// no_memory when the library could not get the memory to load it.
Load load(int fd);

// The size the description gives; false when it gives none.
bool described_size(int& row_count, int& column_count);

// Runs every parameterised sequence once for the largest screen of
// row_count by column_count, so that the library has taken whatever memory
// it keeps for them before the run starts.
void prepare(int row_count, int column_count);

// Whether format takes only numeric parameters, at most parameter_count of
// them, and is well formed throughout.
bool numeric_format(const char* format, int parameter_count);

// Each sends the terminal's control sequence to out.
void put_cursor(Output& out, int row, int column);
void put_clear_line(Output& out);
// Scrolls rows 0 to last_row up by one, leaving the rows below as they are,
// and leaves the cursor at (last_row, 0).
void put_scroll_rows(Output& out, int last_row, int screen_rows);
// Whether put_scroll_rows sets a scroll region.
bool has_scroll_region();
// Sets the scroll region to the whole screen of screen_rows rows.
void put_full_scroll_region(Output& out, int screen_rows);

}  // namespace platform::terminal
