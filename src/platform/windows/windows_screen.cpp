// The console window as the screen: the cleared window, the cursor, the
// text and the scroll, through the console calls.
#include "platform/windows/windows_screen.h"

#include "platform/windows/windows_errors.h"

namespace platform::windows::screen {

namespace {

struct Console {
    HANDLE out = INVALID_HANDLE_VALUE;
    SMALL_RECT window{};   // the visible part of the buffer, as found
    WORD attributes = 0;   // of the text written, and of cleared cells
    DWORD saved_mode = 0;  // output mode as found
    CONSOLE_CURSOR_INFO saved_cursor{};
    bool cursor_saved = false;
    bool taken = false;
};

Console console;

int window_rows() { return console.window.Bottom - console.window.Top + 1; }
int window_columns() { return console.window.Right - console.window.Left + 1; }

COORD cell(int row, int column) {
    return {static_cast<SHORT>(console.window.Left + column), static_cast<SHORT>(console.window.Top + row)};
}

// A console that refuses a call has failed as a character device does.
DosResult device_failure() {
    const Win32Meaning mapping = map_win32_error(GetLastError());
    DosResult result;
    const CriticalCode code = mapping.critical ? mapping.critical_code : CRIT_WRITE_FAULT;
    result.critical = {true, code, false};
    return result;
}

}  // namespace

bool open(HANDLE out, ScreenSize& size) {
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleMode(out, &mode) == 0 || GetConsoleScreenBufferInfo(out, &info) == 0) return false;
    console.out = out;
    console.window = info.srWindow;
    console.attributes = info.wAttributes;
    console.saved_mode = mode;
    console.cursor_saved = GetConsoleCursorInfo(out, &console.saved_cursor) != 0;
    console.taken = true;
    // Text is shown as it is, with no escape sequences and no line end of
    // its own at the right edge.
    SetConsoleMode(out, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
    size = {window_rows(), window_columns()};
    return true;
}

DosResult clear_window() {
    const DWORD width = static_cast<DWORD>(window_columns());
    for (int row = 0; row < window_rows() - 1; ++row) {
        DWORD done = 0;
        if (FillConsoleOutputCharacterW(console.out, L' ', width, cell(row, 0), &done) == 0 ||
            FillConsoleOutputAttribute(console.out, console.attributes, width, cell(row, 0), &done) == 0) {
            return device_failure();
        }
    }
    return set_cursor(0, 0);
}

DosResult set_cursor(int row, int column) {
    if (SetConsoleCursorPosition(console.out, cell(row, column)) == 0) return device_failure();
    return {};
}

// The bytes are characters of the console's code page.
DosResult write(const char* text, size_t size) {
    const UINT code_page = GetConsoleOutputCP();
    while (size > 0) {
        wchar_t wide[1024];
        const int part = size > 1024 ? 1024 : static_cast<int>(size);
        const int count = MultiByteToWideChar(code_page, 0, text, part, wide, 1024);
        if (count <= 0) return device_failure();
        for (int done = 0; done < count;) {
            DWORD written = 0;
            if (WriteConsoleW(console.out, wide + done, static_cast<DWORD>(count - done), &written, nullptr) == 0 ||
                written == 0) {
                return device_failure();
            }
            done += static_cast<int>(written);
        }
        text += part;
        size -= static_cast<size_t>(part);
    }
    return {};
}

DosResult scroll_window() {
    // Rows 1 to the last of the text window move up by one; the bottom row of
    // the window stays as it is.
    const SHORT top = console.window.Top;
    const SHORT last = static_cast<SHORT>(top + window_rows() - 2);
    const SMALL_RECT moved{console.window.Left, static_cast<SHORT>(top + 1), console.window.Right, last};
    const SMALL_RECT clip{console.window.Left, top, console.window.Right, last};
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = console.attributes;
    if (ScrollConsoleScreenBufferW(console.out, &moved, &clip, cell(0, 0), &blank) == 0) return device_failure();
    return {};
}

void restore() {
    if (!console.taken) return;
    SetConsoleMode(console.out, console.saved_mode);
    if (console.cursor_saved) SetConsoleCursorInfo(console.out, &console.saved_cursor);
}

}  // namespace platform::windows::screen
