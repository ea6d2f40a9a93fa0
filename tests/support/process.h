// Running the built gridgen as a child process, in a directory of its own,
// with the clock fixed.
#pragma once

#include <string>
#include <vector>

namespace process {

struct Options {
    std::string directory;
    int directory_fd = -1;                         // where the directory's path is too long to use: a descriptor of it
    std::string clock = "2026-03-01 12:34:56.78";  // local time, TZ=UTC
    std::vector<std::string> environment;          // added to the child's
    std::vector<std::string> prefix;               // a command to run gridgen under
    std::vector<std::string> arguments;            // gridgen's own
    bool fixed_clock = true;                       // false: the real clock, no faketime
    std::string preload;                           // a library preloaded before faketime
    std::string standard_input = "/dev/null";
    std::string standard_output;         // a path; empty: captured
    int standard_output_fd = -1;         // a descriptor of the test's own, used as it is
    bool output_to_closed_pipe = false;  // a pipe that nobody reads
    std::string standard_error = "/dev/null";
    // Runs gridgen as an ordinary user where the test runs as root, which
    // permission bits do not stop.
    bool as_ordinary_user = false;
    std::string program_directory;  // where that user's copy goes; empty: beside the directory
    int umask = 022;
};

struct Outcome {
    int exit_code = -1;  // -1: ended by a signal
    int signal = 0;
    std::string output;  // what was captured from standard output
};

Outcome run_gridgen(const Options& options);

// The same in two steps, for a test that acts while gridgen runs.
struct Child {
    int pid = -1;
    int capture_fd = -1;  // read end of the captured standard output
    std::string program;  // the copy run as another user, if any
};
Child start_gridgen(const Options& options);
Outcome finish_gridgen(Child& child);

// Whether the build's programs run under an emulator (qemu-user).
bool emulated();

// Waits until the process is blocked in a write (a read) on fd; false after some
// seconds without.
bool blocked_writing(int pid, int fd);
// The descriptor on which the process has path open for writing; -1 when it
// has not opened it within some seconds.
int writing_descriptor(int pid, const std::string& path);
// Waits until the process has ended, leaving it to be collected; kills it
// after some seconds without, so that a run that does not end fails a test
// instead of holding it. Whether it ended by itself.
bool ends(int pid);
bool blocked_reading(int pid, int fd);

// The command that starts program (the built gridgen or a copy of it):
// /usr/bin/env with the clock's variables (none for an empty clock: the real
// clock), then the program, through the emulator where the build's target
// needs one. Variables in environment, and the library preload (before
// faketime), reach the program alone.
std::vector<std::string> gridgen_command(const std::string& program, const std::string& clock,
                                         const std::vector<std::string>& environment = {},
                                         const std::string& preload = "");

// A pseudo-terminal of the test's own: the program is handed its terminal
// side, which becomes no one's controlling terminal, with the settings a new
// terminal has; the test types and reads the screen on the other side.
class Terminal {
public:
    explicit Terminal(bool non_blocking = false);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    int side() const { return side_; }
    std::string name() const;
    void type(const std::string& keys);
    // What reached the screen since the last look.
    std::string shown();

private:
    int master_ = -1;
    int side_ = -1;
};

// A fresh directory under the system's temporary directory, removed again
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string read_file(const std::string& path);

// Whether bytes are day lines of some clock reading, and how many: each 175
// upper-case letters and CR LF; -1 when they are not.
int day_lines(const std::string& bytes);
void write_file(const std::string& path, const std::string& bytes);

// Runs a shell command, returns its standard output.
std::string shell(const std::string& command);

}  // namespace process
