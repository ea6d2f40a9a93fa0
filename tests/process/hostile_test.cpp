// The built program in a hostile environment: another run at the same time,
// closed standard handles, files that are not files, standard output that
// does not block or does not move, requests to end part-way, and memory that
// runs out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "sha256.h"
#include "test_support.h"

namespace {

using process::Options;
using process::TempDir;
using testing_support::progress_lines;
using testing_support::report;

constexpr std::size_t LINE = 177;

const std::string& month() {
    static const std::string bytes = testing_support::reference_month();
    return bytes;
}

// What fd gives until its end, or until it would wait (non-blocking).
std::string read_all(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

// A FIFO at path, of one page or of the system's size, with a reader that
// does not wait, opened before the run so that gridgen finds it: the
// reader's descriptor. A FIFO of one page that holds anything has no room
// for a write that would wait (poll says so) though its page has.
int fifo_with_reader(const std::string& path, bool one_page = true) {
    EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(reader, 0);
    if (one_page) {
        EXPECT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
    }
    return reader;
}

// A pipe that holds one page at most, filled so that only room bytes fit.
struct SmallPipe {
    int read_end = -1;
    int write_end = -1;
    std::size_t filler = 0;

    explicit SmallPipe(std::size_t room, bool non_blocking = false) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        read_end = fds[0];
        write_end = fds[1];
        const int capacity = fcntl(write_end, F_SETPIPE_SZ, 4096);
        EXPECT_GT(capacity, 0);
        filler = static_cast<std::size_t>(capacity) - room;
        const std::string fill(filler, 'x');
        EXPECT_EQ(write(write_end, fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));
        if (non_blocking) fcntl(write_end, F_SETFL, fcntl(write_end, F_GETFL) | O_NONBLOCK);
    }
    ~SmallPipe() {
        if (read_end >= 0) close(read_end);
        if (write_end >= 0) close(write_end);
    }
    void close_write_end() {
        close(write_end);
        write_end = -1;
    }
    std::string drain() const { return read_all(read_end); }
};

// Lets a run held by its pipe go on, and expects its whole month: every
// progress line after the filler (and the NO87= line given), exit code 0
// and DAILY.DAT complete.
void expect_whole_month(SmallPipe& pipe, process::Child& running, const TempDir& dir, const std::string& context = "",
                        const std::string& no87_line = "") {
    pipe.close_write_end();
    const std::string shown = pipe.drain();
    const process::Outcome outcome = process::finish_gridgen(running);
    EXPECT_EQ(outcome.signal, 0) << context;
    EXPECT_EQ(outcome.exit_code, 0) << context;
    EXPECT_EQ(shown, std::string(pipe.filler, 'x') + no87_line + progress_lines()) << context;
    EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), month()) << context;
}

// Room for the progress lines of days 1 to 9 (30 bytes each): the run then
// waits in the progress line of day 10, with the lines of days 1 to 9 given
// to the file's buffer.
constexpr std::size_t ROOM_FOR_NINE_DAYS = 9 * 30;

// While one run holds DAILY.DAT (it waits on its standard output part-way),
// a second run in the same directory fails at the open and writes nothing;
// the first then completes with its own month.
TEST(Hostile, SecondRunAtOnceIsRefused) {
    TempDir dir;
    SmallPipe held(ROOM_FOR_NINE_DAYS);
    Options first;
    first.directory = dir.path();
    first.standard_output_fd = held.write_end;
    process::Child running = process::start_gridgen(first);
    ASSERT_TRUE(process::blocked_writing(running.pid, 1));
    ASSERT_EQ(process::read_file(dir.file("DAILY.DAT")), month().substr(0, 9 * 175));

    Options second;
    second.directory = dir.path();
    second.clock = "2026-03-01 01:02:03.04";
    const process::Outcome refused = process::run_gridgen(second);
    EXPECT_EQ(refused.exit_code, 255);
    EXPECT_EQ(refused.output, report("Permission denied", "0020"));

    expect_whole_month(held, running, dir);
}

// Standard output or error that is DAILY.DAT itself is the file in use.
TEST(Hostile, StandardOutputIntoTheFileIsTheFileInUse) {
    for (const char* redirect : {">DAILY.DAT", "2>DAILY.DAT"}) {
        TempDir dir;
        Options options;
        options.directory = dir.path();
        options.standard_error = dir.file("errors");
        options.prefix = {"sh", "-c", std::string("exec \"$0\" \"$@\" ") + redirect};
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.exit_code, 255) << redirect;
        // Nothing of the run lands in the file, not even the report: it takes
        // the other stream.
        EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), "") << redirect;
        EXPECT_EQ(outcome.output + process::read_file(dir.file("errors")), report("Permission denied", "0020"))
            << redirect;
    }
}

// A command that runs the rest of its words with handle fd open but of no
// use: a descriptor of O_PATH, which neither reads nor writes.
std::vector<std::string> with_unusable_handle(int fd) {
    return {"perl", "-MPOSIX", "-e",
            "sysopen(my $h, '/', 010000000) or die; POSIX::dup2(fileno($h), " + std::to_string(fd) +
                ") // die; exec @ARGV or die"};
}

std::vector<std::string> with_closed_handles(const std::string& closing) {
    return {"sh", "-c", "exec \"$0\" \"$@\" " + closing};
}

