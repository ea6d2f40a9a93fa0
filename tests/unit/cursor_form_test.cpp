// Cursor places put together from a format's decimal form: the same text
// as the format's interpreter gives, and formats outside the form refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/posix/cursor_form.h"
#include "platform/posix/terminfo_format.h"

namespace {

using platform::posix::terminal::decimal_form;
using platform::posix::terminal::decimal_form_text;
using platform::posix::terminal::format_sequence;

std::string text_of(const char* format, int p1, int p2) {
    char out[64];
    std::memset(out, '#', sizeof out);
    const size_t length = decimal_form_text(decimal_form(format), p1, p2, out, sizeof out);
    EXPECT_EQ(out[length], '\0') << format;
    return std::string(out, length);
}

TEST(CursorForm, PutsTheDigitsIn) {
    struct Case {
        const char* format;
        int p1, p2;
        const char* expected;
    } const cases[] = {
        {"\033[%i%p1%d;%p2%dH", 0, 0, "\033[1;1H"},
        {"\033[%i%p1%d;%p2%dH", 23, 79, "\033[24;80H"},
        {"\033[%i%p1%d;%p2%dH", 9, 99, "\033[10;100H"},
        {"\033[%i%p1%d;%p2%dr", 0, 23, "\033[1;24r"},
        {"\033[%p1%d;%p2%dH", 0, 7, "\033[0;7H"},
        {"\033&a%p2%dc%p1%dY", 12, 40, "\033&a40c12Y"},
        {"%p1%d", 1234567, 0, "1234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(text_of(c.format, c.p1, c.p2), c.expected);
    }
}

// Whatever else a format holds is left to the interpreter.
TEST(CursorForm, RefusesOtherEscapes) {
    const char* const formats[] = {
        "\033[%i%p1%d;%p2%dH$<5>",                   // padding
        "\033=%p1%' '%+%c%p2%' '%+%c",               // characters
        "\033[%p1%2d;%p2%2dH",                       // widths
        "\033[%p1%d;%p2%d%%H",                       // a percent sign
        "\033[$p1%d;%p2%dH",                         // a $ where the % belongs
        "\033[%p1%d;%i%p2%dH",                       // counted from 1 after a parameter
        "\033[%p3%dH",                               // a third parameter
        "\033[%p1%{1}%+%dH",                         // arithmetic
        "%p1%d%p1%d%p1%d%p1%d%p1%d%p1%d%p1%d%p1%d",  // more pieces than kept
    };
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(decimal_form(format).usable);
    }
}

// Every place of a large screen, against the interpreter.
TEST(CursorForm, MatchesTheInterpreter) {
    const char* const formats[] = {"\033[%i%p1%d;%p2%dH", "\033[%p2%d;%p1%dH", "x%i%p2%d%p2%dy%p1%dz",
                                   // as many pieces as are kept, %i first
                                   "%i%p1%d;%p2%d;%p1%d;%p2%d;%p1%d;%p2%d;%p1%dx"};
    for (const char* format : formats) {
        const auto form = decimal_form(format);
        ASSERT_TRUE(form.usable) << format;
        for (int row = 0; row < 120; ++row) {
            for (int column = 0; column < 300; column += 7) {
                char expected[64];
                ASSERT_TRUE(format_sequence(format, row, column, expected, sizeof expected));
                EXPECT_EQ(text_of(format, row, column), expected) << format << " " << row << " " << column;
            }
        }
    }
}

TEST(CursorForm, NothingWhenTheTextDoesNotFitOrAParameterIsNegative) {
    const auto form = decimal_form("\033[%i%p1%d;%p2%dH");
    char out[9];
    EXPECT_EQ(decimal_form_text(form, 9, 9, out, sizeof out), 8u);  // "\033[10;10H"
    EXPECT_EQ(decimal_form_text(form, 99, 9, out, sizeof out), 0u);
    EXPECT_EQ(decimal_form_text(form, -1, 0, out, sizeof out), 0u);
}

}  // namespace
