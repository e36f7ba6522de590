#include "driver/input_sources.h"

#include "driver/expansion.h"
#include "reader/read_file.h"

namespace {

bool is_standard_input(const startup::typed_argument& operand)
{
    return operand.text == "-";
}

// Only a pattern can stand for other names than its own.
bool may_be_pattern(const startup::typed_argument& operand)
{
    return operand.expandable && operand.text.find_first_of("*?") != std::string::npos;
}

}  // namespace

expanded_operands expand_operands(startup::typed_arguments operands, bool& every_directory_listed,
                                  run_output& output, platform::pattern_matches wanted)
{
    expanded_operands expanded{operands, {}};
    for (std::size_t i = 0; i < operands.size(); ++i)
        if (!is_standard_input(operands[i]) && may_be_pattern(operands[i]))
            expanded.replaced.push_back(
                {i, expand_names(operands.subspan(i, 1), wanted, every_directory_listed, output)});
    return expanded;
}

void hand_over(expanded_operands& expanded, const std::function<void(std::string)>& name,
               const std::function<void()>& standard_input)
{
    auto replaced = expanded.replaced.begin();
    for (std::size_t i = 0; i < expanded.operands.size(); ++i) {
        const startup::typed_argument& operand = expanded.operands[i];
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

file_result check_standard_input(crc24::kernel_function kernel, reader::read_progress* progress)
{
    const reader::file_checksum sum = reader::read_standard_input(kernel, progress);
    return {sum.code == 0, sum.value, sum.code};
}
