// Names between the Windows backend and the core. Windows names are UTF-16
// and the core's paths are bytes: a name crosses as UTF-8, in the form that
// also carries a lone surrogate (which a Windows name may hold), so that every
// name the system gives comes back to it unchanged.
#pragma once

#include <stddef.h>

namespace platform::windows_paths {

// The UTF-16 units as UTF-8 bytes, NUL-terminated in out[0 .. capacity).
// The number of bytes before the NUL, or capacity when they do not fit.
size_t to_utf8(const wchar_t* wide, size_t length, char* out, size_t capacity);

// A full path (a drive path or a network path) in the form that has no
// length limit, \\?\C:\... or \\?\UNC\server\share\..., NUL-terminated in
// out[0 .. capacity). False when the bytes are no UTF-8 or do not fit.
bool to_long_form(const char* path, wchar_t* out, size_t capacity);

// A name as it is, in UTF-16, NUL-terminated in out[0 .. capacity), with
// forward slashes as backslashes. False when the bytes are no UTF-8 or do
// not fit.
bool to_wide(const char* name, wchar_t* out, size_t capacity);

}  // namespace platform::windows_paths
