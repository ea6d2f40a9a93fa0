// The environment block, its values converted to the output's code page.
#include "platform/windows/windows_environment.h"

#include <windows.h>

namespace platform::windows {

namespace {

// A value of up to 32767 units in a code page of up to three bytes each:
// zeroed data, which takes no room in the program file.
char environment_value[3 * 32768];
const wchar_t* environment = nullptr;

}  // namespace

// The value in the code page in which standard output shows it: the
// console's, or the system's for a file or a pipe. Windows compares
// names without regard to case; this compares them exactly.
const char* environment_entry(Text prefix) {
    if (environment == nullptr) environment = GetEnvironmentStringsW();
    if (environment == nullptr) return nullptr;
    for (const wchar_t* entry = environment; *entry != L'\0';) {
        size_t length = 0;
        while (entry[length] != L'\0') ++length;
        bool match = length >= prefix.size;
        for (size_t i = 0; match && i < prefix.size; ++i) {
            match = entry[i] == static_cast<wchar_t>(static_cast<unsigned char>(prefix.data[i]));
        }
        if (match) {
            DWORD mode = 0;
            const UINT code_page = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 ? GetConsoleOutputCP()
                                                                                               : CP_ACP;
            const int size = WideCharToMultiByte(code_page, 0, entry + prefix.size,
                                                 static_cast<int>(length - prefix.size), environment_value,
                                                 sizeof environment_value - 1, nullptr, nullptr);
            environment_value[size > 0 ? size : 0] = '\0';
            return environment_value;
        }
        entry += length + 1;
    }
    return nullptr;
}

}  // namespace platform::windows
