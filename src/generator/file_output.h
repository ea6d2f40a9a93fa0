// Output files on numbered channels, each with a write buffer of the record
// length, and line output to a redirected standard output. A failure raises
// the run-time error that the old file services gave for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace generator {

inline constexpr int MAX_CHANNEL = 255;

// Opens name, relative to the current directory, for writing on channel.
// An existing file keeps its content until the first write-out of the
// buffer, or the close if nothing was written, which cuts it at 0.
void open_output_file(std::string_view name, int channel, int record_length);
// Adds the text and CR LF to the channel's buffer; a full buffer is written
// out when another byte arrives.
void print_file_line(int channel, std::string_view text);
// Writes out the buffer and closes the file; a channel not open is passed over.
void close_output_file(int channel);

// Closes every open channel, buffer written; each failure goes to report as
// a run-time error number and the closing goes on.
void close_all_channels(void (*report)(std::uint8_t number));
void reset_channels();

// The text and CR LF to standard output in one write.
void write_standard_output_line(std::string_view text);
// Raises the run-time error of a failed write to the screen, as for
// standard output.
void check_console(const platform::DosResult& result);

}  // namespace generator
