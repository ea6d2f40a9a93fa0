// The keyboard on Windows: the console's input, flushed, and one key read
// without echo.
#pragma once

namespace platform::windows {

void flush_keyboard();
// Waits for a key that gives a character; nothing when standard input is
// no console.
void wait_for_key_without_echo();

}  // namespace platform::windows
