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

Outcome run_gridgen(const Options& options) {
    // faketime comes in by LD_PRELOAD, which AddressSanitizer would refuse.
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "TZ=UTC", "LD_PRELOAD=" FAKETIME_LIBRARY,
                                 // LeakSanitizer cannot work under ptrace (strace).
                                 std::string("ASAN_OPTIONS=verify_asan_link_order=0") +
                                     (options.prefix.empty() ? "" : ":detect_leaks=0"),
                                 "FAKETIME=" + options.clock, "FAKETIME_DONT_RESET=1"};
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    std::vector<std::string> argv = options.prefix;
    argv.emplace_back(GRIDGEN_PATH);

    int pipe_fds[2] = {-1, -1};
    if (options.standard_output.empty() && pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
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
        const int out = options.standard_output.empty()
                            ? pipe_fds[1]
                            : open(options.standard_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || chdir(options.directory.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        if (pipe_fds[0] >= 0) close(pipe_fds[0]);
        umask(static_cast<mode_t>(options.umask));
        execve(args[0][0] == '/' ? args[0] : ("/usr/bin/" + argv[0]).c_str(), args.data(), envp.data());
        _exit(127);
    }
    Outcome outcome;
    if (pipe_fds[0] >= 0) {
        close(pipe_fds[1]);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) outcome.output.append(buffer, static_cast<std::size_t>(n));
        close(pipe_fds[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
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

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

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