// A closed standard handle never becomes DAILY.DAT. A closed standard output
// is a failed progress line: the report goes to standard error, and the file
// holds whole day lines only. A handle that is open but of no use counts as
// closed.
TEST(Hostile, ClosedStandardHandles) {
    struct Case {
        const char* what;
        std::vector<std::string> prefix;
        int exit_code;
        const char* error_report;  // on standard error; nullptr: nothing
    };
    const Case cases[] = {
        {"<&-", with_closed_handles("<&-"), 0, nullptr},
        {"2>&-", with_closed_handles("2>&-"), 0, nullptr},
        {">&-", with_closed_handles(">&-"), 255, "Path/File access error"},
        {">&- 2>&- <&-", with_closed_handles(">&- 2>&- <&-"), 255, nullptr},
        {"O_PATH input", with_unusable_handle(0), 0, nullptr},
        {"O_PATH output", with_unusable_handle(1), 255, "Path/File access error"},
        {"O_PATH error", with_unusable_handle(2), 0, nullptr},
        // The one look at all three failing (strace makes the poll fail):
        // each handle is then asked on its own.
        {">&-, the look failing",
         {"strace", "-qq", "-o", "trace", "-e", "inject=poll:error=ENOMEM:when=1", "sh", "-c",
          "exec \"$0\" \"$@\" >&-"},
         255,
         "Path/File access error"},
    };
    for (const Case& c : cases) {
        if (c.prefix[0] == "strace" && (process::emulated() || GRIDGEN_SANITIZED)) continue;
        TempDir dir;
        Options options;
        options.directory = dir.path();
        // On the real clock: faketime, preloaded, would take a closed
        // handle for its own files before the program starts.
        options.fixed_clock = false;
        options.standard_output = dir.file("out");
        options.standard_error = dir.file("errors");
        options.prefix = c.prefix;
        const std::string context = c.what;
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.exit_code, c.exit_code) << context;
        const std::string file = process::read_file(dir.file("DAILY.DAT"));
        EXPECT_EQ(process::day_lines(file), c.exit_code == 0 ? 31 : 0) << context;
        const std::string errors = process::read_file(dir.file("errors"));
        EXPECT_EQ(errors, c.error_report == nullptr ? "" : report(c.error_report, "0040")) << context;
    }
}

// A container whose /proc is empty, whose /dev is empty (no /dev/null to
// put on a closed handle), or both: each run ends as it does on a full
// system. The mounts are tmpfs in a mount namespace of the run's own; on the
// real clock, as faketime would take a closed handle. The sanitizers' run
// time cannot start without /proc.
TEST(Hostile, ContainersWithoutProcOrDev) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
    struct Container {
        const char* what;
        const char* mounts;
    };
    const Container containers[] = {
        {"no /proc", "mount -t tmpfs none /proc"},
        {"empty /dev", "mount -t tmpfs none /dev"},
        {"neither", "mount -t tmpfs none /proc && mount -t tmpfs none /dev"},
    };
    struct Case {
        const char* what;
        const char* redirection;
        bool directory_named_daily;
        bool help;
        int exit_code;
        std::string output;
        std::string errors;
        int day_lines;  // -1: no DAILY.DAT
    };
    const std::string no_write = report("Path/File access error", "0040");
    const Case cases[] = {
        {"a plain run", "", false, false, 0, progress_lines(), "", 31},
        {"<&-", "<&-", false, false, 0, progress_lines(), "", 31},
        {"2>&-", "2>&-", false, false, 0, progress_lines(), "", 31},
        {">&-", ">&-", false, false, 255, "", no_write, 0},
        {"all three closed", ">&- 2>&- <&-", false, false, 255, "", "", 0},
        {"DAILY.DAT a directory", "", true, false, 255, report("Path/File access error", "0020"), "", -1},
        {"--help <&-", "<&-", false, true, 0, "", "", -1},
    };
    for (const Container& container : containers) {
        if (GRIDGEN_SANITIZED && std::string(container.mounts).find("/proc") != std::string::npos) continue;
        for (const Case& c : cases) {
            const std::string what = std::string(container.what) + ", " + c.what;
            TempDir dir;
            if (c.directory_named_daily) {
                ASSERT_EQ(mkdir(dir.file("DAILY.DAT").c_str(), 0755), 0);
            }
            Options options;
            options.directory = dir.path();
            options.fixed_clock = false;
            options.standard_output = dir.file("out");
            options.standard_error = dir.file("errors");
            if (c.help) options.arguments = {"--help"};
            options.prefix = {"unshare", "-rm", "sh", "-c",
                              std::string(container.mounts) + " && exec \"$0\" \"$@\" " + c.redirection};
            const process::Outcome outcome = process::run_gridgen(options);
            EXPECT_EQ(outcome.exit_code, c.exit_code) << what;
            const std::string out = process::read_file(dir.file("out"));
            if (c.help) {
                EXPECT_EQ(out.rfind("Usage: gridgen\n", 0), 0u) << what;
            } else {
                EXPECT_EQ(out, c.output) << what;
            }
            EXPECT_EQ(process::read_file(dir.file("errors")), c.errors) << what;
            if (c.day_lines < 0) {
                EXPECT_TRUE(c.directory_named_daily || !std::filesystem::exists(dir.file("DAILY.DAT"))) << what;
            } else {
                EXPECT_EQ(process::day_lines(process::read_file(dir.file("DAILY.DAT"))), c.day_lines) << what;
            }
        }
    }
}

// Standard output as a stream socket: the socket's other end is read into
// the file "got" (renamed into place at the end of input) by a process of
// its own, or is closed when reader is false.
std::vector<std::string> with_socket_output(bool reader) {
    std::string script =
        "import os, socket, sys\n"
        "a, b = socket.socketpair()\n";
    if (reader) {
        script +=
            "if os.fork() == 0:\n"
            "    a.close()\n"
            "    with open('got.part', 'wb') as f:\n"
            "        while True:\n"
            "            d = b.recv(4096)\n"
            "            if not d: break\n"
            "            f.write(d)\n"
            "    os.rename('got.part', 'got')\n"
            "    os._exit(0)\n";
    }
    script += "b.close()\nos.dup2(a.fileno(), 1)\nos.execvp(sys.argv[1], sys.argv[1:])\n";
    return {"python3", "-c", script};
}

