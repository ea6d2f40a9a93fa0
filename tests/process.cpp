/*
 * Runs gridgen as a child process under a faked clock and returns its output and how it ended,
 * with helpers for temporary directories, files and shell commands. run_gridgen builds the
 * environment and the argument list, the latter through gridgen_command, before it forks. The
 * child redirects its streams, enters the directory and executes; the parent drains the pipe, then
 * waits.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::vector<std::string> gridgen_command(const std::string& program, const std::string& clock,
                                         const std::vector<std::string>& environment) {
    // faketime is preloaded into gridgen alone: a process that loads it and
    // then execs leaves its shared memory behind. AddressSanitizer would
    // refuse the preload.
    std::vector<std::string> target{"LD_PRELOAD=" FAKETIME_LIBRARY};
    target.insert(target.end(), environment.begin(), environment.end());
    // env takes leading NAME=value words as settings and the first other word as the command, so
    // the settings must stay ahead of the program or the emulator.
    std::vector<std::string> command{"/usr/bin/env", "FAKETIME=" + clock, "FAKETIME_DONT_RESET=1"};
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
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "TZ=UTC"};
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    std::vector<std::string> argv = options.prefix;
    std::string program = GRIDGEN_PATH;
    // Only root has to change user; anyone else is an ordinary user already.
    if (options.as_ordinary_user && geteuid() == 0) {
        // nobody may not reach the build tree: it gets a copy of its own.
        program = options.directory + "/../gridgen-" + std::to_string(getpid());
        std::filesystem::copy_file(GRIDGEN_PATH, program, std::filesystem::copy_options::overwrite_existing);
        // setpriv goes in front of the prefix too, so the prefix command also runs as user 65534.
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    // LeakSanitizer cannot work under ptrace, nor below another program.
    const std::vector<std::string> sanitizer{std::string("ASAN_OPTIONS=verify_asan_link_order=0") +
                                             (options.prefix.empty() ? "" : ":detect_leaks=0")};
    const std::vector<std::string> command = gridgen_command(program, options.clock, sanitizer);
    argv.insert(argv.end(), command.begin(), command.end());

    int pipe_fds[2] = {-1, -1};
    // Output takes one of three ways: a pipe read here, a pipe without a reader, or the named
    // file. In the last two, outcome.output stays empty.
    const bool capture = options.standard_output.empty() && !options.output_to_closed_pipe;
    if ((capture || options.output_to_closed_pipe) && pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
    if (options.output_to_closed_pipe) {
        // Closed before the fork, so no process holds a read end and the child's first write meets
        // a broken pipe.
        close(pipe_fds[0]);
        pipe_fds[0] = -1;
    }
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        std::vector<char*> args;
        // execve wants null-ended arrays of pointers. These point into argv and env, which must
        // not change after this.
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        // The files are opened before chdir, so relative names count from the test's own
        // directory.
        const int in = open(options.standard_input.c_str(), O_RDONLY);
        const int out = pipe_fds[1] >= 0 ? pipe_fds[1]
                                         : open(options.standard_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(options.standard_error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(options.directory.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (pipe_fds[0] >= 0) close(pipe_fds[0]);
        // Set after the output files are opened, so it affects only files the executed command
        // creates.
        umask(static_cast<mode_t>(options.umask));
        // execve does not search PATH, so a bare name such as setpriv becomes /usr/bin/setpriv.
        const std::string path = argv[0][0] == '/' ? argv[0] : "/usr/bin/" + argv[0];
        execve(path.c_str(), args.data(), envp.data());
        // _exit, unlike exit, leaves the test's inherited buffers and exit handlers alone.
        _exit(127);
    }
    Outcome outcome;
    // While the parent holds a write end, the read loop below would never see the end of the
    // output.
    if (pipe_fds[1] >= 0) close(pipe_fds[1]);
    if (pipe_fds[0] >= 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) outcome.output.append(buffer, static_cast<std::size_t>(n));
        close(pipe_fds[0]);
    }
    int status = 0;
    // Waiting comes after the reading: a child with more output than the pipe holds would block,
    // and both would wait forever.
    waitpid(child, &status, 0);
    if (program != GRIDGEN_PATH) std::filesystem::remove(program);
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gridgen-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X letters, so it needs the string's own buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    chmod(path_.c_str(), 0777);  // children may run as another user
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken away the directory's permissions, which would stop the removal. Errors
    // go to a code because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are handed over
    // before the return.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns standard output only; the command's exit status is dropped.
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
