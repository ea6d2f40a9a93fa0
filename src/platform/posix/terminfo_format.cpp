#include "platform/posix/terminfo_format.h"

namespace platform::terminal {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A numeric conversion: %[[:]flags][width[.precision]](d|o|x|X). Moves c to
// the conversion letter; false when there is none.
struct Conversion {
    bool left = false;
    bool sign = false;
    bool space = false;
    bool alternate = false;
    bool zeros = false;  // a width written with a leading 0: padded with zeros
    int width = 0;
    int precision = -1;
    char letter = 'd';
};

bool parse_conversion(const char*& c, Conversion& conversion) {
    if (*c == ':') {
        ++c;
        for (;; ++c) {
            if (*c == '-') conversion.left = true;
            else if (*c == '+') conversion.sign = true;
            else if (*c == ' ') conversion.space = true;
            else if (*c == '#') conversion.alternate = true;
            else break;
        }
    } else {
        for (;; ++c) {
            if (*c == ' ') conversion.space = true;
            else if (*c == '#') conversion.alternate = true;
            else break;
        }
    }
    if (*c == '0') conversion.zeros = true;
    while (is_digit(*c)) {
        if (conversion.width < 1000) conversion.width = conversion.width * 10 + (*c - '0');
        ++c;
    }
    if (*c == '.') {
        ++c;
        conversion.precision = 0;
        while (is_digit(*c)) {
            if (conversion.precision < 1000) conversion.precision = conversion.precision * 10 + (*c - '0');
            ++c;
        }
    }
    if (*c != 'd' && *c != 'o' && *c != 'x' && *c != 'X') return false;
    conversion.letter = *c;
    return true;
}

}  // namespace

bool numeric_format(const char* format, int parameter_count) {
    int open_conditions = 0;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') continue;
        ++c;
        switch (*c) {
            case '%':
            case 'c':
            case 'i':
            case '+':
            case '-':
            case '*':
            case '/':
            case 'm':
            case '&':
            case '|':
            case '^':
            case '=':
            case '>':
            case '<':
            case 'A':
            case 'O':
            case '!':
            case '~':
            case 't':
            case 'e': continue;
            case '?': ++open_conditions; continue;
            case ';':
                if (--open_conditions < 0) return false;
                continue;
            case 'p':
                ++c;
                if (*c < '1' || *c > '0' + parameter_count) return false;
                continue;
            case 'P':
            case 'g':
                ++c;
                if (!is_letter(*c)) return false;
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
        Conversion conversion;
        if (!parse_conversion(c, conversion)) return false;
    }
    return open_conditions == 0;
}

