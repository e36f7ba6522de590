#include "driver/input_sources.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "driver/expansion.h"
#include "reader/read_file.h"

expanded_operands expand_operands(startup::typed_arguments operands, bool& every_directory_listed,
                                  run_output& output, platform::pattern_matches wanted)
{
    expanded_operands expanded;
    // Each run of operands between two typed "-" is expanded in one go.
    for (;;) {
        const auto dash = std::ranges::find(operands, std::string_view("-"), &startup::typed_argument::text);
        const auto before = static_cast<std::size_t>(dash - operands.begin());
        std::vector<std::string> names =
            expand_names(operands.first(before), wanted, every_directory_listed, output);
        if (expanded.names.empty())
            expanded.names = std::move(names);  // the whole of a run without "-": no copy
        else
            std::ranges::move(names, std::back_inserter(expanded.names));
        if (dash == operands.end())
            return expanded;
        expanded.standard_input_before.push_back(expanded.names.size());
        operands = operands.subspan(before + 1);
    }
}

void hand_over(expanded_operands& expanded, const std::function<void(std::string)>& name,
               const std::function<void()>& standard_input)
{
    auto dash = expanded.standard_input_before.begin();
    for (std::size_t i = 0;; ++i) {
        for (; dash != expanded.standard_input_before.end() && *dash == i; ++dash)
            standard_input();
        if (i == expanded.names.size())
            return;
        name(std::move(expanded.names[i]));
    }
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
