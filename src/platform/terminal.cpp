#include "platform/terminal.h"

#include <curses.h>
#include <term.h>

#include <cerrno>

namespace platform::terminal {

namespace {

// The capability named cap, or nullptr when the terminal lacks it.
const char* capability(const char* cap) {
    char* value = tigetstr(cap);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The sequence as it is, less any padding ("$<5>", "$<3*/>"): terminals
// that need padding are long gone, and a description that asks for a lot of
// it would stall the program or flood the terminal.
void put(Output& out, const char* sequence) {
    if (sequence == nullptr) return;
    for (const char* c = sequence; *c != '\0'; ++c) {
        if (c[0] == '$' && c[1] == '<') {
            const char* end = c + 2;
            while (is_digit(*end) || *end == '.' || *end == '*' || *end == '/') ++end;
            if (*end == '>') {
                c = end;
                continue;
            }
        }
        out.put(*c);
    }
}

// The two parameterised capabilities the screen uses, each with two numbers.
constexpr int CURSOR_PARAMETERS = 2;
constexpr int REGION_PARAMETERS = 2;

const char* cursor_format = nullptr;
const char* region_format = nullptr;  // nullptr: no scroll region

}  // namespace

bool numeric_format(const char* format, int parameter_count) {
    int open_conditions = 0;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') continue;
        ++c;
        switch (*c) {
            case '%': case 'c': case 'i':
            case '+': case '-': case '*': case '/': case 'm':
            case '&': case '|': case '^': case '=': case '>': case '<':
            case 'A': case 'O': case '!': case '~':
            case 't': case 'e':
                continue;
            case '?': ++open_conditions; continue;
            case ';':
                if (--open_conditions < 0) return false;
                continue;
            case 'p':
                ++c;
                if (*c < '1' || *c > '0' + parameter_count) return false;
                continue;
            case 'P': case 'g':
                ++c;
                if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z'))) return false;
                continue;
            case '\'':
                if (c[1] == '\0' || c[2] != '\'') return false;
                c += 2;
                continue;
            case '{':
                ++c;
                while (is_digit(*c)) ++c;
                if (*c != '}') return false;
                continue;
            default: break;
        }
        // A printf-like conversion of a number: %[[:]flags][width[.precision]]
        // then d, o, x or X. A string conversion (%s) or the length of a
        // string (%l) takes a text where the program passes a number.
        if (*c == ':') {
            ++c;
            while (*c == '-' || *c == '+' || *c == '#' || *c == ' ') ++c;
        } else {
            while (*c == '#' || *c == ' ') ++c;
        }
        while (is_digit(*c)) ++c;
        if (*c == '.') {
            ++c;
            while (is_digit(*c)) ++c;
        }
        if (*c != 'd' && *c != 'o' && *c != 'x' && *c != 'X') return false;
    }
    return open_conditions == 0;
}

Load load(int fd) {
    // The size is the backend's business: the window's own first, then
    // LINES and COLUMNS. The library keeps to the description.
    use_env(FALSE);
    int status = 0;
    errno = 0;
    if (setupterm(nullptr, fd, &status) != OK) return errno == ENOMEM ? Load::no_memory : Load::unusable;
    cursor_format = capability("cup");
    region_format = capability("csr");
    if (cursor_format == nullptr || capability("el") == nullptr) return Load::unusable;
    if (!numeric_format(cursor_format, CURSOR_PARAMETERS)) return Load::unusable;
    if (region_format != nullptr && !numeric_format(region_format, REGION_PARAMETERS)) return Load::unusable;
    return Load::ok;
}

bool described_size(int& row_count, int& column_count) {
    const int described_rows = tigetnum("lines");
    const int described_columns = tigetnum("cols");
    if (described_rows <= 0 || described_columns <= 0) return false;
    row_count = described_rows;
    column_count = described_columns;
    return true;
}

void prepare(int row_count, int column_count) {
    tiparm(cursor_format, row_count - 1, column_count - 1);
    if (region_format != nullptr) tiparm(region_format, row_count - 1, row_count - 1);
}

void put_cursor(Output& out, int row, int column) { put(out, tiparm(cursor_format, row, column)); }

void put_clear_line(Output& out) { put(out, capability("el")); }

bool has_scroll_region() { return region_format != nullptr; }

void put_full_scroll_region(Output& out, int screen_rows) {
    if (region_format != nullptr) put(out, tiparm(region_format, 0, screen_rows - 1));
}

void put_scroll_rows(Output& out, int last_row, int screen_rows) {
    if (region_format == nullptr) {
        // Without a scroll region the window cannot move on its own: its last
        // row is blanked instead, so the next line does not mix with the last.
        put_cursor(out, last_row, 0);
        put_clear_line(out);
        return;
    }
    // Setting the region homes the cursor on most terminals, so the cursor is
    // placed again after each change.
    put(out, tiparm(region_format, 0, last_row));
    put_cursor(out, last_row, 0);
    const char* index = capability("ind");
    put(out, index != nullptr ? index : "\n");
    put_full_scroll_region(out, screen_rows);
    put_cursor(out, last_row, 0);
}

}  // namespace platform::terminal
