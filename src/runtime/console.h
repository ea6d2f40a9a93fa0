// Console output of the run: the cleared text window and the progress line
// on the screen, or plain lines when standard output is redirected.
#pragma once

#include "platform/text.h"
#include "runtime/text_buffer.h"

namespace runtime {

// The least text window (rows above the bottom one) and width that the
// program's screen needs; a smaller screen, or a terminal that cannot place
// its cursor, gets plain lines instead. Asked before the first console call.
void need_screen_area(int rows, int columns);
// Blanks every row of the screen but the bottom one; the cursor goes to
// row 1, column 1.
void clear_screen();
// Rows and columns count from 1.
void locate_cursor(int row, int column);
// The text at the cursor, then a line end: on the screen the cursor goes to
// column 1 of the next row, or the window scrolls when it stands on its last
// row; redirected, the text and CR LF go to standard output.
void print_console_line(Text text);

// The text of a whole number: a sign position (blank or minus) and its
// decimal digits, at most 11 characters.
using NumberText = TextBuffer<12>;
NumberText number_to_text(float value);

void reset_console();

}  // namespace runtime
