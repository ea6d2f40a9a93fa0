// The screen on a terminal: its size, the cursor and the scroll region, and
// the buffer in which the screen calls' output collects.
#include "platform/posix/screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/posix/environment.h"
#include "platform/posix/handle_kinds.h"
#include "platform/posix/terminal.h"
#include "platform/posix/writes.h"

namespace platform::posix {

namespace {

// Screen output collects in the terminal's buffer and goes to the terminal
// whenever text is shown, when the buffer is full, and before the program
// ends.
class ScreenBuffer final : public terminal::Output {
public:
    using Sender = DosResult (*)(const char* data, std::size_t count, std::size_t& sent);
    constexpr explicit ScreenBuffer(Sender sender) : sender_(sender) {}
    // The terminal's buffer, once it has one.
    void use(char* buffer) { buffer_ = buffer; }

    // A run of bytes, sent a buffer at a time when it does not fit.
    void put(const char* text, std::size_t count) override {
        if (count <= terminal::OUTPUT_BUFFER_SIZE - used_) {
            // The run fits: the one copy.
            std::memcpy(buffer_ + used_, text, count);
            used_ += count;
            return;
        }
        while (count > 0) {
            if (used_ == terminal::OUTPUT_BUFFER_SIZE) {
                note(flush());
                if (used_ == terminal::OUTPUT_BUFFER_SIZE) used_ = 0;  // none of it taken
            }
            const std::size_t room = terminal::OUTPUT_BUFFER_SIZE - used_;
            const std::size_t part = count < room ? count : room;
            std::memcpy(buffer_ + used_, text, part);
            used_ += part;
            text += part;
            count -= part;
        }
    }
    // Sends what is collected; the answer covers every part sent since the
    // last call.
    DosResult send() {
        // Nothing collected and nothing failed: every write to a redirected
        // standard output asks.
        if (used_ == 0 && failed_.ok()) return {};
        note(flush());
        const DosResult result = failed_;
        failed_ = DosResult{};
        return result;
    }

private:
    // What the terminal did not take stays for the next send: a sequence
    // it has only begun (a stop request ended the wait, say) is finished by
    // the put-back, and does not take the next characters of whatever
    // writes to the terminal after the program.
    DosResult flush() {
        if (used_ == 0) return {};
        char* buffer = buffer_;
        std::size_t sent = 0;
        const DosResult result = sender_(buffer, used_, sent);
        if (sent < used_ && !result.ok()) {
            std::memmove(buffer, buffer + sent, used_ - sent);
            used_ -= sent;
        } else {
            used_ = 0;
        }
        return result;
    }
    void note(const DosResult& result) {
        if (failed_.ok()) failed_ = result;
    }

    Sender sender_;
    char* buffer_ = nullptr;
    std::size_t used_ = 0;
    DosResult failed_{};
};

// The largest screen the backend drives; a size beyond it is not believed.
constexpr int MAX_SCREEN_ROWS = 1000;
constexpr int MAX_SCREEN_COLUMNS = 1000;

// A place away from the screen's edges: where the progress line starts.
constexpr int INNER_ROW = 3;
constexpr int INNER_COLUMN = 3;

bool believable(int rows, int columns) {
    return rows > 0 && rows <= MAX_SCREEN_ROWS && columns > 0 && columns <= MAX_SCREEN_COLUMNS;
}

// The size the terminal on fd reports; false when it reports none.
bool window_size(int fd, int& rows, int& columns) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    rows = size.ws_row;
    columns = size.ws_col;
    return true;
}

// A whole number from the environment (prefix is its name and "="); 0 when
// there is none, -1 when it is not a number or too large to be a screen's
// size.
int environment_number(Text prefix) {
    const char* value = environment_entry(prefix);
    if (value == nullptr || *value == '\0') return 0;
    int number = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || number > MAX_SCREEN_ROWS + MAX_SCREEN_COLUMNS) return -1;
        number = number * 10 + (*c - '0');
    }
    return number;
}

// The screen's size: the window's own; where the terminal reports none,
// LINES and COLUMNS, the description's lines and cols filling in what they
// leave out.
bool screen_dimensions(int fd, int& rows, int& columns) {
    if (window_size(fd, rows, columns)) return believable(rows, columns);
    int described_rows = 0;
    int described_columns = 0;
    terminal::described_size(described_rows, described_columns);
    const int lines = environment_number("LINES=");
    const int cols = environment_number("COLUMNS=");
    if (lines < 0 || cols < 0) return false;
    rows = lines > 0 ? lines : described_rows;
    columns = cols > 0 ? cols : described_columns;
    return believable(rows, columns);
}

DosResult send_to_terminal(const char* data, std::size_t count, std::size_t& sent) {
    return written_result(write_output(data, count, sent), STDOUT_FILENO);
}

ScreenSize screen{};
bool scrolled = false;
int cursor_row = 0;
int cursor_column = 0;
constinit ScreenBuffer screen_out{send_to_terminal};

void place_cursor(int row, int column) {
    terminal::put_cursor(screen_out, row, column);
    cursor_row = row;
    cursor_column = column;
}

}  // namespace

bool set_up_screen() {
    if (!is_terminal(STDOUT_FILENO)) return true;
    if (!terminal::take_memory()) return false;
    screen_out.use(terminal::output_buffer());
    int rows = 0;
    int columns = 0;
    // A cursor address that cannot place the cursor where the progress line
    // starts, or in the screen's far corner, leaves a terminal the run cannot
    // draw on.
    if (terminal::load() && screen_dimensions(STDOUT_FILENO, rows, columns) &&
        terminal::places_cursor(INNER_ROW, INNER_COLUMN) && terminal::places_cursor(rows - 1, columns - 1)) {
        screen = {rows, columns};
    }
    return true;
}

ScreenSize screen_size() { return screen; }

DosResult screen_clear_window() {
    for (int row = 0; row < screen.rows - 1; ++row) {
        terminal::put_cursor_once(screen_out, row, 0);
        terminal::put_clear_line(screen_out);
    }
    place_cursor(0, 0);
    return screen_out.send();
}

// Placing the cursor and scrolling collect their sequences with the text
// that follows: they fail, if at all, when it is shown.
DosResult screen_set_cursor(int row, int column) {
    place_cursor(row, column);
    return {};
}

DosResult screen_write(Text text) {
    screen_out.put(text.data, text.size);
    return screen_out.send();
}

DosResult screen_scroll_window() {
    terminal::put_scroll_rows(screen_out, screen.rows - 2, screen.rows);
    scrolled = scrolled || terminal::has_scroll_region();
    cursor_row = screen.rows - 2;
    cursor_column = 0;
    return {};
}

// The scroll region goes back to the whole screen at the size the terminal
// has now, which a resize during the run may have changed, and the cursor
// to where the run left it.
void restore_screen() {
    if (scrolled) {
        int rows = screen.rows;
        int columns = screen.columns;
        if (!window_size(STDOUT_FILENO, rows, columns) || !believable(rows, columns)) {
            rows = screen.rows;
            columns = screen.columns;
        }
        terminal::put_full_scroll_region(screen_out, rows);
        terminal::put_cursor(screen_out, cursor_row < rows ? cursor_row : rows - 1,
                             cursor_column < columns ? cursor_column : columns - 1);
        scrolled = false;
    }
    screen_out.send();
}

DosResult send_screen_output() { return screen_out.send(); }

}  // namespace platform::posix
