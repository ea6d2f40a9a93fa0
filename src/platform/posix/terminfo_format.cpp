// terminfo's parameterized strings worked out: the %-escapes of a cursor
// address or a scroll region evaluated on a small stack machine, and the
// padding delays that a description may put anywhere.
#include "platform/posix/terminfo_format.h"

namespace platform::posix::terminal {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A numeric conversion: %[[:]flags][width[.precision]](d|o|x|X).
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

// The flags; after a ':' all four, without it only those that cannot be
// taken for an operator.
void parse_flags(const char*& c, Conversion& conversion) {
    const bool all = *c == ':';
    if (all) ++c;
    for (;; ++c) {
        if (*c == '-' && all) conversion.left = true;
        else if (*c == '+' && all) conversion.sign = true;
        else if (*c == ' ') conversion.space = true;
        else if (*c == '#') conversion.alternate = true;
        else return;
    }
}

// A run of digits, kept below 10000.
int parse_count(const char*& c) {
    int count = 0;
    for (; is_digit(*c); ++c) {
        if (count < 1000) count = count * 10 + (*c - '0');
    }
    return count;
}

// Moves c to the conversion letter; false when there is none.
bool parse_conversion(const char*& c, Conversion& conversion) {
    parse_flags(c, conversion);
    conversion.zeros = *c == '0';
    conversion.width = parse_count(c);
    if (*c == '.') {
        ++c;
        conversion.precision = parse_count(c);
    }
    if (*c != 'd' && *c != 'o' && *c != 'x' && *c != 'X') return false;
    conversion.letter = *c;
    return true;
}

bool one_of(char c, const char* set) {
    for (; *set != '\0'; ++set) {
        if (*set == c) return true;
    }
    return false;
}

// The escapes that are one letter and nothing more.
bool is_single_letter_escape(char c) { return one_of(c, "%ci+-*/m&|^=><AO!~te"); }

// Checks the escape whose letter c is at and moves c to its last character;
// false when it is not well formed.
bool check_escape(const char*& c, int parameter_count, int& open_conditions) {
    if (is_single_letter_escape(*c)) return true;
    switch (*c) {
        case '?': ++open_conditions; return true;
        case ';': return --open_conditions >= 0;
        case 'p': ++c; return *c >= '1' && *c <= '0' + parameter_count;
        case 'P':
        case 'g': ++c; return is_letter(*c);
        case '\'':
            if (c[1] == '\0' || c[2] != '\'') return false;
            c += 2;
            return true;
        case '{':
            for (++c; is_digit(*c);) ++c;
            return *c == '}';
        default: {
            Conversion conversion;
            return parse_conversion(c, conversion);
        }
    }
}

// The state of one evaluation: the parameters, the stack, the variables
// a to z and A to Z, and the caller's buffer.
struct Machine {
    int parameters[2];
    long stack[32] = {};
    int depth = 0;
    long variables[52] = {};
    char* out;
    size_t capacity;
    size_t used = 0;
    bool fits = true;

