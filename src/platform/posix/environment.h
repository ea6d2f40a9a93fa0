// The process's environment, looked up without the C library's getenv: a
// function fewer for the loader to bind at every start.
#pragma once

#include <stddef.h>

#include "platform/text.h"

// POSIX declares it in no header; glibc does only for _GNU_SOURCE, which
// g++ alone defines. NOLINTNEXTLINE(readability-redundant-declaration)
extern char** environ;

namespace platform::posix {

// What follows prefix in the first environment entry that starts with it
// (compared exactly), NUL-terminated, or nullptr when there is none.
inline const char* environment_entry(Text prefix) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        // Compared up to the prefix only: an entry's end stops it as a
        // mismatch, and no entry need be measured.
        const char* text = *entry;
        size_t i = 0;
        while (i < prefix.size && text[i] == prefix.data[i]) ++i;
        if (i == prefix.size) return text + prefix.size;
    }
    return nullptr;
}

}  // namespace platform::posix
