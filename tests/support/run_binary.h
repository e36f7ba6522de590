// Runs the real command in a child process and collects what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct run_result {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + signal number
    bool timed_out = false;
};

enum class stdout_target {
    capture,
    dev_full,
    closed,
    broken_pipe,  // a pipe whose reader takes one byte and goes away
};

struct run_options {
    std::filesystem::path cwd = ".";
    stdout_target out = stdout_target::capture;
    std::vector<std::string> wrapper;           // a command that runs the binary, such as setpriv
    std::vector<std::string> environment = {};  // NAME=VALUE settings for the binary alone
    int timeout_seconds = 120;                  // then the child is killed
    std::filesystem::path input = "/dev/null";  // standard input
    std::string program = "crc24";              // argv[0], unless a wrapper runs the binary
};

// The command started in cwd with these arguments after its name, and the file input,
// if any, as standard input, as each platform starts it: the tests that POSIX and Windows
// share run it so. On Windows the arguments are the words of the command line as typed,
// quotes and all, joined by blanks.
run_result run_in(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                  const std::filesystem::path& input = {});

// argv[0] is options.program unless a wrapper runs the binary by its path.
run_result run_crc24(const std::vector<std::string>& args, const run_options& options = {});

// Replaces this process, a child the caller has set up, by the command, as run_crc24 starts it.
[[noreturn]] void exec_crc24(const std::vector<std::string>& args, const run_options& options = {});
