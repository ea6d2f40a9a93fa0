// Console output of the run: the cleared text window and the progress line
// on the screen, or plain lines when standard output is redirected.
#pragma once

#include "platform/text.h"
#include "runtime/float_bits.h"
#include "runtime/text_buffer.h"

namespace runtime {

// The least text window (rows above the bottom one) and width that the
// program's screen needs; a smaller screen, or a terminal that cannot place
// its cursor, gets plain lines instead. Asked before the first console call.
void need_screen_area(int rows, int columns);
// Blanks every row of the screen but the bottom one; the cursor goes to
// row 1, column 1.
void clear_screen();
// Rows and columns count from 1.
void locate_cursor(int row, int column);
// The text at the cursor, then a line end: on the screen the cursor goes to
// column 1 of the next row, or the window scrolls when it stands on its last
// row; redirected, the text and CR LF go to standard output.
void print_console_line(Text text);

// The text of a whole number: a sign position (blank or minus) and its
// decimal digits, at most 11 characters.
using NumberText = TextBuffer<12>;
NumberText any_number_to_text(float value);

inline NumberText number_to_text(float value) {
    // 1 to 99 and their fractions, the run's day numbers among them, from
    // the bits at once, where the run makes its line: (n × 205) div 2^11 is
    // n div 10 for every n below 1,029. Any other value goes the long way.
    constexpr uint32_t ONE_BITS = 0x3F800000u;
    constexpr uint32_t HUNDRED_BITS = 0x42C80000u;
    if (bit_pattern<uint32_t>(value) - ONE_BITS >= HUNDRED_BITS - ONE_BITS) return any_number_to_text(value);
    bool negative = false;  // never, in this range
    const uint32_t whole = whole_part(value, negative);
    const uint32_t tens = whole * 205 >> 11;
    const char shown[3] = {' ', static_cast<char>('0' + tens), static_cast<char>('0' + whole - tens * 10)};
    NumberText text;
    if (tens == 0) {
        (void)text.append(Text(shown, 1));
        (void)text.append(shown[2]);
    } else {
        (void)text.append(Text(shown, 3));
    }
    return text;
}

void reset_console();

}  // namespace runtime
