// The command: picks the mode from the arguments as typed and runs it.
#include <new>
#include <string>

#include "args/args.h"
#include "driver/command.h"
#include "modes/check_mode.h"
#include "modes/compute_mode.h"
#include "modes/output.h"
#include "driver/progress.h"
#include "driver/settings.h"
#include "platform/console.h"
#include "platform/process.h"

#include "texts.h"
#include "notice.h"

namespace driver {

namespace {

int run(const args::typed_command& typed, run_output& output)
{
    const char* program = typed.program.c_str();
    const parsed_command command = parse_command(typed);
    switch (command.mode) {
    case command_mode::usage:
        output.err(usage_text(program) + try_help);
        return 1;
    case command_mode::help:
        output.out(help_text(program));
        return 0;
    case command_mode::version:
        output.out("crc24 " CRC24_VERSION "\n" + version_text(program));
        return 0;
    case command_mode::version_switch:
        output.err(version_text(program));
        return 1;
    case command_mode::refused:
        output.err(command.refusal + "\n" + try_help);
        return 1;
    case command_mode::check:
    case command_mode::list:
    case command_mode::names:
        break;
    }
    // Only a run that reads files reads the settings, once and before anything else.
    const auto settings = read_settings(output);
    if (!settings)
        return 1;
    if (command.mode == command_mode::check)
        return modes::check_reports(command.operands, command.check, command.directories, *settings, output,
                                    looks_like_option);
    const modes::names_request names{command.operands, command.recursive, command.nul_lists,
                                     command.directories, looks_like_option};
    if (command.mode == command_mode::list)
        return modes::compute_lists(names, program, *settings, output);
    return modes::compute_names(names, program, *settings, output);
}

// Standard error's terminal, for the progress meter.
class error_terminal final : public progress_terminal {
public:
    std::size_t width() override { return platform::error_terminal_width(); }
    void write(std::string_view text, std::string_view eraser) override { interrupt.write(text, eraser); }

private:
    platform::erase_on_interrupt interrupt;
};

int run_with_progress(const args::typed_command& command)
{
    if (!platform::error_terminal_in_use()) {
        run_output output(nullptr);
        return run(command, output);
    }
    error_terminal on_stderr;
    progress_meter meter(on_stderr);
    run_output output(&meter);
    return run(command, output);
}

// Where the platform hands the process one command-line string, that string is
// split; otherwise the shell's vector is taken as it is.
args::typed_command typed_arguments(int argc, char** argv)
{
    if (const auto line = platform::command_line())
        return args::_setuparg(line->program.c_str(), line->arguments.c_str());
    return args::from_shell(argc, argv);
}

}  // namespace

}  // namespace driver

int main(int argc, char** argv)
{
    // First of all: from here on running out of memory ends with status 8.
    std::set_new_handler(args::out_of_memory);
    // Static: the arguments live as long as the process, and stay reachable to leak checkers.
    static const args::typed_command typed = driver::typed_arguments(argc, argv);
    return driver::run_with_progress(typed);
}
