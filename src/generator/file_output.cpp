/*
 * Buffers text for files on numbered channels and turns each failed host call into a run-time
 * error number. The channels share one table: opening fills a slot, printing fills its buffer, and
 * closing writes the rest and empties the slot. The inner functions return 0 or an error number,
 * and check raises it at the public functions, so close_all_channels can report a failure and
 * carry on. Lines for standard output bypass the table.
 */
#include "generator/file_output.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/platform.h"
#include "runtime/messages.h"
#include "runtime/termination.h"

namespace generator {

namespace {

using platform::DosResult;
using platform::host;
using namespace runtime;  // the run-time error numbers

// While a channel is open, used stays between 0 and size, and the bytes from 0 up to used still
// wait to be written.
struct OutputChannel {
    bool open = false;
    platform::FileHandle handle = -1;
    bool cut = false;  // the old content is gone: the first write-out happened
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    std::size_t used = 0;
};

// Indexed by channel number, hence the extra slot; slot 0 stays closed because channel_at refuses
// 0.
std::array<OutputChannel, MAX_CHANNEL + 1> channels;

bool sharing_failure() {
    const std::uint8_t extended = host().extended_error();
    return extended == platform::EXT_SHARING_VIOLATION || extended == platform::EXT_LOCK_VIOLATION;
}

// The error of a failed open, or of the re-open after a create.
std::uint8_t open_error(const DosResult& result, bool reopen) {
    // A critical error is looked at first, since error may be DOS_OK beside it and the switch
    // would then pick the default.
    if (result.critical.raised) return critical_error_number(result.critical);
    switch (result.error) {
        case platform::DOS_FILE_NOT_FOUND: return reopen ? ERR_FILE_NOT_FOUND : ERR_TOO_MANY_FILES;
        case platform::DOS_PATH_NOT_FOUND: return ERR_PATH_NOT_FOUND;
        case platform::DOS_NO_FREE_HANDLE: return ERR_TOO_MANY_FILES;
        case platform::DOS_ACCESS_DENIED:
            return sharing_failure() ? ERR_PERMISSION_DENIED : ERR_PATH_FILE_ACCESS;
        default: return ERR_TOO_MANY_FILES;
    }
}

std::uint8_t create_error(const DosResult& result) {
    if (result.critical.raised) return critical_error_number(result.critical);
    switch (result.error) {
        case platform::DOS_FILE_NOT_FOUND: return ERR_FILE_NOT_FOUND;
        case platform::DOS_ACCESS_DENIED:
            return host().extended_error() == platform::EXT_DIRECTORY_FULL ? ERR_TOO_MANY_FILES
                                                                           : ERR_PATH_FILE_ACCESS;
        default: return ERR_TOO_MANY_FILES;
    }
}

// The error of a refused write-out or close.
std::uint8_t output_error(const DosResult& result) {
    if (result.critical.raised) return critical_error_number(result.critical);
    return sharing_failure() ? ERR_PERMISSION_DENIED : ERR_PATH_FILE_ACCESS;
}

// Assigning a fresh channel frees the buffer and clears every field, but does not close the
// handle.
void release(OutputChannel& channel) { channel = OutputChannel{}; }

// Closes the file at once, whatever the answer: used where a failure ends
// the channel.
void drop(OutputChannel& channel) {
    host().close_file(channel.handle);
    release(channel);
}

// Needs an open channel. Returns 0 or an error number; after a short write the channel is already
// closed and released, after other failures it stays open.
std::uint8_t write_out(OutputChannel& channel) {
    std::size_t written = 0;
    if (!channel.cut) {
        // A write of zero bytes at position 0 discards the old content.
        const DosResult result = host().write_file(channel.handle, channel.buffer.get(), 0, written);
        channel.cut = true;
        if (!result.ok()) {
            channel.used = 0;
            return output_error(result);
        }
    }
    // Tested after the cut, so closing a channel that was never printed to still empties an
    // existing file.
    if (channel.used == 0) return 0;
    const std::size_t count = channel.used;
    channel.used = 0;  // a block that fails is lost either way
    const DosResult result = host().write_file(channel.handle, channel.buffer.get(), count, written);
    if (!result.ok()) return output_error(result);
    // The call can succeed and yet store less: 40 of 128 bytes written means the disk is full.
    if (written < count) {
        drop(channel);
        return ERR_DISK_FULL;
    }
    return 0;
}

std::uint8_t close_channel(OutputChannel& channel) {
    // The error number is formed inside write_out, before drop makes another host call. The open
    // test keeps a channel that write_out has dropped from being closed a second time.
    if (const std::uint8_t failed = write_out(channel); failed != 0) {
        if (channel.open) drop(channel);
        return failed;
    }
    const DosResult result = host().close_file(channel.handle);
    release(channel);
    return result.ok() ? 0 : output_error(result);
}

std::uint8_t open_channel(OutputChannel& channel, std::string_view name, int record_length) {
    // Asking for write access explicitly needs DOS 3.0.
    if (host().dos_version().major < 3) return ERR_FEATURE_UNAVAILABLE;

    const int drive = host().current_drive();
    std::string path;
    // The location is settled before the file is touched, so a failure here opens and creates
    // nothing.
    if (!host().disk_free_space(drive) || !host().current_directory(drive, path).ok()) {
        return ERR_DEVICE_UNAVAILABLE;
    }
    // A root directory already ends in a slash: "/" gives "/N.DAT", while "/A/B" gives
    // "/A/B/N.DAT".
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);