// Standard handles in every mode a shell or a parent can hand over: append,
// read and write, read-only (a file, a directory), write-only input, the
// file itself in either standard handle or both, and sockets. A handle is
// used only in the direction it allows; one that is DAILY.DAT gets nothing,
// and the report takes the other; a report with no handle left is lost,
// the exit code alone telling. A failure before the first block keeps the
// old month. On the real clock, as faketime would take a closed handle.
TEST(Hostile, StandardHandlesOfOddModes) {
    const std::string old_month = "an old month\r\n";
    struct Case {
        const char* what;
        std::vector<std::string> prefix;  // empty: the redirection alone
        const char* redirection;
        int exit_code;
        std::string out;     // what the file "out" holds
        std::string errors;  // what the file "errors" holds
        bool month_kept;     // the old month stays; otherwise 31 day lines
    };
    const std::string no_write = report("Path/File access error", "0040");
    const std::string in_use = report("Permission denied", "0020");
    const Case cases[] = {
        {"append", {}, ">>out 2>errors", 0, progress_lines(), "", false},
        {"read and write", {}, "1<>out 2>errors", 0, progress_lines(), "", false},
        {"read-only output", {}, "1<out 2>errors", 255, "", no_write, true},
        {"read-only directory as output", {}, "1<. 2>errors", 255, "", no_write, true},
        {"write-only input", {}, "0>in >out 2>errors", 0, progress_lines(), "", false},
        {"a directory as input", {}, "0<. >out 2>errors", 0, progress_lines(), "", false},
        {"DAILY.DAT as input", {}, "0<DAILY.DAT >out 2>errors", 0, progress_lines(), "", false},
        {"read-only error", {}, ">out 2<out", 0, progress_lines(), "", false},
        {"read-only error, no output", {}, ">&- 2<errors", 255, "", "", true},
        {"error appends to DAILY.DAT", {}, ">out 2>>DAILY.DAT", 255, in_use, "", true},
        {"error reads and writes DAILY.DAT", {}, ">out 2<>DAILY.DAT", 255, in_use, "", true},
        {"output appends to DAILY.DAT", {}, ">>DAILY.DAT 2>errors", 255, "", in_use, true},
        {"output reads and writes DAILY.DAT", {}, "1<>DAILY.DAT 2>errors", 255, "", in_use, true},
        {"both append to DAILY.DAT", {}, ">>DAILY.DAT 2>&1", 255, "", "", true},
        {"a socket nobody reads", with_socket_output(false), "2>errors", 255, "", report("Device fault", "0040"), true},
        {"a socket with a reader", with_socket_output(true), "2>errors", 0, "", "", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        process::write_file(dir.file("DAILY.DAT"), old_month);
        process::write_file(dir.file("out"), "");
        process::write_file(dir.file("errors"), "");
        Options options;
        options.directory = dir.path();
        options.fixed_clock = false;
        options.prefix = {"sh", "-c", std::string("exec \"$0\" \"$@\" ") + c.redirection};
        options.prefix.insert(options.prefix.begin(), c.prefix.begin(), c.prefix.end());
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.signal, 0) << c.what;
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.what;
        EXPECT_EQ(process::read_file(dir.file("out")), c.out) << c.what;
        EXPECT_EQ(process::read_file(dir.file("errors")), c.errors) << c.what;
        const std::string file = process::read_file(dir.file("DAILY.DAT"));
        if (c.month_kept) {
            EXPECT_EQ(file, old_month) << c.what;
        } else {
            EXPECT_EQ(process::day_lines(file), 31) << c.what;
        }
        if (c.prefix.size() > 0 && c.exit_code == 0) {
            for (int i = 0; i < 200 && !std::filesystem::exists(dir.file("got")); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            EXPECT_EQ(process::read_file(dir.file("got")), progress_lines()) << c.what;
        }
    }
}

// A file-size limit at each edge of the run's blocks of 175 bytes and of
// its last 62: the file takes the bytes up to the limit, the block that
// crosses it fails as a full disk, reported at the day line that handed it
// over (block n goes out as byte 175 n + 1 is added, in the line of day
// ceil((175 n + 1) / 177)) or at the close; no SIGXFSZ ends the run.
// Standard output is a pipe, which the limit does not touch.
TEST(Hostile, FileSizeLimitsAtEveryBlock) {
    std::vector<std::size_t> limits;
    for (std::size_t block = 0; block <= 31; ++block) {
        for (const std::size_t offset : {std::size_t{0}, std::size_t{1}, std::size_t{174}}) {
            limits.push_back(175 * block + offset);
        }
    }
    limits.insert(limits.end(), {5486, 5487, 5488, 1u << 20});
    for (const std::size_t limit : limits) {
        const std::string what = "--fsize=" + std::to_string(limit);
        TempDir dir;
        Options options;
        options.directory = dir.path();
        // The clock library writes a file of its own as it loads, which a
        // limit of 0 stops; the file is empty then on any clock.
        options.fixed_clock = limit != 0;
        options.prefix = {"prlimit", what};
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.signal, 0) << what;
        const std::string file = process::read_file(dir.file("DAILY.DAT"));
        if (limit >= month().size()) {
            EXPECT_EQ(outcome.exit_code, 0) << what;
            EXPECT_EQ(file, month()) << what;
            continue;
        }
        const std::size_t failing_block = limit / 175 + 1;
        const bool at_close = failing_block == 32;
        const int day = at_close ? 31 : static_cast<int>((175 * failing_block + 1 + 176) / 177);
        EXPECT_EQ(outcome.exit_code, 255) << what;
        EXPECT_EQ(outcome.output, progress_lines(day) + report("Disk full", at_close ? "0060" : "0050")) << what;
        EXPECT_EQ(file, month().substr(0, limit)) << what;
    }
}

