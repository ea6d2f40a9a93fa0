// Names between the core's UTF-8 and Windows' UTF-16, and the form of a
// full path that has no length limit.
#include "platform/windows/windows_paths.h"

#include <stdint.h>

namespace platform::windows_paths {

namespace {

// Appends the bytes of one code point (up to U+10FFFF, surrogates included).
bool put_utf8(uint32_t code, char* out, size_t capacity, size_t& n) {
    const size_t count = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (n + count >= capacity) return false;
    if (count == 1) {
        out[n++] = static_cast<char>(code);
        return true;
    }
    static constexpr uint8_t LEAD[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out[n] = static_cast<char>(LEAD[count] | code >> (6 * (count - 1)));
    for (size_t i = 1; i < count; ++i) {
        out[n + i] = static_cast<char>(0x80 | ((code >> (6 * (count - 1 - i))) & 0x3F));
    }
    n += count;
    return true;
}

// Decodes one code point at text[i], advancing i; false on bytes that are
// no UTF-8 (a surrogate coded on its own is taken).
bool next_code(const char* text, size_t& i, uint32_t& code) {
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t count = 0;
    uint32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        ++i;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) count = 2, least = 0x80, code = lead & 0x1Fu;
    else if ((lead & 0xF0) == 0xE0) count = 3, least = 0x800, code = lead & 0x0Fu;
    else if ((lead & 0xF8) == 0xF0) count = 4, least = 0x10000, code = lead & 0x07u;
    else return false;
    for (size_t k = 1; k < count; ++k) {
        const auto byte = static_cast<uint8_t>(text[i + k]);
        if ((byte & 0xC0) != 0x80) return false;  // a NUL ends here too
        code = code << 6 | (byte & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF) return false;
    i += count;
    return true;
}

bool put_wide(uint32_t code, wchar_t* out, size_t capacity, size_t& n) {
    const size_t count = code >= 0x10000 ? 2 : 1;
    if (n + count >= capacity) return false;
    if (count == 1) {
        out[n++] = static_cast<wchar_t>(code);
    } else {
        code -= 0x10000;
        out[n++] = static_cast<wchar_t>(0xD800 | code >> 10);
        out[n++] = static_cast<wchar_t>(0xDC00 | (code & 0x3FF));
    }
    return true;
}

bool put_ascii(const char* text, wchar_t* out, size_t capacity, size_t& n) {
    for (; *text != '\0'; ++text) {
        if (!put_wide(static_cast<uint8_t>(*text), out, capacity, n)) return false;
    }
    return true;
}

// The UTF-8 bytes from text[i] on as UTF-16 after out[0 .. n), with every
// forward slash a backslash, NUL-terminated.
bool put_name(const char* text, size_t i, wchar_t* out, size_t capacity, size_t n) {
    while (text[i] != '\0') {
        uint32_t code = 0;
        if (!next_code(text, i, code)) return false;
        // No forward slash is a separator in the form without a length limit.
        if (code == '/') code = '\\';
        if (!put_wide(code, out, capacity, n)) return false;
    }
    out[n] = L'\0';
    return true;
}

}  // namespace

size_t to_utf8(const wchar_t* wide, size_t length, char* out, size_t capacity) {
    if (capacity == 0) return 0;
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        uint32_t code = static_cast<uint16_t>(wide[i]);
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < length) {
            const uint32_t low = static_cast<uint16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (!put_utf8(code, out, capacity, n)) {
            out[0] = '\0';
            return capacity;
        }
    }
    out[n] = '\0';
    return n;
}

bool to_long_form(const char* path, wchar_t* out, size_t capacity) {
    if (capacity == 0) return false;
    size_t n = 0;
    size_t i = 0;
    const bool separator0 = path[0] == '\\' || path[0] == '/';
    const bool separator1 = separator0 && (path[1] == '\\' || path[1] == '/');
    if (separator1 && (path[2] == '?' || path[2] == '.') && path[3] == '\\') {
        // Already a form that the system takes as it is.
    } else if (separator1) {
        if (!put_ascii("\\\\?\\UNC", out, capacity, n)) return false;
        i = 1;  // the second separator starts the rest
    } else if (path[0] != '\0' && path[1] == ':') {
        if (!put_ascii("\\\\?\\", out, capacity, n)) return false;
    }
    return put_name(path, i, out, capacity, n);
}

bool to_wide(const char* name, wchar_t* out, size_t capacity) {
    return capacity > 0 && put_name(name, 0, out, capacity, 0);
}

}  // namespace platform::windows_paths
