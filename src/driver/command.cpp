#include "command.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "driver/result_line.h"
#include "platform/process.h"

namespace driver {

namespace {

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// -v and anything after it. Where '/' starts switches too, /v takes only letters after
// it, since /videos/a.mp4 is a path from the root of the drive.
bool is_version_switch(std::string_view arg)
{
    if (arg.size() < 2 || arg[1] != 'v')
        return false;
    if (arg[0] == '-')
        return true;
    return arg[0] == '/' && platform::is_switch_char('/') &&
           std::all_of(arg.begin() + 2, arg.end(), is_ascii_letter);
}

bool is_option(std::string_view arg)
{
    return (arg.size() > 1 && arg[0] == '-') || is_version_switch(arg);
}

std::string quoted(std::string_view arg)
{
    std::string text(1, '\'');
    text += escaped_name(arg);
    text += '\'';
    return text;
}

enum class option { help, version, check, quiet, status, ignore_missing, recursive };

// Every option's spellings but the version switch's, which is_version_switch tells.
constexpr std::pair<std::string_view, option> option_table[] = {
    {"--help", option::help},     {"--version", option::version},
    {"-c", option::check},        {"--check", option::check},
    {"-q", option::quiet},        {"--quiet", option::quiet},
    {"--status", option::status}, {"--ignore-missing", option::ignore_missing},
    {"-r", option::recursive},    {"--recursive", option::recursive},
};

std::optional<option> option_spelled(std::string_view arg)
{
    for (const auto& [spelling, which] : option_table)
        if (arg == spelling)
            return which;
    return std::nullopt;
}

// What the options say, before they are weighed against each other.
struct options_seen {
    std::optional<command_mode> text;  // --help or --version, the first one typed
    bool version_switch = false;
    bool check = false;
    std::string unknown;     // the first unknown option
    std::string check_only;  // the first option that needs --check
    std::string recursive;   // -r or --recursive, as first typed
    check_options asked;
};

// Notes an option that only the check mode takes.
void note_check_only(const std::string& arg, bool& flag, options_seen& seen)
{
    flag = true;
    if (seen.check_only.empty())
        seen.check_only = arg;
}

void note_option(const std::string& arg, options_seen& seen)
{
    const std::optional<option> which = option_spelled(arg);
    if (!which) {
        if (is_version_switch(arg))
            seen.version_switch = true;
        else if (seen.unknown.empty())
            seen.unknown = arg;
        return;
    }
    switch (*which) {
    case option::help:
    case option::version:
        if (!seen.text)
            seen.text = *which == option::help ? command_mode::help : command_mode::version;
        return;
    case option::check:
        seen.check = true;
        return;
    case option::quiet:
        note_check_only(arg, seen.asked.quiet, seen);
        return;
    case option::status:
        note_check_only(arg, seen.asked.status_only, seen);
        return;
    case option::ignore_missing:
        note_check_only(arg, seen.asked.ignore_missing, seen);
        return;
    case option::recursive:
        if (seen.recursive.empty())
            seen.recursive = arg;
        return;
    }
}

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

}  // namespace

parsed_command parse_command(const args::typed_command& command)
{
    const auto& arguments = command.arguments;
    options_seen seen;
    auto operand = arguments.begin();
    for (; operand != arguments.end() && is_option(operand->text); ++operand) {
        if (operand->text == "--") {
            ++operand;
            break;
        }
        note_option(operand->text, seen);
    }
    const args::typed_arguments operands(operand, arguments.end());
    if (seen.text)
        return {*seen.text, {}, {}, {}};
    if (seen.version_switch)
        return {command_mode::version_switch, {}, {}, {}};
    if (!seen.unknown.empty())
        return refused("unknown option " + quoted(seen.unknown));
    if (seen.check) {
        if (!seen.recursive.empty())
            return refused(quoted(seen.recursive) + " does not work with --check");
        if (operands.empty())
            return refused("--check needs at least one report");
        return {command_mode::check, operands, seen.asked, {}};
    }
    if (!seen.check_only.empty())
        return refused(quoted(seen.check_only) + " works only with --check");
    if (operands.empty())
        return {command_mode::usage, {}, {}, {}};
    parsed_command names = list_or_names(operands);
    names.recursive = !seen.recursive.empty();
    return names;
}

bool looks_like_option(std::string_view name)
{
    return option_spelled(name) || is_version_switch(name);
}

}  // namespace driver
