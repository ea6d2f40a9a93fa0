// The program's own run: a month of letter grids into DAILY.DAT.
#pragma once

#include "platform/backend.h"
#include "platform/text.h"

namespace generator {

inline constexpr int DAY_COUNT = 31;
inline constexpr int DAY_LINE_LENGTH = 175;
inline constexpr int OUTPUT_CHANNEL = 1;
inline constexpr int PROGRESS_ROW = 4;
inline constexpr int PROGRESS_COLUMN = 4;
inline constexpr Text PROGRESS_TEXT = "Generating letters for Day";
// The file is the one the platform keeps the standard handles out of.
inline constexpr Text OUTPUT_FILE_NAME = platform::OUTPUT_FILE_NAME;

// Clears the screen, seeds the random source from the clock, writes the 31
// day lines with a progress line for each, and ends the program.
[[noreturn]] void generate_daily_file();

}  // namespace generator