// A limit on descriptors with one free only, at every number from 3 up and
// at the edges of the backend's table of open files (15, 16) and beyond:
// DAILY.DAT takes that one, and the month is whole, an older and longer
// file cut to it. The descriptors below it
// are taken by /dev/null; the loader needs the free one a moment first. On
// the real clock, as faketime keeps a descriptor of its own.
TEST(Hostile, DescriptorLimitsWithOneFree) {
    const std::string hold =
        "import os, resource, sys\n"
        "free = int(sys.argv[1])\n"
        "os.closerange(3, 1 << 16)\n"
        "null = os.open('/dev/null', os.O_RDONLY)\n"
        "for fd in range(3, free):\n"
        "    if fd != null: os.dup2(null, fd)\n"
        "if null < free: os.set_inheritable(null, True)\n"
        "else: os.close(null)\n"
        "resource.setrlimit(resource.RLIMIT_NOFILE, (free + 1, free + 1))\n"
        "os.execvp(sys.argv[2], sys.argv[2:])\n";
    for (const int free : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 31, 63, 255, 1023}) {
        const std::string what = "descriptor " + std::to_string(free) + " alone free";
        TempDir dir;
        Options options;
        options.directory = dir.path();
        options.fixed_clock = false;
        options.prefix = {"python3", "-c", hold, std::to_string(free)};
        process::write_file(dir.file("DAILY.DAT"), std::string(40 * 175, 'X'));
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.exit_code, 0) << what;
        EXPECT_EQ(outcome.output, progress_lines()) << what;
        EXPECT_EQ(process::day_lines(process::read_file(dir.file("DAILY.DAT"))), 31) << what;
    }
}

// DAILY.DAT that names something other than a regular file.
TEST(Hostile, DailyDatThatIsNotAFile) {
    struct Case {
        const char* what;
        const char* target;  // a symbolic link to it; nullptr: a FIFO nobody reads
        int exit_code;
        std::string output;
    };
    const Case cases[] = {
        {"FIFO with no reader", nullptr, 255, report("Device timeout", "0020")},
        {"/dev/null", "/dev/null", 0, progress_lines()},
        {"/dev/full", "/dev/full", 255, progress_lines(1) + report("Disk full", "0050")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.target == nullptr) {
            ASSERT_EQ(mkfifo(dir.file("DAILY.DAT").c_str(), 0644), 0);
        } else {
            ASSERT_EQ(symlink(c.target, dir.file("DAILY.DAT").c_str()), 0);
        }
        Options options;
        options.directory = dir.path();
        options.prefix = {"timeout", "-s", "KILL", "20"};
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.what;
        EXPECT_EQ(outcome.output, c.output) << c.what;
    }
}

// A FIFO that is standard output as well as DAILY.DAT is one stream: the
// progress lines would mix into the month. It is the file in use, as a
// regular file would be, and not even the NO87= line goes into it.
TEST(Hostile, FifoThatIsStandardOutputTooIsTheFileInUse) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("DAILY.DAT").c_str(), 0644), 0);
    std::string received;
    std::thread reader([&] { received = process::read_file(dir.file("DAILY.DAT")); });
    const int fifo = open(dir.file("DAILY.DAT").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    Options options;
    options.directory = dir.path();
    options.standard_output_fd = fifo;
    options.standard_error = dir.file("errors");
    options.environment = {"NO87=hello"};
    process::Child running = process::start_gridgen(options);
    close(fifo);
    const process::Outcome outcome = process::finish_gridgen(running);
    reader.join();
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(received, "");
    EXPECT_EQ(process::read_file(dir.file("errors")), report("Permission denied", "0020"));
}

// The reader is there before the run starts (a reader that opened after
// gridgen found none would wait for ever), and the month fits in the
// FIFO's page, so it is read once the run has ended.
TEST(Hostile, FifoWithAReaderGetsTheMonth) {
    TempDir dir;
    const std::string fifo = dir.file("DAILY.DAT");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GE(fcntl(reader, F_GETPIPE_SZ), static_cast<int>(month().size()));
    Options options;
    options.directory = dir.path();
    const process::Outcome outcome = process::run_gridgen(options);
    const std::string received = read_all(reader);
    close(reader);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(received, month());
}

// DAILY.DAT a FIFO of one page whose reader takes a little and then stops:
// the run waits on the file as on a full standard output, and SIGTERM or
// SIGHUP still ends it, with nothing more sent to the FIFO. The same where
// the request comes while the run is stopped (SIGSTOP) in that wait and the
// reader then takes everything: continued, the run ends by the request
// (either one: SIGHUP's number is 1, where a test of the request against 0
// is easily written as one) and does not send the block the wait was for,
// though the FIFO has room now.
TEST(Hostile, StopSignalWhileAFifoIsFull) {
    struct Case {
        int number;
        bool drained_while_stopped;
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGTERM, true}, Case{SIGHUP, true}}) {
        TempDir dir;
        const std::string fifo = dir.file("DAILY.DAT");
        const int reader = fifo_with_reader(fifo);
        Options options;
        options.directory = dir.path();
        process::Child running = process::start_gridgen(options);
        const int fd = process::writing_descriptor(running.pid, fifo);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(process::blocked_writing(running.pid, fd)) << c.number;
        std::string received(1000, '\0');
        ASSERT_EQ(read(reader, received.data(), received.size()), 1000);
        if (c.drained_while_stopped) {
            kill(running.pid, SIGSTOP);
            int status = 0;
            ASSERT_EQ(waitpid(running.pid, &status, WUNTRACED), running.pid);
            ASSERT_TRUE(WIFSTOPPED(status));
            kill(running.pid, c.number);
            received += read_all(reader);
            kill(running.pid, SIGCONT);
        } else {
            kill(running.pid, c.number);
        }
        const bool ended = process::ends(running.pid);
        const process::Outcome outcome = process::finish_gridgen(running);
        ASSERT_TRUE(ended) << "the stop signal did not end the wait, " << c.number;
        EXPECT_EQ(outcome.signal, c.number);
        // The page holds 23 blocks; the run waits with the block of day 24.
        EXPECT_EQ(outcome.output, progress_lines(24)) << c.number;
        received += read_all(reader);
        close(reader);
        EXPECT_EQ(received, month().substr(0, 23 * 175)) << c.number << (c.drained_while_stopped ? ", drained" : "");
    }
}

