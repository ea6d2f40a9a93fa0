// What a run does before the month: the DOS version, the memory set-up, the
// NO87= setting and the help and version requests, on the test backend.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "runtime/file_output.h"
#include "test_support.h"

namespace {

using platform::Fault;
using platform::TestBackend;
using testing_support::DAILY;
using testing_support::progress_lines;
using testing_support::report;

// The bytes a completed run must leave in DAILY.DAT. The tests below also use it the other way
// round: a file that differs from it shows that the run did not finish or drew another month.
const std::string MONTH = testing_support::reference_month();

// Three outcomes are told apart: a version refused before the run begins, one that begins and then
// fails with a report, and one that completes.
TEST(StartUp, DosVersions) {
    struct Version {
        platform::DosVersion version;
        int exit_code;
        std::string output;
        // True when the run gets as far as clearing the screen, not when it succeeds: 2.10 has it
        // set and still ends with 255.
        bool runs;
    };
    // The minor number counts as a whole number, not as a decimal fraction: 2.9 is below 2.10 and
    // is refused, while 2.10 gets past the check and fails later, at 0020.
    const Version versions[] = {
        {{1, 25}, 0, "", false},
        {{2, 0}, 255, "\r\nrun-time error R6004\r\n- DOS 2.10 or later required", false},
        {{2, 9}, 255, "\r\nrun-time error R6004\r\n- DOS 2.10 or later required", false},
        {{2, 10}, 255, report("Feature unavailable", "0020"), true},
        {{2, 11}, 255, report("Feature unavailable", "0020"), true},
        {{3, 0}, 0, "", true},
    };
    for (const Version& v : versions) {
        TestBackend backend;
        backend.version = v.version;
        backend.stdout_terminal = true;  // progress on the screen, so standard output shows only reports
        backend.screen = {25, 80};
        backend.files[DAILY].bytes = "old";
        EXPECT_EQ(testing_support::run_program(backend), v.exit_code);
        EXPECT_EQ(backend.standard_output, v.output);
        // Both conditions are needed. 1.25 exits with 0 without running and 2.10 runs without
        // reaching exit code 0, so both must leave the old bytes; only 3.0 meets both.
        EXPECT_EQ(backend.files.at(DAILY).bytes, v.exit_code == 0 && v.runs ? MONTH : "old");
        EXPECT_EQ(!backend.screen_rows.empty(), v.runs) << "the screen is cleared once the run begins";
        EXPECT_FALSE(backend.interrupts_ignored);
    }
}

// A run starts with its channels free, as a freshly loaded program does,
// whatever a caller in the same process left open before it.
TEST(StartUp, BeginsWithEveryChannelFree) {
    TestBackend earlier;
    platform::install_backend(earlier);
    // Frees whatever earlier tests in this process left open, so that the open below cannot fail
    // on a channel already taken.
    runtime::reset_channels();
    // Left open on purpose. Opening a channel number twice is a run-time error, so a channel
    // carried over could end the next run with 255.
    runtime::open_output_file("OLD.DAT", 1, 10);
    TestBackend backend;
    EXPECT_EQ(testing_support::run_program(backend), 0);
    EXPECT_EQ(backend.files.at(DAILY).bytes, MONTH);
}

TEST(StartUp, SetUpFailuresGiveTheTextAlone) {
    const std::pair<platform::MemorySetUp, std::string> cases[] = {
        {platform::MemorySetUp::arena_damaged, "DOS memory-arena error"},
        {platform::MemorySetUp::invalid_block, "Far heap corrupt"},
        {platform::MemorySetUp::no_stack_space, "Out of stack space"}};
    for (const auto& [failure, text] : cases) {
        TestBackend backend;
        backend.memory = failure;
        EXPECT_EQ(testing_support::run_program(backend), 255);
        // Compared for equality, so a module and offset as in report(), or even a line end after
        // the text, would fail here.
        EXPECT_EQ(backend.standard_output, text);
        EXPECT_EQ(backend.files.count(DAILY), 0u);
        EXPECT_FALSE(backend.interrupts_ignored);
    }
}

// The coprocessor here answers 0 for the seed, which gives another month: a
// run that used it cannot pass for one that did not.
TEST(StartUp, No87TurnsOffTheCoprocessorAndEchoesItsValue) {
    struct Entry {
        std::string entry;
        // What standard output must hold in full, since the progress goes to the screen.
        std::string echoed;
        bool coprocessor;
    };
    // The name must match in case and run right up to the equals sign, so no87= and NO87X= change
    // nothing. The setting counts even with no value. Leading blanks are dropped from the echo:
    // two blanks and "no coprocessor" give "no coprocessor" and a line end.
    const Entry entries[] = {{"NO87=", "", false},
                             {"NO87=   ", "", false},
                             {"NO87=  no coprocessor", "no coprocessor\r\n", false},
                             {"no87=x", "", true},
                             {"NO87X=x", "", true}};
    for (const Entry& e : entries) {
        TestBackend backend;
        backend.stdout_terminal = true;
        backend.screen = {25, 80};
        backend.hardware_extended = true;
        backend.hardware_answer = 0.0;
        // The key is the whole entry, with name, equals sign and value together.
        backend.environment[e.entry] = "";
        EXPECT_EQ(testing_support::run_program(backend), 0);
        EXPECT_EQ(backend.standard_output, e.echoed) << e.entry;
        // A run that uses the coprocessor asks it for exactly one product.
        EXPECT_EQ(backend.hardware_products, e.coprocessor ? 1 : 0) << e.entry;
        EXPECT_EQ(backend.files.at(DAILY).bytes == MONTH, !e.coprocessor) << e.entry;
    }
    // With no coprocessor present and no setting made, the wrong answer prepared here must never
    // be asked for.
    TestBackend without;
    without.hardware_extended = false;
    without.hardware_answer = 0.0;
    EXPECT_EQ(testing_support::run_program(without), 0);
    EXPECT_EQ(without.hardware_products, 0);
    EXPECT_EQ(without.files.at(DAILY).bytes, MONTH);
}

// Only a request alone, in the host's own form, is answered; every other
// command line runs the month as before.
TEST(StartUp, HelpRequestsAnswerWithoutTouchingTheMonth) {
    using platform::HelpConvention;
    // Unscoped, so that the table below can use the bare names.
    enum Answer { run, usage, version };
    struct Request {
        HelpConvention convention;
        std::vector<std::string> arguments;
        Answer answer;
    };
    // The gnu form needs one argument that matches exactly: another case, a trailing blank or a
    // second word makes it an ordinary run. The dos form ignores blanks and tabs around /? but
    // nothing else, so " \t/?  " is answered and " //?" is not.
    const Request cases[] = {
        {HelpConvention::gnu, {"--help"}, usage},
        {HelpConvention::gnu, {"--version"}, version},
        {HelpConvention::gnu, {}, run},
        {HelpConvention::gnu, {"--help", "x"}, run},
        {HelpConvention::gnu, {"x", "--version"}, run},
        {HelpConvention::gnu, {"-h"}, run},
        {HelpConvention::gnu, {"--HELP"}, run},
        {HelpConvention::gnu, {"--help "}, run},
        {HelpConvention::gnu, {"/?"}, run},
        {HelpConvention::gnu, {""}, run},
        // The DOS tail as typed, the blank after the name included.
        {HelpConvention::dos, {" /?"}, usage},
        {HelpConvention::dos, {"/?"}, usage},
        {HelpConvention::dos, {" \t/?  "}, usage},
        {HelpConvention::dos, {" /? x"}, run},
        {HelpConvention::dos, {" /h"}, run},
        {HelpConvention::dos, {" //?"}, run},
        {HelpConvention::dos, {" --help"}, run},
        {HelpConvention::dos, {" --version"}, run},
        {HelpConvention::dos, {"/?", "x"}, run},
        {HelpConvention::dos, {" "}, run},
    };
    for (const Request& c : cases) {
        std::string what = c.convention == HelpConvention::dos ? "dos:" : "gnu:";
        // The brackets make blanks inside an argument visible in a failure message.
        for (const std::string& word : c.arguments) what += " [" + word + "]";
        TestBackend backend;
        backend.convention = c.convention;
        backend.arguments = c.arguments;
        backend.files[DAILY].bytes = "old";
        EXPECT_EQ(testing_support::run_program(backend), 0) << what;
        const std::string& out = backend.standard_output;
        if (c.answer == run) {
            EXPECT_EQ(out, progress_lines()) << what;
            EXPECT_EQ(backend.files.at(DAILY).bytes, MONTH) << what;
            continue;
        }
        EXPECT_EQ(backend.files.at(DAILY).bytes, "old") << what;
        EXPECT_TRUE(backend.screen_rows.empty()) << what;
        EXPECT_FALSE(backend.interrupts_ignored) << what;
        // Every line ends as the host's text files do.
        const std::string end = c.convention == HelpConvention::dos ? "\r\n" : "\n";
        // Guards the subtraction below, which is unsigned and would wrap round if the output were
        // shorter than a line end.
        ASSERT_GE(out.size(), end.size()) << what;
        EXPECT_EQ(out.substr(out.size() - end.size()), end) << what;
        // Checks the whole text, not just its end: one carriage return anywhere fails the gnu
        // form, and the dos form must have at least one.
        EXPECT_EQ(out.find('\r') == std::string::npos, c.convention == HelpConvention::gnu) << what;
        if (c.answer == version) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test. The plain line feed is enough because only gnu cases in the table
            // expect the version.
            EXPECT_EQ(out.rfind("gridgen 1.0.0\n", 0), 0u) << out;
            EXPECT_NE(out.find("Expat (MIT)"), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.rfind(c.convention == HelpConvention::dos ? "GRIDGEN 1.0.0" : "Usage: gridgen\n", 0), 0u)
                << out;
            EXPECT_NE(out.find("DAILY.DAT in the current directory"), std::string::npos) << out;
            EXPECT_NE(out.find(c.convention == HelpConvention::dos ? "README.TXT" : "man gridgen"), std::string::npos)
                << out;
        }
    }
}

TEST(StartUp, HelpThatCannotBeWrittenEndsWith255) {
    TestBackend backend;
    backend.arguments = {"--help"};
    // Faults are keyed by the call's place in the log, counted from 1, so this refuses the very
    // first call.
    backend.faults[1] = Fault::error(platform::DOS_ACCESS_DENIED, 0x05);
    EXPECT_EQ(testing_support::run_program(backend), 255);
    // The refused write is the only call logged: it is not tried again, no report follows it and
    // no file is opened.
    EXPECT_EQ(backend.log.size(), 1u);
    EXPECT_EQ(backend.log[0].rfind("write 1 ", 0), 0u);
    EXPECT_EQ(backend.files.count(DAILY), 0u);
}

}  // namespace
