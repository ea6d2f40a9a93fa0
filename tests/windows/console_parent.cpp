// A parent in gridgen.exe's console, as cmd is: it leaves the console as a
// session might (modes, the cursor's shape, text and colours in every row,
// the UTF-8 code page that "chcp 65001" sets), starts gridgen.exe there, and writes down what gridgen.exe left.
//   console_parent GRIDGEN REPORT [refused]
// With "refused", gridgen.exe's standard output is the console opened for
// reading only, which takes every call that reads and refuses every one
// that writes, and its standard error the file err.txt.
// At gridgen.exe's key prompt it first sends what a keyboard sends besides
// keys (a key let go, a modifier key alone, focus, menu, mouse and size
// events), then a key. Exits with 0 once the report is written, with 120 and
// up when gridgen.exe could not be started or watched.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Each different from what gridgen.exe sets, so that a mode not put back shows.
constexpr DWORD OUTPUT_MODE = ENABLE_PROCESSED_OUTPUT;
constexpr DWORD INPUT_MODE = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                             ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS;
constexpr CONSOLE_CURSOR_INFO CURSOR{57, TRUE};
// The colours of the text left in the rows, and of new text.
constexpr WORD LEFT_COLOURS = FOREGROUND_RED | FOREGROUND_INTENSITY | BACKGROUND_BLUE;
constexpr WORD TEXT_COLOURS = FOREGROUND_GREEN | BACKGROUND_RED;

INPUT_RECORD key(WORD virtual_key, wchar_t character, BOOL down) {
    INPUT_RECORD event{};
    event.EventType = KEY_EVENT;
    event.Event.KeyEvent.bKeyDown = down;
    event.Event.KeyEvent.wRepeatCount = 1;
    event.Event.KeyEvent.wVirtualKeyCode = virtual_key;
    event.Event.KeyEvent.uChar.UnicodeChar = character;
    return event;
}

