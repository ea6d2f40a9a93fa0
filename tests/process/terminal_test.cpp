// The built program on a real terminal: a tmux pane of a fixed size, filled
// beforehand, read back with capture-pane.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "test_support.h"

namespace {

using process::shell;
using process::TempDir;
using testing_support::progress_line;
using testing_support::progress_lines;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Sent by the pane's shell after each end of gridgen. tmux copies what the
// terminal gets to the raw file some time after, and ignores DEL, in a
// sequence too: once the raw file holds this, it holds all that gridgen
// wrote before it.
const std::string END_MARK = "\x7f\x7f\x7f\x7f";

// Whether the terminal's open description, which the shell and the programs
// after gridgen share, blocks: a stop request makes it non-blocking for a
// moment and must not leave it so.
const std::string BLOCKING =
    "perl -MFcntl -e 'print((fcntl(STDERR, F_GETFL, 0) & O_NONBLOCK) ? \"non-blocking\\n\" : \"blocking\\n\")'";

// One tmux server and session of its own, running a script that fills the
// screen, waits for the test to start watching, runs gridgen and notes how
// it ended.
class Pane {
public:
    // setup runs in the pane's directory before the screen is filled;
    // pause_before is the shell's sleep between the go and gridgen;
    // environment and preload reach gridgen alone; wrapper (shell words)
    // runs the command, and redirect (the shell's) follows it. Without a
    // fixed clock gridgen runs on the real one, without faketime.
    Pane(int columns, int rows, const std::string& term, const std::string& setup = "",
         const std::string& pause_before = "0", bool job_control = false,
         const std::vector<std::string>& environment = {}, const std::string& preload = "",
         const std::string& wrapper = "", const std::string& redirect = "", bool fixed_clock = true) {
        static int sessions = 0;
        // cppcheck-suppress useInitializationList ; the session count goes up here, once per pane
        socket_ = "gridgen-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
        std::ostringstream script;
        // Every wait of the pane's shell also ends when the test is gone, so
        // that a test ended by its time limit leaves no tmux server behind.
        const std::string test_alive = "kill -0 " + std::to_string(getpid()) + " 2>/dev/null";
        script << "cd " << quoted(dir_.path()) << " || exit 1\n"
               << setup << "\n"
               << "{ stty -g; " << BLOCKING << "; } > stty.before\n"
               << "i=1; while [ $i -lt " << rows << " ]; do printf 'fill%02d\\n' $i; i=$((i+1)); done\n"
               << "printf bottom-row\n"
               << "while [ ! -f go ]; do " << test_alive << " || exit 1; sleep 0.05; done\n"
               << "sleep " << pause_before << "\n"
               << (job_control ? "set -m\n" : "") << wrapper << " env " << (term.empty() ? "-u TERM" : "TERM=" + term)
               << " FAKETIME_DISABLE_SHM=1 TZ=UTC";
        std::vector<std::string> variables{"ASAN_OPTIONS=verify_asan_link_order=0"};
        variables.insert(variables.end(), environment.begin(), environment.end());
        for (const std::string& word :
             process::gridgen_command(GRIDGEN_PATH, fixed_clock ? "2026-03-01 12:34:56.78" : "", variables, preload)) {
            script << " " << quoted(word);
        }
        script << " " << redirect << "\n"
               << "echo $? > rc.part\n"
               << "printf '" << END_MARK << "'\n"
               << "{ stty -g; " << BLOCKING << "; } > stty.after\n"
               << "mv rc.part rc\n";
        if (job_control) {
            // A job that stopped: the shell's own settings go back, as bash
            // puts them back for a stopped job, and fg continues it.
            script << "while [ ! -f resume ]; do " << test_alive << " || exit 1; sleep 0.05; done\n"
                   << "stty \"$(cat stty.before)\"\n"
                   << "touch restored\n"
                   << "fg >/dev/null\n"
                   << "echo $? > rc.part\n"
                   << "printf '" << END_MARK << "'\n"
                   << "{ stty -g; " << BLOCKING << "; } > stty.after\n"
                   << "mv rc.part rc.fg\n";
        }
        script << "while [ ! -f more ]; do " << test_alive << " || exit 1; sleep 0.05; done\n"
               << "printf '\\n\\n\\n\\n\\n\\nend'; touch more.done\n"
               << "while " << test_alive << "; do sleep 1; done\n";
        process::write_file(dir_.file("script"), script.str());
        tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " sh " +
             quoted(dir_.file("script")));
        tmux("pipe-pane -o " + quoted("cat > " + dir_.file("raw")));
        process::write_file(dir_.file("go"), "");
    }

    ~Pane() { tmux("kill-server"); }

    // Waits for gridgen to end, or to stop as a job, and returns its exit
    // code as the shell gives it.
    int wait() { return exit_code("rc"); }

