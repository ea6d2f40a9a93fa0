// Helpers shared by the in-process tests.
#pragma once

#include <cstdint>

#include "runtime/random_source.h"

namespace testing_support {

// A source whose next value is k × 2^-24: steps the recurrence back once.
inline runtime::RandomSource source_returning(std::uint32_t k) {
    // Inverse of the multiplier modulo 2^24, by Newton's iteration.
    std::uint32_t inverse = runtime::RANDOM_MULTIPLIER;
    for (int i = 0; i < 5; ++i) inverse *= 2 - runtime::RANDOM_MULTIPLIER * inverse;
    const std::uint32_t previous = ((k - runtime::RANDOM_INCREMENT) * inverse) & (runtime::RANDOM_MODULUS - 1);
    return runtime::RandomSource{previous};
}

// The state after n steps from state.
inline std::uint32_t advanced(std::uint32_t state, int n) {
    runtime::RandomSource source{state};
    for (int i = 0; i < n; ++i) runtime::next_random(source);
    return source.state;
}

}  // namespace testing_support

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "sha256.h"

namespace testing_support {

// The month of 12:34:56.78, the test backend's clock, as worked out by
// tools/reference_month.py.
inline std::string reference_month() {
    std::ifstream in(REFERENCE_DIR "/month-12-34-56.78.dat", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The SHA-256 of the month of a reading "HH:MM:SS.hh" from the table that
// tools/reference_month.py made; empty when the table lacks the reading.
inline std::string reference_digest(const std::string& reading) {
    std::ifstream in(REFERENCE_DIR "/months.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(reading + "\t", 0) == 0) return line.substr(reading.size() + 1);
    }
    return "";
}

}  // namespace testing_support

namespace testing_support {

// A progress line, without its line end, as a screen row shows it.
inline std::string progress_line(int day) { return "Generating letters for Day " + std::to_string(day); }

// The progress lines of days 1 to days as redirected standard output gets
// them; a terminal that turns each LF into CR LF gets "\r\r\n".
inline std::string progress_lines(int days = 31, std::string_view line_end = "\r\n") {
    std::string lines;
    for (int day = 1; day <= days; ++day) lines += progress_line(day) + std::string(line_end);
    return lines;
}

// What every run-time error report line holds between its message and its
// call site's offset.
inline constexpr std::string_view REPORT_MODULE = " in module GRIDGEN  at address 0001:";

// A run-time error report line, without line ends, for message at the call
// site offset.
inline std::string report_line(std::string_view message, std::string_view offset) {
    return std::string(message) + std::string(REPORT_MODULE) + std::string(offset);
}

// The report as redirected standard output gets it.
inline std::string report(std::string_view message, std::string_view offset) {
    return "\r\n" + report_line(message, offset) + "\r\n";
}

}  // namespace testing_support