// Each row of the window as text, blanks at its end cut, and its colours:
// "text" when every cell has the colours of new text, "left" when every
// cell has those it was left with.
std::string rows_of(HANDLE out, const SMALL_RECT& window) {
    std::string rows;
    const SHORT width = static_cast<SHORT>(window.Right - window.Left + 1);
    for (SHORT row = window.Top; row <= window.Bottom; ++row) {
        wchar_t text[512] = {};
        WORD colours[512] = {};
        DWORD read = 0;
        ReadConsoleOutputCharacterW(out, text, static_cast<DWORD>(width), {window.Left, row}, &read);
        ReadConsoleOutputAttribute(out, colours, static_cast<DWORD>(width), {window.Left, row}, &read);
        std::string line;
        bool all_text = true;
        bool all_left = true;
        for (SHORT i = 0; i < width; ++i) {
            line += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
            all_text = all_text && colours[i] == TEXT_COLOURS;
            all_left = all_left && colours[i] == LEFT_COLOURS;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        rows += line + (all_text ? " |text\n" : all_left ? " |left\n" : " |mixed\n");
    }
    return rows;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4) return 120;
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (SetConsoleOutputCP(CP_UTF8) == 0 || SetConsoleMode(out, OUTPUT_MODE) == 0 ||
        SetConsoleMode(in, INPUT_MODE) == 0 || SetConsoleCursorInfo(out, &CURSOR) == 0 ||
        GetConsoleScreenBufferInfo(out, &info) == 0) {
        return 121;
    }
    // Every row of the window holds text: a letter of its own all along it.
    const SMALL_RECT window = info.srWindow;
    const DWORD width = static_cast<DWORD>(window.Right - window.Left + 1);
    for (SHORT row = window.Top; row <= window.Bottom; ++row) {
        DWORD done = 0;
        const COORD start{window.Left, row};
        FillConsoleOutputCharacterW(out, static_cast<wchar_t>(L'A' + (row - window.Top) % 26), width, start, &done);
        FillConsoleOutputAttribute(out, LEFT_COLOURS, width, start, &done);
    }
    SetConsoleTextAttribute(out, TEXT_COLOURS);

    static wchar_t command[] = L"gridgen.exe";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    if (argc == 4) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = CreateFileW(L"CONOUT$", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                       OPEN_EXISTING, 0, nullptr);
        start.hStdError =
            CreateFileW(L"err.txt", GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
        start.hStdInput = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherited, OPEN_EXISTING, 0, nullptr);
        if (start.hStdOutput == INVALID_HANDLE_VALUE || start.hStdError == INVALID_HANDLE_VALUE ||
            start.hStdInput == INVALID_HANDLE_VALUE) {
            return 128;
        }
    }
    PROCESS_INFORMATION process{};
    if (CreateProcessW(argv[1], command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process) == 0) {
        return 122;
    }
    // gridgen.exe waits for a key once the console takes single keys without
    // echo: after its flush, so that nothing sent from here is thrown away.
    const char* prompt = "none";
    bool prompted = false;
    while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
        DWORD mode = 0;
        if (GetConsoleMode(in, &mode) != 0 && (mode & ENABLE_LINE_INPUT) == 0) {
            prompted = true;
            break;
        }
    }
    if (prompted) {
        const INPUT_RECORD others[] = {
            key('X', L'x', FALSE),    key(VK_SHIFT, 0, TRUE),         key(VK_CONTROL, 0, TRUE), key(VK_MENU, 0, TRUE),
            key(VK_CAPITAL, 0, TRUE), key(VK_NUMLOCK, 0, TRUE),       key(VK_SCROLL, 0, TRUE),  key(VK_LWIN, 0, TRUE),
            key(VK_RWIN, 0, TRUE),    key(VK_APPS, 0, TRUE),          {FOCUS_EVENT, {}},        {MENU_EVENT, {}},
            {MOUSE_EVENT, {}},        {WINDOW_BUFFER_SIZE_EVENT, {}},
        };
        DWORD written = 0;
        if (WriteConsoleInputW(in, others, sizeof others / sizeof others[0], &written) == 0) return 123;
        // Once gridgen.exe has read them all, it still waits, the console
        // still set for it; had it taken one for a key, it would have put the
        // console's mode back before throwing the rest away.
        DWORD pending = 1;
        while (pending != 0 && WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
            if (GetNumberOfConsoleInputEvents(in, &pending) == 0) return 124;
        }
        DWORD mode = 0;
        GetConsoleMode(in, &mode);
        const bool waiting = (mode & ENABLE_LINE_INPUT) == 0 &&
                             WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
        prompt = waiting ? "waits past what is no key" : "ended by what is no key";
        const INPUT_RECORD pressed[] = {key('Y', L'y', TRUE), key('Y', L'y', FALSE)};
        if (WriteConsoleInputW(in, pressed, 2, &written) == 0) return 125;
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) return 126;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);

    DWORD output_mode = 0;
    DWORD input_mode = 0;
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleMode(out, &output_mode);
    GetConsoleMode(in, &input_mode);
    GetConsoleCursorInfo(out, &cursor);
    GetConsoleScreenBufferInfo(out, &info);
    FILE* report = _wfopen(argv[2], L"wb");
    if (report == nullptr) return 127;
    std::fprintf(report, "exit code %lu\nprompt: %s\n", code, prompt);
    std::fprintf(report, "output mode put back: %s\n", output_mode == OUTPUT_MODE ? "yes" : "no");
    std::fprintf(report, "input mode put back: %s\n", input_mode == INPUT_MODE ? "yes" : "no");
    std::fprintf(report, "cursor put back: %s\n",
                 cursor.dwSize == CURSOR.dwSize && cursor.bVisible == CURSOR.bVisible ? "yes" : "no");
    std::fprintf(report, "cursor at %d,%d\n%s", info.dwCursorPosition.X - window.Left,
                 info.dwCursorPosition.Y - window.Top, rows_of(out, window).c_str());
    std::fclose(report);
    return 0;
}
