// The wait for a key at the end of a run on a terminal.
#pragma once

namespace platform::posix {

// Drops whatever was typed before the prompt.
void flush_keyboard();
// Waits for one key, not echoed, with the terminal in single-key mode for
// the pause and the wait and as the user had it at every other time, a stop
// by Ctrl-Z included. A stop request ends the wait.
void wait_for_key_without_echo();
// The pause before the prompt, cut short by a stop request; a key typed
// during it is not echoed. Always followed by wait_for_key_without_echo,
// which gives the terminal back.
void pause_before_prompt();

}  // namespace platform::posix
