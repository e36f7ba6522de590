// The command: usage and version texts, one result line per file, list-file mode.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "args/args.h"
#include "crc24/crc24.h"
#include "driver/kernel_setting.h"
#include "driver/listfile.h"
#include "driver/ordered_checks.h"
#include "driver/progress.h"
#include "driver/thread_setting.h"
#include "notice.h"
#include "platform/platform.h"

namespace {

constexpr char rcsrev[] = "$Revision: 1.4 $";
constexpr char notice[] = CRC24_NOTICE;
constexpr std::size_t name_field = 42;

[[noreturn]] void output_failed(int system_error)
{
    // The results are lost, so going on would only report a failure as success.
    const std::string message = "crc24: write error: " + platform::describe(system_error) + "\n";
    platform::write(platform::console::err, message);
    std::exit(1);
}

// Shows how far a long read has got, when standard error is a terminal.
progress_meter* progress = nullptr;

void put_out(std::string_view text)
{
    if (const int e = platform::write(platform::console::out, text))
        output_failed(e);
    if (progress)
        progress->output_written(text);
}

void put_err(std::string_view text)
{
    platform::write(platform::console::err, text);  // nowhere left to report a failure
}

std::string usage_text(const char* program)
{
    return std::string("usage: ") + program +
           " [ filename[s] | @filelist | -v ] \n"
           "       where filename[s] gives 24 bit crc of filename[s]\n"
           "             @filelist gives 24 bit crc of filenames in file filelist\n"
           "             (filelist will contain only one filename per line, no blank lines)\n"
           "             -v gives version number of this program\n"
           "              reading large files takes longer\n"
           "\n" +
           program + " " + notice + "\n";
}

// Only --help has it: the usage text without arguments stays as it always was.
constexpr char environment_text[] =
    "\n"
    "environment:\n"
    "  CRC24_THREADS=N  check on N threads, 1 to 1024; by default one for each CPU\n"
    "                   this process may use, at most 16, or 1 on two CPUs or fewer;\n"
    "                   1 reads one file at a time\n"
    "  CRC24_KERNEL=K   check with kernel K: portable, pclmul, vpclmul, pmull, or\n"
    "                   best, the default: the fastest this CPU runs\n";

std::string version_text(const char* program)
{
    return std::string(program) + ": " + rcsrev + "\n" + notice + "\n";
}

bool is_version_switch(std::string_view arg)
{
    return arg.size() >= 2 && platform::is_switch_char(arg[0]) && arg[1] == 'v';
}

// The result line of one file, after the line end that closes the line before it.
std::string result_line(const std::string& name, const file_result& result)
{
    std::string line = "\n";
    if (name.size() < name_field)
        line.append(name_field - name.size(), ' ');
    line += name;
    if (result.valid)
        line += ": " + std::to_string(static_cast<unsigned long>(result.value));
    else
        line += ": error " + std::to_string(result.code);
    return line;
}

// The result lines, each run of them written out in one piece, and the status they give.
class result_lines {
public:
    void check(const std::string& name, const file_result& result)
    {
        pending += result_line(name, result);
        if (!result.valid)
            rc = 1;
    }
    void flush()
    {
        put_out(pending);
        pending.clear();
    }
    int status() const { return rc; }

private:
    std::string pending;
    int rc = 0;
};

int list_failed(const char* filelist_name, int system_error)
{
    put_err(std::string("crc24: cannot read list file '") + filelist_name +
            "': " + platform::describe(system_error) + "\n");
    return 1;
}

// Checks every name in the list file, in file order, as the names arrive.
int check_list(const char* filelist_name, ordered_checks& checks)
{
    platform::input_file filelist;
    if (!filelist.open(filelist_name))
        return list_failed(filelist_name, filelist.system_error());
    // A pipe may be fed slowly: every name read must have its line before the
    // next read can wait for more.
    const bool may_wait = !filelist.regular_size();

    static char buffer[64 * 1024];
    list_splitter splitter;
    std::vector<std::string> names;
    std::ptrdiff_t got;
    while ((got = filelist.read(buffer, sizeof buffer)) > 0) {
        splitter.feed({buffer, static_cast<std::size_t>(got)}, names);
        for (std::string& name : names)
            checks.add(std::move(name));
        names.clear();
        if (may_wait)
            checks.finish_all();
    }
    if (got < 0) {  // the unfinished last line is not checked: it may be cut short
        checks.finish_all();
        return list_failed(filelist_name, filelist.system_error());
    }
    splitter.finish(names);
    for (std::string& name : names)
        checks.add(std::move(name));
    return 0;
}

// The number of threads to check with; no value, after a message, when the
// setting is refused.
std::optional<unsigned> thread_count()
{
    const thread_setting setting = parse_thread_setting(std::getenv("CRC24_THREADS"));
    if (!setting.error.empty()) {
        put_err("crc24: " + setting.error + "\n");
        return std::nullopt;
    }
    return setting.threads ? *setting.threads : default_threads(platform::usable_cpus());
}

// Makes the engine check with the kernel that CRC24_KERNEL names; false, after a
// message, when the setting is refused.
bool choose_kernel()
{
    const kernel_setting setting = parse_kernel_setting(std::getenv("CRC24_KERNEL"), crc24_kernels::all());
    if (!setting.error.empty()) {
        put_err("crc24: " + setting.error + "\n");
        return false;
    }
    if (setting.kernel)
        crc24_kernels::force(setting.kernel->run);
    return true;
}

// The mode comes from the first argument as typed: no name that a pattern yields is a switch.
int run(const startup::typed_command& command)
{
    const char* program = command.program.c_str();
    if (command.arguments.empty()) {
        put_err(usage_text(program));
        return 1;
    }
    const std::string& first = command.arguments.front().text;
    if (first == "--help") {
        put_out(usage_text(program) + environment_text);
        return 0;
    }
    if (first == "--version") {
        put_out(version_text(program));
        return 0;
    }
    if (is_version_switch(first)) {
        put_err(version_text(program));
        return 1;
    }

    const auto threads = thread_count();
    if (!threads || !choose_kernel())
        return 1;
    // Patterns are expanded before anything is written; the rest of a list-file
    // argument names the list file as it stands.
    const bool list_mode = first.starts_with('@');
    const auto expanded = list_mode ? startup::expanded_arguments{} : startup::_wildcard(command.arguments);
    put_err("please wait (larger files take longer)...\n");
    put_out(std::string("24 bit crc values calculated by ") + program + " " + rcsrev + "\n");
    result_lines lines;
    int rc = 0;
    {
        ordered_checks checks(
            *threads, progress,
            [&lines](const std::string& name, const file_result& result) { lines.check(name, result); },
            [&lines] { lines.flush(); });
        if (list_mode) {
            rc = check_list(first.c_str() + 1, checks);
        } else {
            for (const std::string& name : expanded.names)
                checks.add(name);
            rc = expanded.every_directory_listed ? 0 : 1;
        }
    }
    put_out("\n");
    return rc | lines.status();
}

class error_terminal final : public progress_terminal {
public:
    std::size_t width() override { return platform::error_terminal_width(); }
    void write(std::string_view text, bool erasable) override { interrupt.write(text, erasable); }

private:
    platform::erase_on_interrupt interrupt{indicator_erase()};
};

int run_with_progress(const startup::typed_command& command)
{
    const auto terminal = platform::error_terminal_in_use();
    if (!terminal)
        return run(command);
    error_terminal on_stderr;
    progress_meter meter(on_stderr, terminal->shows_output);
    progress = &meter;
    const int rc = run(command);
    progress = nullptr;
    return rc;
}

// Where the platform hands the process one command-line string, that string is
// split; otherwise the shell's vector is taken as it is.
startup::typed_command typed_arguments(int argc, char** argv)
{
    if (const auto line = platform::command_line())
        return startup::_setuparg(line->program.c_str(), line->arguments.c_str());
    return startup::from_shell(argc, argv);
}

}  // namespace

int main(int argc, char** argv)
{
    // First of all: from here on running out of memory ends with status 8.
    std::set_new_handler(startup::out_of_memory);
    // Static: the arguments live as long as the process, and stay reachable to leak checkers.
    static const startup::typed_command typed = typed_arguments(argc, argv);
    return run_with_progress(typed);
}
