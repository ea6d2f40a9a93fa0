// A text the program shows or writes: a view of characters owned elsewhere,
// usually a string literal or a fixed buffer. The core keeps its texts in
// fixed space and never allocates, so this stands in for the library's views.
#pragma once

#include <stddef.h>

struct Text {
    const char* data = "";
    size_t size = 0;

    constexpr Text() = default;
    constexpr Text(const char* characters, size_t count) : data(characters), size(count) {}
    // A NUL-terminated text; from a literal the length is worked out at
    // compile time.
    // cppcheck-suppress noExplicitConstructor ; a literal stands for a Text wherever one is asked
    constexpr Text(const char* characters) : data(characters), size(length_of(characters)) {}

    constexpr bool empty() const { return size == 0; }
    constexpr char operator[](size_t i) const { return data[i]; }

    constexpr bool starts_with(Text prefix) const {
        if (prefix.size > size) return false;
        for (size_t i = 0; i < prefix.size; ++i) {
            if (data[i] != prefix.data[i]) return false;
        }
        return true;
    }
    constexpr bool operator==(Text other) const { return size == other.size && starts_with(other); }

private:
    static constexpr size_t length_of(const char* characters) {
        size_t n = 0;
        while (characters[n] != '\0') ++n;
        return n;
    }
};
