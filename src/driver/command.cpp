#include "driver/command.h"

#include <string_view>

#include "platform/platform.h"

namespace {

bool is_version_switch(std::string_view arg)
{
    return arg.size() >= 2 && platform::is_switch_char(arg[0]) && arg[1] == 'v';
}

}  // namespace

command_mode mode_of(const startup::typed_command& command)
{
    if (command.arguments.empty())
        return command_mode::usage;
    const std::string& first = command.arguments.front().text;
    if (first == "--help")
        return command_mode::help;
    if (first == "--check")
        return command_mode::check;
    if (first == "--version")
        return command_mode::version;
    if (is_version_switch(first))
        return command_mode::version_switch;
    if (first.starts_with('@'))
        return command_mode::list;
    return command_mode::names;
}
