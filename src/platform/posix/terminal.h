// The terminal on standard output, driven through its terminfo description.
// The compiled description is read (terminfo_entry) and its sequences worked
// out here, into buffers of fixed size taken once at set-up: loading a
// terminal takes no memory from the heap, and a description can make the
// program neither crash nor wait.
#pragma once

#include <stddef.h>

namespace platform::posix::terminal {

// Where the control sequences go.
class Output {
public:
    virtual void put(const char* text, size_t count) = 0;

protected:
    ~Output() = default;
};

// Takes the memory that driving a terminal needs, once: room for its
// description and for the buffer in which the backend collects what goes to
// it. Only a run on a terminal asks for it. False when the system refuses it.
bool take_memory();

// That buffer, OUTPUT_BUFFER_SIZE bytes; nullptr before take_memory.
inline constexpr size_t OUTPUT_BUFFER_SIZE = 4096;
char* output_buffer();

// Loads the description of the terminal named by TERM. False when there is
// none, when it is damaged, when it cannot place its cursor and clear a
// line, or when its cursor address or scroll region is not a well-formed
// numeric format; false too before take_memory.
bool load();

// The size the description gives; 0 for a number it leaves out.
void described_size(int& row_count, int& column_count);

// Whether the cursor address sends something that tells this place (row
// and column from 1 on) from the places above and to its left: a sequence
// too long to work out, an empty one, or one that leaves out a parameter
// cannot place the cursor there.
bool places_cursor(int row, int column);

// Each sends the terminal's control sequence to out.
void put_cursor(Output& out, int row, int column);
// As put_cursor, for a place that a run shows once (each row of the
// clear): it takes none of the room kept for the places a run comes back
// to.
void put_cursor_once(Output& out, int row, int column);
void put_clear_line(Output& out);
// Scrolls rows 0 to last_row up by one, leaving the rows below as they are,
// and leaves the cursor at (last_row, 0).
void put_scroll_rows(Output& out, int last_row, int screen_rows);
// Whether put_scroll_rows sets a scroll region.
bool has_scroll_region();
// Sets the scroll region to the whole screen of screen_rows rows.
void put_full_scroll_region(Output& out, int screen_rows);

}  // namespace platform::posix::terminal
