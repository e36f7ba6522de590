#include "driver/input_sources.h"

#include "driver/expansion.h"
#include "reader/read_file.h"

std::vector<input_source> expanded_sources(const std::vector<startup::typed_argument>& operands,
                                           bool& every_directory_listed, run_output& output,
                                           platform::pattern_matches wanted)
{
    std::vector<input_source> sources;
    for (const startup::typed_argument& operand : operands) {
        if (operand.text == "-") {
            sources.push_back({operand.text, true});
            continue;
        }
        for (std::string& name : expand_names({operand}, wanted, every_directory_listed, output))
            sources.push_back({std::move(name), false});
    }
    return sources;
}

std::vector<input_source> list_sources(const std::vector<startup::typed_argument>& operands)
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
