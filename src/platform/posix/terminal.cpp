// Sending a terminal the control sequences of its terminfo description.
#include "platform/posix/terminal.h"

#include "platform/posix/cursor_form.h"
#include "platform/posix/environment.h"
#include "platform/posix/terminfo_entry.h"
#include "platform/posix/terminfo_format.h"

#include <sys/mman.h>

#include <cstddef>

namespace platform::posix::terminal {

namespace {

constexpr size_t SEQUENCE_CAPACITY = 256;

// A sequence worked out for its parameters, padding left out: a run moves
// the cursor to the same few places over and over, and each is worked out
// from the description once.
struct WorkedSequence {
    const char* format;  // nullptr: the slot is free
    int p1;
    int p2;
    size_t length;
    char text[SEQUENCE_CAPACITY];
};
// The two places of every day, and the moves of a scroll between them.
constexpr size_t WORKED_SLOTS = 4;

// Room for the description as read, for the output buffer and for the
// sequences worked out: taken from the system only by a run on a terminal,
// so that the program's own data stay within what every run touches.
constexpr size_t ENTRY_CAPACITY = 32768;
struct Storage {
    unsigned char entry[ENTRY_CAPACITY];
    char output[OUTPUT_BUFFER_SIZE];
    WorkedSequence worked[WORKED_SLOTS];
    size_t next_slot;
    // The clear of a line, padding left out, once: the clear sends it on
    // every row. Length 0: worked out afresh each time (too long to keep).
    size_t clear_line_length;
    char clear_line_text[SEQUENCE_CAPACITY];
};
Storage* storage = nullptr;

const char* cursor_format = nullptr;
const char* region_format = nullptr;  // nullptr: no scroll region
// The two formats read once: the clear alone places the cursor on every
// row of the window, each place a new sequence.
DecimalForm cursor_form;
DecimalForm region_form;
const char* clear_line = nullptr;
const char* scroll_forward = nullptr;

constexpr int CURSOR_PARAMETERS = 2;
constexpr int REGION_PARAMETERS = 2;

// Every sequence goes as it is, less any padding ("$<5>", "$<3*/>"):
// terminals that need padding are long gone, and a description that asks
// for a lot of it would stall the program or flood the terminal.
void put(Output& out, const char* sequence) {
    if (sequence == nullptr) return;
    const char* run = sequence;
    for (const char* c = sequence; *c != '\0'; ++c) {
        if (const char* end = padding_end(c)) {
            out.put(run, static_cast<size_t>(c - run));
            c = end;
            run = end + 1;
        }
    }
    out.put(run, Text(run).size);
}

// A sequence worked out from a format (at most SEQUENCE_CAPACITY - 1
// bytes), less any padding, into out; its length.
size_t without_padding(const char* sequence, char (&out)[SEQUENCE_CAPACITY]) {
    size_t length = 0;
    for (const char* c = sequence; *c != '\0' && length + 1 < SEQUENCE_CAPACITY; ++c) {
        if (const char* end = padding_end(c)) {
            c = end;
            continue;
        }
        out[length++] = *c;
    }
    out[length] = '\0';
    return length;
}

// format worked out for p1 and p2 in out, padding left out, by its decimal
// form where it has one (which has no padding); its length, or false when
// it does not fit.
bool work_out(const char* format, int p1, int p2, char (&out)[SEQUENCE_CAPACITY], size_t& length) {
    const DecimalForm* form = format == cursor_format ? &cursor_form : format == region_format ? &region_form : nullptr;
    if (form != nullptr) {
        length = decimal_form_text(*form, p1, p2, out, sizeof out);
        if (length > 0) return true;
    }
    char sequence[SEQUENCE_CAPACITY];
    if (!format_sequence(format, p1, p2, sequence, sizeof sequence)) return false;
    length = without_padding(sequence, out);
    return true;
}

// format worked out for p1 and p2, from the slots when it was worked out
// before; nullptr when it does not fit.
const WorkedSequence* worked_out(const char* format, int p1, int p2) {
    for (const WorkedSequence& slot : storage->worked) {
        if (slot.format == format && slot.p1 == p1 && slot.p2 == p2) return &slot;
    }
    WorkedSequence& slot = storage->worked[storage->next_slot];
    slot.format = nullptr;
    if (!work_out(format, p1, p2, slot.text, slot.length)) return nullptr;
    storage->next_slot = (storage->next_slot + 1) % WORKED_SLOTS;
    slot.format = format;
    slot.p1 = p1;
    slot.p2 = p2;
    return &slot;
}

void put_format(Output& out, const char* format, int p1, int p2) {
    if (format == nullptr || storage == nullptr) return;
    if (const WorkedSequence* sequence = worked_out(format, p1, p2)) out.put(sequence->text, sequence->length);
}

bool same_text(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// What the cursor address sends for a place, padding left out, in out; false
// when it does not fit or sends nothing.
bool cursor_text(int row, int column, char (&out)[SEQUENCE_CAPACITY]) {
    size_t length = 0;
    return cursor_format != nullptr && work_out(cursor_format, row, column, out, length) && length > 0;
}

}  // namespace

bool take_memory() {
    if (storage != nullptr) return true;
    void* memory = mmap(nullptr, sizeof(Storage), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    storage = static_cast<Storage*>(memory);
    return true;
}

char* output_buffer() { return storage != nullptr ? storage->output : nullptr; }

bool load() {
    if (storage == nullptr) return false;
    const char* name = environment_entry("TERM=");
    if (name == nullptr || *name == '\0' || name[0] == '.') return false;
    // A name is a file's: no folder in it, and no longer than a file's name.
    size_t length = 0;
    for (; name[length] != '\0'; ++length) {
        if (name[length] == '/' || length == 255) return false;
    }
    cursor_form = region_form = DecimalForm{};
    if (!read_description(name, storage->entry, ENTRY_CAPACITY)) return false;
    cursor_format = string_capability(STRING_CURSOR_ADDRESS);
    region_format = string_capability(STRING_CHANGE_SCROLL_REGION);
    clear_line = string_capability(STRING_CLEAR_TO_END_OF_LINE);
    scroll_forward = string_capability(STRING_SCROLL_FORWARD);
    if (cursor_format == nullptr || clear_line == nullptr) return false;
    if (!numeric_format(cursor_format, CURSOR_PARAMETERS)) return false;
    if (region_format != nullptr && !numeric_format(region_format, REGION_PARAMETERS)) return false;
    cursor_form = decimal_form(cursor_format);
    region_form = decimal_form(region_format);
    storage->clear_line_length = 0;
    if (Text(clear_line).size < SEQUENCE_CAPACITY - 1) {
        storage->clear_line_length = without_padding(clear_line, storage->clear_line_text);
    }
    return true;
}

void described_size(int& row_count, int& column_count) {
    const int described_rows = number_capability(NUMBER_LINES);
    const int described_columns = number_capability(NUMBER_COLUMNS);
    row_count = described_rows > 0 ? described_rows : 0;
    column_count = described_columns > 0 ? described_columns : 0;
}

bool places_cursor(int row, int column) {
    char here[SEQUENCE_CAPACITY];
    char above[SEQUENCE_CAPACITY];
    char left[SEQUENCE_CAPACITY];
    if (row < 1 || column < 1 || !cursor_text(row, column, here)) return false;
    // A sequence that is the same for the place above or to the left does
    // not tell the terminal this place.
    if (cursor_text(row - 1, column, above) && same_text(here, above)) return false;
    return !(cursor_text(row, column - 1, left) && same_text(here, left));
}

void put_cursor(Output& out, int row, int column) { put_format(out, cursor_format, row, column); }

void put_cursor_once(Output& out, int row, int column) {
    char text[SEQUENCE_CAPACITY];
    size_t length = 0;
    if (cursor_format != nullptr && storage != nullptr && work_out(cursor_format, row, column, text, length)) {
        out.put(text, length);
    }
}

void put_clear_line(Output& out) {
    if (storage != nullptr && storage->clear_line_length > 0) {
        out.put(storage->clear_line_text, storage->clear_line_length);
        return;
    }
    put(out, clear_line);
}

bool has_scroll_region() { return region_format != nullptr; }

void put_full_scroll_region(Output& out, int screen_rows) { put_format(out, region_format, 0, screen_rows - 1); }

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
    put_format(out, region_format, 0, last_row);
    put_cursor(out, last_row, 0);
    put(out, scroll_forward != nullptr ? scroll_forward : "\n");
    put_full_scroll_region(out, screen_rows);
    put_cursor(out, last_row, 0);
}

}  // namespace platform::posix::terminal
