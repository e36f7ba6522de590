#include "option_reader.h"

#include <algorithm>
#include <string_view>

#include "lines/result_line.h"
#include "platform/process.h"

namespace driver {

using lines::escaped_name;

std::string quoted(std::string_view arg)
{
    std::string text(1, '\'');
    text += escaped_name(arg);
    text += '\'';
    return text;
}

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

enum class option_id {
    help,
    version,
    check,
    quiet,
    status,
    ignore_missing,
    new_files,
    recursive,
    directory,
    nul
};

// Every option but the version switch: its letter, if it has one, its long name, and
// what its value is, for one that takes a value.
struct option_spec {
    char letter;
    std::string_view name;
    option_id id;
    std::string_view value = {};  // "a directory": what a missing value lacks
};

constexpr option_spec option_table[] = {
    {'\0', "help", option_id::help},
    {'\0', "version", option_id::version},
    {'c', "check", option_id::check},
    {'q', "quiet", option_id::quiet},
    {'\0', "status", option_id::status},
    {'\0', "ignore-missing", option_id::ignore_missing},
    {'\0', "new", option_id::new_files, "a directory"},
    {'r', "recursive", option_id::recursive},
    {'C', "directory", option_id::directory, "a directory"},
    {'0', "null", option_id::nul},
};

void note_wrong(const std::string& why, options_seen& seen)
{
    if (seen.wrong.empty())
        seen.wrong = why;
}

// Sets the option's flag, and keeps the first option so spelled that a mode may refuse.
void note_flag(const std::string& spelled, bool& flag, std::string& first)
{
    flag = true;
    if (first.empty())
        first = spelled;
}

// spelled is the option as typed: "--rec", or "-r" out of a bundle.
void note_option(const option_spec& option, const std::string& spelled, std::string value, options_seen& seen)
{
    switch (option.id) {
    case option_id::help:
    case option_id::version:
        if (!seen.text)
            seen.text = option.id == option_id::help ? command_mode::help : command_mode::version;
        return;
    case option_id::check:
        seen.check = true;
        return;
    case option_id::quiet:
        return note_flag(spelled, seen.asked.quiet, seen.check_only);
    case option_id::status:
        return note_flag(spelled, seen.asked.status_only, seen.check_only);
    case option_id::ignore_missing:
        return note_flag(spelled, seen.asked.ignore_missing, seen.check_only);
    case option_id::new_files:
        if (value.empty())
            return note_wrong(quoted(spelled) + " needs a directory", seen);
        if (seen.check_only.empty())
            seen.check_only = spelled;
        seen.asked.new_directories.push_back(std::move(value));
        return;
    case option_id::recursive:
        return note_flag(spelled, seen.recursive, seen.not_check);
    case option_id::nul:
        return note_flag(spelled, seen.nul_lists, seen.not_check);
    case option_id::directory:
        seen.directories.push_back(std::move(value));
    }
}

// Reads the options from arguments, from at on; at ends past the last one.
class option_reader {
public:
    option_reader(args::typed_arguments arguments, options_seen& seen) : arguments(arguments), seen(seen) {}

    // False at the end of the options.
    bool read_one()
    {
        if (at == arguments.size() || !is_option(arguments[at].text))
            return false;
        const std::string& arg = arguments[at++].text;
        if (arg == "--")
            return false;
        if (is_version_switch(arg))
            seen.version_switch = true;
        else if (arg.starts_with("--"))
            read_long(arg);
        else
            read_bundle(arg);
        return true;
    }

    std::size_t at = 0;

private:
    // The value of an option that takes one: the next argument, whatever it looks like.
    void take_next(const option_spec& option, const std::string& spelled)
    {
        if (at == arguments.size())
            return note_wrong(quoted(spelled) + " needs " + std::string(option.value), seen);
        note_option(option, spelled, arguments[at++].text, seen);
    }

    void read_bundle(const std::string& arg)
    {
        for (std::size_t i = 1; i < arg.size(); ++i) {
            const std::string spelled{'-', arg[i]};
            if (arg[i] == 'v') {
                seen.version_switch = true;  // as -v alone
                continue;
            }
            const auto* option =
                std::find_if(std::begin(option_table), std::end(option_table),
                             [&](const option_spec& o) { return o.letter != '\0' && o.letter == arg[i]; });
            if (option == std::end(option_table)) {
                seen.unknown = true;
                return note_wrong(unknown_letter(arg, i), seen);
            }
            if (option->value.empty()) {
                note_option(*option, spelled, {}, seen);
            } else if (i + 1 < arg.size()) {
                return note_option(*option, spelled, arg.substr(i + 1), seen);
            } else {
                return take_next(*option, spelled);
            }
        }
    }

    void read_long(const std::string& arg)
    {
        const std::size_t equals = arg.find('=');
        const std::string spelled = arg.substr(0, equals);
        const std::string_view name = std::string_view(spelled).substr(2);
        std::vector<const option_spec*> matches;
        for (const option_spec& option : option_table) {
            if (option.name == name) {
                matches = {&option};
                break;
            }
            if (option.name.starts_with(name))
                matches.push_back(&option);
        }
        seen.unknown = matches.size() != 1 || name.empty();
        if (matches.empty() || name.empty())
            return note_wrong("unknown option " + quoted(arg), seen);
        if (matches.size() > 1)
            return note_wrong("ambiguous option " + quoted(spelled) + ": " + candidates(matches), seen);
        const option_spec& option = *matches.front();
        if (equals == std::string::npos && !option.value.empty())
            return take_next(option, spelled);
        if (equals != std::string::npos && option.value.empty())
            return note_wrong(quoted(arg) + ": --" + std::string(option.name) + " takes no value", seen);
        note_option(option, spelled, equals == std::string::npos ? std::string() : arg.substr(equals + 1),
                    seen);
    }

    // The whole argument when it starts so, since it may be a long option with one dash.
    static std::string unknown_letter(const std::string& arg, std::size_t i)
    {
        if (i == 1)
            return "unknown option " + quoted(arg);
        return "unknown option " + quoted(std::string{'-', arg[i]}) + " in " + quoted(arg);
    }

    static std::string candidates(const std::vector<const option_spec*>& matches)
    {
        std::string names;
        for (const option_spec* option : matches)
            names += (names.empty() ? "--" : " or --") + std::string(option->name);
        return names;
    }

    args::typed_arguments arguments;
    options_seen& seen;
};

}  // namespace

std::size_t read_leading_options(args::typed_arguments arguments, options_seen& seen)
{
    option_reader reader(arguments, seen);
    while (reader.read_one()) {
    }
    return reader.at;
}

bool looks_like_option(const std::string& name)
{
    const args::typed_argument alone[] = {{name, false}};
    options_seen seen;
    option_reader reader(alone, seen);
    return reader.read_one() && !seen.unknown;
}

}  // namespace driver
