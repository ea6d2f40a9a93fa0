// The form nearly every terminal's cursor address and scroll region take
// ("\E[%i%p1%d;%p2%dH"): plain text and the two parameters in decimal, each
// perhaps counted from 1. Read from the format once, a place is then its
// digits put between the pieces, with no interpreter run for it.
#pragma once

#include <stddef.h>

namespace platform::posix::terminal {

struct DecimalForm {
    static constexpr int MAX_PIECES = 8;
    struct Piece {
        const char* text;  // plain text before the parameter, in the format
        size_t length;
        int parameter;  // 1 or 2 after the text; 0: the text alone
    };
    bool usable = false;
    int increment = 0;  // 1 after %i
    int count = 0;
    Piece pieces[MAX_PIECES] = {};
};

// format read as a decimal form; usable is false for any format outside it
// (padding, %c, arithmetic, conditions, %% and the rest): those are worked
// out by format_sequence.
DecimalForm decimal_form(const char* format);

// The form's text for p1 and p2 in out of capacity bytes, NUL-terminated;
// its length, or 0 when a parameter is negative or the text does not fit.
size_t decimal_form_text(const DecimalForm& form, int p1, int p2, char* out, size_t capacity);

}  // namespace platform::posix::terminal
