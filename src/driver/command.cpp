#include "driver/command.h"

#include "option_reader.h"

namespace driver {

namespace {

parsed_command refused(const std::string& why)
{
    return {command_mode::refused, {}, {}, "crc24: " + why};
}

// List mode takes only @LIST arguments: a plain one there is most likely a mistake.
parsed_command list_or_names(args::typed_arguments operands)
{
    if (!operands.front().text.starts_with('@'))
        return {command_mode::names, operands, {}, {}};
    for (const args::typed_argument& operand : operands)
        if (!operand.text.starts_with('@'))
            return refused(quoted(operand.text) + " is not an @LIST argument; list mode takes no other");
    return {command_mode::list, operands, {}, {}};
}

// The options that the mode, chosen already, takes.
parsed_command weighed(const options_seen& seen, args::typed_arguments operands)
{
    if (seen.check) {
        if (!seen.not_check.empty())
            return refused(quoted(seen.not_check) + " does not work with --check");
        if (operands.empty())
            return refused("--check needs at least one report");
        return {command_mode::check, operands, seen.asked, {}};
    }
    if (!seen.check_only.empty())
        return refused(quoted(seen.check_only) + " works only with --check");
    if (operands.empty())
        return {command_mode::usage, {}, {}, {}};
    parsed_command names = list_or_names(operands);
    names.recursive = seen.recursive;
    names.nul_lists = seen.nul_lists;
    return names;
}

}  // namespace

parsed_command parse_command(const args::typed_command& command)
{
    options_seen seen;
    const std::size_t operands_at = read_leading_options(command.arguments, seen);
    const args::typed_arguments operands = args::typed_arguments(command.arguments).subspan(operands_at);
    if (seen.text)
        return {*seen.text, {}, {}, {}};
    if (seen.version_switch)
        return {command_mode::version_switch, {}, {}, {}};
    if (!seen.wrong.empty())
        return refused(seen.wrong);
    parsed_command parsed = weighed(seen, operands);
    if (parsed.mode != command_mode::refused && parsed.mode != command_mode::usage)
        parsed.directories = seen.directories;
    return parsed;
}

}  // namespace driver
