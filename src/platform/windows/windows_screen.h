// The console window of a Windows console program: the visible part of the
// screen buffer of standard output is the screen. Kept apart from the rest of
// the Windows backend as the terminal is from the POSIX one.
#pragma once

#include <windows.h>

#include "platform/backend.h"

namespace platform::windows::screen {

// Takes the console on out, if out is one: records its window, attributes,
// cursor and output mode, and sets plain processed output. False, and
// nothing changed, when out is not a console.
bool open(HANDLE out, ScreenSize& size);

// Rows and columns count from 0, from the top left of the window. A failed
// write to the console is a character device's failure.
DosResult clear_window();  // every row but the bottom one
DosResult set_cursor(int row, int column);
DosResult write(const char* text, size_t size);
DosResult scroll_window();  // rows of the text window up by one

// Puts back the output mode and the cursor as they were found.
void restore();

}  // namespace platform::windows::screen
