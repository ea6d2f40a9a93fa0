// Running the built gridgen as a child process, in a directory of its own.
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace process {

namespace {

// The emulator that runs the target's programs, its words separated by
// blanks; empty for a native build.
std::vector<std::string> emulator() {
    std::vector<std::string> words;
    std::istringstream text(GRIDGEN_EMULATOR);
    for (std::string word; text >> word;) words.push_back(word);
    return words;
}

}  // namespace

bool emulated() { return !emulator().empty(); }

// libfaketime keeps a semaphore and a shared-memory file in /dev/shm named
// by the process number, and a process that execs or ends under a
// restrictive umask leaves them behind. A later process of that number
// under another user cannot take them over (/dev/shm is sticky), and
// libfaketime then ends it with exit code 1 before the program starts. The
// files of processes that no longer exist are removed before each run.
void remove_stale_clock_files() {
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", failed)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("faketime_shm_", 0) != 0 && name.rfind("sem.faketime_sem_", 0) != 0) continue;
        const std::string number = name.substr(name.rfind('_') + 1);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(number));
        if (kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove(entry.path(), failed);
    }
}

std::vector<std::string> gridgen_command(const std::string& program, const std::string& clock,
                                         const std::vector<std::string>& environment, const std::string& preload) {
    // faketime is preloaded into gridgen alone: a process that loads it and
    // then execs leaves its shared memory behind. AddressSanitizer would
    // refuse the preload.
    std::string libraries = preload;
    if (!clock.empty()) {
        remove_stale_clock_files();
        libraries += (libraries.empty() ? "" : ":") + std::string(FAKETIME_LIBRARY);
    }
    std::vector<std::string> target;
    if (!libraries.empty()) target.push_back("LD_PRELOAD=" + libraries);
    target.insert(target.end(), environment.begin(), environment.end());
    std::vector<std::string> command{"/usr/bin/env"};
    if (!clock.empty()) command.insert(command.end(), {"FAKETIME=" + clock, "FAKETIME_DONT_RESET=1"});
    const std::vector<std::string> runner = emulator();
    if (runner.empty()) {
        command.insert(command.end(), target.begin(), target.end());
    } else {
        // The emulator is a host program: the target's library must not be
        // preloaded into it. qemu-user hands -E variables to the program only.
        command.insert(command.end(), runner.begin(), runner.end());
        for (const std::string& entry : target) command.insert(command.end(), {"-E", entry});
    }
    command.push_back(program);
    return command;
}

Outcome run_gridgen(const Options& options) {
    Child child = start_gridgen(options);
    return finish_gridgen(child);
}

