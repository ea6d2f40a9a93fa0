// Output files on numbered channels, each with a write buffer of the record
// length. A failure raises the run-time error that the old file services
// gave for it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/text.h"
#include "runtime/run_time_errors.h"

namespace runtime {

inline constexpr int MAX_CHANNEL = 255;
// The run keeps its channels in fixed space: this many open at once, each
// buffer at most this long. Asking for more is running out of memory.
inline constexpr int CHANNEL_SLOTS = 4;
inline constexpr size_t CHANNEL_BUFFER_CAPACITY = 256;
// The longest line a channel takes: it is put together in the channel's own
// space, after the bytes still waiting there.
inline constexpr size_t CHANNEL_LINE_CAPACITY = 256;

// Opens name, in the current directory, for writing on channel (1 to 255);
// a missing file is created. An existing file keeps its content until the
// first write-out of the buffer, which cuts it at 0; one closed with nothing
// written stays as it was.
void open_output_file(Text name, int channel, int record_length);
// Where the next line of length bytes (at most CHANNEL_LINE_CAPACITY) is to
// be put, so that it goes to the file without a copy: the place stays the
// channel's until print_file_line, and nothing of it is written before.
char* file_line_space(int channel, size_t length);
// Adds the length bytes put at file_line_space, and CR LF, to the channel's
// buffer; a full buffer is written out whenever another byte arrives.
void print_file_line(int channel, size_t length);
// Writes out the buffer and closes the file; a channel not open is passed over.
void close_output_file(int channel);

// Closes every open channel, buffer written; each failure goes to report as
// a run-time error number and the closing goes on.
void close_all_channels(void (*report)(RunTimeError number));
void reset_channels();

}  // namespace runtime
