// The parameterized strings of real terminal descriptions, worked out by
// hand from terminfo(5) (and the same as ncurses' tput gives for them).
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/terminfo_format.h"

namespace {

using platform::posix::terminal::format_sequence;
using platform::posix::terminal::numeric_format;
using platform::posix::terminal::padding_end;

struct Case {
    const char* what;
    const char* format;
    int p1, p2;
    const char* expected;
};

template <std::size_t N>
void expect_each(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(numeric_format(c.format, 2));
        char out[64];
        ASSERT_TRUE(format_sequence(c.format, c.p1, c.p2, out, sizeof out));
        EXPECT_EQ(std::string(out), c.expected);
    }
}

TEST(TerminfoFormat, WorksOutRealDescriptions) {
    const Case cases[] = {
        {"ANSI cursor address, counted from 1", "\033[%i%p1%d;%p2%dH", 3, 9, "\033[4;10H"},
        {"ANSI scroll region", "\033[%i%p1%d;%p2%dr", 0, 23, "\033[1;24r"},
        {"padding is left for the sender", "\033[%i%p1%d;%p2%dH$<5>", 0, 0, "\033[1;1H$<5>"},
        {"characters offset by a blank (%c)", "\033=%p1%' '%+%c%p2%' '%+%c", 4, 9, "\033=$)"},
        {"a condition's first branch", "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 3, 0,
         "\033[33m"},
        {"its middle branch", "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 12, 0, "\033[94m"},
        {"its last branch", "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 200, 0,
         "\033[38;5;200m"},
        {"binary-coded decimal and a zero-padded width", "%p1%{10}%/%{16}%*%p1%{10}%m%+%c%p2%03d", 42, 7, "B007"},
        {"hexadecimal, a left-aligned width, alternate octal", "%p1%x.%p2%:-4d|%p1%#o", 255, 8, "ff.8   |0377"},
        {"zeros after the prefix; a precision turns them off", "%p2%#06x %p1%05.2d", 7, 255, "0x00ff    07"},
        {"variables set and read", "%p2%Pa%p1%Pb%gb%d,%ga%d", 5, 6, "5,6"},
    };
    expect_each(cases);
}

// Each operator of terminfo(5) on values chosen so that a neighbouring
// operator would give another answer; a condition shows a truth value.
TEST(TerminfoFormat, EvaluatesEachOperator) {
    const Case cases[] = {
        {"and", "%p1%p2%&%d", 12, 10, "8"},
        {"or", "%p1%p2%|%d", 12, 10, "14"},
        {"exclusive or", "%p1%p2%^%d", 12, 10, "6"},
        {"difference, product, quotient, remainder", "%p1%p2%-%d %p1%p2%*%d %p1%p2%/%d %p1%p2%m%d", 17, 5, "12 85 3 2"},
        {"a quotient by zero is 0", "%p1%p2%/%d %p1%p2%m%d", 17, 0, "0 0"},
        {"equal", "%?%p1%p2%=%tY%eN%;", 4, 4, "Y"},
        {"not equal", "%?%p1%p2%=%tY%eN%;", 4, 5, "N"},
        {"greater", "%?%p1%p2%>%tY%eN%;", 5, 4, "Y"},
        {"equal is not greater", "%?%p1%p2%>%tY%eN%;", 4, 4, "N"},
        {"less", "%?%p1%p2%<%tY%eN%;", 4, 5, "Y"},
        {"equal is not less", "%?%p1%p2%<%tY%eN%;", 4, 4, "N"},
        {"results past a million either way are kept at a million", "%p1%p1%*%d %p2%p2%*%d %p1%p2%*%d %p2%{1000}%*%d",
         999, -1001, "998001 1000000 -999999 -1000000"},
        {"logical and of two true values", "%?%p1%p2%A%tY%eN%;", 2, 3, "Y"},
        {"logical and with a false one", "%?%p1%p2%A%tY%eN%;", 2, 0, "N"},
        {"logical or with a true one", "%?%p1%p2%O%tY%eN%;", 0, 7, "Y"},
        {"logical or of two false values", "%?%p1%p2%O%tY%eN%;", 0, 0, "N"},
        {"logical not", "%p1%!%d %p2%!%d", 5, 0, "0 1"},
        {"bitwise not", "%p1%~%d", 5, 0, "-6"},
        {"the variables at both ends of each case", "%p1%PA%p2%PZ%{5}%Pa%{6}%Pz%gA%d%gZ%d%ga%d%gz%d", 3, 4, "3456"},
        {"a variable never set is 0", "%gA%d%gZ%d%ga%d%gz%d", 3, 4, "0000"},
        {"a false %t with no %? passes over the rest", "x%p1%tA", 0, 0, "x"},
        {"a condition inside a first branch", "%?%p1%t%?%p2%tA%eB%;%eC%;.", 1, 1, "A."},
        {"its other branch", "%?%p1%t%?%p2%tA%eB%;%eC%;.", 1, 0, "B."},
        {"the outer other branch passes over the inner condition", "%?%p1%t%?%p2%tA%eB%;%eC%;.", 0, 1, "C."},
    };
    expect_each(cases);
}

// Numbers as printf writes an int with the same conversion, worked out by
// hand; %c of 0 gives 0200, as ncurses sends it, so that the text is not
// cut short.
TEST(TerminfoFormat, WritesNumbersAsPrintfDoes) {
    const Case cases[] = {
        {"a precision", "%p1%.3d|%p1%5.3d|%p1%:-5.2d|", 7, 0, "007|  007|07   |"},
        {"widths of two digits and of 9", "%p1%12d|%p1%9d", 42, 0, "          42|       42"},
        {"a precision turns the zeros of a width off", "%p1%06.3d|%p1%05.0d", 7, 0, "   007|    7"},
        {"alternate octal adds no 0 to a leading 0", "%p1%#o|%p2%#o|%p2%#.3o", 0, 8, "0|010|010"},
        {"the alternate hexadecimal forms", "%p1%#x %p1%#X %p2%#x", 255, 0, "0xff 0XFF 0"},
        {"a negative decimal", "%p1%d|%p1%5d|%p1%:-5d|%p1%05d", -42, 0, "-42|  -42|-42  |-0042"},
        {"a negative number unsigned", "%p1%x %p1%X %p1%o", -1, 0, "ffffffff FFFFFFFF 37777777777"},
        {"the signs asked for", "%p1%:+d %p1% d %p2%:+d", 5, -5, "+5  5 -5"},
        {"a sign and zeros", "%p1%:+05d", 5, 0, "+0005"},
        {"a character constant and a number pushed", "%'A'%c%{66}%c", 0, 0, "AB"},
        {"a number of six digits pushed", "%{123456}%d", 0, 0, "123456"},
        {"a percent sign", "%p1%d%%", 50, 0, "50%"},
        {"a number from an empty stack is 0", "%d|%p1%d%d", 5, 6, "0|50"},
    };
    expect_each(cases);
    char out[8];
    ASSERT_TRUE(format_sequence("%p1%cx", 0, 0, out, sizeof out));
    EXPECT_EQ(std::string(out), "\200x");
}

// The bounds that keep a number's text and a constant from overflowing:
// past them a description gets less than printf would give.
TEST(TerminfoFormat, CutsNumbersAtItsBounds) {
    const Case cases[] = {
        {"a precision past 24 digits is cut at 24", "%p1%.30d", 7, 0, "000000000000000000000007"},
        {"zeros of a width past 40 digits give way to blanks", "%p1%050d", 7, 0,
         "          0000000000000000000000000000000000000007"},
        {"a constant takes digits while it is below a million", "%{1000000}%d|%{10000009}%d|%{1234567}%d", 0, 0,
         "1000000|1000000|1234567"},
    };
    expect_each(cases);
}

// The stack holds 32 numbers: a 33rd pushed is dropped, and a pop of the
// empty stack gives 0.
TEST(TerminfoFormat, KeepsThirtyTwoNumbersOnTheStack) {
    std::string format;
    std::string expected;
    for (int n = 1; n <= 33; ++n) format += "%{" + std::to_string(n) + "}";
    for (int n = 33; n >= 1; --n) {
        format += "%d";
        if (n <= 32) expected += std::to_string(n);
    }
    expected += "0";
    ASSERT_TRUE(numeric_format(format.c_str(), 2));
    char out[64];
    ASSERT_TRUE(format_sequence(format.c_str(), 0, 0, out, sizeof out));
    EXPECT_EQ(std::string(out), expected);
}

TEST(TerminfoFormat, RefusesWhatIsNotANumericFormatOfItsParameters) {
    const char* refused[] = {
        "\033[%p1%s",  // a string parameter
        "%p1%l%d",     // the length of one
        "%p3%d",       // a third parameter where two are given
        "%?%p1%t1",    // a condition never closed
        "1%;",         // the end of one never opened
        "%p1%q",       // no such escape
        "%'x",         // a character constant cut short
        "%'\0'",       // cut short by the end of the string, a quote after it
        "%'x'%s",      // a string parameter after a character constant
        "%p1%P1",      // a variable named by a digit
        "%{12",        // a number constant cut short
    };
    for (const char* format : refused) EXPECT_FALSE(numeric_format(format, 2)) << format;
}

TEST(TerminfoFormat, AnAnswerThatDoesNotFitIsRefused) {
    char out[8];
    EXPECT_FALSE(format_sequence("\033[%i%p1%d;%p2%dH", 1000, 1000, out, sizeof out));
    EXPECT_EQ(out[sizeof out - 1], '\0');
    EXPECT_TRUE(format_sequence("\033[%i%p1%dH", 9, 0, out, sizeof out));  // ESC [ 1 0 H and the NUL
    // Seven characters and the NUL fill the buffer; eight leave no room for the NUL.
    EXPECT_TRUE(format_sequence("\033[%i%p1%d;%p2%dH", 0, 9, out, sizeof out));
    EXPECT_EQ(std::string(out), "\033[1;10H");
    EXPECT_FALSE(format_sequence("\033[%i%p1%d;%p2%dH", 9, 9, out, sizeof out));
}

TEST(TerminfoFormat, FindsTheEndOfAPaddingDelay) {
    const char* text = "$<5>$<3*/>$<1.5>$<x>$5";
    EXPECT_EQ(padding_end(text), text + 3);
    EXPECT_EQ(padding_end(text + 4), text + 9);
    EXPECT_EQ(padding_end(text + 10), text + 15);
    EXPECT_EQ(padding_end(text + 16), nullptr);  // not a delay
    EXPECT_EQ(padding_end(text + 20), nullptr);
    EXPECT_EQ(padding_end("$x>"), nullptr);   // a $ without its <
    EXPECT_EQ(padding_end("x<5>"), nullptr);  // a < without its $
}

}  // namespace
