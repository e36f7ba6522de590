#include "input_sources.h"

#include "lines/result_line.h"
#include "platform/errors.h"

namespace modes {

using lines::escaped_name;

namespace {

bool is_standard_input(const args::typed_argument& operand)
{
    return operand.text == "-";
}

void report_unlisted(const args::unlisted_directory& unlisted, run_output& output)
{
    const std::string& directory = unlisted.directory;
    output.err("crc24: cannot read directory '" + (directory.empty() ? "." : escaped_name(directory)) +
               "': " + platform::describe(unlisted.system_error) + "\n");
}

}  // namespace

expanded_operands expand_operands(args::typed_arguments operands, bool& every_directory_listed,
                                  run_output& output, platform::pattern_matches wanted)
{
    expanded_operands expanded{operands, {}};
    for (std::size_t i = 0; i < operands.size(); ++i) {
        auto pattern = args::_wildcard(operands[i], wanted);
        if (!pattern)
            continue;
        if (pattern->unlisted) {
            report_unlisted(*pattern->unlisted, output);
            every_directory_listed = false;
        }
        expanded.replaced.push_back({i, std::move(pattern->names)});
    }
    return expanded;
}

void hand_over(expanded_operands& expanded, const std::function<void(std::string)>& name,
               const std::function<void()>& standard_input)
{
    auto replaced = expanded.replaced.begin();
    for (std::size_t i = 0; i < expanded.operands.size(); ++i) {
        const args::typed_argument& operand = expanded.operands[i];
        if (is_standard_input(operand)) {
            standard_input();
        } else if (replaced != expanded.replaced.end() && replaced->at == i) {
            for (std::string& each : replaced->names)
                name(std::move(each));
            ++replaced;
        } else {
            name(operand.text);
        }
    }
}

std::vector<input_source> list_sources(args::typed_arguments operands)
{
    std::vector<input_source> sources;
    sources.reserve(operands.size());
    for (const args::typed_argument& operand : operands)
        sources.push_back({operand.text.substr(1), operand.text == "@-"});
    return sources;
}

bool open_source(const input_source& source, platform::input_file& file)
{
    if (source.standard_input)
        return file.open_standard_input();
    return file.open((source.path.empty() ? source.name : source.path).c_str());
}

}  // namespace modes
