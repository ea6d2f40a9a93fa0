// The keyboard through the console's input.
#include "platform/windows/windows_keyboard.h"

#include <windows.h>

namespace platform::windows {

namespace {

// Keys that do not give a character of their own.
bool modifier_only(WORD key) {
    switch (key) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
        case VK_LWIN:
        case VK_RWIN:
        case VK_APPS: return true;
        default: return false;
    }
}

}  // namespace

void flush_keyboard() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(in, &mode) != 0) FlushConsoleInputBuffer(in);
}

void wait_for_key_without_echo() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    if (GetConsoleMode(in, &saved) == 0) return;
    // Single events, no echo; Ctrl-C arrives as a key.
    SetConsoleMode(in, saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                                   ENABLE_MOUSE_INPUT));
    for (;;) {
        INPUT_RECORD event{};
        DWORD count = 0;
        if (ReadConsoleInputW(in, &event, 1, &count) == 0) break;
        if (count == 1 && event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
            !modifier_only(event.Event.KeyEvent.wVirtualKeyCode)) {
            break;
        }
    }
    SetConsoleMode(in, saved);
}

}  // namespace platform::windows