    // Waits until the terminal has the prompt's settings for a single key
    // without echo; false after some seconds without.
    bool single_key_settings() {
        const std::string tty = tmux("display-message -p '#{pane_tty}'");
        for (int i = 0; i < 400; ++i) {
            const std::string mode = shell("stty -a -F " + tty.substr(0, tty.find('\n')));
            if (mode.find("-icanon") != std::string::npos && mode.find("-echo ") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // A job that stopped: continues it in the foreground with fg, the
    // shell's own settings put back first; then waits until gridgen has its
    // settings for a single key again (false when it has not).
    bool continue_job() {
        process::write_file(dir_.file("resume"), "");
        for (int i = 0; i < 400 && !std::filesystem::exists(dir_.file("restored")); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return single_key_settings();
    }

    // Waits for the continued job to end and returns its exit code.
    int wait_continued() { return exit_code("rc.fg"); }

    // Lets the script print six more line ends after gridgen has ended.
    void print_more_lines() {
        process::write_file(dir_.file("more"), "");
        for (int i = 0; i < 400 && !std::filesystem::exists(dir_.file("more.done")); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    std::vector<std::string> screen() {
        std::istringstream text(tmux("capture-pane -p"));
        std::vector<std::string> rows;
        for (std::string row; std::getline(text, row);) rows.push_back(row);
        return rows;
    }

    bool ended() { return std::filesystem::exists(dir_.file("rc")); }

    // A key every tenth of a second until gridgen ends: one typed in the
    // prompt's pause is passed over, so keys go on until one counts.
    void press_keys_until_ended() {
        for (int i = 0; i < 100 && !ended(); ++i) {
            send_keys("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::string file(const std::string& name) const { return dir_.file(name); }

    // Waits until a row of the screen reads text.
    bool shows(const std::string& text) {
        for (int i = 0; i < 400; ++i) {
            const std::vector<std::string> rows = screen();
            if (std::find(rows.begin(), rows.end(), text) != rows.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void send_keys(const std::string& keys) { tmux("send-keys " + keys); }

    // Sends a signal to gridgen, the one child of the pane's shell.
    void signal_program(const std::string& name) {
        shell("pkill -" + name + " -P \"$(tmux -L " + socket_ + " display-message -p '#{pane_pid}')\"");
    }

    // Waits until the pane's shell has no child left, gridgen included:
    // false after some seconds with one.
    bool program_gone() {
        const std::string shell_pid = tmux("display-message -p '#{pane_pid}'");
        for (int i = 0; i < 400; ++i) {
            if (shell("pgrep -P " + shell_pid.substr(0, shell_pid.find('\n'))).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::string cursor() { return tmux("display-message -p '#{cursor_x},#{cursor_y}'"); }

    // The word of the preloaded shim that cuts a terminal write, in the
    // file "cut": "stalled" or "not stalled"; empty after some seconds
    // without.
    std::string cut_note() {
        std::string note;
        for (int i = 0; i < 400 && note != "stalled" && note != "not stalled"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            note = process::read_file(dir_.file("cut"));
        }
        return note;
    }

    void resize(int columns, int rows) {
        tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }

    // What gridgen wrote to the terminal, from after the screen was filled:
    // once the raw file has caught up with each end of gridgen so far.
    std::string output() {
        const int ends = std::filesystem::exists(dir_.file("rc")) + std::filesystem::exists(dir_.file("rc.fg"));
        std::string raw;
        for (int i = 0; i < 400; ++i) {
            raw = process::read_file(dir_.file("raw"));
            int marks = 0;
            for (std::size_t at = raw.find(END_MARK); at != std::string::npos;
                 at = raw.find(END_MARK, at + END_MARK.size())) {
                ++marks;
            }
            if (marks >= ends) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (std::size_t at = raw.find(END_MARK); at != std::string::npos; at = raw.find(END_MARK)) {
            raw.erase(at, END_MARK.size());
        }
        return raw.substr(raw.find("bottom-row") == std::string::npos ? 0 : raw.find("bottom-row") + 10);
    }

    bool terminal_settings_kept() {
        const std::string before = process::read_file(dir_.file("stty.before"));
        return !before.empty() && before == process::read_file(dir_.file("stty.after"));
    }

    // What is left unread in the terminal's input: read as single keys
    // through a descriptor of the test's own, the pane's settings put back.
    std::string unread_input() {
        const std::string tty = tmux("display-message -p '#{pane_tty}'");
        const int fd = open(tty.substr(0, tty.find('\n')).c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return "(the terminal did not open)";
        termios kept{};
        if (tcgetattr(fd, &kept) != 0) {
            close(fd);
            return "(the terminal's settings could not be read)";
        }
        termios keys = kept;
        keys.c_lflag &= static_cast<tcflag_t>(~ICANON);  // a key without a line end can be read
        keys.c_cc[VMIN] = 0;
        keys.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &keys);
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        tcsetattr(fd, TCSANOW, &kept);
        close(fd);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
    }

private:
    std::string tmux(const std::string& command) { return shell("tmux -L " + socket_ + " " + command + " 2>&1"); }

    int exit_code(const std::string& name) {
        for (int i = 0; i < 400 && !std::filesystem::exists(dir_.file(name)); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string rc = process::read_file(dir_.file(name));
        return rc.empty() ? -1 : std::stoi(rc);
    }

    TempDir dir_;
    std::string socket_;
};

// A wrapper that runs the command where /proc is an empty tmpfs, in a mount
// namespace of its own; empty where the system gives none, and in a build
// with sanitizers, whose run time reads /proc itself.
std::string without_proc() {
    if (GRIDGEN_SANITIZED || std::system("unshare -rm true 2>/dev/null") != 0) return "";
    return "unshare -rm sh -c 'mount -t tmpfs none /proc && exec \"$0\" \"$@\"'";
}

std::vector<std::string> blank_rows(int count) { return std::vector<std::string>(static_cast<std::size_t>(count)); }

TEST(Terminal, ShowsTheLastDayAtRowFourAndKeepsTheBottomRow) {
    std::vector<std::string> expected = blank_rows(23);
    expected[3] = "   " + progress_line(31);
    expected.push_back("bottom-row");
    // Also where the terminal takes one byte of each write: the same bytes
    // reach it.
    std::string whole_writes;
    for (const bool byte_at_a_time : {false, true}) {
        Pane pane(80, 24, "screen", "", "0", false,
                  byte_at_a_time ? std::vector<std::string>{"GRIDGEN_BYTE_AT_A_TIME=1"} : std::vector<std::string>{},
                  byte_at_a_time ? CUT_TERMINAL_WRITE_LIBRARY : "");
        ASSERT_EQ(pane.wait(), 0) << byte_at_a_time;
        EXPECT_EQ(pane.screen(), expected) << byte_at_a_time;
        EXPECT_EQ(pane.cursor(), "0,4\n") << byte_at_a_time;
        EXPECT_TRUE(pane.terminal_settings_kept()) << byte_at_a_time;
        if (byte_at_a_time) {
            EXPECT_EQ(pane.output(), whole_writes);
        } else {
            whole_writes = pane.output();
        }
    }
}

// The narrowest screen that holds the line of day 31, 32 columns, is drawn
// on; one column fewer gives plain lines (below). So is a screen of 500
// rows, whose clear is longer than the terminal's output buffer: every row
// but the bottom one is blanked all the same; and one of 960 rows cleared
// by ESC [ 0 0 K, where the buffer fills one byte before the end of a
// sequence.
TEST(Terminal, DrawsOnTheNarrowestAndOnATallScreen) {
    struct Case {
        int columns;
        int rows;
        const char* term;
        const char* setup;
    };
    const Case cases[] = {
        {32, 24, "screen", ""},
        {80, 500, "screen", ""},
        {80, 960, "el0",
         "printf 'el0|clear by ESC [ 0 0 K, el=\\\\E[00K, use=screen,\\n' > el0.src && tic -o \"$PWD/ti\" el0.src && "
         "export TERMINFO=\"$PWD/ti\" || exit 1"},
    };
    for (const Case& c : cases) {
        Pane pane(c.columns, c.rows, c.term, c.setup);
        ASSERT_EQ(pane.wait(), 0) << c.columns << "x" << c.rows;
        std::vector<std::string> expected = blank_rows(c.rows - 1);
        expected[3] = "   " + progress_line(31);
        expected.push_back("bottom-row");
        EXPECT_EQ(pane.screen(), expected) << c.columns << "x" << c.rows;
        EXPECT_EQ(pane.cursor(), "0,4\n") << c.columns << "x" << c.rows;
    }
}

// Also with a description that has no scroll forward (ind): a line end
// scrolls the region then; and with one whose ind is ESC D, which is sent
// in its place. Either way once a day.
TEST(Terminal, ScrollsTheWindowOfAFiveRowTerminal) {
    struct Case {
        const char* term;
        const char* setup;
        const char* scroll;
    };
    const Case cases[] = {
        {"screen", "", "\n"},
        {"screen",
         "infocmp -1 screen | grep -v '^[[:space:]]*ind=' > noind.src && tic -o \"$PWD/ti\" noind.src && "
         "export TERMINFO=\"$PWD/ti\" && ! infocmp -1 screen | grep -q '^[[:space:]]*ind=' || exit 1",
         "\n"},
        {"screen-ind",
         "printf 'screen-ind|scroll forward by ESC D, ind=\\\\ED, use=screen,\\n' > ind.src && "
         "tic -o \"$PWD/ti\" ind.src && export TERMINFO=\"$PWD/ti\" || exit 1",
         "\033D"},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.term) + " " + c.setup;
        Pane pane(40, 5, c.term, c.setup);
        ASSERT_EQ(pane.wait(), 0) << what;
        const std::vector<std::string> expected{"   " + progress_line(29), "   " + progress_line(30),
                                                "   " + progress_line(31), "", "bottom-row"};
        EXPECT_EQ(pane.screen(), expected) << what;
        EXPECT_EQ(pane.cursor(), "0,3\n") << what;
        EXPECT_TRUE(pane.terminal_settings_kept()) << what;
        const std::string output = pane.output();
        const auto count = [&output](const std::string& text) {
            int found = 0;
            for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++found;
            return found;
        };
        EXPECT_EQ(count(c.scroll), 31) << what;
        EXPECT_EQ(count("\n"), c.scroll == std::string("\n") ? 31 : 0) << what;
        // The scroll region is put back: later output scrolls the bottom row away.
        pane.print_more_lines();
        const std::vector<std::string> after = pane.screen();
        EXPECT_EQ(std::count(after.begin(), after.end(), "bottom-row"), 0) << what;
        EXPECT_EQ(after.back(), "end") << what;
    }
}

// A description without a scroll region (csr): the window cannot scroll, so
// after each day its last row is blanked instead, and after day 31 the
// window is blank; the cursor stands at the start of that row.
TEST(Terminal, BlanksTheLastRowWithoutAScrollRegion) {
    Pane pane(40, 5, "no-csr",
              "printf 'no-csr|no scroll region, csr@, use=screen,\\n' > nocsr.src && tic -o \"$PWD/ti\" nocsr.src && "
              "export TERMINFO=\"$PWD/ti\" || exit 1");
    ASSERT_EQ(pane.wait(), 0);
    const std::vector<std::string> expected{"", "", "", "", "bottom-row"};
    EXPECT_EQ(pane.screen(), expected);
    EXPECT_EQ(pane.cursor(), "0,3\n");
    EXPECT_TRUE(pane.terminal_settings_kept());
}

// No usable cursor or too small a screen: plain lines, no control sequences.
TEST(Terminal, PlainLinesWhereTheCursorCannotBePlaced) {
    struct Case {
        int columns;
        int rows;
        const char* term;
    };
    const Case cases[] = {
        {80, 24, ""}, {80, 24, "dumb"}, {80, 24, "no-such-terminal"}, {80, 4, "screen"}, {31, 24, "screen"}};
    for (const Case& c : cases) {
        Pane pane(c.columns, c.rows, c.term);
        ASSERT_EQ(pane.wait(), 0) << c.term;
        const std::string output = pane.output();
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << c.term << " " << c.rows;
        EXPECT_EQ(output, progress_lines(31, "\r\r\n")) << "TERM=" << c.term << " " << c.columns << "x" << c.rows;
    }
}

}  // namespace

namespace {

const char* const DIRECTORY_NAMED_DAILY = "mkdir DAILY.DAT";

std::vector<std::string> report_and_prompt() {
    std::vector<std::string> rows = blank_rows(23);
    rows[1] = testing_support::report_line("Path/File access error", "0020");
    rows[3] = "Hit any key to return to system";
    rows.push_back("bottom-row");
    return rows;
}

// The report below the cleared window's first row, one empty line, the
// prompt; Ctrl-C sent as a signal changes nothing, a key ends the program.
TEST(TerminalError, ReportThenPromptWaitsForAKey) {
    Pane pane(80, 24, "screen", DIRECTORY_NAMED_DAILY);
    ASSERT_TRUE(pane.shows("Hit any key to return to system"));
    EXPECT_EQ(pane.screen(), report_and_prompt());
    pane.signal_program("INT");
    pane.signal_program("QUIT");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(pane.ended()) << "a signal from Ctrl-C or Ctrl-\\ ended the wait";
    pane.send_keys("x");
    EXPECT_EQ(pane.wait(), 255);
    std::vector<std::string> after = report_and_prompt();
    EXPECT_EQ(pane.screen(), after) << "the key is not echoed";
    EXPECT_EQ(pane.cursor(), "0,4\n");
    EXPECT_TRUE(pane.terminal_settings_kept());
}

TEST(TerminalError, CtrlCAtThePromptIsAKey) {
    Pane pane(80, 24, "screen", DIRECTORY_NAMED_DAILY);
    ASSERT_TRUE(pane.shows("Hit any key to return to system"));
    // The prompt shows before its short pause; keys typed during it are lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pane.send_keys("C-c");
    EXPECT_EQ(pane.wait(), 255);
    EXPECT_TRUE(pane.terminal_settings_kept());
}

// Keys typed before the prompt are thrown away; only a later key counts.
TEST(TerminalError, KeysTypedBeforeThePromptDoNotEndIt) {
    Pane pane(80, 24, "screen", DIRECTORY_NAMED_DAILY + std::string("; stty -echo"), "0.5");
    pane.send_keys("a b c");
    ASSERT_TRUE(pane.shows("Hit any key to return to system"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(pane.ended());
    pane.send_keys("z");
    EXPECT_EQ(pane.wait(), 255);
}

// Keys typed during the pause before the prompt are thrown away and not
// shown: the terminal has the prompt's settings from the pause on. The clock
// library runs the program's clock at a tenth of the real one, so that the
// pause lasts two seconds.
TEST(TerminalError, KeysTypedDuringThePauseAreNotShown) {
    Pane pane(80, 24, "screen", DIRECTORY_NAMED_DAILY, "0", false, {"FAKETIME=@2026-03-01 12:34:56 x0.1"});
    ASSERT_TRUE(pane.shows("Hit any key to return to system"));
    pane.send_keys("a b c");
    ASSERT_TRUE(pane.single_key_settings());
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(pane.screen(), report_and_prompt()) << "a key typed during the pause was shown";
    EXPECT_FALSE(pane.ended()) << "a key typed during the pause ended the wait";
    pane.send_keys("z");
    EXPECT_EQ(pane.wait(), 255);
    EXPECT_TRUE(pane.terminal_settings_kept());
}

// Ctrl-Z stops the waiting program as any shell job, with the user's
// terminal settings back while it is stopped.
TEST(TerminalError, CtrlZAtThePromptStopsTheJob) {
    Pane pane(80, 24, "screen", DIRECTORY_NAMED_DAILY, "0", true);
    ASSERT_TRUE(pane.shows("Hit any key to return to system"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pane.send_keys("C-z");
    EXPECT_EQ(pane.wait(), 128 + SIGTSTP);
    EXPECT_TRUE(pane.terminal_settings_kept());
    pane.signal_program("CONT");
}

// Stopped at the prompt by SIGSTOP, SIGTTIN or Ctrl-Z, and continued with
// fg after the shell has put its own settings back: the prompt takes a
// single key again, without echo, and a second Ctrl-Z stops it as the first
// did. The same on a terminal that does not block.
TEST(TerminalError, ContinuedPromptTakesASingleKey) {
    struct Case {
        const char* stop;
        bool key;  // sent as a key; otherwise as a signal
        int number;
        std::string setup;  // after the directory named DAILY.DAT
    };
    const std::string non_blocking = "; perl -MFcntl -e 'fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK)'";
    const Case cases[] = {{"STOP", false, SIGSTOP, ""},
                          {"TTIN", false, SIGTTIN, ""},
                          {"C-z", true, SIGTSTP, ""},
                          {"STOP", false, SIGSTOP, non_blocking}};
    for (const Case& c : cases) {
        Pane pane(80, 24, "screen", DIRECTORY_NAMED_DAILY + c.setup, "0", true);
        ASSERT_TRUE(pane.shows("Hit any key to return to system")) << c.stop;
        ASSERT_TRUE(pane.single_key_settings()) << c.stop;
        // Past the pause, whose end throws away what was typed: the stop
        // comes during the wait for the key.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (c.key) {
            pane.send_keys(c.stop);
        } else {
            pane.signal_program(c.stop);
        }
        ASSERT_EQ(pane.wait(), 128 + c.number) << c.stop;
        EXPECT_TRUE(pane.continue_job()) << c.stop << ": the prompt's settings did not come back";
        if (c.key) {
            // Ctrl-Z again: the user's settings go back for the second stop
            // as for the first.
            pane.send_keys("C-z");
            EXPECT_EQ(pane.wait_continued(), 128 + SIGTSTP);
            EXPECT_TRUE(pane.terminal_settings_kept()) << "a second Ctrl-Z";
            continue;
        }
        // The shell has told of the stopped job meanwhile.
        const std::vector<std::string> before = pane.screen();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(std::filesystem::exists(pane.file("rc.fg"))) << c.stop << c.setup << ": it ended without a key";
        pane.send_keys("x");
        EXPECT_EQ(pane.wait_continued(), 255) << c.stop;
        EXPECT_EQ(pane.screen(), before) << c.stop << ": the key is not echoed";
        EXPECT_TRUE(pane.terminal_settings_kept()) << c.stop;
    }
}

// A shell's job control played by hand, on a terminal of the test's own:
// at the prompt, Ctrl-Z stops the job; continued in the background (bg),
// it leaves the shell's settings alone and stops again for input, as any
// program that reads the terminal from the background does; brought back
// with fg, it takes a single key and ends. The job's stops as the shell
// would tell of them, and its exit code, come on standard output.
TEST(TerminalError, PromptContinuedInTheBackgroundStopsForInput) {
    const std::string shell =
        "import fcntl, os, signal, sys, termios, time\n"
        "master, side = os.openpty()\n"
        "os.setsid()\n"
        "fcntl.ioctl(side, termios.TIOCSCTTY, 0)\n"
        "signal.signal(signal.SIGTTOU, signal.SIG_IGN)\n"
        "settings = termios.tcgetattr(side)\n"
        "job = os.fork()\n"
        "if job == 0:\n"
        "    os.setpgid(0, 0)\n"
        "    os.tcsetpgrp(side, os.getpid())\n"
        "    signal.signal(signal.SIGTTOU, signal.SIG_DFL)\n"
        "    os.dup2(side, 0)\n"
        "    os.dup2(side, 1)\n"
        "    os.execv(sys.argv[1], sys.argv[1:])\n"
        "def until(ready):\n"
        "    # bounds a hang only\n"
        "    for _ in range(1000):\n"
        "        if ready(): return True\n"
        "        time.sleep(0.02)\n"
        "    return False\n"
        "def single_key(): return termios.tcgetattr(side)[3] & termios.ICANON == 0\n"
        "# the job waits in a read of its standard input: past the pause\n"
        "read_call = {'aarch64': '63'}.get(os.uname().machine, '0')\n"
        "def reading(): return open('/proc/%d/syscall' % job).read().split()[:2] == [read_call, '0x0']\n"
        "def stop():\n"
        "    got = []\n"
        "    def stopped():\n"
        "        pid, status = os.waitpid(job, os.WUNTRACED | os.WNOHANG)\n"
        "        if pid: got.append(status)\n"
        "        return pid != 0\n"
        "    if not until(stopped):\n"
        "        os.kill(job, signal.SIGKILL)\n"
        "        return 'still running'\n"
        "    status = got[0]\n"
        "    if os.WIFSTOPPED(status): return 'stopped by %d' % os.WSTOPSIG(status)\n"
        "    return 'ended with %d' % os.waitstatus_to_exitcode(status)\n"
        "print('prompt' if until(single_key) and until(reading) else 'no prompt')\n"
        "os.write(master, b'\\x1a')\n"
        "print(stop())\n"
        "os.tcsetpgrp(side, os.getpgrp())\n"
        "termios.tcsetattr(side, termios.TCSANOW, settings)\n"
        "os.killpg(job, signal.SIGCONT)\n"
        "print('in the background:', stop())\n"
        "print('settings kept' if termios.tcgetattr(side) == settings else 'settings changed')\n"
        "os.tcsetpgrp(side, job)\n"
        "os.killpg(job, signal.SIGCONT)\n"
        "print('prompt' if until(single_key) else 'no prompt')\n"
        "os.write(master, b'x')\n"
        "print(stop())\n";
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("DAILY.DAT").c_str(), 0755), 0);
    process::Options options;
    options.directory = dir.path();
    options.prefix = {"python3", "-c", shell};
    const process::Outcome outcome = process::run_gridgen(options);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.output, "prompt\nstopped by " + std::to_string(SIGTSTP) + "\nin the background: stopped by " +
                                  std::to_string(SIGTTIN) + "\nsettings kept\nprompt\nended with 255\n");
}

}  // namespace

namespace {

std::vector<std::string> last_day_screen() {
    std::vector<std::string> rows = blank_rows(23);
    rows[3] = "   " + progress_line(31);
    rows.push_back("bottom-row");
    return rows;
}

std::string plain_lines() { return progress_lines(31, "\r\r\n"); }

// Descriptions whose cursor address or scroll region is not a numeric
// format, or whose cursor address cannot place the cursor at row 4, column
// 4 and in the far corner (too long, empty, padding alone, a parameter left
// out), compiled into a TERMINFO of their own, one without a clear to the
// end of a line, one whose cursor address lacks its NUL, a copy of screen
// without a cursor address in a folder named in hexadecimal, a TERM that
// starts with a dot or holds a / (whole descriptions of that name there),
// cursor addresses that give rows 1 to 4 or columns 1 to 4 alike, and a
// terminal with no size of its own and an unbelievable LINES or COLUMNS (too
// large, or not a number): plain lines, no control sequence.
TEST(TerminalHostile, MalformedDescriptionsGivePlainLines) {
    const std::string compile =
        "cat > bad.src <<'EOF'\n"
        "bad-cup-s|cursor address with a string, cup=\\E[%p1%s;%p2%dH, use=screen,\n"
        "bad-cup-l|cursor address with a string length, cup=\\E[%p1%l%d;%p2%dH, use=screen,\n"
        "bad-csr-s|scroll region with a string, csr=\\E[%p1%s;%p2%dr, use=screen,\n"
        "bad-cup-p9|cursor address with a ninth parameter, cup=\\E[%p9%d;%p2%dH, use=screen,\n"
        "bad-cup-if|cursor address with a condition left open, cup=\\E[%?%p1%t%p1%d;%p2%dH, use=screen,\n"
        "long-cup|cursor address past 255 bytes, cup=\\E[%i%p1%d;%p2%dH%p1%0300d, use=screen,\n"
        "corner-cup|past 255 bytes in the far corner only, cup=\\E[%i%p1%d;%p2%dH%p1%0249d, use=screen,\n"
        "corner-256|256 bytes in the far corner, cup=\\E[%i%p1%d;%p2%dH%p1%0248d, use=screen,\n"
        "empty-cup|cursor address that sends nothing, cup=%p1%Pa%p2%Pb, use=screen,\n"
        "pad-cup|cursor address of padding alone, cup=$<5>, use=screen,\n"
        "home-cup|cursor address without parameters, cup=\\E[H, use=screen,\n"
        "row-cup|cursor address without the column, cup=\\E[%i%p1%dH, use=screen,\n"
        "column-cup|cursor address without the row, cup=\\E[%i%p2%dG, use=screen,\n"
        "top-rows|rows 1 to 4 all at the 4th, cup=\\E[%?%p1%{3}%<%t4%e%p1%{1}%+%d%;;%p2%{1}%+%dH, use=screen,\n"
        "left-columns|columns 1 to 4 all at the 4th, cup=\\E[%p1%{1}%+%d;%?%p2%{3}%<%t4%e%p2%{1}%+%d%;H, use=screen,\n"
        "no-el|no clear to the end of a line, el@, use=screen,\n"
        "csr-p3|scroll region with a third parameter, csr=\\E[%i%p1%d;%p3%dr, use=screen,\n"
        "big-lines|more lines than a 16-bit number holds, lines#65560, use=screen,\n"
        "EOF\n"
        "tic -x -o \"$PWD/ti\" bad.src && export TERMINFO=\"$PWD/ti\" && mkdir -p ti/h && "
        // A header that says the description holds nothing at all.
        "printf '\\032\\001\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000' > ti/h/header-only";
    // A copy of xterm without a cursor address in a folder named in
    // hexadecimal (78 for x), as the terminfo compiler names them where file
    // names ignore case; and screen with its cursor address in 73 while a
    // copy without one is in s, which is read first.
    const std::string hexadecimal_folder =
        "infocmp -1 xterm | grep -v 'cup=' > x.src && tic -o \"$PWD/hx\" x.src && mv hx/x hx/78 && "
        "export TERMINFO=\"$PWD/hx\"";
    const std::string both_folders =
        "infocmp -1 screen | grep -v 'cup=' > nocup.src && tic -o \"$PWD/hx\" nocup.src && mkdir -p hx/73 && "
        "cp \"$(find /usr/share/terminfo /lib/terminfo -name screen -type f | head -n 1)\" hx/73/ && "
        "export TERMINFO=\"$PWD/hx\"";
    // A cursor address, last in the string table, without its NUL: the
    // file and the table's size in the header one byte shorter.
    const std::string cut_string =
        "printf '%s\\n' 'cut-cup|cursor address without its NUL, el=\\E[K, cup=\\E[%i%p1%d;%p2%dH,' > cut.src && "
        "tic -o \"$PWD/ct\" cut.src && f=ct/c/cut-cup && n=$(($(od -An -tu2 -j10 -N2 $f) - 1)) && "
        "{ head -c 10 $f; printf \"\\\\$(printf %o $((n % 256)))\\\\$(printf %o $((n / 256)))\"; "
        "tail -c +13 $f | head -c -1; } > cut && mv cut $f && export TERMINFO=\"$PWD/ct\"";
    // Whole copies of screen where a name that starts with a dot is looked
    // for, in the folder of its first letter and in the one of its code.
    const std::string dotted =
        "mkdir -p dt/2e && s=$(find /usr/share/terminfo /lib/terminfo -name screen -type f | head -n 1) && "
        "cp \"$s\" dt/.screen && cp \"$s\" dt/2e/.screen && export TERMINFO=\"$PWD/dt\"";
    const std::string slashed =
        "mkdir -p dt/s/s && s=$(find /usr/share/terminfo /lib/terminfo -name screen -type f | head -n 1) && "
        "cp \"$s\" dt/s/s/screen && cp \"$s\" dt/screen && export TERMINFO=\"$PWD/dt\"";
    struct Case {
        const char* term;
        std::string setup;
    };
    const Case cases[] = {{"bad-cup-s", compile},
                          {"bad-cup-l", compile},
                          {"bad-csr-s", compile},
                          {"bad-cup-p9", compile},
                          {"bad-cup-if", compile},
                          {"long-cup", compile},
                          {"corner-cup", compile},
                          {"corner-256", compile},
                          {"empty-cup", compile},
                          {"pad-cup", compile},
                          {"home-cup", compile},
                          {"row-cup", compile},
                          {"column-cup", compile},
                          {"top-rows", compile},
                          {"left-columns", compile},
                          {"no-el", compile},
                          {"csr-p3", compile},
                          {"big-lines", compile + "; stty rows 0 cols 0; unset LINES COLUMNS"},
                          {"header-only", compile},
                          {"xterm", hexadecimal_folder},
                          {"screen", both_folders},
                          {"cut-cup", cut_string},
                          // A name that starts with a dot, as "." and ".." do.
                          {".screen", dotted},
                          // A name with a folder in it, a description there.
                          {"s/screen", slashed},
                          {"/screen", slashed},
                          {"screen", "stty rows 0 cols 0; export LINES=100000 COLUMNS=80"},
                          {"screen", "stty rows 0 cols 0; export LINES=1001 COLUMNS=80"},
                          {"screen", "stty rows 0 cols 0; export LINES=24 COLUMNS=1001"},
                          {"screen", "stty cols 1"},
                          {"screen", "stty rows 0 cols 0; export LINES=24 COLUMNS=2"},
                          {"screen", "stty rows 0 cols 0; export LINES=1 COLUMNS=80"},
                          {"screen", "stty rows 0 cols 0; export LINES=24x COLUMNS=80"},
                          {"screen", "stty rows 0 cols 0; export LINES=24 COLUMNS=8:"}};
    for (const Case& c : cases) {
        Pane pane(80, 24, c.term, c.setup);
        ASSERT_EQ(pane.wait(), 0) << c.term;
        const std::string output = pane.output();
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << c.term;
        EXPECT_EQ(output, plain_lines()) << c.term;
        EXPECT_TRUE(pane.terminal_settings_kept()) << c.term;
    }
}

// The description is looked for where the system's terminal library looks:
// each setting below, made before the run, is also asked of tput. A copy of
// screen without a cursor address in a folder of its own tells which
// description was found: with it the run gives plain lines.
TEST(TerminalHostile, DescriptionFoundWhereTheLibraryFindsIt) {
    const std::string folders =
        "infocmp -1 screen | grep -v 'cup=' > nocup.src && mkdir -p own home/.terminfo && "
        "tic -o \"$PWD/own\" nocup.src && tic -o \"$PWD/home/.terminfo\" nocup.src && export TERM=screen && "
        "system=$(find /usr/share/terminfo /lib/terminfo -name screen -type f | head -n 1) && ";
    const char* const settings[] = {
        "export TERMINFO_DIRS=/no/such/folder:/nor/this",
        "export TERMINFO_DIRS=\"$PWD/own\"",
        "export TERMINFO_DIRS=\":$PWD/own\"",
        "export TERMINFO_DIRS=\"/no/such/folder::$PWD/own\"",
        // A whole description of the name in TERMINFO_DIRS.
        "infocmp -1 screen > whole.src && tic -o \"$PWD/whole\" whole.src && export TERMINFO_DIRS=\"$PWD/whole\"",
        "export TERMINFO=/no/such/folder HOME=\"$PWD/home\"",
        "export TERMINFO=/no/such/folder HOME=/no/such/home",
        "unset HOME",
        ("infocmp -1 screen > whole.src && mkdir -p wh/.terminfo && tic -o \"$PWD/wh/.terminfo\" whole.src && "
         "export HOME=\"$PWD/wh\""),
        // A TERMINFO longer than any path.
        "export TERMINFO=\"$PWD/$(printf %05000d 0)\"",
        // A damaged description first in the search, which the library
        // passes over: cut short, empty, noise, a folder in its place.
        "mkdir -p bad/s && head -c 100 \"$system\" > bad/s/screen && export TERMINFO=\"$PWD/bad\"",
        "mkdir -p bad/s && : > bad/s/screen && export TERMINFO=\"$PWD/bad\"",
        // The copy without a cursor address cut short by its last byte, and
        // whole in a folder of one letter named relative to the current one.
        "mkdir -p bad/s && head -c -1 own/s/screen > bad/s/screen && export TERMINFO=\"$PWD/bad\"",
        "mkdir -p t && cp -r own/s t/ && export TERMINFO=t",
        // A header alone, which holds no capability.
        ("mkdir -p bad/s && printf '\\032\\001\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000' > bad/s/screen && "
         "export TERMINFO=\"$PWD/bad\""),
        // A count of strings of -1 in the header.
        ("mkdir -p bad/s && { head -c 8 \"$system\"; printf '\\377\\377'; tail -c +11 \"$system\"; } > bad/s/screen && "
         "export TERMINFO=\"$PWD/bad\""),
        "mkdir -p bad/s && head -c 4000 /dev/urandom > bad/s/screen && export TERMINFO=\"$PWD/bad\"",
        "mkdir -p bad/s/screen && export TERMINFO=\"$PWD/bad\"",
    };
    int drawn = 0;
    for (const std::string setting : settings) {
        Pane pane(80, 24, "screen", folders + setting + "; tput cup 0 0 >/dev/null 2>&1; echo $? > tput.rc");
        ASSERT_EQ(pane.wait(), 0) << setting;
        const std::string found = process::read_file(pane.file("tput.rc"));
        ASSERT_TRUE(found == "0\n" || found == "1\n") << setting << ": tput gave " << found;
        if (found == "0\n") {
            ++drawn;
            EXPECT_EQ(pane.screen(), last_day_screen()) << setting;
        } else {
            EXPECT_EQ(pane.output(), plain_lines()) << setting;
        }
    }
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, static_cast<int>(std::size(settings)));
}

// The interpreter's sequences compared for the places around the progress
// line's start, under valgrind: a padded cursor address without the column
// gives plain lines, with no byte read that was never written.
TEST(TerminalHostile, InterpretedCursorAddressesReadOnlyWhatTheyWrote) {
    if (GRIDGEN_SANITIZED || process::emulated()) GTEST_SKIP() << "valgrind runs only the plain native build";
    const std::string compile =
        "printf '%s\\n' 'row-pad-cup|no column, with padding, cup=\\E[%i%p1%dH$<2>, use=screen,' > pad.src && "
        "tic -o \"$PWD/ti\" pad.src && export TERMINFO=\"$PWD/ti\" || exit 1";
    Pane pane(80, 24, "row-pad-cup", compile, "0", false, {}, "",
              "valgrind -q --error-exitcode=99 --trace-children=yes", "2>valgrind.log", false);
    ASSERT_EQ(pane.wait(), 0) << process::read_file(pane.file("valgrind.log"));
    EXPECT_EQ(pane.output(), plain_lines());
}

// Descriptions the screen is drawn from as from any other. One whose
// numbers need 32 bits is compiled in the format of its own (magic 01036);
// its largest number, as the lines of a terminal that reports no size, is no
// screen's size but does not lose the description its columns: with LINES
// the screen is drawn. A cursor address with padding, which is left out;
// and ones that clamp the column or the row at the last one, which still
// tell the far corner from the place to its left and the one above.
TEST(TerminalHostile, UnusualDescriptionsDrawTheScreen) {
    // A clear to the end of a line too long to be kept once, 270 bytes and a
    // delay: it is worked out on every row, and sent whole.
    std::string clears;
    for (int i = 0; i < 90; ++i) clears += "\\E[K";
    const std::string long_clear =
        "long-el|a long clear to the end of a line, el=" + clears + "$<" + std::string(300, '0') + "1>, use=screen,";
    struct Case {
        const char* term;
        std::string description;
        const char* size;
    };
    const Case cases[] = {
        {"long-el", long_clear, ""},
        {"wide", "wide|32-bit numbers, colors#0x1000000, pairs#0x10000, use=screen,", ""},
        {"wide", "wide|the largest 32-bit number, lines#2147483647, cols#80, colors#0x1000000, use=screen,",
         "stty rows 0 cols 0; export LINES=24; unset COLUMNS"},
        {"pad-cup", "pad-cup|cursor address with padding, cup=\\E[%i%p1%d;%p2%dH$<2>, use=screen,", ""},
        {"min", "min|a cursor address and a clear to the end of a line alone, cup=\\E[%i%p1%d;%p2%dH, el=\\E[K,", ""},
        {"clamp-cup",
         "clamp-cup|column clamped at the last, cup=\\E[%p1%{1}%+%d;%?%p2%{79}%<%t%p2%{1}%+%d%e80%;H, use=screen,", ""},
        {"clamp-row",
         "clamp-row|row clamped at the last, cup=\\E[%?%p1%{23}%<%t%p1%{1}%+%d%e24%;;%p2%{1}%+%dH, use=screen,", ""},
    };
    for (const Case& c : cases) {
        const std::string wide = std::string(c.term) == "wide" ? " && test \"$(od -An -to2 -N2 ti/w/wide)\" = ' 001036'"
                                                               : "";
        const std::string compile = "printf '%s\\n' '" + c.description +
                                    "' > odd.src && tic -o \"$PWD/ti\" odd.src && export TERMINFO=\"$PWD/ti\"" + wide +
                                    " || exit 1; " + c.size;
        Pane pane(80, 24, c.term, compile);
        ASSERT_EQ(pane.wait(), 0) << c.description;
        EXPECT_EQ(pane.screen(), last_day_screen()) << c.description;
        EXPECT_EQ(pane.cursor(), "0,4\n") << c.description;
        const std::string output = pane.output();
        EXPECT_EQ(output.find('<'), std::string::npos) << c.description << ": padding was sent";
        if (std::string(c.term) == "long-el") {
            // The clear of the window's 23 rows, 90 clears each.
            int found = 0;
            for (std::size_t at = output.find("\033[K"); at != std::string::npos; at = output.find("\033[K", at + 1)) {
                ++found;
            }
            EXPECT_EQ(found, 23 * 90);
        }
    }
}

// A cursor address of one byte for each place (the place's number as a
// character) tells each place from the one above and the one to its left:
// the screen is drawn through it, day 1's line right after the byte that
// tput gives for row 4, column 4.
TEST(TerminalHostile, CursorAddressOfOneByteIsUsed) {
    Pane pane(
        80, 24, "one-byte",
        "printf 'one-byte|a byte for each place, cup=%%p1%%{20}%%*%%p2%%+%%{32}%%+%%c, use=screen,\\n' > one.src && "
        "tic -o \"$PWD/ti\" one.src && export TERMINFO=\"$PWD/ti\" && tput -T one-byte cup 3 3 > cup || exit 1");
    ASSERT_EQ(pane.wait(), 0);
    const std::string place = process::read_file(pane.file("cup"));
    ASSERT_EQ(place.size(), 1u);
    EXPECT_NE(pane.output().find(place + progress_line(1)), std::string::npos);
}

// A FIFO in the place of the description, with no writer, holds nothing up:
// it is passed over, and the system's description found after it.
TEST(TerminalHostile, FifoInThePlaceOfADescription) {
    Pane pane(80, 24, "screen", "mkdir -p ti/s && mkfifo ti/s/screen && export TERMINFO=\"$PWD/ti\"");
    ASSERT_EQ(pane.wait(), 0);
    EXPECT_EQ(pane.screen(), last_day_screen());
}

// The window's own size wins over LINES and COLUMNS; they count only where
// the terminal reports no size (a window of 0 rows or 0 columns is none),
// and the description's lines and cols fill in what they leave out.
TEST(TerminalHostile, LinesAndColumnsCountOnlyWithoutAWindowSize) {
    std::vector<std::string> ten_rows = last_day_screen();
    for (int row = 9; row < 23; ++row) ten_rows[row] = "fill" + std::to_string(row + 1);
    std::vector<std::string> nineteen_rows = last_day_screen();
    for (int row = 18; row < 23; ++row) nineteen_rows[row] = "fill" + std::to_string(row + 1);
    const std::string ten_described =
        "printf 'ten|ten rows and no columns, lines#10, cols@, use=screen,\\n' > ten.src && "
        "tic -o \"$PWD/ti\" ten.src && export TERMINFO=\"$PWD/ti\"; ";
    struct Case {
        std::string setup;
        std::vector<std::string> screen;
        const char* term = "screen";
    };
    const Case cases[] = {{"export LINES=50 COLUMNS=200", last_day_screen()},
                          {"export LINES=10 COLUMNS=40", last_day_screen()},
                          {"stty rows 0 cols 0; export LINES=10 COLUMNS=40", ten_rows},
                          {"stty rows 0 cols 0; export LINES=19 COLUMNS=39", nineteen_rows},
                          {"stty rows 0 cols 0", last_day_screen()},
                          {"stty rows 0", last_day_screen()},
                          {"stty cols 0", last_day_screen()},
                          {ten_described + "stty rows 0 cols 0; export COLUMNS=40", ten_rows, "ten"}};
    for (const Case& c : cases) {
        Pane pane(80, 24, c.term, c.setup);
        ASSERT_EQ(pane.wait(), 0) << c.setup;
        EXPECT_EQ(pane.screen(), c.screen) << c.setup;
        EXPECT_EQ(pane.cursor(), "0,4\n") << c.setup;
        EXPECT_TRUE(pane.terminal_settings_kept()) << c.setup;
    }
}

// A terminal that does not block (its open description set so by another
// program) and stalls part-way through a write, as after Ctrl-S: the run
// waits until Ctrl-Q lets it go on, and draws the whole month.
TEST(TerminalHostile, StalledNonBlockingTerminalIsWaitedFor) {
    Pane pane(80, 24, "screen", "perl -MFcntl -e 'fcntl(STDOUT, F_SETFL, fcntl(STDOUT, F_GETFL, 0) | O_NONBLOCK)'", "0",
              false, {"GRIDGEN_CUT_AFTER=[4;", "GRIDGEN_CUT_NOTE=cut"}, CUT_TERMINAL_WRITE_LIBRARY);
    const std::string note = pane.cut_note();
    ASSERT_TRUE(note == "stalled" || note == "not stalled") << "the write was not cut";
    if (note != "stalled") GTEST_SKIP() << "the system refuses a character pushed into the terminal's input";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(pane.ended()) << "the run did not wait for the stalled terminal";
    pane.send_keys("C-q");
    ASSERT_EQ(pane.wait(), 0);
    EXPECT_EQ(pane.screen(), last_day_screen());
    EXPECT_TRUE(pane.terminal_settings_kept());
}

// The window resized while the run scrolls it (the terminal stalled at the
// scroll region's setting, then let go): at the end the scroll region is the
// whole screen at its new size, so later output scrolls every row, and the
// cursor goes back to row 4, where the run left it, or to the last row of a
// window made shorter than that, one row even (screen's csr and cup, worked
// out by hand).
TEST(TerminalHostile, ScrollRegionFollowsAResizeDuringTheRun) {
    struct Case {
        int rows;
        const char* put_back;
    };
    const Case cases[] = {{8, "\033[1;8r\033[4;1H"}, {3, "\033[1;3r\033[3;1H"}, {1, "\033[1;1r\033[1;1H"}};
    for (const Case& c : cases) {
        Pane pane(40, 5, "screen", "", "0", false, {"GRIDGEN_CUT_AFTER=[1;4r", "GRIDGEN_CUT_NOTE=cut"},
                  CUT_TERMINAL_WRITE_LIBRARY);
        const std::string note = pane.cut_note();
        ASSERT_TRUE(note == "stalled" || note == "not stalled") << "the write was not cut";
        if (note != "stalled") GTEST_SKIP() << "the system refuses a character pushed into the terminal's input";
        pane.resize(40, c.rows);
        pane.send_keys("C-q");
        ASSERT_EQ(pane.wait(), 0) << c.rows;
        EXPECT_TRUE(pane.terminal_settings_kept()) << c.rows;
        const std::string output = pane.output();
        EXPECT_EQ(output.substr(output.size() - std::min(output.size(), std::strlen(c.put_back))), c.put_back)
            << c.rows << ": the run ended on another put-back";
        pane.print_more_lines();
        const std::vector<std::string> after = pane.screen();
        ASSERT_EQ(after.size(), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(after.back(), "end") << c.rows << ": the scroll region is not the whole screen";
    }
}

// A terminal write that the terminal cut short and then stalled (at the end
// of the scroll region's setting on a five-row terminal, and in the middle
// of a cursor address on a larger one), then SIGTERM or SIGHUP (whose
// number is 1, where a test of the request against 0 is easily written as
// one). Once the terminal moves again (Ctrl-Q), the rest of the cut write
// and the put-back reach it: later output scrolls the whole screen, and no
// character of the shell's is taken into a sequence left open. A terminal
// that stays stalled is waited for a bounded time only: the program still
// ends by the signal, also in the clear of a 1000-row screen, which fills the
// terminal's buffer more than once. Both hold where /proc is hidden too. A
// window made taller meanwhile gets the whole screen as its scroll region.
TEST(TerminalHostile, StopSignalWhileATerminalWriteIsCut) {
    const std::string hidden = without_proc();
    struct Case {
        int rows;
        const char* cut_after;
        bool moves_again;
        bool hide_proc;
        const char* signal = "TERM";
        int number = SIGTERM;
        int resized = 0;  // the window's rows after the cut, if it is resized
    };
    const Case cases[] = {{5, "[1;4r", true, false},
                          {5, "[1;4r", true, false, "TERM", SIGTERM, 8},
                          {24, "[4;", true, false},
                          {5, "[1;4r", false, false},
                          {24, "[4;", true, true},
                          {5, "[1;4r", false, true},
                          {24, "[4;", true, false, "HUP", SIGHUP},
                          {5, "[1;4r", false, false, "HUP", SIGHUP},
                          {1000, "[200;", false, false}};
    for (const Case& c : cases) {
        if (c.hide_proc && hidden.empty()) continue;
        Pane pane(40, c.rows, "screen", "", "0", false,
                  {std::string("GRIDGEN_CUT_AFTER=") + c.cut_after, "GRIDGEN_CUT_NOTE=cut"}, CUT_TERMINAL_WRITE_LIBRARY,
                  c.hide_proc ? hidden : "");
        const std::string note = pane.cut_note();
        ASSERT_TRUE(note == "stalled" || note == "not stalled") << c.cut_after << ": the write was not cut";
        if (note != "stalled") GTEST_SKIP() << "the system refuses a character pushed into the terminal's input";
        if (c.resized != 0) pane.resize(40, c.resized);
        pane.signal_program(c.signal);
        if (!c.moves_again) {
            // The program ends while the terminal is still stalled; the
            // shell's own word on the signal waits for the terminal.
            EXPECT_TRUE(pane.program_gone()) << "a stalled terminal held the end";
            pane.send_keys("C-q");
            EXPECT_EQ(pane.wait(), 128 + c.number) << c.signal;
            continue;
        }
        pane.send_keys("C-q");
        EXPECT_EQ(pane.wait(), 128 + c.number) << c.cut_after << " " << c.signal;
        EXPECT_TRUE(pane.terminal_settings_kept()) << c.cut_after;
        pane.print_more_lines();
        const std::vector<std::string> after = pane.screen();
        EXPECT_TRUE(std::find(after.begin(), after.end(), "end") != after.end())
            << c.cut_after << ": a sequence left open took a character";
        if (c.resized != 0) {
            ASSERT_EQ(after.size(), static_cast<std::size_t>(c.resized));
            EXPECT_EQ(after.back(), "end") << "the scroll region is not the whole resized screen";
        } else if (c.rows == 5) {
            EXPECT_EQ(after.back(), "end") << "the scroll region is not the whole screen";
            EXPECT_EQ(std::count(after.begin(), after.end(), "bottom-row"), 0);
        }
    }
}

// A terminal that takes part of the write of day 1's progress line and then
// fails the write with an I/O error, once: the part it did not take (all but
// "Generating", or its last byte alone) goes out before the report, so day
// 1's line stands whole above it.
TEST(TerminalHostile, FaultAfterATerminalTookPartOfAWrite) {
    for (const char* cut : {"Generating", "Day "}) {
        Pane pane(80, 24, "screen", "", "0", false, {std::string("GRIDGEN_CUT_AFTER=") + cut, "GRIDGEN_CUT_FAULT=1"},
                  CUT_TERMINAL_WRITE_LIBRARY);
        ASSERT_TRUE(pane.shows("Hit any key to return to system")) << cut;
        std::vector<std::string> expected = blank_rows(23);
        expected[3] = "   " + progress_line(1);
        expected[4] = testing_support::report_line("Device fault", "0040");
        expected[6] = "Hit any key to return to system";
        expected.push_back("bottom-row");
        EXPECT_EQ(pane.screen(), expected) << cut;
        // The shell may echo one key more.
        pane.press_keys_until_ended();
        EXPECT_EQ(pane.wait(), 255) << cut;
        EXPECT_TRUE(pane.terminal_settings_kept()) << cut;
    }
}

// The same on a five-row screen, whose window scrolls, at day 2's line, and
// the window made three columns narrow at the prompt, or one: the scroll
// region goes back to the whole screen and the cursor to where the run left
// it, row 4, column 4, or rather to the last column (screen's csr and cup,
// worked out by hand).
TEST(TerminalHostile, FaultInAScrolledWindowPutsTheCursorBackWithin) {
    const std::pair<int, std::string> cases[] = {{3, "\033[1;5r\033[4;3H"}, {1, "\033[1;5r\033[4;1H"}};
    for (const auto& [columns, put_back] : cases) {
        Pane pane(40, 5, "screen", "", "0", false, {"GRIDGEN_CUT_AFTER=Day 2", "GRIDGEN_CUT_FAULT=1"},
                  CUT_TERMINAL_WRITE_LIBRARY);
        ASSERT_TRUE(pane.shows("Hit any key to return to system")) << columns;
        pane.resize(columns, 5);
        pane.press_keys_until_ended();
        EXPECT_EQ(pane.wait(), 255) << columns;
        // The shell may echo a key after the end.
        const std::string output = pane.output();
        const std::size_t at = output.rfind("\033[1;5r");
        ASSERT_NE(at, std::string::npos) << columns;
        EXPECT_EQ(output.substr(at, put_back.size()), put_back) << columns;
        EXPECT_TRUE(pane.terminal_settings_kept()) << columns;
    }
}

// A terminal handed over in a direction the program does not use it in:
// standard output read-only (1</dev/tty) takes no write, as /dev/null
// read-only takes none, whether /proc is there or not: the progress line of
// day 1 fails, its report goes to standard error, nothing is drawn, and the
// program ends with 255 at once; DAILY.DAT holds no day line. Standard input
// write-only (0>/dev/tty) gives no key, so a failure does not prompt.
TEST(TerminalHostile, TerminalHandedOverTheOtherWay) {
    const std::string hidden = without_proc();
    const std::string no_write = "\r\r\n" + testing_support::report_line("Path/File access error", "0040") + "\r\r\n";
    std::vector<std::string> no_prompt = report_and_prompt();
    no_prompt[3] = "";
    struct Case {
        const char* what;
        std::string setup;
        std::string wrapper;
        const char* redirect;
        std::string output;  // empty: the screen below
        std::vector<std::string> screen;
    };
    const Case cases[] = {
        {"1</dev/tty", "", "", "1</dev/tty", no_write, {}},
        {"1</dev/tty without /proc", "", hidden, "1</dev/tty", no_write, {}},
        {"1</dev/null", "", "", "1</dev/null", no_write, {}},
        {"1</dev/null without /proc", "", hidden, "1</dev/null", no_write, {}},
        {"0>/dev/tty", DIRECTORY_NAMED_DAILY, "", "0>/dev/tty", "", no_prompt},
        {"0>/dev/tty without /proc", DIRECTORY_NAMED_DAILY, hidden, "0>/dev/tty", "", no_prompt},
    };
    for (const Case& c : cases) {
        if (std::string(c.what).find("without /proc") != std::string::npos && hidden.empty()) continue;
        Pane pane(80, 24, "screen", c.setup, "0", false, {}, "", c.wrapper, c.redirect);
        ASSERT_EQ(pane.wait(), 255) << c.what;
        if (c.output.empty()) {
            EXPECT_EQ(pane.screen(), c.screen) << c.what;
        } else {
            EXPECT_EQ(pane.output(), c.output) << c.what;
        }
        EXPECT_EQ(process::day_lines(process::read_file(pane.file("DAILY.DAT"))), 0) << c.what;
        EXPECT_TRUE(pane.terminal_settings_kept()) << c.what;
    }
}

// Under a limit on descriptors, on a terminal: the run takes no descriptor
// of its own beside DAILY.DAT for longer than it needs it, so one free
// descriptor is enough for the month and the screen. Below that the system's
// loader cannot start the program at all. On the real clock: faketime keeps
// a descriptor of its own.
TEST(TerminalHostile, DescriptorLimitsNeverCostTheMonth) {
    for (int limit = 4; limit <= 16; ++limit) {
        Pane pane(80, 24, "screen", "", "0", false, {}, "",
                  "sh -c 'ulimit -n " + std::to_string(limit) + " && exec \"$0\" \"$@\"'", "", false);
        ASSERT_EQ(pane.wait(), 0) << "ulimit -n " << limit;
        EXPECT_EQ(pane.screen(), last_day_screen()) << "ulimit -n " << limit;
        EXPECT_EQ(process::day_lines(process::read_file(pane.file("DAILY.DAT"))), 31) << "ulimit -n " << limit;
    }
}

// Signals at the key prompt, in its pause and in the wait for the key.
// SIGTERM and SIGHUP end the prompt by that signal; so does any other
// signal whose default ends a program; either way the terminal's settings
// are put back first. Ctrl-C and Ctrl-\ sent as signals, a reader gone, a
// resized window and a child's end change nothing: a key then ends the
// prompt. In the pause the clock library runs the program's clock at a
// tenth of the real one, so that the pause lasts two seconds.
TEST(TerminalHostile, EverySignalAtThePrompt) {
    struct Case {
        const char* name;
        int number;
        bool ends;
    };
    const Case cases[] = {{"TERM", SIGTERM, true},  {"HUP", SIGHUP, true},    {"USR1", SIGUSR1, true},
                          {"ALRM", SIGALRM, true},  {"SEGV", SIGSEGV, true},  {"INT", SIGINT, false},
                          {"QUIT", SIGQUIT, false}, {"PIPE", SIGPIPE, false}, {"WINCH", SIGWINCH, false},
                          {"CHLD", SIGCHLD, false}};
    for (const bool in_pause : {true, false}) {
        for (const Case& c : cases) {
            const std::string what = std::string(in_pause ? "pause, " : "wait, ") + c.name;
            std::vector<std::string> slow_clock;
            if (in_pause) slow_clock.push_back("FAKETIME=@2026-03-01 12:34:56 x0.1");
            Pane pane(80, 24, "screen", DIRECTORY_NAMED_DAILY, "0", false, slow_clock);
            ASSERT_TRUE(pane.shows("Hit any key to return to system")) << what;
            if (!in_pause) std::this_thread::sleep_for(std::chrono::milliseconds(500));
            pane.signal_program(c.name);
            if (c.ends) {
                EXPECT_EQ(pane.wait(), 128 + c.number) << what;
                EXPECT_TRUE(pane.terminal_settings_kept()) << what;
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(in_pause ? 2500 : 300));
            EXPECT_FALSE(pane.ended()) << what;
            pane.send_keys("x");
            EXPECT_EQ(pane.wait(), 255) << what;
            EXPECT_TRUE(pane.terminal_settings_kept()) << what;
        }
    }
}

// A terminal whose input does not block: the prompt still waits for a key.
// A key of several bytes (an arrow's escape sequence) is taken whole: what
// is left of it does not reach the shell after the program.
TEST(TerminalHostile, PromptWaitsOnANonBlockingTerminal) {
    Pane pane(80, 24, "screen",
              DIRECTORY_NAMED_DAILY +
                  std::string("; perl -MFcntl -e 'fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK)'"));
    ASSERT_TRUE(pane.shows("Hit any key to return to system"));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_FALSE(pane.ended()) << "the prompt returned without a key";
    pane.send_keys("Up");
    EXPECT_EQ(pane.wait(), 255);
    EXPECT_TRUE(pane.terminal_settings_kept());
    EXPECT_EQ(pane.unread_input(), "") << "a part of the key was left for the shell";
}

}  // namespace