// SIGTERM landing just as a write begins, after the last look at a request
// (the preloaded shim sends it there): the write of day 10's progress line
// into a standard output that has no room for it does not wait; the write
// of day 9's block to DAILY.DAT, a file, is not cut short, and the run goes
// on to the next look. Either way the run ends by the signal with days 1
// to 9.
TEST(Hostile, StopSignalJustAsAWriteBegins) {
    // The file's ninth block holds bytes 1400 to 1574 of the month.
    for (const std::string& marker : {std::string("Day 10\r\n"), month().substr(1400, 20)}) {
        TempDir dir;
        SmallPipe held(ROOM_FOR_NINE_DAYS);
        Options options;
        options.directory = dir.path();
        options.standard_output_fd = held.write_end;
        options.preload = STOP_AT_CALL_LIBRARY;
        options.environment = {"GRIDGEN_STOP_AT=write", "GRIDGEN_STOP_BEFORE=" + marker};
        process::Child running = process::start_gridgen(options);
        const bool ended = process::ends(running.pid);
        const process::Outcome outcome = process::finish_gridgen(running);
        ASSERT_TRUE(ended) << marker << ": the write waited for ever";
        EXPECT_EQ(outcome.signal, SIGTERM) << marker;
        EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), month().substr(0, 9 * LINE)) << marker;
        held.close_write_end();
        EXPECT_EQ(held.drain(), std::string(held.filler, 'x') + progress_lines(9)) << marker;
    }
}

// A terminal whose output is stopped (Ctrl-S) before the run starts, and
// SIGTERM while the run waits for it with the progress line of day 1. A
// terminal that moves again (Ctrl-Q) within the bounded wait after the
// request gets the line, and the run ends by the signal with day 1 in the
// file. A request that lands just as the wait on a terminal that does not
// block begins (the preloaded shim sends it there) ends that wait too; the
// terminal staying stalled, nothing is shown. Either way the terminal's
// open description, which the shell shares, keeps its own flags.
TEST(Hostile, StopSignalWhileTheTerminalIsStalled) {
    struct Case {
        const char* what;
        bool non_blocking;
        bool moves_again;
    };
    const Case cases[] = {
        {"moves again", false, true},
        {"a request as the wait begins", true, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        process::Terminal terminal(c.non_blocking);
        const int flags = fcntl(terminal.side(), F_GETFL);
        terminal.type("\x13");
        Options options;
        options.directory = dir.path();
        options.standard_output_fd = terminal.side();
        if (!c.moves_again) {
            options.preload = STOP_AT_CALL_LIBRARY;
            options.environment = {"GRIDGEN_STOP_AT=ppoll"};
        }
        process::Child running = process::start_gridgen(options);
        if (c.moves_again) {
            ASSERT_TRUE(process::blocked_writing(running.pid, 1)) << c.what;
            kill(running.pid, SIGTERM);
            // Well within the bounded wait (two seconds), which has begun.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            terminal.type("\x11");
        }
        const bool ended = process::ends(running.pid);
        const process::Outcome outcome = process::finish_gridgen(running);
        ASSERT_TRUE(ended) << c.what << ": the stalled terminal held the end";
        EXPECT_EQ(outcome.signal, SIGTERM) << c.what;
        if (!c.moves_again) terminal.type("\x11");
        EXPECT_EQ(terminal.shown(), c.moves_again ? progress_lines(1, "\r\r\n") : "") << c.what;
        EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), c.moves_again ? month().substr(0, LINE) : "") << c.what;
        EXPECT_EQ(fcntl(terminal.side(), F_GETFL), flags) << c.what;
    }
}

// A terminal that takes only part of a write (the preloaded shim cuts the
// progress line of day 1 after "Day 1", and stalls the terminal there where
// the system lets it): once it moves again the write goes on from the byte
// where it stopped, and the screen gets every line once, nothing more.
TEST(Hostile, TerminalWriteCutShortGoesOnWhereItStopped) {
    TempDir dir;
    process::Terminal terminal;
    Options options;
    options.directory = dir.path();
    options.standard_output_fd = terminal.side();
    options.preload = CUT_TERMINAL_WRITE_LIBRARY;
    options.environment = {"GRIDGEN_CUT_AFTER=Day 1", "GRIDGEN_CUT_NOTE=" + dir.file("cut")};
    process::Child running = process::start_gridgen(options);
    std::string note;
    for (int i = 0; i < 400 && note != "stalled" && note != "not stalled"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        note = process::read_file(dir.file("cut"));
    }
    terminal.type("\x11");
    const bool ended = process::ends(running.pid);
    const process::Outcome outcome = process::finish_gridgen(running);
    ASSERT_TRUE(note == "stalled" || note == "not stalled") << "the write was not cut";
    ASSERT_TRUE(ended);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(terminal.shown(), progress_lines(31, "\r\r\n"));
}

