// Finding and reading a terminal's compiled terminfo description: looked for
// where the system's terminal library looks, read into the caller's buffer,
// its layout checked, its capabilities looked up by number.
#pragma once

#include <stddef.h>

namespace platform::posix::terminal {

// The capabilities the backend uses, by their place in a compiled entry.
inline constexpr int NUMBER_COLUMNS = 0;
inline constexpr int NUMBER_LINES = 2;
inline constexpr int STRING_CHANGE_SCROLL_REGION = 3;
inline constexpr int STRING_CLEAR_TO_END_OF_LINE = 6;
inline constexpr int STRING_CURSOR_ADDRESS = 10;
inline constexpr int STRING_SCROLL_FORWARD = 129;

// Reads the description of the terminal called name into entry, of capacity
// bytes, which the lookups below then read. False when there is none to be
// found or every one found is damaged.
bool read_description(const char* name, unsigned char* entry, size_t capacity);

// A number capability of the description read; -1 where it has none.
int number_capability(int index);

// A string capability, NUL-terminated inside the description; nullptr
// where it has none.
const char* string_capability(int index);

}  // namespace platform::posix::terminal
