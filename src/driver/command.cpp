#include "command.h"

#include <algorithm>
#include <optional>
#include <string_view>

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

// What the options say, before they are weighed against each other.
struct options_seen {
    std::optional<command_mode> text;  // --help or --version, the first one typed
    bool version_switch = false;
    bool check = false;
    std::string unknown;     // the first unknown option
    std::string check_only;  // the first option that needs --check
    std::string recursive;   // -r or --recursive, as first typed
    bool new_lacks_directory = false;
    check_options asked;
};

// Notes an option that only the check mode takes.
void note_check_only(const std::string& arg, bool& flag, options_seen& seen)
{
    flag = true;
    if (seen.check_only.empty())
        seen.check_only = arg;
}

// --new=DIR, or --new and DIR as the next argument, which is taken as it stands.
bool is_new_option(std::string_view arg)
{
    return arg == "--new" || arg.starts_with("--new=");
}

void note_new(const std::string& arg, const std::string* next, options_seen& seen)
{
    if (seen.check_only.empty())
        seen.check_only = arg;
    const std::string directory = arg == "--new" ? (next ? *next : "") : arg.substr(6);
    seen.new_lacks_directory = seen.new_lacks_directory || directory.empty();
    seen.asked.new_directories.push_back(directory);
}

void note_option(const std::string& arg, options_seen& seen)
{
    if (arg == "--help" || arg == "--version") {
        if (!seen.text)
            seen.text = arg == "--help" ? command_mode::help : command_mode::version;
    } else if (is_version_switch(arg)) {
        seen.version_switch = true;
    } else if (arg == "-c" || arg == "--check") {
        seen.check = true;
    } else if (arg == "-q" || arg == "--quiet") {
        note_check_only(arg, seen.asked.quiet, seen);
    } else if (arg == "--status") {
        note_check_only(arg, seen.asked.status_only, seen);
    } else if (arg == "--ignore-missing") {
        note_check_only(arg, seen.asked.ignore_missing, seen);
    } else if (arg == "-r" || arg == "--recursive") {
        if (seen.recursive.empty())
            seen.recursive = arg;
    } else if (seen.unknown.empty()) {
        seen.unknown = arg;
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
        if (!is_new_option(operand->text)) {
            note_option(operand->text, seen);
            continue;
        }
        const bool separate = operand->text == "--new" && operand + 1 != arguments.end();
        note_new(operand->text, separate ? &(operand + 1)->text : nullptr, seen);
        operand += separate ? 1 : 0;
    }
    const args::typed_arguments operands(operand, arguments.end());
    if (seen.text)
        return {*seen.text, {}, {}, {}};
    if (seen.version_switch)
        return {command_mode::version_switch, {}, {}, {}};
    if (!seen.unknown.empty())
        return refused("unknown option " + quoted(seen.unknown));
    if (seen.new_lacks_directory)
        return refused("--new needs a directory");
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

}  // namespace driver
