#include "driver/kernel_setting.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "driver/report.h"

namespace {

std::string refusal(const char* value, std::span<const crc24::kernel> known)
{
    std::string names;
    for (const auto& k : known)
        names += std::string(k.name) + ", ";
    names.replace(names.size() - 2, 2, " or best");
    return "CRC24_KERNEL must be " + names + ", not '" + escaped_name(value) + "'";
}

}  // namespace

kernel_setting parse_kernel_setting(const char* value, std::span<const crc24::kernel> known)
{
    if (!value || !*value || std::strcmp(value, "best") == 0)
        return {};
    const std::string prefix = std::string("CRC24_KERNEL=") + value;
    const std::string_view name = value;
    const auto named = std::ranges::find_if(known, [name](const auto& k) { return k.name == name; });
    if (named == known.end())
        return {nullptr, refusal(value, known)};
    if (!named->run)
        return {nullptr, prefix + " is only in builds for " + named->builds};
    if (!named->usable)
        return {nullptr, prefix + " needs " + named->needs + ", which this CPU lacks"};
    return {&*named, {}};
}