// A second stop request while the end that the first asked for waits: the
// first request ends the wait on a full FIFO, DAILY.DAT, and the screen's
// put-back after it meets a terminal stalled by Ctrl-S; SIGHUP then changes
// nothing, and once the terminal moves again the program ends by the first
// signal.
TEST(Hostile, SecondStopSignalWhileTheEndWaits) {
    TempDir dir;
    const int reader = fifo_with_reader(dir.file("DAILY.DAT"));
    process::Terminal terminal;
    Options options;
    options.directory = dir.path();
    options.environment = {"TERM=screen"};
    options.standard_output_fd = terminal.side();
    process::Child running = process::start_gridgen(options);
    const int fd = process::writing_descriptor(running.pid, dir.file("DAILY.DAT"));
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(process::blocked_writing(running.pid, fd));
    terminal.type("\x13");
    kill(running.pid, SIGTERM);
    // Within the bounded wait (two seconds) for the stalled terminal.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(running.pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    terminal.type("\x11");
    const bool ended = process::ends(running.pid);
    const process::Outcome outcome = process::finish_gridgen(running);
    close(reader);
    ASSERT_TRUE(ended);
    EXPECT_EQ(outcome.signal, SIGTERM);
}

// Standard output the master side of a pseudo-terminal: the screen goes to
// the other side, where it is read afterwards.
TEST(Hostile, StandardOutputOnTheMasterSideOfAPseudoTerminal) {
    TempDir dir;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int other_side = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other_side, 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(other_side, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(other_side, TCSANOW, &raw), 0);
    const winsize size{24, 80, 0, 0};
    ASSERT_EQ(ioctl(other_side, TIOCSWINSZ, &size), 0);
    Options options;
    options.directory = dir.path();
    options.environment = {"TERM=screen"};
    options.standard_output_fd = master;
    EXPECT_EQ(process::run_gridgen(options).exit_code, 0);
    std::string shown;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(other_side, buffer, sizeof buffer)) > 0) shown.append(buffer, static_cast<std::size_t>(n));
    close(other_side);
    close(master);
    EXPECT_NE(shown.find("\x1b[4;4H" + testing_support::progress_line(31)), std::string::npos) << shown;
}

// The NO87= line is the first output, and meets the run's guards already: a
// reader gone away or a file-size limit is a failed write, reported when
// the first progress line fails too, never death by a signal.
TEST(Hostile, No87LineMeetsTheGuards) {
    struct Case {
        const char* what;
        bool closed_pipe;
        std::vector<std::string> prefix;
        const char* message;
    };
    const Case cases[] = {
        {"a reader gone", true, {}, "Device fault"},
        {"a file-size limit", false, {"prlimit", "--fsize=200", "sh", "-c", "exec \"$0\" \"$@\" >>log"}, "Disk full"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        process::write_file(dir.file("log"), std::string(300, 'x'));
        Options options;
        options.directory = dir.path();
        options.environment = {"NO87=hello"};
        options.output_to_closed_pipe = c.closed_pipe;
        options.prefix = c.prefix;
        options.standard_error = dir.file("errors");
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.signal, 0) << c.what;
        EXPECT_EQ(outcome.exit_code, 255) << c.what;
        EXPECT_EQ(process::read_file(dir.file("errors")), report(c.message, "0040")) << c.what;
        EXPECT_EQ(process::read_file(dir.file("log")), std::string(300, 'x')) << c.what;
    }
}

// Standard output that is DAILY.DAT gets nothing, the NO87= line neither: a
// good month there stays as it was, byte for byte.
TEST(Hostile, No87LineNeverLandsInTheFileItself) {
    for (const char* redirect : {"1<>DAILY.DAT", ">>DAILY.DAT"}) {
        TempDir dir;
        process::write_file(dir.file("DAILY.DAT"), month());
        Options options;
        options.directory = dir.path();
        options.environment = {"NO87=hello"};
        options.standard_error = dir.file("errors");
        options.prefix = {"sh", "-c", std::string("exec \"$0\" \"$@\" ") + redirect};
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.exit_code, 255) << redirect;
        EXPECT_EQ(process::read_file(dir.file("errors")), report("Permission denied", "0020")) << redirect;
        EXPECT_TRUE(process::read_file(dir.file("DAILY.DAT")) == month()) << redirect;
    }
}

// A failure before the first block of the new month has been written (a
// full standard output, a request to end while the first progress line
// waits) leaves the old month as it was.
TEST(Hostile, FailureBeforeTheFirstBlockKeepsTheOldMonth) {
    {
        TempDir dir;
        process::write_file(dir.file("DAILY.DAT"), month());
        Options options;
        options.directory = dir.path();
        options.clock = "2026-03-01 01:02:03.04";
        options.standard_output = "/dev/full";
        options.standard_error = dir.file("errors");
        const process::Outcome outcome = process::run_gridgen(options);
        EXPECT_EQ(outcome.exit_code, 255);
        EXPECT_EQ(process::read_file(dir.file("errors")), report("Disk full", "0040"));
        EXPECT_TRUE(process::read_file(dir.file("DAILY.DAT")) == month()) << "a full standard output";
    }
    {
        TempDir dir;
        process::write_file(dir.file("DAILY.DAT"), month());
        SmallPipe held(0);
        Options options;
        options.directory = dir.path();
        options.clock = "2026-03-01 01:02:03.04";
        options.standard_output_fd = held.write_end;
        process::Child running = process::start_gridgen(options);
        ASSERT_TRUE(process::blocked_writing(running.pid, 1));
        kill(running.pid, SIGTERM);
        EXPECT_EQ(process::finish_gridgen(running).signal, SIGTERM);
        EXPECT_TRUE(process::read_file(dir.file("DAILY.DAT")) == month()) << "a request to end";
    }
}

