// The parameterized strings of real terminal descriptions, worked out by
// hand from terminfo(5) (and the same as ncurses' tput gives for them).
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/terminfo_format.h"

namespace {

using platform::terminal::format_sequence;
using platform::terminal::numeric_format;
using platform::terminal::padding_end;

struct Case {
    const char* what;
    const char* format;
    int p1, p2;
    const char* expected;
};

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(numeric_format(c.format, 2));
        char out[64];
        ASSERT_TRUE(format_sequence(c.format, c.p1, c.p2, out, sizeof out));
        EXPECT_EQ(std::string(out), c.expected);
    }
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
        "%{12",        // a number constant cut short
    };
    for (const char* format : refused) EXPECT_FALSE(numeric_format(format, 2)) << format;
}

TEST(TerminfoFormat, AnAnswerThatDoesNotFitIsRefused) {
    char out[8];
    EXPECT_FALSE(format_sequence("\033[%i%p1%d;%p2%dH", 1000, 1000, out, sizeof out));
    EXPECT_EQ(out[sizeof out - 1], '\0');
    EXPECT_TRUE(format_sequence("\033[%i%p1%dH", 9, 0, out, sizeof out));  // ESC [ 1 0 H and the NUL
}

TEST(TerminfoFormat, FindsTheEndOfAPaddingDelay) {
    const char* text = "$<5>$<3*/>$<1.5>$<x>$5";
    EXPECT_EQ(padding_end(text), text + 3);
    EXPECT_EQ(padding_end(text + 4), text + 9);
    EXPECT_EQ(padding_end(text + 10), text + 15);
    EXPECT_EQ(padding_end(text + 16), nullptr);  // not a delay
    EXPECT_EQ(padding_end(text + 20), nullptr);
}

}  // namespace