    void emit(char c) {
        if (used + 1 < capacity) out[used++] = c;
        else fits = false;
    }
    void push(long value) {
        if (depth < 32) stack[depth++] = value;
    }
    long pop() { return depth > 0 ? stack[--depth] : 0; }
    long& variable(char name) { return variables[name >= 'a' ? name - 'a' : 26 + name - 'A']; }
};

// Skips to the %e or %; that belongs to the current condition; with
// to_end, to the %; only.
const char* skip_branch(const char* c, bool to_end) {
    int nesting = 0;
    for (; *c != '\0'; ++c) {
        if (*c != '%' || c[1] == '\0') continue;
        ++c;
        if (*c == '?') ++nesting;
        else if ((*c == ';' && nesting-- == 0) || (*c == 'e' && nesting == 0 && !to_end)) return c;
    }
    return c - 1;
}

bool is_binary_operator(char c) { return one_of(c, "+-*/m&|^=><AO"); }

// a op b, kept within a million either way, so that nothing overflows.
long apply_binary(char op, long a, long b) {
    long value = 0;
    switch (op) {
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
    return value > 1'000'000 ? 1'000'000 : value < -1'000'000 ? -1'000'000 : value;
}

// The digits of magnitude backwards in text, with the precision's zeros
// and the alternate form's leading 0 of octal. Their count.
int digit_text(const Conversion& conversion, unsigned long magnitude, unsigned base, char (&text)[48]) {
    const char* digits = conversion.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    int length = 0;
    do {
        text[length++] = digits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0 && length < 24);
    while (length < conversion.precision && length < 24) text[length++] = '0';
    if (conversion.alternate && base == 8 && text[length - 1] != '0') text[length++] = '0';
    return length;
}

// The character before a number's digits, if any.
char sign_of(const Conversion& conversion, bool negative, unsigned base) {
    if (negative) return '-';
    if (conversion.sign && base == 10) return '+';
    if (conversion.space && base == 10) return ' ';
    return '\0';
}

// A number's text backwards, in text, without the padding by blanks:
// digits, a width's zeros, the prefix, the sign. Its length.
int number_text(const Conversion& conversion, long value, char (&text)[48]) {
    const bool negative = value < 0 && conversion.letter == 'd';
    unsigned long magnitude = negative ? static_cast<unsigned long>(-value) : static_cast<unsigned long>(value);
    if (!negative && value < 0) magnitude = static_cast<unsigned long>(value) & 0xFFFFFFFFul;
    const unsigned base = conversion.letter == 'o' ? 8 : conversion.letter == 'd' ? 10 : 16;
    int length = digit_text(conversion, magnitude, base, text);
    const bool prefixed = conversion.alternate && base == 16 && value != 0;
    const bool signed_text = negative || ((conversion.sign || conversion.space) && base == 10);
    // Zeros go between the sign or prefix and the digits; a precision
    // turns them off, as in printf.
    if (conversion.zeros && !conversion.left && conversion.precision < 0) {
        const int extra = (prefixed ? 2 : 0) + (signed_text ? 1 : 0);
        while (length + extra < conversion.width && length < 40) text[length++] = '0';
    }
    if (prefixed) {
        text[length++] = conversion.letter;
        text[length++] = '0';
    }
    if (const char sign = sign_of(conversion, negative, base); sign != '\0') text[length++] = sign;
    return length;
}

void emit_number(Machine& machine, const Conversion& conversion, long value) {
    char text[48];
    int length = number_text(conversion, value, text);
    int padding = conversion.width - length;
    if (!conversion.left) {
        for (; padding > 0; --padding) machine.emit(' ');
    }
    while (length > 0) machine.emit(text[--length]);
    for (; padding > 0; --padding) machine.emit(' ');
}

// The escapes that move values: from the parameters, the variables and the
// constants onto the stack, and back into a variable. Moves c to the
// escape's last character; false when c is at none of them.
bool move_value(Machine& machine, const char*& c) {
    switch (*c) {
        case 'i':
            ++machine.parameters[0];
            ++machine.parameters[1];
            return true;
        case 'p': machine.push(machine.parameters[*++c - '1']); return true;
        case 'P': {
            const long value = machine.pop();
            machine.variable(*++c) = value;
            return true;
        }
        case 'g': machine.push(machine.variable(*++c)); return true;
        case '\'':
            machine.push(static_cast<unsigned char>(c[1]));
            c += 2;
            return true;
        case '{': {
            long value = 0;
            for (++c; is_digit(*c); ++c) {
                if (value < 1'000'000) value = value * 10 + (*c - '0');
            }
            machine.push(value);
            return true;
        }
        default: return false;
    }
}

// Evaluates the escape whose letter c is at; moves c to its last character.
// False at a conversion that is not well formed.
bool evaluate_escape(Machine& machine, const char*& c) {
    if (is_binary_operator(*c)) {
        const long b = machine.pop();
        const long a = machine.pop();
        machine.push(apply_binary(*c, a, b));
        return true;
    }
    if (move_value(machine, c)) return true;
    switch (*c) {
        case '%': machine.emit('%'); return true;
        case 'c': {
            const long value = machine.pop();
            machine.emit(value == 0 ? '\200' : static_cast<char>(value));
            return true;
        }
        case '!': machine.push(!machine.pop()); return true;
        case '~': machine.push(~machine.pop()); return true;
        case '?':
        case ';': return true;
        case 't':
            if (machine.pop() == 0) c = skip_branch(c + 1, false);
            return true;
        case 'e': c = skip_branch(c + 1, true); return true;
        default: break;
    }
    Conversion conversion;
    if (!parse_conversion(c, conversion)) return false;
    emit_number(machine, conversion, machine.pop());
    return true;
}

}  // namespace

bool numeric_format(const char* format, int parameter_count) {
    int open_conditions = 0;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') continue;
        ++c;
        if (!check_escape(c, parameter_count, open_conditions)) return false;
    }
    return open_conditions == 0;
}

bool format_sequence(const char* format, int p1, int p2, char* out, size_t capacity) {
    Machine machine{.parameters = {p1, p2}, .out = out, .capacity = capacity};
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            machine.emit(*c);
            continue;
        }
        ++c;
        if (!evaluate_escape(machine, c)) return false;
    }
    out[machine.used < capacity ? machine.used : capacity - 1] = '\0';
    return machine.fits;
}

const char* padding_end(const char* c) {
    if (c[0] != '$' || c[1] != '<') return nullptr;
    const char* end = c + 2;
    while (is_digit(*end) || *end == '.' || *end == '*' || *end == '/') ++end;
    return *end == '>' ? end : nullptr;
}

}  // namespace platform::posix::terminal