// Standard output that does not block, and is full: the run waits until it
// takes the lines, and completes. The same with a NO87= value of 20,000
// characters, whose line the pipe takes a part at a time.
TEST(Hostile, NonBlockingStandardOutputIsWaitedFor) {
    std::string long_value;
    for (int i = 0; i < 2000; ++i) long_value += std::to_string(1000000000 + i);
    for (const std::string& value : {std::string(), long_value}) {
        TempDir dir;
        SmallPipe pipe(0, true);
        Options options;
        options.directory = dir.path();
        options.standard_output_fd = pipe.write_end;
        if (!value.empty()) options.environment = {"NO87=" + value};
        process::Child running = process::start_gridgen(options);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        expect_whole_month(pipe, running, dir,
                           value.empty() ? "" : "a long NO87=", value.empty() ? "" : value + "\r\n");
    }
}

// SIGTERM landing just as the wait on that output ends, when its reader has
// made room (the preloaded shim sends it there): the run ends by the signal
// and sends nothing more, the progress line of day 1 that it waited with
// included.
TEST(Hostile, StopSignalAsTheWaitOnANonBlockingOutputEnds) {
    TempDir dir;
    SmallPipe pipe(0, true);
    Options options;
    options.directory = dir.path();
    options.standard_output_fd = pipe.write_end;
    options.preload = STOP_AT_CALL_LIBRARY;
    options.environment = {"GRIDGEN_STOP_AT=poll"};
    process::Child running = process::start_gridgen(options);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pipe.close_write_end();
    const std::string shown = pipe.drain();
    const process::Outcome outcome = process::finish_gridgen(running);
    EXPECT_EQ(outcome.signal, SIGTERM);
    ASSERT_GE(shown.size(), pipe.filler);
    EXPECT_EQ(shown.substr(pipe.filler), "") << "sent after the request";
    EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), "");
}

// The same output whose reader goes away while the run waits on it: the
// run fails there as on a pipe with no reader, and its report goes to
// standard error.
TEST(Hostile, NonBlockingStandardOutputWhoseReaderGoes) {
    TempDir dir;
    SmallPipe pipe(0, true);
    // The reader is the test's alone: gridgen must not hold it open.
    ASSERT_EQ(fcntl(pipe.read_end, F_SETFD, FD_CLOEXEC), 0);
    Options options;
    options.directory = dir.path();
    options.standard_output_fd = pipe.write_end;
    options.standard_error = dir.file("errors");
    process::Child running = process::start_gridgen(options);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    close(pipe.read_end);
    pipe.read_end = -1;
    pipe.close_write_end();
    const process::Outcome outcome = process::finish_gridgen(running);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(process::read_file(dir.file("errors")), report("Device fault", "0040"));
}

// SIGTERM or SIGHUP while the run waits on its standard output: it ends by
// that signal, with the file closed holding the whole day lines of days 1 to
// 9 and nothing more. The same where DAILY.DAT is a FIFO with room. Where
// its reader has let it fill up to the last byte meanwhile, the run still
// ends at once, and what the file had left to hand over (the end of day 9's
// line, which no longer fits) is dropped rather than waited for.
TEST(Hostile, StopSignalPartWay) {
    struct Case {
        int number;
        bool fifo;
        bool full_fifo;
    };
    for (const Case c : {Case{SIGTERM, false, false}, Case{SIGHUP, false, false}, Case{SIGTERM, true, false},
                         Case{SIGTERM, true, true}}) {
        TempDir dir;
        // The nine blocks of 175 bytes handed over by day 10 fill the rest.
        const std::string filler(4096 - 9 * 175, 'x');
        const int reader = c.fifo ? fifo_with_reader(dir.file("DAILY.DAT"), c.full_fifo) : -1;
        if (c.full_fifo) {
            const int writer = open(dir.file("DAILY.DAT").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(write(writer, filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
            close(writer);
        }
        SmallPipe held(ROOM_FOR_NINE_DAYS);
        Options options;
        options.directory = dir.path();
        options.standard_output_fd = held.write_end;
        process::Child running = process::start_gridgen(options);
        ASSERT_TRUE(process::blocked_writing(running.pid, 1));
        kill(running.pid, c.number);
        const bool ended = process::ends(running.pid);
        const process::Outcome outcome = process::finish_gridgen(running);
        ASSERT_TRUE(ended) << c.number << (c.full_fifo ? ": the full FIFO held the end" : "");
        EXPECT_EQ(outcome.signal, c.number);
        if (c.fifo) {
            EXPECT_EQ(read_all(reader),
                      c.full_fifo ? filler + month().substr(0, 9 * 175) : month().substr(0, 9 * LINE));
            close(reader);
        } else {
            EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), month().substr(0, 9 * LINE)) << c.number;
        }
        held.close_write_end();
        EXPECT_EQ(held.drain(), std::string(held.filler, 'x') + progress_lines(9)) << "no report";
    }
}

// Signals that change nothing part-way, the run going on to its whole
// month: a hang-up ignored when the program started (nohup), Ctrl-C and
// Ctrl-\ from the keyboard, and a stray SIGPIPE or SIGXFSZ from outside.
TEST(Hostile, SignalsPartWayThatChangeNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> prefix;
        std::vector<int> signals;
    };
    const Case cases[] = {
        {"an ignored hang-up", {"nohup"}, {SIGHUP}},
        {"interrupts", {}, {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        SmallPipe held(ROOM_FOR_NINE_DAYS);
        Options options;
        options.directory = dir.path();
        options.standard_output_fd = held.write_end;
        options.prefix = c.prefix;
        process::Child running = process::start_gridgen(options);
        ASSERT_TRUE(process::blocked_writing(running.pid, 1)) << c.what;
        for (const int number : c.signals) kill(running.pid, number);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        expect_whole_month(held, running, dir, c.what);
    }
}

// Every signal a user or the system may send, while help waits on a full
// standard output and while the run waits there at day 10. A stop request
// ends either by its own signal, the run with the whole day lines of days
// 1 to 9; the keyboard's interrupts, a reader gone, a file-size limit and
// the signals that are ignored by default change nothing; any other signal
// ends the program by its default action, as it would any program.
TEST(Hostile, EverySignalWhileHelpOrTheRunWaits) {
    enum class Then { ends_by_it, nothing };
    struct Case {
        int number;
        Then then;
    };
    const Case cases[] = {
        {SIGTERM, Then::ends_by_it}, {SIGHUP, Then::ends_by_it},    {SIGINT, Then::nothing},
        {SIGQUIT, Then::nothing},    {SIGPIPE, Then::nothing},      {SIGXFSZ, Then::nothing},
        {SIGWINCH, Then::nothing},   {SIGCHLD, Then::nothing},      {SIGURG, Then::nothing},
        {SIGCONT, Then::nothing},    {SIGUSR1, Then::ends_by_it},   {SIGUSR2, Then::ends_by_it},
        {SIGALRM, Then::ends_by_it}, {SIGVTALRM, Then::ends_by_it}, {SIGPROF, Then::ends_by_it},
    };
    for (const bool help : {true, false}) {
        for (const Case& c : cases) {
            const std::string what = std::string(help ? "help, " : "run, ") + strsignal(c.number);
            TempDir dir;
            SmallPipe held(help ? 0 : ROOM_FOR_NINE_DAYS);
            Options options;
            options.directory = dir.path();
            options.standard_output_fd = held.write_end;
            if (help) options.arguments = {"--help"};
            process::Child running = process::start_gridgen(options);
            ASSERT_TRUE(process::blocked_writing(running.pid, 1)) << what;
            kill(running.pid, c.number);
            if (c.then == Then::nothing) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!help) {
                    expect_whole_month(held, running, dir, what);
                    continue;
                }
                held.close_write_end();
                const std::string shown = held.drain();
                const process::Outcome outcome = process::finish_gridgen(running);
                EXPECT_EQ(outcome.signal, 0) << what;
                EXPECT_EQ(outcome.exit_code, 0) << what;
                EXPECT_EQ(shown.substr(held.filler).rfind("Usage: gridgen\n", 0), 0u) << what;
                EXPECT_FALSE(std::filesystem::exists(dir.file("DAILY.DAT"))) << what;
                continue;
            }
            const process::Outcome outcome = process::finish_gridgen(running);
            EXPECT_EQ(outcome.signal, c.number) << what;
            if (help) {
                EXPECT_FALSE(std::filesystem::exists(dir.file("DAILY.DAT"))) << what;
            } else if (c.number == SIGTERM || c.number == SIGHUP) {
                EXPECT_EQ(process::read_file(dir.file("DAILY.DAT")), month().substr(0, 9 * LINE)) << what;
            }
        }
    }
}

}  // namespace

