// Output files on numbered channels, with their write buffers.
#include "runtime/file_output.h"

#include "platform/backend.h"
#include "runtime/ends.h"
#include "runtime/error_maps.h"
#include "runtime/run_time_errors.h"

namespace runtime {

namespace {

using platform::backend;
using platform::DosResult;

struct OutputChannel {
    int number = 0;  // 0: the slot is free
    platform::FileHandle handle = -1;
    bool cut = false;  // the old content is gone: the first write-out happened
    size_t size = 0;
    size_t used = 0;
    // The buffer, then room for a line put together after it and its CR LF.
    char buffer[CHANNEL_BUFFER_CAPACITY + CHANNEL_LINE_CAPACITY + 2] = {};
};

// Set up before the program starts, as constant data: no code runs for it.
constinit OutputChannel channels[CHANNEL_SLOTS];

void release(OutputChannel& channel) {
    channel.number = 0;
    channel.handle = -1;
    channel.cut = false;
    channel.size = 0;
    channel.used = 0;
}

// Closes the file at once, whatever the answer: used where a failure ends
// the channel.
void drop(OutputChannel& channel) {
    backend().close_file(channel.handle);
    release(channel);
}

// Writes count bytes from data, the channel's buffer or a block of it, to
// the channel's file.
RunTimeError write_block(OutputChannel& channel, const char* data, size_t count) {
    size_t written = 0;
    if (!channel.cut) {
        // A write of zero bytes at position 0 discards the old content.
        const DosResult result = backend().write_file(channel.handle, data, 0, written);
        channel.cut = true;
        if (!result.ok()) return output_error(result);
    }
    const DosResult result = backend().write_file(channel.handle, data, count, written);
    RunTimeError failed = result.ok() ? ERR_NONE : output_error(result);
    if (result.ok() && written < count) failed = ERR_DISK_FULL;
    // A full disk takes no more: the file is closed before the report.
    if (failed == ERR_DISK_FULL) drop(channel);
    return failed;
}

RunTimeError write_out(OutputChannel& channel) {
    // The old content goes only with the first block of the new: a file
    // closed before anything was written to it keeps what it held.
    if (channel.used == 0) return ERR_NONE;
    const size_t count = channel.used;
    channel.used = 0;  // a block that fails is lost either way
    return write_block(channel, channel.buffer, count);
}

RunTimeError close_channel(OutputChannel& channel) {
    if (const RunTimeError failed = write_out(channel); failed != ERR_NONE) {
        if (channel.number != 0) drop(channel);
        return failed;
    }
    const DosResult result = backend().close_file(channel.handle);
    release(channel);
    return result.ok() ? ERR_NONE : output_error(result);
}

RunTimeError open_channel(OutputChannel& channel, int number, Text name, int record_length) {
    // Asking for write access explicitly needs DOS 3.0.
    if (backend().dos_version().major < 3) return ERR_FEATURE_UNAVAILABLE;
    platform::FileHandle handle = -1;
    const platform::OutputFileResult opened = backend().open_output_file(name, handle);
    if (!opened.result.ok()) return output_file_error(opened);
    channel.number = number;
    channel.handle = handle;
    channel.size = static_cast<size_t>(record_length);
    return ERR_NONE;
}

void check(RunTimeError failed) {
    if (failed != ERR_NONE) raise_run_time_error(failed);
}

// The slot of an open channel, or nullptr.
OutputChannel* find(int number) {
    for (OutputChannel& channel : channels) {
        if (channel.number == number) return &channel;
    }
    return nullptr;
}

void check_number(int number) {
    if (number < 1 || number > MAX_CHANNEL) raise_run_time_error(ERR_BAD_FILE_NUMBER);
}

// The channel numbered number, which must be open.
OutputChannel& open_channel_numbered(int number) {
    check_number(number);
    OutputChannel* target = find(number);
    if (target == nullptr) raise_run_time_error(ERR_BAD_FILE_NUMBER);
    return *target;
}

}  // namespace

void open_output_file(Text name, int channel, int record_length) {
    check_number(channel);
    if (find(channel) != nullptr || record_length < 1) raise_run_time_error(ERR_BAD_FILE_NUMBER);
    OutputChannel* slot = find(0);
    if (slot == nullptr || static_cast<size_t>(record_length) > CHANNEL_BUFFER_CAPACITY) {
        raise_run_time_error(ERR_OUT_OF_MEMORY);
    }
    check(open_channel(*slot, channel, name, record_length));
}

char* file_line_space(int channel, size_t length) {
    // cppcheck-suppress constVariable ; the caller writes the line into this channel's buffer
    OutputChannel& target = open_channel_numbered(channel);
    if (length > CHANNEL_LINE_CAPACITY) raise_run_time_error(ERR_OUT_OF_MEMORY);
    return target.buffer + target.used;
}

void print_file_line(int channel, size_t length) {
    OutputChannel& target = open_channel_numbered(channel);
    if (length > CHANNEL_LINE_CAPACITY) raise_run_time_error(ERR_OUT_OF_MEMORY);
    char* const bytes = target.buffer;
    size_t end = target.used + length;
    bytes[end++] = '\r';
    bytes[end++] = '\n';
    // Each full buffer goes out as the next byte arrives: the blocks are
    // written from where they lie, and what is left moves to the front.
    size_t sent = 0;
    while (end - sent > target.size) {
        target.used = 0;  // a block that fails is lost, and the rest with it
        check(write_block(target, bytes + sent, target.size));
        sent += target.size;
    }
    // What is left is no longer than the block before it: the two do not
    // overlap.
    if (sent != 0) __builtin_memcpy(bytes, bytes + sent, end - sent);
    target.used = end - sent;
}

void close_output_file(int channel) {
    check_number(channel);
    if (OutputChannel* target = find(channel); target != nullptr) check(close_channel(*target));
}

void close_all_channels(void (*report)(RunTimeError number)) {
    for (OutputChannel& channel : channels) {
        if (channel.number == 0) continue;
        if (const RunTimeError failed = close_channel(channel); failed != ERR_NONE) report(failed);
    }
}

void reset_channels() {
    for (OutputChannel& channel : channels) release(channel);
}

}  // namespace runtime
