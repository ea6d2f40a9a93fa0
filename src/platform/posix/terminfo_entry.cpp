// Finding a terminal's compiled terminfo description and reading it.
#include "platform/posix/terminfo_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/environment.h"

namespace platform::posix::terminal {

namespace {

// The standard part of a compiled entry, as the terminfo compiler writes it:
// a header of six 16-bit little-endian numbers (magic, sizes of the names,
// the flags, the numbers, the string offsets and the string table), then
// those parts in that order. Entries with 32-bit numbers have their own
// magic. Whatever follows (extended capabilities) is not needed.
constexpr int MAGIC_16_BIT = 0432;
constexpr int MAGIC_32_BIT = 01036;

// The caller's buffer, and how much of it the description read fills.
unsigned char* entry = nullptr;
size_t entry_capacity = 0;
size_t entry_size = 0;

struct Layout {
    size_t numbers = 0;  // offset of the numbers
    size_t number_count = 0;
    size_t number_width = 2;
    size_t offsets = 0;
    size_t string_count = 0;
    size_t strings = 0;
    size_t strings_size = 0;
};
Layout layout;

int word(size_t at) { return entry[at] | (entry[at + 1] << 8); }

bool read_layout() {
    if (entry_size < 12) return false;
    const int magic = word(0);
    if (magic != MAGIC_16_BIT && magic != MAGIC_32_BIT) return false;
    const int sizes[5] = {word(2), word(4), word(6), word(8), word(10)};
    for (int size : sizes) {
        if (size < 0 || size > 32767) return false;  // a negative 16-bit count
    }
    Layout found;
    found.number_width = magic == MAGIC_32_BIT ? 4 : 2;
    size_t at = 12 + static_cast<size_t>(sizes[0]) + static_cast<size_t>(sizes[1]);
    if (at % 2 != 0) ++at;
    found.numbers = at;
    found.number_count = static_cast<size_t>(sizes[2]);
    at += found.number_count * found.number_width;
    found.offsets = at;
    found.string_count = static_cast<size_t>(sizes[3]);
    at += found.string_count * 2;
    found.strings = at;
    found.strings_size = static_cast<size_t>(sizes[4]);
    if (at + found.strings_size > entry_size) return false;
    layout = found;
    return true;
}

// Reads directory/c/name or directory/hh/name (the first letter of the
// name, or its code in hexadecimal).
bool read_entry(const char* directory, size_t length, const char* name) {
    static const char HEX[] = "0123456789abcdef";
    const size_t name_length = Text(name).size;
    char path[4096];
    if (length == 0 || length + name_length + 5 > sizeof path) return false;
    for (int form = 0; form < 2; ++form) {
        std::memcpy(path, directory, length);
        size_t at = length;
        path[at++] = '/';
        if (form == 0) {
            path[at++] = name[0];
        } else {
            path[at++] = HEX[static_cast<unsigned char>(name[0]) >> 4];
            path[at++] = HEX[static_cast<unsigned char>(name[0]) & 0xF];
        }
        path[at++] = '/';
        std::memcpy(path + at, name, name_length + 1);
        // Non-blocking: a FIFO put in the way does not hold the program.
        const int fd = openat(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        entry_size = 0;
        for (;;) {
            const ssize_t n = read(fd, entry + entry_size, entry_capacity - entry_size);
            if (n > 0) {
                entry_size += static_cast<size_t>(n);
                if (entry_size == entry_capacity) break;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        close(fd);
        if (read_layout()) return true;
    }
    return false;
}

// The places a description is looked for, in the order of the system's
// terminal library: TERMINFO, the user's own ~/.terminfo, each of
// TERMINFO_DIRS (an empty one stands for the system's own folder), then the
// system's folders, which a TERMINFO_DIRS of folders that do not exist
// leaves in place.
// One list of the places, in their order, read best as one function.
bool find_entry(const char* name) {  // NOLINT(readability-function-cognitive-complexity)
    static const char* const SYSTEM[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    const char* const system_own = SYSTEM[0];
    if (const char* own = environment_entry("TERMINFO="); own != nullptr && *own != '\0') {
        if (read_entry(own, Text(own).size, name)) return true;
    }
    if (const char* home = environment_entry("HOME="); home != nullptr && *home != '\0') {
        char directory[4096];
        const size_t length = Text(home).size;
        if (length + 10 < sizeof directory) {
            // The NUL comes with the next copy. NOLINTNEXTLINE(bugprone-not-null-terminated-result)
            std::memcpy(directory, home, length);
            std::memcpy(directory + length, "/.terminfo", 11);
            if (read_entry(directory, length + 10, name)) return true;
        }
    }
    if (const char* dirs = environment_entry("TERMINFO_DIRS="); dirs != nullptr && *dirs != '\0') {
        for (const char* start = dirs;;) {
            size_t length = 0;
            while (start[length] != '\0' && start[length] != ':') ++length;
            if (length == 0 ? read_entry(system_own, Text(system_own).size, name) : read_entry(start, length, name)) {
                return true;
            }
            if (start[length] == '\0') break;
            start += length + 1;
        }
    }
    for (const char* directory : SYSTEM) {
        if (read_entry(directory, Text(directory).size, name)) return true;
    }
    return false;
}

}  // namespace

bool read_description(const char* name, unsigned char* buffer, size_t capacity) {
    entry = buffer;
    entry_capacity = capacity;
    return find_entry(name);
}

int number_capability(int index) {
    if (static_cast<size_t>(index) >= layout.number_count) return -1;
    const size_t at = layout.numbers + static_cast<size_t>(index) * layout.number_width;
    if (layout.number_width == 2) {
        const int value = word(at);
        return value >= 0x8000 ? -1 : value;
    }
    const unsigned long value = static_cast<unsigned long>(word(at)) | static_cast<unsigned long>(word(at + 2)) << 16;
    return value > 0x7FFFFFFFul ? -1 : static_cast<int>(value > 0xFFFFul ? 0xFFFFul : value);
}

const char* string_capability(int index) {
    if (static_cast<size_t>(index) >= layout.string_count) return nullptr;
    const int offset = word(layout.offsets + static_cast<size_t>(index) * 2);
    if (offset >= 0x8000 || static_cast<size_t>(offset) >= layout.strings_size) return nullptr;
    const char* start = reinterpret_cast<const char*>(entry + layout.strings + offset);
    // The string ends inside the table.
    for (size_t i = 0; i < layout.strings_size - static_cast<size_t>(offset); ++i) {
        if (start[i] == '\0') return start;
    }
    return nullptr;
}

}  // namespace platform::posix::terminal
