// The process's own state on Windows: the console-control events (Ctrl-C
// and Ctrl-Break do nothing; closing the window asks the program to stop)
// and whether the x87 unit gives the 64-bit significand.
#pragma once

namespace platform::windows {

void take_control_events();
void give_back_control_events();
// The window has been closed or the session is ending.
bool stop_requested();
// Whether the x87 unit rounds to a 64-bit significand.
bool x87_rounds_to_64_bits();

}  // namespace platform::windows
