#include "driver/input_sources.h"

#include <algorithm>
#include <string_view>

#include "driver/expansion.h"
#include "reader/read_file.h"

std::vector<input_source> expanded_sources(startup::typed_arguments operands, bool& every_directory_listed,
                                           run_output& output, platform::pattern_matches wanted)
{
    std::vector<input_source> sources;
    sources.reserve(operands.size());
    // Each run of operands between two typed "-" is expanded in one go.
    while (!operands.empty()) {
        const auto dash = std::ranges::find(operands, std::string_view("-"), &startup::typed_argument::text);
        const auto before = static_cast<std::size_t>(dash - operands.begin());
        for (std::string& name : expand_names(operands.first(before), wanted, every_directory_listed, output))
            sources.push_back({std::move(name), false});
        if (dash == operands.end())
            break;
        sources.push_back({dash->text, true});
        operands = operands.subspan(before + 1);
    }
    return sources;
}

std::vector<input_source> list_sources(startup::typed_arguments operands)
{
    std::vector<input_source> sources;
    sources.reserve(operands.size());
    for (const startup::typed_argument& operand : operands)
        sources.push_back({operand.text.substr(1), operand.text == "@-"});
    return sources;
}

bool open_source(const input_source& source, platform::input_file& file)
{
    return source.standard_input ? file.open_standard_input() : file.open(source.name.c_str());
}

file_result check_standard_input(read_progress* progress)
{
    const file_checksum sum = read_standard_input(progress);
    return {sum.code == 0, sum.value, sum.code};
}
