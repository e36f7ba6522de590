// Command-line splitting on any bytes, against a plain second reading of the quoting rules.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "args/args.h"

namespace {

struct argument {
    std::string text;
    bool quoted;  // its first character was a double quote
};

std::vector<argument> split_by_rules(std::string_view line)
{
    std::vector<argument> result;
    bool open = false, in_quotes = false;
    auto start = [&](bool quoted) {
        if (!open)
            result.push_back({"", quoted});
        open = true;
    };
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if ((c == ' ' || c == '\t') && !in_quotes) {
            open = false;
            ++i;
        } else if (c == '"') {
            start(true);
            in_quotes = !in_quotes;
            ++i;
        } else if (c == '\\') {
            start(false);
            std::size_t run = 0;
            while (i + run < line.size() && line[i + run] == '\\')
                ++run;
            i += run;
            if (i < line.size() && line[i] == '"') {
                result.back().text.append(run / 2, '\\');
                if (run % 2)
                    result.back().text += '"';
                else
                    in_quotes = !in_quotes;
                ++i;
            } else {
                result.back().text.append(run, '\\');
            }
        } else {
            start(false);
            result.back().text += c;
            ++i;
        }
    }
    return result;
}

// The names to check when nothing on the way can match a file, or false when an
// argument would search a directory whose contents this target does not control.
bool expected_names(const std::vector<argument>& split, std::vector<std::string>& expected)
{
    for (const auto& arg : split) {
        const auto wildcard = arg.text.find_first_of("*?");
        if (!arg.quoted && wildcard != std::string::npos &&
            arg.text.rfind('/', wildcard) != std::string::npos)
            return false;
        expected.push_back(arg.text);  // no match in the empty working directory
    }
    return true;
}

void enter_empty_directory()
{
    static const bool entered = [] {
        std::string path = (std::filesystem::temp_directory_path() / "fuzz-split-XXXXXX").string();
        return mkdtemp(path.data()) && chdir(path.c_str()) == 0;
    }();
    if (!entered)
        std::abort();
}

}  // namespace

// Input: one byte that chooses an empty or a plain program name, then the argument string.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    enter_empty_directory();
    const std::string program = data[0] & 1 ? "" : "prog";
    std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    line = line.substr(0, line.find('\0'));  // the platform hands over a C string

    const args::typed_command command = args::_setuparg(program.c_str(), line.c_str());
    const std::vector<argument> split = split_by_rules(line);
    if (command.program != program || command.arguments.size() != split.size())
        std::abort();
    for (std::size_t i = 0; i < split.size(); ++i)
        if (command.arguments[i].text != split[i].text || command.arguments[i].expandable == split[i].quoted)
            std::abort();

    std::vector<std::string> expected;
    if (!expected_names(split, expected))
        return 0;
    for (std::size_t i = 0; i < split.size(); ++i)
        if (const auto pattern = args::_wildcard(command.arguments[i]))
            if (pattern->names != std::vector<std::string>{expected[i]})
                std::abort();
    return 0;
}