bool format_sequence(const char* format, int p1, int p2, char* out, size_t capacity) {
    int parameters[2] = {p1, p2};
    long stack[32];
    int depth = 0;
    long variables[52] = {};
    size_t used = 0;
    bool fits = true;
    auto emit = [&](char c) {
        if (used + 1 < capacity) out[used++] = c;
        else fits = false;
    };
    auto push = [&](long value) {
        if (depth < 32) stack[depth++] = value;
    };
    auto pop = [&]() -> long { return depth > 0 ? stack[--depth] : 0; };
    auto variable = [&](char name) -> long& { return variables[name >= 'a' ? name - 'a' : 26 + name - 'A']; };
    // Skips to the %e or %; that belongs to the current condition; with
    // to_end, to the %; only.
    auto skip = [](const char* c, bool to_end) {
        int nesting = 0;
        for (; *c != '\0'; ++c) {
            if (*c != '%' || c[1] == '\0') continue;
            ++c;
            if (*c == '?') ++nesting;
            else if (*c == ';' && nesting-- == 0) return c;
            else if (*c == 'e' && nesting == 0 && !to_end) return c;
        }
        return c - 1;
    };
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            emit(*c);
            continue;
        }
        ++c;
        switch (*c) {
            case '%': emit('%'); continue;
            case 'c': {
                const long value = pop();
                emit(value == 0 ? '\200' : static_cast<char>(value));
                continue;
            }
            case 'i':
                ++parameters[0];
                ++parameters[1];
                continue;
            case 'p': push(parameters[*++c - '1']); continue;
            case 'P': {
                const long value = pop();
                variable(*++c) = value;
                continue;
            }
            case 'g': push(variable(*++c)); continue;
            case '\'':
                push(static_cast<unsigned char>(c[1]));
                c += 2;
                continue;
            case '{': {
                long value = 0;
                for (++c; is_digit(*c); ++c) {
                    if (value < 1'000'000) value = value * 10 + (*c - '0');
                }
                push(value);
                continue;
            }
            case '+':
            case '-':
            case '*':
            case '/':
            case 'm':
            case '&':
            case '|':
            case '^':
            case '=':
            case '>':
            case '<':
            case 'A':
            case 'O': {
                const long b = pop();
                const long a = pop();
                long value = 0;
                switch (*c) {
                    case '+': value = a + b; break;
                    case '-': value = a - b; break;
                    case '*': value = a * b; break;
                    case '/': value = b == 0 ? 0 : a / b; break;
                    case 'm': value = b == 0 ? 0 : a % b; break;
                    case '&': value = a & b; break;
                    case '|': value = a | b; break;
                    case '^': value = a ^ b; break;
                    case '=': value = a == b; break;
                    case '>': value = a > b; break;
                    case '<': value = a < b; break;
                    case 'A': value = a && b; break;
                    default: value = a || b; break;
                }
                // Kept small, so that nothing overflows.
                push(value > 1'000'000 ? 1'000'000 : value < -1'000'000 ? -1'000'000 : value);
                continue;
            }
            case '!': push(!pop()); continue;
            case '~': push(~pop()); continue;
            case '?': continue;
            case 't':
                if (pop() == 0) c = skip(c + 1, false);
                continue;
            case 'e': c = skip(c + 1, true); continue;
            case ';': continue;
            default: break;
        }
        Conversion conversion;
        if (!parse_conversion(c, conversion)) return false;
        const long value = pop();
        const bool negative = value < 0 && conversion.letter == 'd';
        unsigned long magnitude = negative ? static_cast<unsigned long>(-value) : static_cast<unsigned long>(value);
        if (!negative && value < 0) magnitude = static_cast<unsigned long>(value) & 0xFFFFFFFFul;
        const unsigned base = conversion.letter == 'o' ? 8 : conversion.letter == 'd' ? 10 : 16;
        const char* digits = conversion.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        char text[48];
        int length = 0;
        do {
            text[length++] = digits[magnitude % base];
            magnitude /= base;
        } while (magnitude != 0 && length < 24);
        while (length < conversion.precision && length < 24) text[length++] = '0';
        if (conversion.alternate && base == 8 && text[length - 1] != '0') text[length++] = '0';
        // Zeros go between the sign or prefix and the digits; a precision
        // turns them off, as in printf.
        if (conversion.zeros && !conversion.left && conversion.precision < 0) {
            const bool prefixed = conversion.alternate && base == 16 && value != 0;
            const bool signed_text = negative || ((conversion.sign || conversion.space) && base == 10);
            const int extra = (prefixed ? 2 : 0) + (signed_text ? 1 : 0);
            while (length + extra < conversion.width && length < 40) text[length++] = '0';
        }
        if (conversion.alternate && base == 16 && value != 0) {
            text[length++] = conversion.letter;
            text[length++] = '0';
        }
        if (negative) text[length++] = '-';
        else if (conversion.sign && base == 10) text[length++] = '+';
        else if (conversion.space && base == 10) text[length++] = ' ';
        int padding = conversion.width - length;
        if (!conversion.left) {
            for (; padding > 0; --padding) emit(' ');
        }
        while (length > 0) emit(text[--length]);
        for (; padding > 0; --padding) emit(' ');
    }
    out[used < capacity ? used : capacity - 1] = '\0';
    return fits;
}

const char* padding_end(const char* c) {
    if (c[0] != '$' || c[1] != '<') return nullptr;
    const char* end = c + 2;
    while (is_digit(*end) || *end == '.' || *end == '*' || *end == '/') ++end;
    return *end == '>' ? end : nullptr;
}

}  // namespace platform::terminal
