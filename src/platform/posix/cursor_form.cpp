// Cursor places in a decimal form, worked out by putting in the digits.
#include "platform/posix/cursor_form.h"

#include <cstring>

namespace platform::posix::terminal {

namespace {

// The text from text to end, then the parameter (0: none); false when the
// form has no room for it.
bool add_piece(DecimalForm& form, const char* text, const char* end, int parameter) {
    if (form.count == DecimalForm::MAX_PIECES) return false;
    form.pieces[form.count++] = {text, static_cast<size_t>(end - text), parameter};
    return true;
}

// The parameter that "%p1%d" or "%p2%d" at c shows at once; 0 for anything
// else.
int shown_parameter(const char* c) {
    if (c[0] != '%' || c[1] != 'p' || (c[2] != '1' && c[2] != '2') || c[3] != '%' || c[4] != 'd') return 0;
    return c[2] - '0';
}

}  // namespace

DecimalForm decimal_form(const char* format) {
    DecimalForm form;
    if (format == nullptr) return form;
    const char* text = format;
    const char* c = format;
    bool parameter_seen = false;
    while (*c != '\0') {
        if (*c != '%' && *c != '$') {
            ++c;
            continue;
        }
        const int parameter = shown_parameter(c);
        // %i before anything is shown counts both parameters from 1.
        const bool from_one = c[1] == 'i' && *c == '%' && !parameter_seen && form.increment == 0;
        // Every other escape, and whatever may be padding, is not the form.
        if (parameter == 0 && !from_one) return form;
        if ((parameter != 0 || c > text) && !add_piece(form, text, c, parameter)) return form;
        parameter_seen = parameter_seen || parameter != 0;
        if (from_one) form.increment = 1;
        c += parameter != 0 ? 5 : 2;
        text = c;
    }
    if (!add_piece(form, text, c, 0)) return form;
    form.usable = true;
    return form;
}

size_t decimal_form_text(const DecimalForm& form, int p1, int p2, char* out, size_t capacity) {
    if (!form.usable || p1 < 0 || p2 < 0) return 0;
    size_t length = 0;
    for (int i = 0; i < form.count; ++i) {
        const DecimalForm::Piece& piece = form.pieces[i];
        char digits[12];
        size_t count = 0;
        if (piece.parameter != 0) {
            unsigned value =
                static_cast<unsigned>(piece.parameter == 1 ? p1 : p2) + static_cast<unsigned>(form.increment);
            do {
                digits[count++] = static_cast<char>('0' + value % 10);
                value /= 10;
            } while (value != 0);
        }
        if (length + piece.length + count >= capacity) return 0;
        // A piece is a byte or two: copied here, where a call would cost more.
        for (const char* c = piece.text; c != piece.text + piece.length; ++c) out[length++] = *c;
        while (count > 0) out[length++] = digits[--count];
    }
    out[length] = '\0';
    return length;
}

}  // namespace platform::posix::terminal
