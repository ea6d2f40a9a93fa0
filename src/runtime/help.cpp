// The answer to a request for help or the version, which writes no month.
#include "runtime/help.h"

#ifndef GRIDGEN_VERSION
#error "the build names the version"
#endif

namespace runtime {

namespace {

using platform::HelpConvention;

// Lines end in a bare LF here, in CR LF in DOS_USAGE: the texts are written out as they stand.
constexpr Text GNU_USAGE =
    "Usage: gridgen\n"
    "Write a month of random letter grids, seven a day for 31 days, to the file\n"
    "DAILY.DAT in the current directory, replacing any DAILY.DAT there.\n"
    "gridgen ignores its arguments, but for these alone:\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "Exit status: 0 when the month is written, 255 after an error.\n"
    "The manual: man gridgen\n";

// GRIDGEN_VERSION must be a string literal, since it is joined to its neighbours at compile time.
constexpr Text GNU_VERSION = "gridgen " GRIDGEN_VERSION
                             "\n"
                             "Copyright 2026 the gridgen developers\n"
                             "Licence Expat (MIT): you may use, change and pass on gridgen freely.\n"
                             "There is no warranty.\n";

constexpr Text DOS_USAGE = "GRIDGEN " GRIDGEN_VERSION
                           ": writes a month of random letter grids, seven a day\r\n"
                           "for 31 days, to the file DAILY.DAT in the current directory, replacing any\r\n"
                           "DAILY.DAT there.\r\n"
                           "\r\n"
                           "GRIDGEN      writes the month\r\n"
                           "GRIDGEN /?   shows this help; any other argument is ignored\r\n"
                           "\r\n"
                           "Exit code (ERRORLEVEL): 0 when the month is written, 255 after an error.\r\n"
                           "The manual is README.TXT, which comes with the program.\r\n";

// DOS's command tail starts with the blank after the program's name; a
// switch stands alone once the blanks and tabs around it are gone.
Text trimmed(Text text) {
    // Both loops test for empty before they index, so a text of blanks alone ends as an empty one.
    // With " /? " the start moves on by one, then the size drops from 3 to 2, leaving "/?".
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text[0])) text = Text(text.data + 1, text.size - 1);
    while (!text.empty() && blank(text[text.size - 1])) text = Text(text.data, text.size - 1);
    return text;
}

}  // namespace

// Only a request that stands alone counts: "--help" with a second word gives none, and the month
// is written as usual. The count is tested before words[0] is read.
HelpRequest help_request(const platform::CommandLine& line) {
    if (line.count != 1) return HelpRequest::none;
    const Text word(line.words[0]);
    if (line.convention == HelpConvention::dos) {
        // The trimmed text must be the switch and nothing else, so "/? x" is ignored.
        return trimmed(word) == "/?" ? HelpRequest::usage : HelpRequest::none;
    }
    if (word == "--help") return HelpRequest::usage;
    if (word == "--version") return HelpRequest::version;
    return HelpRequest::none;
}

// The caller handles none before it gets here; the empty text only completes the cases.
Text help_text(HelpRequest request, HelpConvention convention) {
    if (request == HelpRequest::none) return Text();
    // The DOS convention has no version request, so its one text carries the version in its first
    // line.
    if (convention == HelpConvention::dos) return DOS_USAGE;
    return request == HelpRequest::version ? GNU_VERSION : GNU_USAGE;
}

}  // namespace runtime
