// The environment on Windows, read from the process's wide-character block.
#pragma once

#include "platform/text.h"

namespace platform::windows {

// The value of the first entry that starts with prefix (compared exactly),
// NUL-terminated, in the code page in which standard output shows it; or
// nullptr when there is none.
const char* environment_entry(Text prefix);

}  // namespace platform::windows
