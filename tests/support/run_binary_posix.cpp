#include "run_binary.h"

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/small_reads.h"

namespace {

// A run of the suite on the io_uring path, where the command would refuse it, is skipped whole.
class ring_wanted_here : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* const io = std::getenv("CRC24_IO");
        if (io && std::string_view(io) == "uring" && !platform::small_reads_unavailable().empty())
            GTEST_SKIP() << "io_uring is not available here";
    }
};
[[maybe_unused]] auto* const ring_check = ::testing::AddGlobalTestEnvironment(new ring_wanted_here);

// A cross-built binary runs under the emulator named at configure time (qemu-user, whose -E
// sets a variable for the emulated program alone and whose -0 sets its argv[0]).
#ifdef CRC24_EMULATOR
const std::vector<std::string> emulator = {CRC24_EMULATOR};
#else
const std::vector<std::string> emulator;
#endif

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

struct launch {
    std::string program;
    std::vector<std::string> argv;
};

// The program to run and its argv: the wrapper, then the emulator, then the binary itself.
// argv[0] is options.program unless a wrapper runs the binary by its path.
launch launch_for(const std::vector<std::string>& args, const run_options& options)
{
    launch l{CRC24_BINARY, options.wrapper};
    l.argv.insert(l.argv.end(), emulator.begin(), emulator.end());
    if (!emulator.empty())
        for (const auto& variable : options.environment)
            l.argv.insert(l.argv.end(), {"-E", variable});
    if (options.wrapper.empty() && !emulator.empty())
        l.argv.insert(l.argv.end(), {"-0", options.program});
    l.argv.push_back(options.wrapper.empty() && emulator.empty() ? options.program : CRC24_BINARY);
    l.argv.insert(l.argv.end(), args.begin(), args.end());
    if (!options.wrapper.empty() || !emulator.empty())
        l.program = l.argv.front();
    return l;
}

[[noreturn]] void run_child(const std::vector<std::string>& args, const run_options& options,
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
    exec_crc24(args, options);
}

}  // namespace

void exec_crc24(const std::vector<std::string>& args, const run_options& options)
{
    const launch command = launch_for(args, options);
    std::vector<char*> argv;
    for (const auto& arg : command.argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (emulator.empty())
        for (const auto& variable : options.environment)
            putenv(const_cast<char*>(variable.c_str()));
    execvp(command.program.c_str(), argv.data());
    _exit(127);
}

run_result run_crc24(const std::vector<std::string>& args, const run_options& options)
{
    const std::string out_file = scratch_file();
    const std::string err_file = scratch_file();
    int pipe_ends[2] = {-1, -1};
    if (options.out == stdout_target::broken_pipe && pipe(pipe_ends) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0)
        run_child(args, options, out_file, err_file, pipe_ends[1]);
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

run_result run_in(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                  const std::filesystem::path& input)
{
    run_options options{cwd, stdout_target::capture, {}};
    if (!input.empty())
        options.input = input;
    return run_crc24(args, options);
}