namespace {

// A job under script(1) with no input, as a wrapper starts it unattended:
// gridgen runs on script's terminal, DAILY.DAT is a directory. What the
// terminal showed goes to dir/screen; the pid is script's.
int start_job_under_script(const TempDir& dir, const std::string& redirect) {
    std::string line = "exec";
    const std::vector<std::string> sanitizer{"ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    for (const std::string& word : process::gridgen_command(GRIDGEN_PATH, "2026-03-01 12:34:56.78", sanitizer)) {
        line += " '" + word + "'";
    }
    process::write_file(dir.file("job.sh"), line + " " + redirect + "\n");
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(dir.file("screen").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        char* const environment[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("TZ=UTC"),
                                     const_cast<char*>("TERM=dumb"), nullptr};
        // The guard only bounds a hang; nothing is timed.
        execle("/usr/bin/timeout", "timeout", "-s", "KILL", "60", "script", "-qec", "exec sh job.sh", "/dev/null",
               static_cast<char*>(nullptr), environment);
        _exit(127);
    }
    return pid;
}

int exit_status(int pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// On script's terminal both standard handles are a terminal, so after a
// failure the key prompt waits, for ever where no one presses a key.
TEST(Unattended, JobUnderScriptWithoutInputWaitsAtThePrompt) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("DAILY.DAT").c_str(), 0755), 0);
    const int job = start_job_under_script(dir, "");
    // The guard, then script, then what script runs, which becomes gridgen.
    int gridgen = job;
    for (int level = 0; level < 2 && gridgen > 0; ++level) {
        const std::string id = std::to_string(gridgen);
        int child = 0;
        for (int i = 0; i < 400 && child == 0; ++i) {
            child = std::atoi(process::read_file("/proc/" + id + "/task/" + id + "/children").c_str());
            if (child == 0) usleep(20'000);
        }
        gridgen = child;
    }
    ASSERT_GT(gridgen, 0);
    EXPECT_TRUE(process::blocked_reading(gridgen, 0));
    // script copies the terminal's output into the file in its own time: on a
    // busy machine the prompt can reach it after gridgen is already waiting.
    std::string screen;
    for (int i = 0; i < 1500; ++i) {
        screen = process::read_file(dir.file("screen"));
        if (screen.find("Hit any key to return to system") != std::string::npos) break;
        usleep(20'000);
    }
    EXPECT_NE(screen.find("Hit any key to return to system"), std::string::npos);
    kill(gridgen, SIGTERM);
    EXPECT_EQ(exit_status(job), 128 + SIGTERM);
}

// The remedy the README gives: the job's input from /dev/null. The run ends
// at once with its report and 255, and no prompt.
TEST(Unattended, JobUnderScriptWithInputFromDevNullEnds) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("DAILY.DAT").c_str(), 0755), 0);
    EXPECT_EQ(exit_status(start_job_under_script(dir, "</dev/null")), 255);
    const std::string screen = process::read_file(dir.file("screen"));
    EXPECT_NE(screen.find(testing_support::report_line("Path/File access error", "0020")), std::string::npos);
    EXPECT_EQ(screen.find("Hit any key"), std::string::npos);
}