// Each option is one step of setting up the child, in the order they must
// come; apart, they would pass the half-made child between them.
Child start_gridgen(const Options& options) {  // NOLINT(readability-function-cognitive-complexity)
    // The test's own entries replace the defaults of the same name.
    std::vector<std::string> env;
    for (const std::string entry : {"PATH=/usr/bin:/bin", "TZ=UTC"}) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& own : options.environment) replaced = replaced || own.rfind(name, 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    std::vector<std::string> argv = options.prefix;
    std::string program = GRIDGEN_PATH;
    if (options.as_ordinary_user && geteuid() == 0) {
        // nobody may not reach the build tree: it gets a copy of its own.
        const std::string folder = options.program_directory.empty() ? options.directory + "/.."
                                                                     : options.program_directory;
        program = folder + "/gridgen-" + std::to_string(getpid());
        std::filesystem::copy_file(GRIDGEN_PATH, program, std::filesystem::copy_options::overwrite_existing);
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    // LeakSanitizer cannot work under ptrace, nor below another program.
    const std::vector<std::string> sanitizer{std::string("ASAN_OPTIONS=verify_asan_link_order=0") +
                                             (options.prefix.empty() ? "" : ":detect_leaks=0")};
    const std::vector<std::string> command =
        gridgen_command(program, options.fixed_clock ? options.clock : "", sanitizer, options.preload);
    argv.insert(argv.end(), command.begin(), command.end());
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());

    int pipe_fds[2] = {-1, -1};
    const bool capture = options.standard_output.empty() && !options.output_to_closed_pipe &&
                         options.standard_output_fd < 0;
    if ((capture || options.output_to_closed_pipe) && pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
    if (options.output_to_closed_pipe) {
        close(pipe_fds[0]);
        pipe_fds[0] = -1;
    }
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        std::vector<char*> args;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        const int in = open(options.standard_input.c_str(), O_RDONLY);
        const int out = options.standard_output_fd >= 0 ? options.standard_output_fd
                        : pipe_fds[1] >= 0              ? pipe_fds[1]
                                           : open(options.standard_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(options.standard_error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool entered = options.directory_fd >= 0 ? fchdir(options.directory_fd) == 0
                                                       : chdir(options.directory.c_str()) == 0;
        if (in < 0 || out < 0 || err < 0 || !entered) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (pipe_fds[0] >= 0) close(pipe_fds[0]);
        umask(static_cast<mode_t>(options.umask));
        const std::string path = argv[0][0] == '/' ? argv[0] : "/usr/bin/" + argv[0];
        execve(path.c_str(), args.data(), envp.data());
        _exit(127);
    }
    if (pipe_fds[1] >= 0) close(pipe_fds[1]);
    return Child{child, pipe_fds[0], program};
}

Outcome finish_gridgen(Child& child) {
    Outcome outcome;
    if (child.capture_fd >= 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(child.capture_fd, buffer, sizeof buffer)) > 0) {
            outcome.output.append(buffer, static_cast<std::size_t>(n));
        }
        close(child.capture_fd);
        child.capture_fd = -1;
    }
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (child.program != GRIDGEN_PATH) std::filesystem::remove(child.program);
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

namespace {

bool blocked_in(int pid, long number, int fd) {
    // /proc/PID/syscall: the number of the call the process waits in, then
    // its arguments, the first in hexadecimal.
    // Under an emulator the number is the host's own, not the target's: only
    // the descriptor is compared there.
    std::ostringstream wanted;
    wanted << number << " 0x" << std::hex << fd << " ";
    std::ostringstream descriptor;
    descriptor << " 0x" << std::hex << fd << " ";
    for (int i = 0; i < 400; ++i) {
        const std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
        if (call.rfind(wanted.str(), 0) == 0) return true;
        if (emulated() && call.find(descriptor.str()) == call.find(' ') && call.find(' ') != std::string::npos) {
            return true;
        }
        usleep(20'000);
    }
    return false;
}

}  // namespace

bool blocked_writing(int pid, int fd) { return blocked_in(pid, SYS_write, fd); }

bool blocked_reading(int pid, int fd) { return blocked_in(pid, SYS_read, fd); }

int writing_descriptor(int pid, const std::string& path) {
    const std::string process = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 400; ++i) {
        std::error_code failed;
        for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", failed)) {
            std::error_code unreadable;
            if (std::filesystem::read_symlink(entry.path(), unreadable) != path) continue;
            // fdinfo's flags, in octal: the access mode in the lowest bits.
            const std::string name = entry.path().filename().string();
            std::istringstream info(read_file(process + "/fdinfo/" + name));
            for (std::string field; info >> field;) {
                unsigned flags = 0;
                if (field == "flags:" && info >> std::oct >> flags && (flags & O_ACCMODE) == O_WRONLY) {
                    return std::stoi(name);
                }
            }
        }
        usleep(20'000);
    }
    return -1;
}

bool ends(int pid) {
    for (int i = 0; i < 400; ++i) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            return true;
        }
        usleep(50'000);
    }
    kill(pid, SIGKILL);
    return false;
}

Terminal::Terminal(bool non_blocking) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("posix_openpt");
    side_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC | (non_blocking ? O_NONBLOCK : 0));
    if (side_ < 0) throw std::runtime_error("open the terminal's side");
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Terminal::~Terminal() {
    close(side_);
    close(master_);
}

std::string Terminal::name() const { return ptsname(master_); }

void Terminal::type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("type on the terminal");
    }
}

std::string Terminal::shown() {
    std::string bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gridgen-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    chmod(path_.c_str(), 0777);  // children may run as another user
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int day_lines(const std::string& bytes) {
    if (bytes.size() % 177 != 0) return -1;
    for (std::size_t line = 0; line < bytes.size(); line += 177) {
        for (std::size_t i = 0; i < 175; ++i) {
            if (bytes[line + i] < 'A' || bytes[line + i] > 'Z') return -1;
        }
        if (bytes.compare(line + 175, 2, "\r\n") != 0) return -1;
    }
    return static_cast<int>(bytes.size() / 177);
}

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

}  // namespace process
