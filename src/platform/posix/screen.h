// The screen on a terminal: its size, and the screen calls' output
// collected in the terminal's buffer.
#pragma once

#include "platform/backend.h"

namespace platform::posix {

// Loads the description of the terminal on standard output, if it is one,
// and measures its screen. False when the system refuses the memory for it.
bool set_up_screen();

// The calls after screen_size are made only when it told of a screen.
ScreenSize screen_size();
DosResult screen_clear_window();
DosResult screen_set_cursor(int row, int column);
DosResult screen_write(Text text);
DosResult screen_scroll_window();
void restore_screen();

// Sends the screen output collected; the answer covers every part sent
// since the last call.
DosResult send_screen_output();

}  // namespace platform::posix
