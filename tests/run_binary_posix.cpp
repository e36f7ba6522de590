#include "run_binary.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string slurp_and_remove(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    unlink(path.c_str());
    return all.str();
}

std::string scratch_file()
{
    std::string name = (std::filesystem::temp_directory_path() / "crc24-out-XXXXXX").string();
    const int fd = mkstemp(name.data());
    close(fd);
    return name;
}

[[noreturn]] void run_child(const std::vector<std::string>& command, const run_options& options,
                            const std::string& out_file, const std::string& err_file, int pipe_end)
{
    if (chdir(options.cwd.c_str()) != 0)
        _exit(126);
    const int in = open(options.input.c_str(), O_RDONLY);
    dup2(in, 0);
    const int err = open(err_file.c_str(), O_WRONLY | O_TRUNC);
    dup2(err, 2);
    switch (options.out) {
    case stdout_target::capture:
        dup2(open(out_file.c_str(), O_WRONLY | O_TRUNC), 1);
        break;
    case stdout_target::dev_full:
        dup2(open("/dev/full", O_WRONLY), 1);
        break;
    case stdout_target::closed:
        close(1);
        break;
    case stdout_target::broken_pipe:
        dup2(pipe_end, 1);
        break;
    }
    for (int fd = 3; fd < 64; ++fd)
        close(fd);
    std::vector<char*> argv;
    for (const auto& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string program = options.wrapper.empty() ? CRC24_BINARY : options.wrapper.front();
    execvp(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

run_result run_crc24(const std::vector<std::string>& args, const run_options& options)
{
    std::vector<std::string> command = options.wrapper;
    command.push_back(options.wrapper.empty() ? "crc24" : CRC24_BINARY);
    command.insert(command.end(), args.begin(), args.end());

    const std::string out_file = scratch_file();
    const std::string err_file = scratch_file();
    int pipe_ends[2] = {-1, -1};
    if (options.out == stdout_target::broken_pipe && pipe(pipe_ends) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0)
        run_child(command, options, out_file, err_file, pipe_ends[1]);
    run_result result;
    if (options.out == stdout_target::broken_pipe) {
        close(pipe_ends[1]);
        char first;
        if (read(pipe_ends[0], &first, 1) == 1)
            result.out = first;
        close(pipe_ends[0]);
    }
    int wait_status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    while (waitpid(child, &wait_status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timed_out = true;
            kill(child, SIGKILL);
            waitpid(child, &wait_status, 0);
            break;
        }
        usleep(2000);
    }

    result.out += slurp_and_remove(out_file);
    result.err = slurp_and_remove(err_file);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return result;
}