    platform::FileHandle handle = -1;
    DosResult result = host().open_file(path, handle);
    if (result.error == platform::DOS_FILE_NOT_FOUND && !result.critical.raised) {
        platform::FileHandle created = -1;
        // A missing file is created, closed and opened again, so writing goes through a handle
        // from open_file in both cases. If the second open fails, the new empty file stays behind.
        result = host().create_file(path, created);
        if (!result.ok()) return create_error(result);
        result = host().close_file(created);
        if (!result.ok()) return output_error(result);
        result = host().open_file(path, handle);
        if (!result.ok()) return open_error(result, true);
    } else if (!result.ok()) {
        return open_error(result, false);
    }

    // The nothrow form gives null instead of an exception, so the file just opened can be closed
    // before the error is returned. The channel is marked open after this last step that can fail.
    channel.buffer.reset(new (std::nothrow) char[static_cast<std::size_t>(record_length)]);
    if (channel.buffer == nullptr) {
        host().close_file(handle);
        return ERR_OUT_OF_MEMORY;
    }
    channel.open = true;
    channel.handle = handle;
    channel.size = static_cast<std::size_t>(record_length);
    return 0;
}

void check(std::uint8_t failed) {
    if (failed != 0) raise_run_time_error(failed);
}

// Counts on raise_run_time_error not returning: the index below is not checked again, and a
// negative number would become a huge one in the cast.
OutputChannel& channel_at(int number) {
    if (number < 1 || number > MAX_CHANNEL) raise_run_time_error(ERR_BAD_CHANNEL);
    return channels[static_cast<std::size_t>(number)];
}

}  // namespace

void open_output_file(std::string_view name, int channel, int record_length) {
    OutputChannel& target = channel_at(channel);
    // Opening over an open channel would lose its handle and unwritten bytes. A length of 0 would
    // leave the copy loop in print_file_line without room, so it would never advance.
    if (target.open || record_length < 1) raise_run_time_error(ERR_BAD_CHANNEL);
    check(open_channel(target, name, record_length));
}

void print_file_line(int channel, std::string_view text) {
    OutputChannel& target = channel_at(channel);
    if (!target.open) raise_run_time_error(ERR_BAD_CHANNEL);
    auto add = [&target](const char* bytes, std::size_t count) {
        while (count > 0) {
            // A write-out sets used to 0, so there is room for at least one byte afterwards. With
            // a size of 128, a text of 300 bytes is copied as 128, 128 and 44, with two
            // write-outs; CR LF then brings used to 46. After a full disk the buffer is gone, so
            // check must not return here.
            if (target.used == target.size) check(write_out(target));
            const std::size_t room = target.size - target.used;
            const std::size_t part = count < room ? count : room;
            std::memcpy(target.buffer.get() + target.used, bytes, part);
            target.used += part;
            bytes += part;
            count -= part;
        }
    };
    add(text.data(), text.size());
    add("\r\n", 2);
}

void close_output_file(int channel) {
    OutputChannel& target = channel_at(channel);
    if (target.open) check(close_channel(target));
}

void close_all_channels(void (*report)(std::uint8_t number)) {
    for (OutputChannel& channel : channels) {
        if (!channel.open) continue;
        // close_channel leaves the slot released whether it succeeds or fails, so no channel is
        // tried twice.
        if (const std::uint8_t failed = close_channel(channel); failed != 0) report(failed);
    }
}

// Forgets the channels without writing out buffers or closing handles; close_all_channels does
// both.
void reset_channels() {
    for (OutputChannel& channel : channels) release(channel);
}

void write_standard_output_line(std::string_view text) {
    // Text and line end are joined first so that a single write carries both.
    std::string line(text);
    line += "\r\n";
    std::size_t written = 0;
    const DosResult result = host().write_file(platform::STDOUT_HANDLE, line.data(), line.size(), written);
    check_console(result);
    if (written < line.size()) raise_run_time_error(ERR_DISK_FULL);
}

void check_console(const DosResult& result) {
    if (!result.ok()) raise_run_time_error(output_error(result));
}

}  // namespace generator
